// The list of devices a module offers, behind the generic module exports.
// A module defines InitializeModuleData (calling RegisterDevice) and
// CreateDevice; every other export comes from ModuleRegistry.cpp.
#pragma once

namespace ZR {

// A null name registers nothing; a name already listed changes nothing; a
// null description is stored as "(Null description)".
void RegisterDevice(const char* name, int type, const char* description);

} // namespace ZR
