// Finds adapter modules by module name and keeps each loaded one for the
// lifetime of the manager, so a module is loaded at most once per core, also
// when several threads load devices at once.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LoadedDeviceAdapter;

class CPluginManager {
public:
    CPluginManager();

    // Throws CZRError for a null or empty name or a failed load; a failed
    // load is not cached.
    std::shared_ptr<LoadedDeviceAdapter> getDeviceAdapter(const char* moduleName);
    // The first search path holding fileName + ".so" (".dll" on Windows);
    // otherwise the bare file name with its extension, for the system
    // loader's own search.
    std::string findModuleFile(const std::string& fileName) const;

    // The program file's folder, then "../lib/lucivo" beside it; empty when
    // the program file cannot be found. Computed once per process.
    static const std::vector<std::string>& defaultSearchPaths();

private:
    std::vector<std::string> searchPaths_;
    // Held through a load, so that two threads asking for one module build
    // one adapter.
    std::mutex adaptersMutex_;
    std::map<std::string, std::shared_ptr<LoadedDeviceAdapter>> adapters_;
};
