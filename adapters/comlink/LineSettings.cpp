/*
 * Translates line parameters into the termios form and judges what a driver made of them.
 * toTermios looks up the rate and the character size before it writes anything, so a false return
 * leaves `out` as it was. termiosMatches compares the same control bits that toTermios clears and
 * sets, plus both speeds.
 */
#include "LineSettings.h"

#include <utility>

namespace comlink {
namespace {

// standardBaudRates reads its values from this table too, so a rate it offers has a speed constant
// here. Keep the rows ascending, since that order is passed on.
const std::vector<std::pair<int, speed_t>>& speedTable()
{
    static const std::vector<std::pair<int, speed_t>> table = {
        {1200, B1200},     {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
        {38400, B38400},   {57600, B57600}, {115200, B115200}, {230400, B230400},
#ifdef B460800
        {460800, B460800},
#endif
#ifdef B921600
        {921600, B921600},
#endif
    };
    return table;
}

bool speedFor(int baudRate, speed_t& speed)
{
    for (const auto& [rate, value] : speedTable())
        if (rate == baudRate) {
            speed = value;
            return true;
        }
    return false;
}

bool sizeFor(int dataBits, tcflag_t& size)
{
    switch (dataBits) {
    case 5:
        size = CS5;
        return true;
    case 6:
        size = CS6;
        return true;
    case 7:
        size = CS7;
        return true;
    case 8:
        size = CS8;
        return true;
    default:
        return false;
    }
}

// Cleared before the settings go in and compared afterwards; a bit set in toTermios but absent
// here would go unchecked.
constexpr tcflag_t CheckedControlFlags = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;

} // namespace

const std::vector<int>& standardBaudRates()
{
    static const std::vector<int> rates = [] {
        std::vector<int> result;
        for (const auto& entry : speedTable())
            result.push_back(entry.first);
        return result;
    }();
    return rates;
}

Parity parityFromName(const std::string& name)
{
    if (name == "Even")
        return Parity::Even;
    if (name == "Odd")
        return Parity::Odd;
    return Parity::None;
}

bool toTermios(const LineSettings& settings, termios& out)
{
    speed_t speed;
    tcflag_t size;
    if (!speedFor(settings.baudRate, speed) || !sizeFor(settings.dataBits, size))
        return false;
    // This sets eight data bits itself, so the wanted size has to go in after it.
    cfmakeraw(&out);
    // CLOCAL: a board has no modem lines; without it open and read wait for DCD.
    out.c_cflag = (out.c_cflag & ~CheckedControlFlags) | CLOCAL | CREAD | size;
    if (settings.parity != Parity::None) {
        out.c_cflag |= PARENB;
        out.c_iflag |= INPCK;
    }
    if (settings.parity == Parity::Odd)
        out.c_cflag |= PARODD;
    if (settings.stopBits == 2)
        out.c_cflag |= CSTOPB;
    if (settings.hardwareHandshake)
        out.c_cflag |= CRTSCTS;
    // With both at zero a read returns at once with what has arrived; the waiting is left to poll
    // in SerialPort.
    out.c_cc[VMIN] = 0;
    out.c_cc[VTIME] = 0;
    cfsetispeed(&out, speed);
    cfsetospeed(&out, speed);
    return true;
}

bool termiosMatches(const termios& wanted, const termios& actual)
{
    return (wanted.c_cflag & CheckedControlFlags) == (actual.c_cflag & CheckedControlFlags)
        && cfgetospeed(&wanted) == cfgetospeed(&actual)
        && cfgetispeed(&wanted) == cfgetispeed(&actual);
}

std::string describe(const LineSettings& settings)
{
    // 9600 baud, seven bits, even parity, two stop bits and handshake give "9600 7E2 RTS/CTS".
    const char parity = settings.parity == Parity::None ? 'N'
        : settings.parity == Parity::Even               ? 'E'
                                                        : 'O';
    return std::to_string(settings.baudRate) + " " + std::to_string(settings.dataBits) + parity
        + std::to_string(settings.stopBits) + (settings.hardwareHandshake ? " RTS/CTS" : "");
}

} // namespace comlink
