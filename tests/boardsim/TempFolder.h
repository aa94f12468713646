// A private folder for one test's port links, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/lucivo-test-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // Only names the folder and does not create it, so a test can let the link code make it or
    // prepare it with permissions of its own.
    std::string ports() const { return m_path + "/ports"; }

private:
    std::string m_path;
};
