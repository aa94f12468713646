/*
 * Keeps the module's device list in one process-wide vector and answers the generic exports from
 * it. RegisterDevice fills the list, and the exports look entries up by index or, through
 * findRecord, by exact name. Entries stay in the order of registration, which is also the index
 * order.
 */
#include "ModuleRegistry.h"

#include "ModuleExports.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct DeviceRecord {
    std::string name;
    int type;
    std::string description;
};

std::vector<DeviceRecord>& registry()
{
    // Created on first use, so a registration made during static initialisation still finds a
    // constructed list.
    static std::vector<DeviceRecord> records;
    return records;
}

// The pointer leads into the vector, so it holds only until the next RegisterDevice, which may
// move the records.
const DeviceRecord* findRecord(const char* name)
{
    if (!name)
        return nullptr;
    for (const DeviceRecord& record : registry())
        if (record.name == name)
            return &record;
    return nullptr;
}

} // namespace

void ZR::RegisterDevice(const char* name, int type, const char* description)
{
    if (!name || findRecord(name))
        return;
    registry().push_back({name, type, description ? description : "(Null description)"});
}

int GetModuleVersion()
{
    return ZR::ModuleVersion;
}

int GetDeviceInterfaceVersion()
{
    return ZR::DeviceInterfaceVersion;
}

unsigned GetNumberOfDevices()
{
    return static_cast<unsigned>(registry().size());
}

bool GetDeviceName(unsigned index, char* name, unsigned bufferLength)
{
    if (index >= registry().size() || !name)
        return false;
    const std::string& found = registry()[index].name;
    // Equality is refused too, because the terminator needs a byte: a name of 4 characters takes a
    // buffer of at least 5.
    if (found.size() >= bufferLength)
        return false;
    std::memcpy(name, found.c_str(), found.size() + 1);
    return true;
}

bool GetDeviceType(const char* name, int* type)
{
    const DeviceRecord* record = findRecord(name);
    // An unknown name writes 0 as well as returning false, so the caller's variable never keeps an
    // old type.
    if (type)
        *type = record ? record->type : 0;
    return record != nullptr;
}

bool GetDeviceDescription(const char* name, char* description, unsigned bufferLength)
{
    const DeviceRecord* record = findRecord(name);
    if (!record)
        return false;
    // No terminator when cut: the caller hands in a zero-filled buffer.
    if (description && bufferLength > 0)
        std::strncpy(description, record->description.c_str(), bufferLength - 1);
    return true;
}

void DeleteDevice(ZR::Device* device)
{
    delete device;
}
