// A board module opened with the system loader, for the slots the core has
// no operation for (shutter slots, module exports). The core that later
// loads the same file gets the same loaded module.
#pragma once

#include "ModuleExports.h"

#include <dlfcn.h>

#include <ostream>
#include <stdexcept>
#include <string>

struct BoardModuleInfo {
    const char* moduleName;
    const char* deviceName;
    const char* path;
    const char* description;
    // Properties after Initialize, "Description" and "Port" included.
    unsigned propertyCount;
    // What Initialize traces when the board does not answer the handshake.
    const char* handshakeFailureTrace;
    // The query that refreshes the on/off states after SetOpen.
    const char* switchStatesQuery;
};

const BoardModuleInfo LedModule{"ZEVErive",
                                "ZEVErive",
                                LUCIVO_LED_MODULE,
                                "ZEVErive Rotation Mount",
                                14,
                                "init LED start to communication\n"
                                "init LED failed because communication failure\n",
                                "@AB\n"};
const BoardModuleInfo LaserModule{
    "DarovAzovava", "DarovAzovava", LUCIVO_LASER_MODULE, "DarovAzovava Rotation Mount", 13, "",
    "@Ae\n"};

inline void PrintTo(const BoardModuleInfo& info, std::ostream* out)
{
    *out << info.moduleName;
}

class BoardModule {
public:
    explicit BoardModule(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(std::string("cannot open ") + path + ": " + dlerror());
    }
    ~BoardModule() { dlclose(m_handle); }
    BoardModule(const BoardModule&) = delete;
    BoardModule& operator=(const BoardModule&) = delete;

    template <class Function>
    Function bind(const char* name) const
    {
        void* symbol = dlsym(m_handle, name);
        if (!symbol)
            throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Function>(symbol);
    }

private:
    void* m_handle;
};
