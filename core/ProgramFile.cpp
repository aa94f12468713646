/*
 * Works on the text alone, without consulting the file system: "/opt/core.so" gives "/opt",
 * "/core.so" gives "/", and "core.so" gives ".".
 */
#include "ProgramFile.h"

std::string directoryOfFile(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos)
        return ".";
    if (separator == 0)
        return "/";
    return path.substr(0, separator);
}
