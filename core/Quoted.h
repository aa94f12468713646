// Names in the core's messages are shown in double quotes.
#pragma once

#include <string>

inline std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
