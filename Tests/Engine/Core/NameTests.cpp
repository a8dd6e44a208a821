#include "Engine/Core/Name.h"
#include "Engine/Core/StringUtil.h"

#include <gtest/gtest.h>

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

TEST(StringUtil, ContainsIgnoreCaseOverTheWholeText)
{
    EXPECT_TRUE(StringUtil::ContainsIgnoreCase("SoundClass /Game/Audio/sfxforced.Boom", "SFXForced"));
    EXPECT_TRUE(StringUtil::ContainsIgnoreCase("SoundClass /Game/GUI.Click", "ui"));
    EXPECT_FALSE(StringUtil::ContainsIgnoreCase("SoundClass /Game/Amb.Wind", "Music"));
    EXPECT_TRUE(StringUtil::ContainsIgnoreCase("x", ""));
    EXPECT_FALSE(StringUtil::ContainsIgnoreCase("", "x"));
}
