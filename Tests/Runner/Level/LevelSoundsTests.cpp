// The sound keys of a level file: "sounds", "characterSounds" and sound classes with parents.

#include "Runner/Level/LevelFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::EndsWith;

namespace
{
// Marks the test as failed when the text is refused but still returns, because gtest's ASSERT_
// macros only work in functions that return void. The caller then gets an empty description, so a
// caller that indexes into it must check the sizes first.
FLevelDescription ParseOk(std::string_view Text)
{
    // The folder of this path matters: a sound's file is resolved against it, so
    // "Sounds/theme.ogg" is expected back as "levels/Sounds/theme.ogg".
    FLevelLoadResult Result = ParseLevel(Text, "levels/level.json");
    EXPECT_TRUE(Result) << Result.GetError().Message;
    return Result ? std::move(Result.GetValue()) : FLevelDescription();
}
} // namespace

TEST(LevelSounds, SoundsTheirClassesAndWhatTheCharactersMake)
{
    const FLevelDescription Level = ParseOk(R"({
        "soundClasses": ["/Game/Audio/Master", {"path": "/Game/Audio/Music", "parent": "/game/audio/MASTER"},
                         {"path": "/Game/Mix/Theme", "parent": "/Game/Audio/Music"}],
        "sounds": {"Theme": {"file": "Sounds/theme.ogg", "class": "/Game/Mix/Theme", "loop": true,
                             "volume": 0.5, "autoplay": true},
                   "Step": {"file": "../levels/step.wav", "location": [1, 2, 3], "innerRadius": 100,
                            "falloffDistance": 900}},
        "characterSounds": {"footstep": "Step", "footstepDistance": 120, "land": "Step", "landSpeedFull": 700}})");
    ASSERT_EQ(Level.SoundClasses.size(), 3u);
    // Each pair is a class index followed by its parent's index. Music (1) hangs under Master (0)
    // and Theme (2) under Music (1), while Master has no parent and so no pair.
    EXPECT_EQ(Level.SoundClassParents, (std::vector<std::pair<size_t, size_t>>{{1, 0}, {2, 1}}))
        << "a parent is named by its path, ignoring case";
    // An ASSERT, since the references below index into the vector. The sounds are expected in the
    // order the level lists them: Theme first, then Step.
    ASSERT_EQ(Level.Sounds.size(), 2u);
    const FLevelSound& Theme = Level.Sounds[0];
    EXPECT_EQ(Theme.Name, "Theme");
    EXPECT_EQ(Theme.FilePath, std::filesystem::path("levels/Sounds/theme.ogg"));
    // The class path is resolved to its index in SoundClasses, where "/Game/Mix/Theme" is the
    // third entry.
    EXPECT_EQ(Theme.Class, std::optional<size_t>(2));
    EXPECT_TRUE(Theme.bLoop && Theme.bAutoplay);
    EXPECT_EQ(Theme.Volume, 0.5f);
    EXPECT_FALSE(Theme.Location);
    const FLevelSound& Step = Level.Sounds[1];
    // Absence has to be an empty optional, because index 0 is a real class (Master here).
    EXPECT_FALSE(Step.Class) << "a sound without a class";
    EXPECT_FALSE(Step.bLoop || Step.bAutoplay);
    // Step gives no volume, loop or autoplay, so this and the line above pin the defaults.
    EXPECT_EQ(Step.Volume, 1.f);
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(Step.Location);
    EXPECT_EQ(Step.Location->Z, 3.f);
    EXPECT_EQ(Step.InnerRadius, 100.f);
    EXPECT_EQ(Step.FalloffDistance, 900.f);
    EXPECT_EQ(Level.CharacterSounds.Footstep, "Step");
    EXPECT_EQ(Level.CharacterSounds.FootstepDistance, 120.f);
    // A character sound that is left out reads as an empty name, not as an error.
    EXPECT_EQ(Level.CharacterSounds.Jump, "");
    EXPECT_EQ(Level.CharacterSounds.LandSpeedFull, 700.f);

    const FLevelDescription Quiet = ParseOk(R"({"soundClasses": ["/Game/A"]})");
    EXPECT_TRUE(Quiet.Sounds.empty());
    EXPECT_TRUE(Quiet.SoundClassParents.empty()) << "a class without a parent stands alone";
}

