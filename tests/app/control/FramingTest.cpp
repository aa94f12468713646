// The control socket's plain parts: request lines, parameter checks, port
// descriptions and the peer check.
#include "CaseName.h"
#include "JsonRpc.h"
#include "ParamReader.h"
#include "PeerCheck.h"
#include "PortListing.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Text that does not parse gives an empty object, not a failure, so a typing error in a test's
// JSON looks like absent parameters.
QJsonObject objectOf(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// One line and what parsing must make of it. answerId is the id a reply would carry, and stays a
// null value where the line has no usable one.
struct RequestCase {
    std::string name;
    std::string line;
    int errorCode; // 0: a request
    QJsonValue answerId;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const RequestCase& c, std::ostream* out)
{
    *out << c.name;
}

class RequestLineTest : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestLineTest, givesTheRequestOrTheErrorWithTheIdItCarried)
{
    const RequestCase& c = GetParam();
    const rpc::ParsedRequest parsed = rpc::parseRequestLine(QByteArray::fromStdString(c.line));
    EXPECT_EQ(parsed.request.has_value(), c.errorCode == 0);
    if (c.errorCode != 0) {
        EXPECT_EQ(parsed.error.code, c.errorCode);
    }
    // Checked for requests and errors alike, since a refused line must still be answered under its
    // own id when that could be read.
    EXPECT_EQ(parsed.id, c.answerId);
}

// With a missing version or a numeric method the id 3 is still readable and is kept. An object is
// no valid id, so that case answers with null. An array is refused here because parseRequestLine
// takes a single request; parseLine is the one that splits batches.
INSTANTIATE_TEST_SUITE_P(
    Lines, RequestLineTest,
    testing::Values(
        RequestCase{"request", R"({"jsonrpc":"2.0","id":7,"method":"board.state"})", 0, 7},
        RequestCase{"stringId", R"({"jsonrpc":"2.0","id":"a","method":"m","params":{}})", 0, "a"},
        RequestCase{"notification", R"({"jsonrpc":"2.0","method":"m"})", 0, QJsonValue()},
        RequestCase{"notJson", "{\"jsonrpc\":", rpc::ParseError, QJsonValue()},
        RequestCase{"array", R"([{"jsonrpc":"2.0","id":1,"method":"m"}])", rpc::InvalidRequest,
                    QJsonValue()},
        RequestCase{"noVersion", R"({"id":3,"method":"m"})", rpc::InvalidRequest, 3},
        RequestCase{"oldVersion", R"({"jsonrpc":"1.0","id":3,"method":"m"})", rpc::InvalidRequest,
                    3},
        RequestCase{"methodNumber", R"({"jsonrpc":"2.0","id":3,"method":5})", rpc::InvalidRequest,
                    3},
        RequestCase{"objectId", R"({"jsonrpc":"2.0","id":{},"method":"m"})", rpc::InvalidRequest,
                    QJsonValue()},
        RequestCase{"scalar", "5", rpc::InvalidRequest, QJsonValue()}),
    testsupport::ParamName());

// Unlike the faults above, this one leaves the request in place and sits in paramsFault, so a
// caller can look at the method first and report an unknown method ahead of bad parameters.
TEST(RequestLine, paramsThatAreNoObjectAreAFaultKeptForAfterTheMethodCheck)
{
    const rpc::ParsedRequest parsed =
        rpc::parseRequestLine(R"({"jsonrpc":"2.0","id":4,"method":"m","params":[1]})");
    ASSERT_TRUE(parsed.request.has_value());
    ASSERT_TRUE(parsed.request->paramsFault.has_value());
    EXPECT_EQ(parsed.request->paramsFault->code, rpc::InvalidParams);
}

struct IdCase {
    std::string name;
    std::string line;
    // The id's source text, including quotes and escapes, not its parsed value.
    std::string idText;
};

void PrintTo(const IdCase& c, std::ostream* out)
{
    *out << c.name;
}

class RequestIdTest : public testing::TestWithParam<IdCase> {};

TEST_P(RequestIdTest, answersCarryTheIdAsItWasWritten)
{
    const rpc::ParsedRequest parsed =
        rpc::parseRequestLine(QByteArray::fromStdString(GetParam().line));
    EXPECT_EQ(parsed.idText.toStdString(), GetParam().idText);
    // The answer must repeat the text unchanged directly after the id key; the trailing comma
    // ensures that nothing is appended to it.
    EXPECT_TRUE(rpc::resultText(parsed.idText, {})
                    .startsWith(R"({"jsonrpc":"2.0","id":)" + parsed.idText + ","));
}

