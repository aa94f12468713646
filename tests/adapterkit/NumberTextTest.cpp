/*
 * Pins down the conversions between numbers and text with fixed inputs: formatting with a set
 * number of decimals or significant digits, reading the number at the start of a text, and
 * narrowing a double to 32 bits. The tests share no state.
 */
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumberText, fixedFormat_hasExactlyTheDecimalsAsked)
{
    EXPECT_EQ(ZR::formatFixed(0.25, 6), "0.250000");
    EXPECT_EQ(ZR::formatFixed(-0.000001, 6), "-0.000001");
    EXPECT_EQ(ZR::formatFixed(12.5, 2), "12.50");
}

TEST(NumberText, fixedFormatOfHugeValue_isCutAt59Characters)
{
    // In full this would be 60 digits, the point and six decimals, 67 characters. The cut at 59
    // falls inside the whole digits, so the result has no point left.
    const std::string text = ZR::formatFixed(1e60, 6);
    EXPECT_EQ(text.size(), ZR::MaxNumberTextLength);
    // 1e60 is not exact in binary: 9999...9949387...
    EXPECT_EQ(text.substr(0, 4), "9999");
}

TEST(NumberText, generalFormat_matchesTwoSignificantDigits)
{
    // Two significant digits switch to exponent form from 100 upward and below 0.0001, which is
    // why 0.0001 stays plain and 0.00001 does not.
    const struct {
        double value;
        const char* text;
    } cases[] = {{3.14159, "3.1"}, {1234.0, "1.2e+03"}, {0.0001, "0.0001"}, {0.00001, "1e-05"},
                 {-0.5, "-0.5"},   {100.0, "1e+02"},    {0.0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZR::formatGeneral(c.value, 2), c.text) << c.value;
}

TEST(NumberText, leadingInteger_readsLikeAtolAndSaturates)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {"  -7", -7},
                 {"+5", 5},
                 {"12.7", 12},
                 {"99999999999", std::numeric_limits<int32_t>::max()},
                 {"-99999999999", std::numeric_limits<int32_t>::min()}};
    for (const auto& c : cases)
        EXPECT_EQ(ZR::leadingInteger(c.text), c.value) << c.text;
}

TEST(NumberText, leadingDouble_readsLikeAtof)
{
    EXPECT_DOUBLE_EQ(ZR::leadingDouble("2.5x"), 2.5);
    EXPECT_DOUBLE_EQ(ZR::leadingDouble(" -1e2"), -100.0);
    EXPECT_DOUBLE_EQ(ZR::leadingDouble("abc"), 0.0);
    EXPECT_TRUE(std::isinf(ZR::leadingDouble("1e400")));
}

TEST(NumberText, truncation_goesTowardZeroAndStaysIn32Bits)
{
    EXPECT_EQ(ZR::truncateToInt32(2.9), 2);
    EXPECT_EQ(ZR::truncateToInt32(-2.9), -2);
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so these three
    // inputs need a defined answer of their own.
    EXPECT_EQ(ZR::truncateToInt32(std::nan("")), 0);
    EXPECT_EQ(ZR::truncateToInt32(1e20), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ZR::truncateToInt32(-1e20), std::numeric_limits<int32_t>::min());
}

} // namespace
