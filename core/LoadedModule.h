// One loaded shared library, found by path, with its exports by name.
#pragma once

#include "LoadedModuleImpl.h"

#include <memory>
#include <string>

class LoadedModule {
public:
    // Throws "Failed to load module <path>" with the system's error as cause.
    explicit LoadedModule(const std::string& path);

    // Throws "Cannot find function <name>() in module <path>" with the cause.
    void* getFunction(const char* name);
    // Releases the library handle; the core itself never does.
    void unload();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<LoadedModuleImpl> impl_;
};
