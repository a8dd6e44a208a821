/*
 * Checks that the level files built into the program match those in the levels folder, that lookup
 * takes exact names only, and that the default level parses and leads to its script. The files on
 * disk are the reference for the contents.
 */
#include "Runner/Level/EmbeddedLevel.h"

#include "Runner/Level/LevelFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
FString ReadLevelsFile(const char* Name)
{
    // Binary mode keeps line endings untranslated, which a byte for byte comparison needs.
    std::ifstream File(std::filesystem::path(UMBRIX_LEVELS_DIR) / Name, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

TEST(EmbeddedLevel, HoldsTheLevelFilesByteForByte)
{
    EXPECT_EQ(EmbeddedDefaultLevelJson(), ReadLevelsFile("Default.json"));
    EXPECT_EQ(EmbeddedDefaultLevelScript(), ReadLevelsFile("Default.lua"));
    for (const char* Name : {"Default.json", "Default.lua", "Second.json"})
    {
        SCOPED_TRACE(Name);
        const std::optional<std::string_view> Text = FindEmbeddedLevelFile(Name);
        ASSERT_TRUE(Text.has_value());
        EXPECT_EQ(*Text, ReadLevelsFile(Name));
    }
}

TEST(EmbeddedLevel, OtherNamesAreNotEmbedded)
{
    // Near misses: a different case, a folder in front or a trailing newline is enough to find
    // nothing.
    for (const char* Name : {"", "default.json", "Levels/Default.json", "Default.json\n", "Third.json"})
    {
        SCOPED_TRACE(Name);
        EXPECT_FALSE(FindEmbeddedLevelFile(Name).has_value());
    }
}

TEST(EmbeddedLevel, TheDefaultLevelReadsWithItsScriptBesideIt)
{
    const FLevelLoadResult Result = ParseLevel(EmbeddedDefaultLevelJson(), EmbeddedDefaultLevelName);
    ASSERT_TRUE(Result) << Result.GetError().Message;
    EXPECT_EQ(Result.GetValue().ScriptPath, std::filesystem::path("Default.lua"));
    // The script path read from the level must itself work as a lookup name.
    EXPECT_TRUE(FindEmbeddedLevelFile(Result.GetValue().ScriptPath.string()).has_value());
}
} // namespace
