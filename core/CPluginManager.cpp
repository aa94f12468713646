/*
 * Turns a module name into a loaded device adapter. The name gets a prefix and the platform's
 * extension, the search paths are tried in order, and the adapter made from the result is kept by
 * name, so later requests share it.
 */
#include "CPluginManager.h"

#include "CZRError.h"
#include "LoadedDeviceAdapter.h"
#include "ProgramFile.h"

#include <fstream>

namespace {

const char* const moduleFilePrefix = "ZRDevice_";
#ifdef _WIN32
const char* const moduleFileExtension = ".dll";
#else
const char* const moduleFileExtension = ".so";
#endif

std::vector<std::string> computeDefaultSearchPaths()
{
    try {
        const std::string programDirectory = directoryOfFile(programFilePath());
        return {programDirectory, programDirectory + "/../lib/lucivo"};
    } catch (const CZRError&) {
        // Without the program's own path there are no directories to search, and findModuleFile
        // falls back to the bare file name.
        return {};
    }
}

} // namespace

CPluginManager::CPluginManager() : searchPaths_(defaultSearchPaths())
{
}

const std::vector<std::string>& CPluginManager::defaultSearchPaths()
{
    static const std::vector<std::string> paths = computeDefaultSearchPaths();
    return paths;
}

std::shared_ptr<LoadedDeviceAdapter> CPluginManager::getDeviceAdapter(const char* moduleName)
{
    if (!moduleName)
        throw CZRError("Null device adapter module name", zr::CoreErrGeneric);
    if (!*moduleName)
        throw CZRError("Empty device adapter module name", zr::CoreErrGeneric);
    // Held through search and loading, so two threads asking for one name get the same adapter. If
    // loading throws, nothing is stored and the next call tries again.
    std::lock_guard<std::mutex> lock(adaptersMutex_);
    const auto cached = adapters_.find(moduleName);
    if (cached != adapters_.end())
        return cached->second;
    const std::string path = findModuleFile(moduleFilePrefix + std::string(moduleName));
    auto adapter = std::make_shared<LoadedDeviceAdapter>(moduleName, path);
    adapters_.emplace(moduleName, adapter);
    return adapter;
}

std::string CPluginManager::findModuleFile(const std::string& fileName) const
{
    for (const std::string& directory : searchPaths_) {
        std::string candidate = directory + "/" + fileName + moduleFileExtension;
        if (std::ifstream(candidate).is_open())
            return candidate;
    }
    return fileName + moduleFileExtension;
}
