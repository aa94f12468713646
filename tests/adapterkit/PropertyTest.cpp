/*
 * Checks integer, float and string properties one at a time, without a collection around them.
 * Values go in as text, integer or double, and are mostly read back through textOf, so both
 * conversions of a type are exercised together. The parameterized suites pair a written text with
 * the text expected back. The later tests cover limits, allowed values and sequences, where a
 * refused change has to leave the earlier value in place.
 */
#include "Property.h"

#include "CaseName.h"
#include "NumberText.h"
#include "ScopedCommaLocale.h"

#include <gtest/gtest.h>

namespace {

std::string textOf(const ZR::PropertyBase& property)
{
    std::string text;
    property.GetAsText(text);
    return text;
}

struct TextCase {
    const char* written;
    const char* read;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failure would print the raw bytes of the struct, which are only pointers.
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.written);
}

class IntegerFromText : public testing::TestWithParam<TextCase> {};

TEST_P(IntegerFromText, storesTheLeadingInteger)
{
    ZR::IntegerProperty property("n");
    // Text without a leading number is no error: abc is accepted and stored as 0, and a number too
    // large for 32 bits is stored as the maximum.
    EXPECT_TRUE(property.SetFromText(GetParam().written));
    EXPECT_EQ(textOf(property), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Conversions, IntegerFromText,
                         testing::Values(TextCase{"12.7", "12"}, TextCase{"abc", "0"},
                                         TextCase{"-3", "-3"}, TextCase{"12.500000", "12"},
                                         TextCase{"99999999999", "2147483647"}),
                         testsupport::ParamName());

class FloatFromText : public testing::TestWithParam<TextCase> {};

TEST_P(FloatFromText, roundsToSixDecimals)
{
    ZR::FloatProperty property("f");
    EXPECT_TRUE(property.SetFromText(GetParam().written));
    EXPECT_EQ(textOf(property), GetParam().read);
}

// Halves are rounded away from zero: 2.0000005 becomes 2.000001 and -0.0000005 becomes -0.000001.
// A negative value that rounds to zero loses its sign, so -0.0000001 reads 0.000000 and not
// -0.000000.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FloatFromText,
    testing::Values(TextCase{"2.0000005", "2.000001"}, TextCase{"0.25", "0.250000"},
                    TextCase{"0.1234564", "0.123456"}, TextCase{"-0.0000005", "-0.000001"},
                    TextCase{"-0.0000001", "0.000000"}, TextCase{"abc", "0.000000"}),
    testsupport::ParamName());

class FloatTooLargeForItsText : public testing::TestWithParam<const char*> {};

TEST_P(FloatTooLargeForItsText, isRefusedAndOldValueKept)
{
    ZR::FloatProperty property("f");
    ASSERT_TRUE(property.SetFromText("2.5"));
    // The limit is the length of the text and not the size of the number. The minus sign makes
    // -1e52 one character longer than 1e52, 60 instead of 59, so it is refused while 1e52 is
    // accepted.
    EXPECT_FALSE(property.SetFromText(GetParam()));
    EXPECT_EQ(textOf(property), "2.500000");
}

// 1e52, rounded to six decimals, is 52 digits below 1e52: with the point and
// the decimals 59 characters.
INSTANTIATE_TEST_SUITE_P(Conversions, FloatTooLargeForItsText,
                         testing::Values("1e78", "1e53", "-1e52", "1e303", "1e400", "-inf"),
                         testsupport::ParamName());

TEST(Property, floatWhoseTextJustFits_readsBackUnchanged)
{
    ZR::FloatProperty property("f");
    EXPECT_TRUE(property.SetFromText("1e52"));
    EXPECT_EQ(textOf(property).size(), ZR::MaxNumberTextLength);
    double value = 0;
    property.GetAsDouble(value);
    // Exact equality is meant here: a text of full length has lost no digit, so reading it gives
    // the same double again.
    EXPECT_EQ(ZR::leadingDouble(textOf(property)), value);
}

TEST(Property, integerSetFromDouble_truncatesTowardZero)
{
    ZR::IntegerProperty property("n");
    property.SetFromDouble(12.7);
    EXPECT_EQ(textOf(property), "12");
    property.SetFromDouble(-12.7);
    EXPECT_EQ(textOf(property), "-12");
    // The fraction is dropped when the value is stored, so reading it as a double can't bring back
    // the .7.
    double asDouble = 0;
    property.GetAsDouble(asDouble);
    EXPECT_EQ(asDouble, -12.0);
}

TEST(Property, floatReadAsInt_truncatesTowardZero)
{
    ZR::FloatProperty property("f");
    int32_t value = 0;
    // The float keeps 2.9 itself, and truncation happens only in the read as an integer.
    property.SetFromDouble(2.9);
    property.GetAsInt(value);
    EXPECT_EQ(value, 2);
    property.SetFromDouble(-2.9);
    property.GetAsInt(value);
    EXPECT_EQ(value, -2);
}

