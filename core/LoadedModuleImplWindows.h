// LoadedModuleImpl over LoadLibrary/GetProcAddress.
#pragma once

#ifdef _WIN32

#include "LoadedModuleImpl.h"

#include <windows.h>

class LoadedModuleImplWindows : public LoadedModuleImpl {
public:
    explicit LoadedModuleImplWindows(const std::string& path);

    void unload() override;
    void* getFunction(const char* name) override;

private:
    // Set in the constructor's body, because the error mode must change before the load. Null
    // after a successful unload.
    HMODULE handle_;
};

#endif