INSTANTIATE_TEST_SUITE_P(
    Ids, RequestIdTest,
    testing::Values(IdCase{"beyondDoublePrecision",
                           R"({"jsonrpc":"2.0","id":9007199254740993,"method":"m"})",
                           "9007199254740993"},
                    IdCase{"exponent", R"({"jsonrpc":"2.0","id":1e3,"method":"m"})", "1e3"},
                    IdCase{"stringWithEscapes", R"({"jsonrpc":"2.0","id":"a\"b,}","method":"m"})",
                           R"("a\"b,}")"},
                    IdCase{"keyAfterNested",
                           R"({"params":{"id":5},"jsonrpc":"2.0","method":"m", "id" : 7 })", "7"},
                    IdCase{"escapedKey", R"({"jsonrpc":"2.0","\u0069d":8,"method":"m"})", "8"},
                    IdCase{"none", R"({"jsonrpc":"2.0","method":"m"})", "null"},
                    IdCase{"nullId", R"({"jsonrpc":"2.0","id":null,"method":"m"})", "null"}),
    testsupport::ParamName());

TEST(Line, batchesAreSplitIntoTheirRequestsAndWholeLineFaultsSaidOnce)
{
    // The middle element is no request, and the last one holds nested brackets and a "]" inside a
    // string, neither of which may end the batch early.
    const rpc::ParsedLine batch = rpc::parseLine(
        R"([{"jsonrpc":"2.0","id":1,"method":"a"}, 7, {"jsonrpc":"2.0","method":"b","params":{"x":[1,{"y":"]"}]}}])");
    EXPECT_TRUE(batch.batch);
    ASSERT_EQ(batch.requests.size(), 3u);
    EXPECT_EQ(batch.requests[0].idText, "1");
    // A bad element gets an error of its own, while its neighbours are still parsed as requests.
    EXPECT_FALSE(batch.requests[1].request.has_value());
    EXPECT_EQ(batch.requests[1].error.code, rpc::InvalidRequest);
    EXPECT_EQ(batch.requests[2].request->method, "b");
    EXPECT_FALSE(batch.requests[2].request->id.has_value());

    // Complete JSON that is neither an object nor a filled array gives one InvalidRequest for the
    // whole line. The incomplete or misspelt texts in the next loop give ParseError instead.
    for (const char* line : {"[]", " [ ] ", "5", "\"text\"", "true"})
        EXPECT_EQ(rpc::parseLine(line).error->code, rpc::InvalidRequest) << line;
    for (const char* line : {"[", "{\"a\":", "nul"})
        EXPECT_EQ(rpc::parseLine(line).error->code, rpc::ParseError) << line;
}

TEST(ErrorLine, aRefusalCarriesItsReasonAndDetailAsData)
{
    const QByteArray text = rpc::errorText(
        "3", {rpc::NotConnected, "no board is connected", "not_connected", "port gone"});
    // QJsonObject writes its keys sorted, hence code, data, message, and detail before reason. A
    // change to the keys changes this exact text.
    EXPECT_EQ(text.toStdString(),
              R"({"jsonrpc":"2.0","id":3,"error":{"code":-32003,"data":{"detail":"port gone",)"
              R"("reason":"not_connected"},"message":"no board is connected"}})");
    // Reading the line back must recover both fields from data.
    const rpc::Message message = rpc::parseMessageLine(text);
    EXPECT_EQ(message.error.reason, "not_connected");
    EXPECT_EQ(message.error.detail, "port gone");
    // An error with neither reason nor detail leaves the data member out altogether.
    EXPECT_FALSE(rpc::errorText("null", {rpc::ParseError, "x"}).contains("data"));
}

TEST(RequestLine, notificationHasNoIdAndRequestKeepsItsParams)
{
    const rpc::ParsedRequest notification =
        rpc::parseRequestLine(R"({"jsonrpc":"2.0","method":"m"})");
    EXPECT_FALSE(notification.request->id.has_value());
    // A null id still counts as an id: has_value() separates this request, which expects an
    // answer, from the notification above, which has none.
    const rpc::ParsedRequest request =
        rpc::parseRequestLine(R"({"jsonrpc":"2.0","id":null,"method":"m","params":{"a":1}})");
    ASSERT_TRUE(request.request->id.has_value());
    EXPECT_EQ(request.request->params, objectOf(R"({"a":1})"));
}

