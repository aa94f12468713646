// The serial line parameters and their termios form, apart from any port.
#pragma once

#include <string>
#include <termios.h>
#include <vector>

namespace comlink {

enum class Parity { None, Even, Odd };

struct LineSettings {
    int baudRate = 115200;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1;
    bool hardwareHandshake = false;
};

// The rates this system offers as property values, ascending.
const std::vector<int>& standardBaudRates();

// The texts the properties accept; parsing takes only these.
inline const std::vector<std::string> ParityNames = {"None", "Even", "Odd"};
inline const std::vector<std::string> StopBitsNames = {"1", "2"};
inline const std::vector<std::string> DataBitsNames = {"5", "6", "7", "8"};
inline const std::vector<std::string> HandshakingNames = {"Off", "Hardware"};

Parity parityFromName(const std::string& name);

// Raw mode with the given line; false when the rate or data bits have no
// termios form.
bool toTermios(const LineSettings& settings, termios& out);

// True when the driver kept what toTermios asked for: tcsetattr succeeds
// when any one change took effect.
bool termiosMatches(const termios& wanted, const termios& actual);

// "115200 8N1" and the like, for error texts.
std::string describe(const LineSettings& settings);

} // namespace comlink
