// LoadedModuleImpl over dlopen/dlsym.
#pragma once

#include "LoadedModuleImpl.h"

class LoadedModuleImplPosix : public LoadedModuleImpl {
public:
    explicit LoadedModuleImplPosix(const std::string& path);

    void unload() override;
    void* getFunction(const char* name) override;

private:
    // Null once unload has succeeded. No destructor closes it, so destroying the object leaves the
    // library mapped.
    void* handle_;
};
