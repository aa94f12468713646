/*
 * Wraps every load or lookup error in a new CZRError that names the module path and keeps the
 * system's error as its cause. Errors from unload pass through unwrapped.
 */
#include "LoadedModule.h"

#include "CZRError.h"
#include "Quoted.h"

namespace {

std::unique_ptr<LoadedModuleImpl> openLibrary(const std::string& path)
{
    try {
        return LoadedModuleImpl::open(path);
    } catch (const CZRError& error) {
        throw CZRError("Failed to load module " + quoted(path), error);
    }
}

} // namespace

LoadedModule::LoadedModule(const std::string& path) : path_(path), impl_(openLibrary(path))
{
}

void* LoadedModule::getFunction(const char* name)
{
    try {
        return impl_->getFunction(name);
    } catch (const CZRError& error) {
        // A null name is replaced here because appending a null pointer to a std::string is
        // undefined.
        throw CZRError(std::string("Cannot find function ") + (name ? name : "(null)")
                           + "() in module " + quoted(path_),
                       error);
    }
}

void LoadedModule::unload()
{
    impl_->unload();
}
