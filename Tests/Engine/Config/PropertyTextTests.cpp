// Text forms of single values: what reads, what is refused, and exact float round trips.

#include "Engine/Config/PropertyText.h"

#include "ConfigTestObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
const FProperty& PropertyOf(const char* Name)
{
    const FProperty* P = UConfigTestObject::StaticClass()->FindPropertyByName(Name);
    UMBRIX_CHECK(P != nullptr, "test property missing");
    return *P;
}
} // namespace

TEST(PropertyText, ReadsOrRefusesEachText)
{
    struct FCase
    {
        const char* Property;
        const char* Text;
        bool bReads;
    };
    const FCase Cases[] = {
        {"bEnabled", "True", true},
        {"bEnabled", "FALSE", true},
        {"bEnabled", "1", true},
        {"bEnabled", "2", false},
        {"bEnabled", "", false},
        {"Count", "2147483647", true},
        {"Count", "2147483648", false},
        {"Count", "-2147483648", true},
        {"Count", "12abc", false},
        {"Count", "1.5", false},
        {"Level", "255", true},
        {"Level", "-1", false},
        {"Colour", "blue", true},
        {"Colour", "ETestColour::Red", true},
        {"Colour", "1", true},
        {"Colour", "ETestColour_MAX", true},
        {"Colour", "Orange", false},
        {"Ratio", "1e38", true},
        {"Ratio", "1e39", false},
        {"Ratio", "inf", false},
        {"Ratio", "-nan", false},
        {"Ratio", "0.5f", true},
        {"Title", "\"unterminated", false},
        {"Title", "\"a\" b", false},
        {"Record", "(Name=A", false},
        {"Record", "Name=A)", false},
        {"Record", "()", true},
        {"Record", "(Scale=x)", false},
        {"Record", "(Numbers=(1,2,x))", false},
        {"Record", "(Numbers=(1,2))", true},
        {"Record", "(Label=\"a)\")", true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Property) + " <- " + Case.Text);
        EXPECT_EQ(PropertyText::CanImport(PropertyOf(Case.Property), Case.Text), Case.bReads);
    }
}

TEST(PropertyText, FloatsReadBackBitForBit)
{
    const FProperty& Ratio = PropertyOf("Ratio");
    for (const float Value : {0.f, -0.f, 1.f, 105.f, 0.1f, 1.f / 3.f, 1e-7f, 3.4e38f, -2.5f, 1e-45f})
    {
        SCOPED_TRACE(Value);
        const FString Text = PropertyText::Export(Ratio, &Value);
        EXPECT_NE(Text.find_first_of(".e"), FString::npos) << Text << " reads as a float, not an integer";
        float Back = 42.f;
        const TResult<void> Read = PropertyText::Read(Ratio, &Back, Text);
        ASSERT_TRUE(Read) << Read.GetError();
        EXPECT_EQ(std::memcmp(&Back, &Value, sizeof(float)), 0) << Text;
    }
}

TEST(PropertyText, NonFiniteFloatsAreNamedAsWritten)
{
    // The 'f' that engine files end floats with is no part of "inf".
    for (const char* Text : {"inf", "-inf", "INF", "nan"})
    {
        SCOPED_TRACE(Text);
        float Value = 1.f;
        const TResult<void> Read = PropertyText::Read(PropertyOf("Ratio"), &Value, Text);
        ASSERT_FALSE(Read);
        EXPECT_EQ(Read.GetError().Message, "'" + FString(Text) + "' is not a finite number");
        EXPECT_EQ(Read.GetError().Kind, EErrorKind::Invalid);
    }
}

TEST(PropertyText, AFailedReadLeavesTheValueAsItWas)
{
    const FProperty& Record = PropertyOf("Record");
    FConfigTestRecord Value;
    Value.Name = "Before";
    Value.Numbers = {1};
    // The first field reads, the second does not: nothing at all may change.
    const TResult<void> Read = PropertyText::Read(Record, &Value, "(Name=After,Scale=oops)");
    ASSERT_FALSE(Read);
    EXPECT_NE(Read.GetError().Message.find("Scale"), FString::npos) << Read.GetError();
    EXPECT_EQ(Read.GetError().Kind, EErrorKind::Invalid);
    EXPECT_EQ(Value.Name, FName("Before"));
    EXPECT_EQ(Value.Numbers, (TArray<int32>{1}));
}

TEST(PropertyText, DeeplyNestedTextIsRefusedNotRecursedForever)
{
    const FProperty& Record = PropertyOf("Record");
    const std::string Deep = "(Numbers=" + std::string(10000, '(') + std::string(10000, ')') + ")";
    EXPECT_FALSE(PropertyText::CanImport(Record, Deep));
}
