#include "Engine/Core/Name.h"
#include "Engine/Core/StringUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Name, ComparesIgnoringCaseAndKeepsFirstSpelling)
{
    const FName A("CharMoveComp");
    const FName B("charmovecomp");
    EXPECT_EQ(A, B);
    EXPECT_EQ(B.ToString(), "CharMoveComp");
    EXPECT_NE(A, FName("CharMoveComp2"));
}

TEST(Name, EmptyTextAndNoneAreTheNoneName)
{
    EXPECT_TRUE(FName("").IsNone());
    EXPECT_TRUE(FName("None").IsNone());
    EXPECT_EQ(FName().ToString(), "None");
}

TEST(Name, FindDoesNotCreate)
{
    EXPECT_TRUE(FName::Find("NeverInternedAnywhere_7731").IsNone());
    const FName Made("InternedOnce_7731");
    EXPECT_EQ(FName::Find("internedonce_7731"), Made);
}

TEST(Name, ManyNamesStayDistinctAndFoundAsTheTableGrows)
{
    // Enough names to grow the table several times, differing only in their last digits.
    constexpr int Count = 20000;
    std::vector<FName> Made;
    for (int I = 0; I < Count; ++I)
    {
        Made.emplace_back("/Game/GrowthTest/Sound_" + std::to_string(I));
    }
    for (int I = 0; I < Count; I += 997)
    {
        const FString Text = "/game/growthtest/SOUND_" + std::to_string(I);
        EXPECT_EQ(FName::Find(Text), Made[static_cast<size_t>(I)]) << Text;
        EXPECT_EQ(FName(Text), Made[static_cast<size_t>(I)]) << Text;
        EXPECT_EQ(Made[static_cast<size_t>(I)].ToString(), "/Game/GrowthTest/Sound_" + std::to_string(I));
    }
    EXPECT_NE(Made[1], Made[10]);
    EXPECT_TRUE(FName::Find("/Game/GrowthTest/Sound_" + std::to_string(Count)).IsNone());
}

TEST(StringUtil, ContainsIgnoreCaseOverTheWholeText)
{
    EXPECT_TRUE(StringUtil::ContainsIgnoreCase("SoundClass /Game/Audio/sfxforced.Boom", "SFXForced"));
    EXPECT_TRUE(StringUtil::ContainsIgnoreCase("SoundClass /Game/GUI.Click", "ui"));
    EXPECT_FALSE(StringUtil::ContainsIgnoreCase("SoundClass /Game/Amb.Wind", "Music"));
    EXPECT_TRUE(StringUtil::ContainsIgnoreCase("x", ""));
    EXPECT_FALSE(StringUtil::ContainsIgnoreCase("", "x"));
}