// Feeds the output of each line writer to parseMessageLine, so that the two sides cannot drift
// apart. The kind is told from the content alone: a result, an error, or a method without an id.
TEST(MessageLine, readsWhatTheServerWrites)
{
    const rpc::Message result = rpc::parseMessageLine(rpc::resultLine(2, objectOf(R"({"x":1})")));
    EXPECT_EQ(result.kind, rpc::Message::Kind::Result);
    EXPECT_EQ(result.id, 2);
    const rpc::Message error = rpc::parseMessageLine(rpc::errorLine(3, {rpc::Refused, "no"}));
    EXPECT_EQ(error.kind, rpc::Message::Kind::Error);
    EXPECT_EQ(error.error.code, rpc::Refused);
    EXPECT_EQ(error.error.message, "no");
    const rpc::Message note = rpc::parseMessageLine(rpc::notificationLine("board.lost", {}));
    EXPECT_EQ(note.kind, rpc::Message::Kind::Notification);
    EXPECT_EQ(note.method, "board.lost");
    // The newline ends a message on the socket; without it the reader could not tell where the
    // line stops.
    EXPECT_TRUE(rpc::requestLine(1, "m", {}).endsWith('\n'));
}

// One channel.set as the command set reads it.
struct ParamCase {
    std::string name;
    std::string params;
    bool accepted;
};

void PrintTo(const ParamCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChannelParamsTest : public testing::TestWithParam<ParamCase> {};

TEST_P(ChannelParamsTest, acceptsOnlyTheRightTypesInRange)
{
    const ParamCase& c = GetParam();
    // The list names every parameter the method knows. Any other key is a fault, which is how the
    // misspelt "intesity" is caught instead of being silently ignored.
    ParamReader reader(objectOf(c.params.c_str()), {"channel", "on", "intensity", "period"});
    // Only channel is required; the reads below leave the reader without a fault when their key is
    // absent. The returned values are not needed here, as the reader collects the fault itself.
    reader.integer("channel", 1, 8, ParamReader::Need::Required);
    reader.boolean("on");
    reader.number("intensity", 0.0, 100.0, 1);
    reader.integer("period", 1, 10000);
    // The reader's message is printed on a mismatch, to show which rule refused the case.
    EXPECT_EQ(!reader.failed(), c.accepted) << reader.error().message.toStdString();
    if (!c.accepted) {
        EXPECT_EQ(reader.error().code, rpc::InvalidParams);
    }
}

// Both ends of a range are allowed: channel 8, intensity 100 and period 1 pass, while 9, 100.1 and
// 0 fail. JSON has one number type, so 2.0 counts as the integer 2 but 2.5 does not. Text and
// numbers are not converted: "2" is no channel and 1 is no boolean.
INSTANTIATE_TEST_SUITE_P(
    Params, ChannelParamsTest,
    testing::Values(ParamCase{"full", R"({"channel":2,"on":true,"intensity":12.5,"period":10})",
                              true},
                    ParamCase{"wholeAsFloat", R"({"channel":2.0})", true},
                    ParamCase{"edges", R"({"channel":8,"intensity":100,"period":1})", true},
                    ParamCase{"missingChannel", R"({"on":true})", false},
                    ParamCase{"channelText", R"({"channel":"2"})", false},
                    ParamCase{"channelFraction", R"({"channel":2.5})", false},
                    ParamCase{"channelZero", R"({"channel":0})", false},
                    ParamCase{"channelNine", R"({"channel":9})", false},
                    ParamCase{"onAsNumber", R"({"channel":1,"on":1})", false},
                    ParamCase{"intensityAbove", R"({"channel":1,"intensity":100.1})", false},
                    ParamCase{"intensityBelow", R"({"channel":1,"intensity":-0.1})", false},
                    ParamCase{"intensityText", R"({"channel":1,"intensity":"5"})", false},
                    ParamCase{"periodZero", R"({"channel":1,"period":0})", false},
                    ParamCase{"unknownName", R"({"channel":1,"intesity":5})", false}),
    testsupport::ParamName());

TEST(ParamReader, roundsToTheGivenDecimalsAndKeepsTheFirstFault)
{
    ParamReader reader(objectOf(R"({"intensity":12.34,"on":"x","channel":0})"),
                       {"intensity", "on", "channel"});
    // One decimal is kept, so 12.34 becomes 12.3.
    EXPECT_EQ(reader.number("intensity", 0.0, 100.0, 1), 12.3);
    EXPECT_FALSE(reader.boolean("on").has_value());
    EXPECT_FALSE(reader.integer("channel", 1, 8).has_value());
    // Channel 0 is outside 1 to 8 and fails as well, but the fault of the earlier read stays. The
    // order of the read calls thus decides which message the caller sees.
    EXPECT_EQ(reader.error().message, "on must be true or false");
}

TEST(ParamReader, choicesAndListsOfChoices)
{
    ParamReader good(objectOf(R"({"board":"laser","kinds":["board.lost"]})"), {"board", "kinds"});
    EXPECT_EQ(good.choice("board", {"led", "laser"}), "laser");
    EXPECT_EQ(good.choiceList("kinds", {"board.lost", "board.restored"}),
              QStringList{"board.lost"});
    EXPECT_FALSE(good.failed());
    // One fault each: an unknown choice, an unknown list entry, a bare string where a list is
    // needed, and an empty string. The parameter that is left out adds no fault, so the failure
    // comes from the one given.
    for (const char* params : {R"({"board":"lamp"})", R"({"kinds":["nope"]})",
                               R"({"kinds":"board.lost"})", R"({"board":""})"}) {
        ParamReader bad(objectOf(params), {"board", "kinds"});
        bad.choice("board", {"led", "laser"});
        bad.choiceList("kinds", {"board.lost"});
        EXPECT_TRUE(bad.failed()) << params;
    }
}

// listed is the port as the system reports it, either a bare device name or a full path; the other
// fields are the description expected for it.
struct PortCase {
    std::string listed;
    std::string path;
    std::string name;
    std::string kind;
};

// Here name is the port's name, not the case's, so the label is made from listed. That can contain
// slashes, which GoogleTest does not accept in test names, hence caseName.
void PrintTo(const PortCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.listed);
}