TEST(LevelSounds, MistakesAreRefusedWhereTheyAre)
{
    // One level text that must be refused. An empty Message means that only the ending of the
    // error is compared.
    struct FCase
    {
        const char* Text;
        const char* Message;
    };
    // The numbers in a message are the line and column, counted from 1, where the offending value
    // starts, even when its key is at fault. In {"sounds": [1]} the array opens at column 12. For
    // a missing key the place is the object that lacks it: column 18 for the empty object of sound
    // A.
    const FCase Cases[] = {
        {R"({"sounds": [1]})", "level.json:1:12: /sounds: expected an object of sounds by name (got array)"},
        {R"({"sounds": {"A": {}}})",
         "level.json:1:18: /sounds/A: missing key 'file' (a WAV or Ogg Vorbis file beside the level)"},
        {R"({"sounds": {"A b": {"file": "a.wav"}}})", "level.json:1:20: /sounds/A b: 'A b' is not a sound "
                                                      "name: use up to 64 letters, digits, '_' and '-'"},
        {R"({"sounds": {"A": {"file": "/etc/passwd"}}})",
         "level.json:1:27: /sounds/A/file: '/etc/passwd' must be a path relative to the level file"},
        {R"({"sounds": {"A": {"file": ""}}})",
         "level.json:1:27: /sounds/A/file: expected a non-empty string (got string)"},
        {R"({"sounds": {"A": {"file": "a.wav", "class": "/Game/Nope"}}})",
         "level.json:1:45: /sounds/A/class: unknown sound class '/Game/Nope' (a sound's class is one of the "
         "level's \"soundClasses\")"},
        {R"({"sounds": {"A": {"file": "a.wav", "volume": -1}}})",
         "level.json:1:46: /sounds/A/volume: -1 is outside the range 0 to 16"},
        {R"({"sounds": {"A": {"file": "a.wav", "loop": 1}}})",
         "level.json:1:44: /sounds/A/loop: expected true or false (got number)"},
        {R"({"sounds": {"A": {"file": "a.wav", "location": [1, 2]}}})",
         "level.json:1:48: /sounds/A/location: expected a 3-number array [x, y, z] (got array)"},
        {R"({"sounds": {"A": {"file": "a.wav", "pitch": 2}}})",
         "level.json:1:45: /sounds/A/pitch: unknown key 'pitch' (known keys: file, class, loop, volume, "
         "autoplay, location, innerRadius, falloffDistance)"},
        {R"({"sounds": {"A": {"file": "a.wav"}}, "characterSounds": {"jump": "B"}})",
         "level.json:1:66: /characterSounds/jump: unknown sound 'B' (one of the level's \"sounds\")"},
        {R"({"characterSounds": {"footstepDistance": 0}})",
         "level.json:1:42: /characterSounds/footstepDistance: 0 is outside the range 1 to 10000"},
        {R"({"soundClasses": [{"parent": "/Game/A"}]})",
         "level.json:1:19: /soundClasses/0: missing key 'path' (the sound class's object path)"},
        {R"({"soundClasses": [{"path": "/Game/A", "parent": "/Game/B"}]})",
         "level.json:1:49: /soundClasses/0/parent: unknown parent '/Game/B' (a parent is one of the level's "
         "\"soundClasses\")"},
        {R"({"soundClasses": [{"path": "/Game/A", "parent": "/Game/A"}]})",
         "level.json:1:49: /soundClasses/0/parent: the sound class '/Game/A' is its own ancestor (its "
         "parents lead back to it)"},
        {R"({"soundClasses": [{"path": "/Game/A", "parent": "/Game/C"}, {"path": "/Game/B", "parent": "/Game/A"},
                              {"path": "/Game/C", "parent": "/Game/B"}]})",
         ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        const FLevelLoadResult Result = ParseLevel(Case.Text, "level.json");
        // Reading the error below needs a failed result, so a text that is wrongly accepted ends
        // the test here, and the trace above names it.
        ASSERT_FALSE(Result);
        EXPECT_EQ(Result.GetError().Kind, EErrorKind::Invalid);
        // The last case is a loop of three classes: A's parent is C, C's is B and B's is A. Any of
        // them could be reported as its own ancestor, so the test does not tie itself to one name
        // or position.
        if (*Case.Message != '\0')
        {
            EXPECT_EQ(Result.GetError().Message, Case.Message);
        }
        else
        {
            EXPECT_THAT(Result.GetError().Message,
                        EndsWith("is its own ancestor (its parents lead back to it)"));
        }
    }
}
