// The operating system's side of one loaded shared library. The library
// stays mapped when the object goes; only unload releases it.
#pragma once

#include <memory>
#include <string>

class LoadedModuleImpl {
public:
    // Loads the library by path; throws CZRError with the system's text.
    static std::unique_ptr<LoadedModuleImpl> open(const std::string& path);

    virtual ~LoadedModuleImpl() = default;
    virtual void unload() = 0;
    // Throws CZRError when the handle is gone or the name is not exported.
    virtual void* getFunction(const char* name) = 0;
};
