// The names the core prints for device type numbers.
#pragma once

#include <string>

// "Invalid" for every number without a name, 3 included.
std::string deviceTypeName(int type);
