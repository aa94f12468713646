// The simulator's board kinds and faults by name, in test names and failure
// messages.
#pragma once

#include "BoardSimulator.h"

#include <ostream>

namespace boardsim {

inline void PrintTo(BoardKind kind, std::ostream* out)
{
    *out << (kind == BoardKind::Led ? "Led" : "Laser");
}

inline void PrintTo(Fault fault, std::ostream* out)
{
    switch (fault) {
    case Fault::None:
        *out << "None";
        return;
    case Fault::Silent:
        *out << "Silent";
        return;
    case Fault::Garbage:
        *out << "Garbage";
        return;
    case Fault::DropAck:
        *out << "DropAck";
        return;
    case Fault::HalfLine:
        *out << "HalfLine";
        return;
    case Fault::OverlongLine:
        *out << "OverlongLine";
        return;
    }
}

} // namespace boardsim
