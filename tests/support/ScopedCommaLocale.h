// Switches LC_NUMERIC to a locale whose decimal separator is a comma for the
// life of the object, so tests can show that number texts ignore the process
// locale. ctest provides one through LOCPATH (see tests/CMakeLists.txt).
#pragma once

#include <clocale>
#include <string>

class ScopedCommaLocale {
public:
    ScopedCommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) {
                active_ = true;
                return;
            }
    }
    ~ScopedCommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // False when no such locale is installed.
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};
