// The machine's load beside a benchmark's figures, so that a figure is read
// with what else ran.
#pragma once

#include <string>

namespace benchsupport {

// "load_1min=2.31 load_5min=1.80 cores=15", as a line of key=value pairs.
std::string machineLoad();

} // namespace benchsupport
