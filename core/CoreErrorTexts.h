// The texts of the core's own error codes.
#pragma once

#include <map>
#include <string>

std::map<int, std::string> makeCoreErrorTexts();
