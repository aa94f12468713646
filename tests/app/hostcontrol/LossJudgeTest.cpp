/*
 * Feeds a LossJudge a history of answered and failed exchanges and checks whether the failure at
 * its end is judged a loss. Each history gets a fresh judge, and a separate test checks that a
 * reset wipes what came before.
 */
#include "LossJudge.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HistoryCase {
    const char* name;
    // One letter per exchange, oldest first: 'a' answered, 'f' failed.
    std::string exchanges;
    bool lost;
};

void PrintTo(const HistoryCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

class LossJudgeHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(LossJudgeHistory, lastFailure_decidesFromTheLastThreeExchanges)
{
    const HistoryCase& c = GetParam();
    LossJudge judge;
    bool lost = false;
    // Each turn overwrites the verdict, so the last exchange decides; an answer is told to the
    // judge and counts as not lost. In "afaf" the last three hold two failures, so the board is
    // lost; in "faaf" they hold one, so it is not.
    for (char exchange : c.exchanges)
        lost = exchange == 'f' ? judge.failed() : (judge.answered(), false);
    EXPECT_EQ(lost, c.lost);
}

INSTANTIATE_TEST_SUITE_P(Cases, LossJudgeHistory,
                         ::testing::Values(HistoryCase{"firstFailure", "f", false},
                                           HistoryCase{"glitchAmongAnswers", "aaafa", false},
                                           HistoryCase{"twoInARow", "aaff", true},
                                           HistoryCase{"failAnswerFail", "afaf", true},
                                           HistoryCase{"failuresThreeApart", "faaf", false},
                                           HistoryCase{"glitchesFarApart", "faaafaaaf", false}),
                         testsupport::ParamName());

TEST(LossJudge, reset_forgetsEarlierFailures)
{
    LossJudge judge;
    judge.failed();
    judge.reset();
    EXPECT_FALSE(judge.failed());
}

} // namespace
