// The boards' side of the line protocol: one request line in, the reply out.
#pragma once

#include "BoardState.h"

#include <optional>
#include <string>

namespace boardsim {

inline const std::string AckLine = "@OK";
inline const std::string RefusalLine = "@ERR";

struct BoardReply {
    bool accepted = false; // false: the board answers RefusalLine alone
    std::optional<std::string> data; // the data line of a query
};

// Applies one request line (without its terminator) to the state. Requests
// are outside input: anything malformed is refused, never trusted.
BoardReply answerRequest(const std::string& line, BoardKind board, BoardState& state);

} // namespace boardsim
