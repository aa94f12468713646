// Where the program file that contains the core lives.
#pragma once

#include <string>

// The full path of the executable or shared object that holds the core's
// code; throws CZRError when the system cannot tell.
std::string programFilePath();

// Everything from the last "/" or "\" removed; "." without a separator, "/"
// when the only separator leads.
std::string directoryOfFile(const std::string& path);
