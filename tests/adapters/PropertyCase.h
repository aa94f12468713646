// One row of a board's property table: a read (written is null) or a write
// on a channel, the board's replies, and what must come of it.
#pragma once

#include "BoardThroughCore.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

struct Reply {
    std::string request;
    Lines lines;
};

struct PropertyCase {
    const char* name;
    const char* property;
    const char* written;
    int channel;
    std::vector<Reply> replies;
    Lines requests;
    int code;
    const char* value;
};

inline void PrintTo(const PropertyCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

const Lines ack{"@OK"};

// Runs the row on an initialised board and checks requests, code and value.
inline void expectRow(BoardThroughCore& board, const PropertyCase& c)
{
    for (const Reply& reply : c.replies)
        board.reply(reply.request, reply.lines);
    const Outcome outcome =
        c.written ? board.set(c.channel, c.property, c.written) : board.get(c.channel, c.property);
    EXPECT_EQ(outcome.requests, c.requests);
    EXPECT_EQ(outcome.code, c.code) << outcome.errorMessage;
    if (c.value) {
        EXPECT_EQ(outcome.value, c.value);
    }
}
