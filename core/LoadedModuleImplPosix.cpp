/*
 * Implements the module interface with dlopen, dlsym and dlclose. The handle doubles as the state:
 * non-null means loaded, and a successful unload nulls it, after which lookups throw.
 */
#include "LoadedModuleImplPosix.h"

#include "CZRError.h"

#include <dlfcn.h>

namespace {

CZRError systemError()
{
    // dlerror clears its message when read, so it is called once and the pointer kept.
    const char* text = dlerror();
    return CZRError(text ? text : "Operating system error message not available",
                    zr::CoreErrGeneric);
}

} // namespace

std::unique_ptr<LoadedModuleImpl> LoadedModuleImpl::open(const std::string& path)
{
    return std::make_unique<LoadedModuleImplPosix>(path);
}

LoadedModuleImplPosix::LoadedModuleImplPosix(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!handle_)
        throw systemError();
}

void LoadedModuleImplPosix::unload()
{
    if (!handle_)
        return;
    // If dlclose fails the handle is kept, so unload can be tried again.
    if (dlclose(handle_) != 0)
        throw systemError();
    handle_ = nullptr;
}

void* LoadedModuleImplPosix::getFunction(const char* name)
{
    if (!handle_)
        throw CZRError("Cannot get function from unloaded module", zr::CoreErrGeneric);
    // Discards any older error, so that systemError reports only what this dlsym call left behind.
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        throw systemError();
    return address;
}