class PortDescriptionTest : public testing::TestWithParam<PortCase> {};

TEST_P(PortDescriptionTest, givesPathNameAndKind)
{
    const PortCase& c = GetParam();
    // The second argument is the folder of simulated ports; a path inside it is what makes a port
    // virtual.
    const QJsonObject port =
        describePort(QString::fromStdString(c.listed), QStringLiteral("/run/user/5/lucivo/ports"));
    EXPECT_EQ(port.value("path").toString().toStdString(), c.path);
    EXPECT_EQ(port.value("name").toString().toStdString(), c.name);
    EXPECT_EQ(port.value("kind").toString().toStdString(), c.kind);
}

// Bare names get /dev/ in front, and their prefix gives the kind: ttyUSB is usb, ttyACM is acm,
// ttyS is serial. A full path stays as it is and its last part becomes the name, so /dev/pts/3 is
// called 3. Being outside the ports folder, it is serial and not virtual.
INSTANTIATE_TEST_SUITE_P(Ports, PortDescriptionTest,
                         testing::Values(PortCase{"ttyUSB0", "/dev/ttyUSB0", "ttyUSB0", "usb"},
                                         PortCase{"ttyACM1", "/dev/ttyACM1", "ttyACM1", "acm"},
                                         PortCase{"ttyS0", "/dev/ttyS0", "ttyS0", "serial"},
                                         PortCase{"/run/user/5/lucivo/ports/led-sim",
                                                  "/run/user/5/lucivo/ports/led-sim", "led-sim",
                                                  "virtual"},
                                         PortCase{"/dev/pts/3", "/dev/pts/3", "3", "serial"}),
                         testsupport::ParamName());

TEST(PeerCheck, onlyTheOwnUserIsAllowed)
{
    const uid_t own = geteuid();
    EXPECT_TRUE(peerAllowed(own, own));
    EXPECT_FALSE(peerAllowed(own + 1, own));
    // Root gets no exception: uid 0 is refused when the owner is 1000.
    EXPECT_FALSE(peerAllowed(0, 1000));
    // A peer whose uid could not be found is refused, not treated as the own user.
    EXPECT_FALSE(peerAllowed(std::nullopt, own));
}

TEST(PeerCheck, kernelGivesThePeersUid)
{
    // Both ends belong to this process, so the peer's uid must be the process's own effective uid,
    // with no second process needed.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(peerUid(pair[0]), geteuid());
    close(pair[0]);
    close(pair[1]);
    // An invalid descriptor gives no uid at all, which peerAllowed then refuses.
    EXPECT_FALSE(peerUid(-1).has_value());
}

} // namespace
