// Culture-aware integers and ordered-argument patterns.

#include "Engine/Core/TextFormatter.h"

#include <gtest/gtest.h>

namespace
{
class TextFormatter : public ::testing::Test
{
protected:
    void TearDown() override { FTextFormatter::SetCurrentCulture("en"); }
};

FString Number(int32 Value, bool bGrouping = true, int32 MinimumDigits = 1)
{
    FNumberFormattingOptions Options;
    Options.UseGrouping = bGrouping;
    Options.MinimumIntegralDigits = MinimumDigits;
    return FTextFormatter::AsNumber(Value, &Options).ToString();
}

TEST_F(TextFormatter, IntegersInTheCurrentCulture)
{
    EXPECT_EQ(FTextFormatter::GetCurrentCulture(), "en");
    struct FCase
    {
        const char* Culture;
        int32 Value;
        bool bGrouping;
        int32 MinimumDigits;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"en", 0, true, 1, "0"},
        {"en", 7, true, 2, "07"},
        {"en", 123, true, 2, "123"},
        {"en", 1000, true, 1, "1,000"},
        {"en", 1234567, true, 1, "1,234,567"},
        {"en", 1234567, false, 1, "1234567"},
        {"en", -5, true, 2, "-05"},
        {"en", 5, true, 0, "5"}, // fewer than one digit is one digit
        {"de", 1000, true, 1, "1.000"},
        {"de", 1234567, true, 1, "1.234.567"},
        {"de", 42, true, 3, "042"},
        {"fr", 1000, false, 1, "1000"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(::testing::Message() << Case.Culture << " " << Case.Value);
        ASSERT_TRUE(FTextFormatter::SetCurrentCulture(Case.Culture));
        EXPECT_EQ(Number(Case.Value, Case.bGrouping, Case.MinimumDigits), Case.Expected);
    }
    FTextFormatter::SetCurrentCulture("en");
    EXPECT_EQ(FTextFormatter::AsNumber(12345).ToString(), "12,345") << "grouping is on by default";
}

TEST_F(TextFormatter, UnknownCulturesAreRefused)
{
    ASSERT_TRUE(FTextFormatter::SetCurrentCulture("de-DE"));
    EXPECT_EQ(FTextFormatter::GetCurrentCulture(), "de-DE");
    for (const char* Bad : {"", "xx", "klingon-KL", "!!"})
    {
        SCOPED_TRACE(Bad);
        EXPECT_FALSE(FTextFormatter::SetCurrentCulture(Bad));
        EXPECT_EQ(FTextFormatter::GetCurrentCulture(), "de-DE") << "the culture stays as it was";
    }
}

TEST_F(TextFormatter, PatternsTakeOrderedArguments)
{
    const FText A = FText::FromString("a");
    const FText B = FText::FromString("b");
    struct FCase
    {
        const char* Pattern;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"{0}:{1}", "a:b"}, {"{1}{0}{1}", "bab"}, {"{2} stays", "{2} stays"},       {"{x} {} {", "{x} {} {"},
        {"}{0}{", "}a{"},   {"{00}", "a"},        {"no arguments", "no arguments"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Pattern);
        EXPECT_EQ(FTextFormatter::Format(FText::FromString(Case.Pattern), {A, B}).ToString(), Case.Expected);
    }
    EXPECT_TRUE(FTextFormatter::Format(FText::AsCultureInvariant("{0}"), {A}).IsCultureInvariant());
    EXPECT_FALSE(FTextFormatter::Format(FText::FromString("{0}"), {A}).IsCultureInvariant());
}
} // namespace
