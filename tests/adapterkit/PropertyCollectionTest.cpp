/*
 * Checks a collection of named properties through the codes it returns and the calls it makes on
 * attached actions. The fixture holds one collection and one Calls record. A RecordingAction
 * handed to CreateProperty notes in that record the kinds it is called for and its own
 * destruction, so a test can ask about an action that the collection has already deleted.
 */
#include "PropertyCollection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what it is called for and answers a chosen result.
struct Calls {
    std::vector<ZR::ActionKind> kinds;
    bool destroyed = false;
};

class RecordingAction : public ZR::ActionFunctor {
public:
    // The result is returned for every kind of call, so a failing action fails reads and writes
    // alike.
    RecordingAction(Calls& calls, int result = ZR::Ok) : m_calls(calls), m_result(result) {}
    ~RecordingAction() override { m_calls.destroyed = true; }
    int Execute(ZR::PropertyBase*, ZR::ActionKind kind) override
    {
        m_calls.kinds.push_back(kind);
        return m_result;
    }

private:
    Calls& m_calls;
    int m_result;
};

class PropertyCollectionTest : public testing::Test {
protected:
    // Uses EXPECT because ASSERT returns without a value and so compiles only in void functions. A
    // failed read is reported and the text is still returned.
    std::string valueOf(const std::string& name)
    {
        std::string value;
        EXPECT_EQ(properties.GetValue(name, value), ZR::Ok);
        return value;
    }

    PropertyCollection properties;
    Calls calls;
};

TEST_F(PropertyCollectionTest, duplicateName_gives4AndDeletesTheNewAction)
{
    ASSERT_EQ(properties.CreateProperty("p", "1", ZR::IntegerType, false), ZR::Ok);
    // The collection takes the action over even when it refuses the property, so the caller must
    // not delete it after an error.
    EXPECT_EQ(
        properties.CreateProperty("p", "2", ZR::IntegerType, false, new RecordingAction(calls)),
        ZR::ErrDuplicateProperty);
    EXPECT_TRUE(calls.destroyed);
    EXPECT_EQ(valueOf("p"), "1");
}

TEST_F(PropertyCollectionTest, unknownType_gives5)
{
    EXPECT_EQ(properties.CreateProperty("p", "1", static_cast<ZR::PropertyType>(7), false),
              ZR::ErrInvalidPropertyType);
    EXPECT_EQ(properties.Count(), 0u);
}

TEST_F(PropertyCollectionTest, readOnlyProperty_keepsItsInitialValueAndSkipsTheAction)
{
    properties.CreateProperty("p", "initial", ZR::StringType, true, new RecordingAction(calls));
    // Drops whatever creation recorded, so that the check below speaks for SetValue alone.
    calls.kinds.clear();
    // The write is ignored but still answers Ok, so a caller can't tell from the code that nothing
    // changed.
    EXPECT_EQ(properties.SetValue("p", "other"), ZR::Ok);
    EXPECT_TRUE(calls.kinds.empty());
    EXPECT_EQ(valueOf("p"), "initial");
}

TEST_F(PropertyCollectionTest, valueNotInAllowedList_gives3)
{
    properties.CreateProperty("p", "1", ZR::StringType, false);
    properties.Find("p")->AddAllowedValue("1");
    // As numbers 01 and 1 are equal, but the list is compared as text.
    EXPECT_EQ(properties.SetValue("p", "01"), ZR::ErrInvalidPropertyValue);
    EXPECT_EQ(properties.SetValue("p", "1"), ZR::Ok);
}

TEST_F(PropertyCollectionTest, valueOutsideLimits_gives3)
{
    properties.CreateProperty("p", "1", ZR::IntegerType, false);
    properties.Find("p")->SetLimits(0, 10);
    EXPECT_EQ(properties.SetValue("p", "11"), ZR::ErrInvalidPropertyValue);
    EXPECT_EQ(valueOf("p"), "1");
}

TEST_F(PropertyCollectionTest, failingBeforeRead_passesItsCodeAndSkipsTheRead)
{
    properties.CreateProperty("p", "1", ZR::IntegerType, false, new RecordingAction(calls, 42));
    std::string value = "untouched";
    EXPECT_EQ(properties.GetValue("p", value), 42);
    EXPECT_EQ(value, "untouched");
}

TEST_F(PropertyCollectionTest, failingAfterWrite_isTheResultButTheValueStays)
{
    properties.CreateProperty("p", "1", ZR::IntegerType, false, new RecordingAction(calls, 7));
    // The action runs after the value is stored, so its error does not undo the write.
    EXPECT_EQ(properties.SetValue("p", "5"), 7);
    EXPECT_EQ(calls.kinds.back(), ZR::AfterWrite);
    // With the action still attached, the read in valueOf would fail with 7 as well, so it is
    // detached first.
    properties.Find("p")->RegisterAction(nullptr);
    EXPECT_EQ(valueOf("p"), "5");
}

TEST_F(PropertyCollectionTest, unknownName_gives2)
{
    std::string value;
    EXPECT_EQ(properties.GetValue("none", value), ZR::ErrInvalidProperty);
    EXPECT_EQ(properties.SetValue("none", "1"), ZR::ErrInvalidProperty);
}

TEST_F(PropertyCollectionTest, names_comeInByteOrder)
{
    // The byte values are B 66, _ 95, a 97 and b 98, so the capital comes first and the underscore
    // falls between the cases.
    for (const char* name : {"b", "a", "B", "_"})
        properties.CreateProperty(name, "", ZR::StringType, false);
    std::vector<std::string> names;
    std::string name;
    // GetNameAt returns false at the first index past the end, which ends the loop.
    for (unsigned index = 0; properties.GetNameAt(index, name); ++index)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "_", "a", "b"}));
}

TEST_F(PropertyCollectionTest, destroyingTheCollection_deletesTheActions)
{
    {
        PropertyCollection scoped;
        scoped.CreateProperty("p", "", ZR::StringType, false, new RecordingAction(calls));
    }
    EXPECT_TRUE(calls.destroyed);
}

} // namespace