TEST(Property, stringFromNumbers_usesDecimalAndTwoSignificantDigits)
{
    ZR::StringProperty property("s");
    property.SetFromInt(-5);
    EXPECT_EQ(textOf(property), "-5");
    // A double goes into a string property with two significant digits and not with the six
    // decimals of a float property, so 3.14159 is kept as 3.1.
    property.SetFromDouble(3.14159);
    EXPECT_EQ(textOf(property), "3.1");
    property.SetFromText("42 units");
    int32_t asInt = 0;
    property.GetAsInt(asInt);
    EXPECT_EQ(asInt, 42);
}

TEST(Property, numberTextsInCommaLocale_keepThePoint)
{
    // Needs a name: an unnamed temporary would be destroyed at the end of this line, before any
    // number is converted.
    const ScopedCommaLocale commaLocale;
    if (!commaLocale.active())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    ZR::FloatProperty number("f");
    EXPECT_TRUE(number.SetFromText("2.5"));
    EXPECT_EQ(textOf(number), "2.500000");
    ZR::StringProperty text("s");
    text.SetFromDouble(2.5);
    EXPECT_EQ(textOf(text), "2.5");
}

TEST(Property, equalLimits_areRefusedAndReportNoLimits)
{
    ZR::IntegerProperty property("n");
    // The low limit must lie below the high one. After the refusal both limits read 0, so callers
    // have to ask HasLimits before they use them.
    EXPECT_FALSE(property.SetLimits(5, 5));
    EXPECT_FALSE(property.HasLimits());
    EXPECT_EQ(property.GetLowLimit(), 0.0);
    EXPECT_EQ(property.GetHighLimit(), 0.0);
}

TEST(Property, valueOutsideLimits_isRefusedAndOldValueKept)
{
    ZR::IntegerProperty integer("n");
    ASSERT_TRUE(integer.SetLimits(0, 10));
    EXPECT_TRUE(integer.SetFromInt(10));
    EXPECT_FALSE(integer.SetFromInt(11));
    EXPECT_FALSE(integer.SetFromText("-1"));
    EXPECT_EQ(textOf(integer), "10");

    ZR::FloatProperty real("f");
    ASSERT_TRUE(real.SetLimits(0.0, 1.0));
    // The value is rounded to six decimals before it is compared: 1.0000004 becomes 1.000000 and
    // fits, while 1.0000006 becomes 1.000001 and is above the limit.
    EXPECT_TRUE(real.SetFromDouble(1.0000004));
    EXPECT_FALSE(real.SetFromDouble(1.0000006));
    EXPECT_EQ(textOf(real), "1.000000");
}

TEST(Property, floatLimits_areRoundedInwardToThePrecision)
{
    ZR::FloatProperty property("f");
    // The low limit goes up and the high limit goes down, so no value within the rounded limits
    // lies outside those asked for.
    EXPECT_TRUE(property.SetLimits(0.1234561, 0.9876549));
    EXPECT_DOUBLE_EQ(property.GetLowLimit(), 0.123457);
    EXPECT_DOUBLE_EQ(property.GetHighLimit(), 0.987654);
}

TEST(Property, limitsOnTextOrWithAllowedValues_areRefused)
{
    ZR::StringProperty text("s");
    EXPECT_FALSE(text.SetLimits(0, 10));
    EXPECT_FALSE(text.HasLimits());

    ZR::IntegerProperty listed("n");
    // One allowed value is enough to rule out limits, even on a numeric type that otherwise takes
    // them.
    listed.AddAllowedValue("1");
    EXPECT_FALSE(listed.SetLimits(0, 10));
    EXPECT_FALSE(listed.HasLimits());
}

TEST(Property, sequencePastCapacity_gives39AndKeepsTheEntry)
{
    ZR::IntegerProperty property("n");
    EXPECT_FALSE(property.IsSequenceable());
    property.SetSequenceable(2);
    EXPECT_TRUE(property.IsSequenceable());
    EXPECT_EQ(property.AddToSequence("1"), ZR::Ok);
    EXPECT_EQ(property.AddToSequence("2"), ZR::Ok);
    // The error reports the overflow but does not drop the entry: the sequence then holds 3
    // entries for a capacity of 2, until ClearSequence empties it.
    EXPECT_EQ(property.AddToSequence("3"), ZR::ErrSequenceTooLarge);
    EXPECT_EQ(property.GetSequence().size(), 3u);
    EXPECT_EQ(property.ClearSequence(), ZR::Ok);
    EXPECT_TRUE(property.GetSequence().empty());
}

TEST(Property, allowedValues_compareByteForByteInByteOrder)
{
    ZR::StringProperty property("s");
    property.AddAllowedValue("b");
    property.AddAllowedValue("B");
    property.AddAllowedValue("1");
    EXPECT_TRUE(property.IsAllowed("1"));
    EXPECT_FALSE(property.IsAllowed("01"));
    std::string value;
    // Sorted by bytes the list is 1, B, b, so index 1 is B. Index 3 equals the count and is the
    // first one refused.
    ASSERT_TRUE(property.GetAllowedValueAt(1, value));
    EXPECT_EQ(value, "B");
    EXPECT_FALSE(property.GetAllowedValueAt(3, value));
}

} // namespace
