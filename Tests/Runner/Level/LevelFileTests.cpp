/*
 * Checks the level reader against exact results: what a level text or file turns into, and the
 * message and error kind a mistake gives. Format tests pass text through ParseLevel, mostly by way
 * of ParseOk, ParseError and ExpectMessages. The tests of shipped levels and of temporary files go
 * through LoadLevelFile, which also looks for the script on disk. Expected messages carry the
 * place as "file:line:column: /path", so moving a character inside a test text can change what
 * must be expected. The layout tests share one loaded level and only read it.
 */
#include "Runner/Level/LevelFile.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Engine/Object/ScriptClass.h"
#include "LevelTestClasses.h"
#include "Support/TestMacros.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
// The folder comes from a build definition, so the tests of shipped levels read the real content
// files and fail when an edit there breaks a layout they rely on.
const std::filesystem::path LevelsDir = UMBRIX_LEVELS_DIR;

// The error of reading Text as "level.json" ("" when it reads).
FString ParseError(std::string_view Text, ELevelClassCheck Check = ELevelClassCheck::Now)
{
    // With the default Check, class names are looked up during the same call. Deferred leaves them
    // as names, so an unknown class gives "" here.
    const FLevelLoadResult Result = ParseLevel(Text, "level.json", Check);
    return Result ? FString() : Result.GetError().Message;
}

// Reads a text that must be correct. A failed read is recorded with its message, and the caller
// then gets an empty description and carries on. It has to be EXPECT, because gtest's ASSERT
// macros return without a value and cannot stand in a function that returns one.
FLevelDescription ParseOk(std::string_view Text)
{
    // Not const, so that the description can be moved out of the result below.
    FLevelLoadResult Result = ParseLevel(Text, "level.json");
    EXPECT_TRUE(Result) << Result.GetError().Message;
    return Result ? std::move(Result.GetValue()) : FLevelDescription();
}

// A level text and the message reading it gives.
struct FBadLevel
{
    // A plain C string, so a case's text ends at its first NUL. A text that holds a NUL byte has
    // to go through ParseError with its length, as the binary test does.
    const char* Text;
    const char* Message;
};

// Each text is a mistake in the file: refused as Invalid, with its message.
void ExpectMessages(std::initializer_list<FBadLevel> Cases)
{
    for (const FBadLevel& Case : Cases)
    {
        // Names the text on failure. The loop goes on after a failed case, so one run shows all
        // the cases that are wrong.
        SCOPED_TRACE(Case.Text);
        const FLevelLoadResult Result = ParseLevel(Case.Text, "level.json");
        // Compares the whole message. A text that unexpectedly reads gives "" here and so differs
        // from the expected message, without GetError being called on a good result.
        EXPECT_EQ(Result ? FString() : Result.GetError().Message, Case.Message);
        // An empty optional stands for "it read" and is unequal to Invalid, so a text that is
        // accepted fails this check too.
        EXPECT_EQ(Result ? std::optional<EErrorKind>() : Result.GetError().Kind, EErrorKind::Invalid);
    }
}

// ---------------------------------------------------------------------------------------------
// The levels in Content/Levels

TEST(DefaultLevel, LoadsWithEveryClassResolved)
{
    const FLevelLoadResult Result = LoadLevelFile(LevelsDir / "Default.json");
    ASSERT_TRUE(Result) << Result.GetError().Message;
    const FLevelDescription& Level = Result.GetValue();
    EXPECT_TRUE(Level.bClassesResolved);
    EXPECT_EQ(Level.Name, "Default");
    EXPECT_EQ(Level.Culture, "en");
    // The expected path is normalised because the reader normalises the script's path, and the
    // folder from the build may hold parts such as "..".
    EXPECT_EQ(Level.ScriptPath, (LevelsDir / "Default.lua").lexically_normal());
    // Classes are compared by pointer with the registry's entry, so a class that merely derives
    // from the expected one would not pass.
    EXPECT_EQ(Level.GameMode.Class, Registry::FindClass("BaseUmbrixGameMode"));
    ASSERT_TRUE(Level.Player.has_value());
    EXPECT_EQ(Level.Player->Class.Class, Registry::FindClass("UmbrixBaseCharacter"));
}

// The default level shows every feature: these are the pieces its timeline relies on.
class DefaultLevelLayout : public ::testing::Test
{
protected:
    // Loads the file once for all the tests of the fixture. They see the same object, so a test
    // that changed it would affect the ones after it.
    static void SetUpTestSuite()
    {
        FLevelLoadResult Result = LoadLevelFile(LevelsDir / "Default.json");
        ASSERT_TRUE(Result) << Result.GetError().Message;
        // On the heap behind a static pointer, so the level's life runs from the suite's set-up to
        // its tear-down and not to the end of the program.
        Level = new FLevelDescription(std::move(Result.GetValue()));
    }
    static void TearDownTestSuite()
    {
        delete Level;
        // Cleared so that no pointer to the deleted level remains if the suite is run again in the
        // same process.
        Level = nullptr;
    }

    // Extent is a half size, so a box reaches one extent to each side of its centre: centre Z -50
    // with extent Z 50 has its top at 0 and its bottom at -100.
    static float Top(const FLevelBox& Box) { return Box.Center.Z + Box.Extent.Z; }
    static float Bottom(const FLevelBox& Box) { return Box.Center.Z - Box.Extent.Z; }
    static bool Covers2D(const FLevelBox& Box, const FVector& P)
    {
        // Looks at the box from above: height is ignored and a point on the edge counts as
        // covered. The box's rotation is not taken into account, so this answers for boxes that
        // are not turned.
        return std::abs(P.X - Box.Center.X) <= Box.Extent.X && std::abs(P.Y - Box.Center.Y) <= Box.Extent.Y;
    }

    // Null outside the suite's run. The tests take it as loaded and do not check it.
    static FLevelDescription* Level;
};
FLevelDescription* DefaultLevelLayout::Level = nullptr;

TEST_F(DefaultLevelLayout, TheFloorTheLedgeAndTheBeam)
{
    const std::vector<FLevelBox>& Boxes = Level->Boxes;
    // The floor is found by its place in the list, so it has to stay the first box in
    // Default.json. The count stops the test before an index could run past the end.
    ASSERT_GE(Boxes.size(), 3u);
    const FLevelBox& Floor = Boxes[0];
    EXPECT_FLOAT_EQ(Top(Floor), 0.f);

    // The player starts above a platform 200 units higher than the floor and drops from it.
    const FVector Start = Level->Player->Location;
    // The search starts after the floor. A floor that also lies under the start would otherwise be
    // found first and be taken for the ledge.
    const auto Ledge =
        std::find_if(Boxes.begin() + 1, Boxes.end(), [&](const FLevelBox& B) { return Covers2D(B, Start); });
    ASSERT_NE(Ledge, Boxes.end());
    // This and the next check fix the ledge as a solid block: with the floor's top at 0 it spans
    // exactly 0 to 200 and leaves no gap underneath.
    EXPECT_FLOAT_EQ(Top(*Ledge) - Top(Floor), 200.f);
    EXPECT_FLOAT_EQ(Bottom(*Ledge), Top(Floor));
    EXPECT_GT(Start.Z, Top(*Ledge));

    // A beam that floats above the floor: its underside is too low to stand under (a standing
    // character is 2 x 88 = 176 tall) and high enough to crouch under (2 x 44 = 88).
    const auto Beam =
        std::find_if(Boxes.begin(), Boxes.end(), [&](const FLevelBox& B) { return Bottom(B) > 0.f; });
    ASSERT_NE(Beam, Boxes.end());
    // Both limits are strict. An underside at 120 passes, while one at 88 or 176 exactly fails.
    EXPECT_LT(Bottom(*Beam), 176.f);
    EXPECT_GT(Bottom(*Beam), 88.f);
}

TEST_F(DefaultLevelLayout, AnItemToCarryAndTwoLiftsSideBySide)
{
    // Found by its exact name, so renaming the crate in Default.json fails this test even if
    // nothing else about it changes.
    const auto Crate = std::find_if(Level->Actors.begin(), Level->Actors.end(),
                                    [](const FLevelActor& A) { return A.Name == "Crate"; });
    ASSERT_NE(Crate, Level->Actors.end());
    ASSERT_TRUE(Crate->Extent.has_value());
    // An actor's location is the centre of its box. A crate at Z 20 with a half height of 20 gives
    // 20 - 20 = 0, the height of the floor's top.
    EXPECT_FLOAT_EQ(Crate->Location.Z - Crate->Extent->Z, 0.f) << "the crate rests on the floor";

    ASSERT_EQ(Level->Lifts.size(), 2u);
    // The two lifts are told apart by their order in the file: the vertical one first, then the
    // one beside it.
    const FLevelLift& Lift = Level->Lifts[0];
    ASSERT_TRUE(Lift.Motion.has_value());
    EXPECT_GT(Lift.Motion->Offset.Z, 0.f) << "the first lift moves up and down";
    EXPECT_FLOAT_EQ(Lift.Motion->Offset.X, 0.f);
    EXPECT_FLOAT_EQ(Lift.Motion->Offset.Y, 0.f);
    const FLevelLift& Platform = Level->Lifts[1];
    EXPECT_FLOAT_EQ(Platform.Location.Z, Lift.Location.Z) << "the second lift starts beside the first";
    for (const FLevelLift& L : Level->Lifts)
    {
        // Requires LiftBase itself. A lift of a derived class would read well but fail here.
        EXPECT_EQ(L.Class.Class, Registry::FindClass("LiftBase"));
    }
}

TEST_F(DefaultLevelLayout, TheAIMeetsAJumpAreaAndAnUnreachableGoalFirst)
{
    ASSERT_EQ(Level->AI.size(), 1u);
    const FLevelAICharacter& Bot = Level->AI[0];
    EXPECT_EQ(Bot.Controller.Class, Registry::FindClass("ExtendedAIController"));
    ASSERT_EQ(Bot.BehaviorTree.size(), 2u);
    for (const FLevelMoveTask& Task : Bot.BehaviorTree)
    {
        EXPECT_EQ(Task.Task.Class, Registry::FindClass("BTTask_MoveToForceSuccess"));
    }

    // The first goal lies in a room closed on every side: walls all round and a roof.
    const FVector Goal = Bot.BehaviorTree[0].Goal;
    // Counts boxes, not directions, and sets no limit on distance. One more tall box level with
    // the goal, however far away, makes the count 5 and fails the test.
    int32 WallsAround = 0;
    bool bRoof = false;
    for (const FLevelBox& Box : Level->Boxes)
    {
        const FVector D = Box.Center - Goal;
        // The goal is within the box's span in Y but outside it in X, so walking straight along X
        // meets the box. With a wall 100 away in X, 10 half thick and 100 half long, D is (100,
        // 0): 0 <= 100 and 100 > 10. The next line is the same with the axes swapped.
        const bool bBesideInX = std::abs(D.Y) <= Box.Extent.Y && std::abs(D.X) > Box.Extent.X;
        const bool bBesideInY = std::abs(D.X) <= Box.Extent.X && std::abs(D.Y) > Box.Extent.Y;
        // A wall has to start at or below the floor's top and end above the goal. That leaves out
        // raised boxes such as the beam, which has a gap below it, and low ones that do not reach
        // the goal's height.
        if ((bBesideInX || bBesideInY) && Bottom(Box) <= 0.f && Top(Box) > Goal.Z)
        {
            ++WallsAround;
        }
        // A roof lies over the goal when seen from above and wholly higher than it. The |= keeps
        // the answer once a box has met this, whatever the later boxes give.
        bRoof |= Covers2D(Box, Goal) && Bottom(Box) > Goal.Z;
    }
    EXPECT_EQ(WallsAround, 4);
    EXPECT_TRUE(bRoof);

    // The straight way from the start to the second goal crosses the jump area.
    ASSERT_EQ(Level->NavAreas.size(), 1u);
    const FLevelNavArea& Jump = Level->NavAreas[0];
    EXPECT_EQ(Jump.Area.Class, Registry::FindClass("NavArea_Jump"));
    const FVector From = Bot.Location;
    const FVector To = Bot.BehaviorTree[1].Goal;
    // Start and goal lie on opposite sides of the area in X, and below both are within its span in
    // Y. A straight line between them keeps its Y between the two, so it must cross the area. With
    // centre X 800 and extent 100 the area spans 700 to 900; from -500 to 2500 passes through it.
    EXPECT_LT(From.X, Jump.Center.X - Jump.Extent.X);
    EXPECT_GT(To.X, Jump.Center.X + Jump.Extent.X);
    EXPECT_LE(std::abs(From.Y - Jump.Center.Y), Jump.Extent.Y);
    EXPECT_LE(std::abs(To.Y - Jump.Center.Y), Jump.Extent.Y);
}

TEST_F(DefaultLevelLayout, DisplayModesAndSoundClassesForTheSettings)
{
    EXPECT_FALSE(Level->bDisplayModesFail);
    int32 FullHd = 0;
    for (const FLevelDisplayMode& Mode : Level->DisplayModes)
    {
        // Adds 1 for a match and 0 otherwise. Modes of other sizes are allowed and not counted.
        FullHd += Mode.Width == 1920 && Mode.Height == 1080;
    }
    EXPECT_EQ(FullHd, 2) << "one size at two rates: listed once or twice by the refresh rate option";

    // Every category reaches a sound class; SFX also reaches the SFXForced one; a category in a
    // folder name reaches a class whose own name has none.
    const auto Count = [&](std::string_view Category)
    {
        // Counts the paths that hold the category anywhere, in folders as well as in the last
        // part, with upper and lower case treated alike.
        return std::count_if(Level->SoundClasses.begin(), Level->SoundClasses.end(),
                             [&](const FString& Path)
                             { return StringUtil::ContainsIgnoreCase(Path, Category); });
    };
    // SFX is left out here because the comparison after the loop covers it more strictly.
    for (const char* Category : {"Master", "Music", "SFXForced", "Voice", "UI"})
    {
        SCOPED_TRACE(Category);
        EXPECT_GE(Count(Category), 1);
    }
    // A path with "SFXForced" also holds "SFX", so it is in both counts. The first count can be
    // larger only if some path has SFX without Forced; as the loop asks for one SFXForced path, at
    // least two paths hold SFX.
    EXPECT_GT(Count("SFX"), Count("SFXForced"));
    EXPECT_NE(std::find(Level->SoundClasses.begin(), Level->SoundClasses.end(), "/Game/UI/Click"),
              Level->SoundClasses.end());
    // Needs one path without a match. Since the search ignores case and word limits, a word such
    // as "Build" matches "UI", so the path must avoid the letters too. SFXForced needs no entry
    // because "SFX" finds it.
    EXPECT_TRUE(std::any_of(Level->SoundClasses.begin(), Level->SoundClasses.end(),
                            [](const FString& Path)
                            {
                                for (const char* Category : {"Master", "Music", "SFX", "Voice", "UI"})
                                {
                                    if (StringUtil::ContainsIgnoreCase(Path, Category))
                                    {
                                        return false;
                                    }
                                }
                                return true;
                            }))
        << "a sound class that no category touches";
}

TEST(SecondLevel, Loads)
{
    // A full load, so if this level names a script, that script has to exist beside it as well.
    const FLevelLoadResult Result = LoadLevelFile(LevelsDir / "Second.json");
    ASSERT_TRUE(Result) << Result.GetError().Message;
    EXPECT_EQ(Result.GetValue().Name, "Second");
    EXPECT_TRUE(Result.GetValue().Player.has_value());
}

// ---------------------------------------------------------------------------------------------
// The format

TEST(LevelFormat, AFullLevelReads)
{
    // Gives each section of the format once. The raw string keeps its line breaks and indentation,
    // and the reader counts them, so the place expected for the crate's property depends on this
    // layout.
    const FLevelDescription Level = ParseOk(R"({
      "name": "Default",
      "culture": "en",
      "script": "Default.lua",
      "gameMode": "BaseUmbrixGameMode",
      "displayModes": [{"width": 1920, "height": 1080, "refreshRate": 60}],
      "displayModesFail": false,
      "soundClasses": ["/Game/Audio/Master", "/Game/Audio/SFX/SFX_Explosion", "/Game/UI/Click"],
      "boxes": [{"center": [0, 0, -50], "extent": [3000, 2000, 50]}],
      "navAreas": [{"center": [800, 0, 0], "extent": [100, 400, 100], "area": "NavArea_Jump"}],
      "player": {"class": "UmbrixBaseCharacter", "location": [0, 0, 100], "rotation": [0, 0, 0], "properties": {}},
      "actors": [{"name": "Crate", "class": "LevelTestCrate", "location": [300, 0, 20], "extent": [20, 20, 20],
                  "properties": {"Mass": 25}}],
      "lifts": [{"name": "Lift", "class": "LiftBase", "location": [1200, 0, 0], "extent": [150, 150, 10],
                 "motion": {"offset": [0, 0, 300], "period": 6.0}}],
      "ai": [{"name": "Bot", "class": "UmbrixBaseCharacter", "controller": "ExtendedAIController",
              "location": [-500, 0, 100],
              "behaviorTree": [{"task": "BTTask_MoveToForceSuccess", "goal": [2500, 0, 100], "acceptanceRadius": 50}]}]
    })");
    // The level's path is just "level.json", with no folder in front, so the script's path stays
    // as it is written.
    EXPECT_EQ(Level.ScriptPath, std::filesystem::path("Default.lua"));
    ASSERT_EQ(Level.SoundClasses.size(), 3u);
    EXPECT_EQ(Level.SoundClasses[1], "/Game/Audio/SFX/SFX_Explosion");
    ASSERT_EQ(Level.Boxes.size(), 1u);
    // The tolerance is 0: these whole numbers are held exactly by a float.
    EXPECT_VECTOR_NEAR(Level.Boxes[0].Extent, FVector(3000.f, 2000.f, 50.f), 0.f);
    ASSERT_EQ(Level.Actors.size(), 1u);
    ASSERT_EQ(Level.Actors[0].Properties.size(), 1u);
    EXPECT_EQ(Level.Actors[0].Properties[0].Name, "Mass");
    // A property is kept as JSON text and not as a number. Its type is settled by the class it
    // belongs to.
    EXPECT_EQ(Level.Actors[0].Properties[0].JsonText, "25");
    EXPECT_EQ(Level.Actors[0].Properties[0].Source, "level.json:13:42: /actors/0/properties/Mass");
    ASSERT_TRUE(Level.Lifts[0].Motion.has_value());
    EXPECT_FLOAT_EQ(Level.Lifts[0].Motion->Period, 6.f);
    ASSERT_EQ(Level.AI[0].BehaviorTree.size(), 1u);
    EXPECT_FLOAT_EQ(Level.AI[0].BehaviorTree[0].AcceptanceRadius, 50.f);
}

// The example of README.md's "Level files" reads, so the documentation cannot drift from the
// format. Only its shape is checked: its player's properties belong to the game module.
TEST(LevelFormat, TheReadmeExampleReads)
{
    std::ifstream File(UMBRIX_README_PATH);
    std::ostringstream Stream;
    // If the file cannot be opened, the text stays empty and the search for the heading below
    // fails the test.
    Stream << File.rdbuf();
    const FString Readme = Stream.str();
    const size_t Section = Readme.find("## Level files");
    ASSERT_NE(Section, FString::npos);
    // The search starts from the heading, so code blocks in earlier sections are passed over.
    const size_t Start = Readme.find("```json\n", Section);
    ASSERT_NE(Start, FString::npos);
    // The opening fence with its line break is 8 characters long. Skipping it keeps the search
    // from finding the opening fence again, and the same 8 is taken off the length of the view
    // below.
    const size_t End = Readme.find("```", Start + 8);
    ASSERT_NE(End, FString::npos);
    // The view points into Readme, which lives until the test ends. Deferred is what lets the
    // example name classes and properties that this program does not have.
    const FLevelLoadResult Result = ParseLevel(std::string_view(Readme).substr(Start + 8, End - Start - 8),
                                               "Yard.json", ELevelClassCheck::Deferred);
    ASSERT_TRUE(Result) << Result.GetError().Message;
    EXPECT_EQ(Result.GetValue().Name, "Yard");
    EXPECT_EQ(Result.GetValue().Lifts.size(), 1u);
    EXPECT_EQ(Result.GetValue().AI.size(), 1u);
}

TEST(LevelFormat, EveryKeyIsOptionalWithItsDefault)
{
    // ParseLevel takes the path as a label and opens nothing, so the file need not exist. It does
    // use the label: the level's name is its stem, "Arena".
    const FLevelLoadResult Result = ParseLevel("{}", "Levels/Arena.json");
    ASSERT_TRUE(Result) << Result.GetError().Message;
    const FLevelDescription& Level = Result.GetValue();
    EXPECT_EQ(Level.Name, "Arena") << "the file's stem";
    EXPECT_EQ(Level.Culture, "en");
    EXPECT_TRUE(Level.Script.empty());
    // Without a script the path stays empty. It must not become the level's folder, which is what
    // joining the folder with an empty name would give.
    EXPECT_TRUE(Level.ScriptPath.empty());
    EXPECT_EQ(Level.GameMode.Name, "BaseUmbrixGameMode");
    EXPECT_EQ(Level.GameMode.Class, Registry::FindClass("BaseUmbrixGameMode"));
    // With the key left out there is one default mode. A list that is given but empty stays empty,
    // as EmptyListsAndFailingDisplayModes checks.
    ASSERT_EQ(Level.DisplayModes.size(), 1u);
    EXPECT_EQ(Level.DisplayModes[0].Width, 1920u);
    EXPECT_EQ(Level.DisplayModes[0].Height, 1080u);
    EXPECT_EQ(Level.DisplayModes[0].RefreshRate, 60u);
    EXPECT_FALSE(Level.bDisplayModesFail);
    EXPECT_TRUE(Level.SoundClasses.empty());
    EXPECT_TRUE(Level.Boxes.empty());
    // Leaving out the player means the level has none, whereas "player": {} gives a default one at
    // the origin, as the next test shows.
    EXPECT_FALSE(Level.Player.has_value());
    EXPECT_TRUE(Level.Actors.empty() && Level.Lifts.empty() && Level.AI.empty());
}

TEST(LevelFormat, EntryDefaults)
{
    // Each entry holds just what has no default: a lift needs its extent, a task its goal and a
    // display mode its size. An actor or the player may be quite empty.
    const FLevelDescription Level = ParseOk(R"({
      "player": {},
      "actors": [{}],
      "lifts": [{"extent": [100, 100, 10]}],
      "ai": [{"behaviorTree": [{"goal": [1, 2, 3]}]}],
      "displayModes": [{"width": 800, "height": 600}]
    })");
    EXPECT_EQ(Level.Player->Class.Class, Registry::FindClass("UmbrixBaseCharacter"));
    EXPECT_VECTOR_NEAR(Level.Player->Location, FVector(), 0.f);
    EXPECT_EQ(Level.Actors[0].Class.Class, Registry::FindClass("Actor"));
    EXPECT_TRUE(Level.Actors[0].Name.empty()) << "the world names it";
    EXPECT_FALSE(Level.Actors[0].Extent.has_value());
    EXPECT_EQ(Level.Lifts[0].Class.Class, Registry::FindClass("LiftBase"));
    EXPECT_FALSE(Level.Lifts[0].Motion.has_value()) << "a lift without motion stands still";
    EXPECT_EQ(Level.AI[0].Class.Class, Registry::FindClass("UmbrixBaseCharacter"));
    // A default controller is the plain AIController, and a default task the plain BTTask_MoveTo.
    // The derived classes of the default level have to be named.
    EXPECT_EQ(Level.AI[0].Controller.Class, Registry::FindClass("AIController"));
    EXPECT_EQ(Level.AI[0].BehaviorTree[0].Task.Class, Registry::FindClass("BTTask_MoveTo"));
    EXPECT_FLOAT_EQ(Level.AI[0].BehaviorTree[0].AcceptanceRadius, 5.f);
    EXPECT_EQ(Level.DisplayModes[0].RefreshRate, 60u);
}

TEST(LevelFormat, BoxesTurnByTheirRotation)
{
    // Three different angles, one of them negative, so that a swap of two axes or a lost sign
    // shows up.
    const FLevelDescription Level = ParseOk(R"({
      "boxes": [{"extent": [100, 100, 10], "rotation": [20, 45, -5]}, {"extent": [1, 1, 1]}]
    })");
    ASSERT_EQ(Level.Boxes.size(), 2u);
    EXPECT_EQ(Level.Boxes[0].Rotation, FRotator(20.f, 45.f, -5.f)) << "[pitch, yaw, roll]";
    EXPECT_EQ(Level.Boxes[1].Rotation, FRotator()) << "default: not turned";
}

TEST(LevelFormat, EmptyListsAndFailingDisplayModes)
{
    const FLevelDescription Level = ParseOk(R"({"displayModes": [], "displayModesFail": true, "boxes": []})");
    EXPECT_TRUE(Level.DisplayModes.empty()) << "a machine may list no modes";
    EXPECT_TRUE(Level.bDisplayModesFail);
}

TEST(LevelFormat, ScriptPathsAreRelativeToTheLevelFile)
{
    // The script is joined to the level's folder and then normalised:
    // Content/Levels/../Scripts/./Arena.lua becomes Content/Scripts/Arena.lua. The text as written
    // is kept beside it in Script.
    const FLevelLoadResult Result =
        ParseLevel(R"({"script": "../Scripts/./Arena.lua"})", "Content/Levels/Arena.json");
    ASSERT_TRUE(Result) << Result.GetError().Message;
    EXPECT_EQ(Result.GetValue().Script, "../Scripts/./Arena.lua");
    EXPECT_EQ(Result.GetValue().ScriptPath, std::filesystem::path("Content/Scripts/Arena.lua"));
}

TEST(LevelFormat, CultureNames)
{
    // The first part has two or three letters in these names, and further parts follow '-' or '_'.
    // The culture is kept exactly as written; "fr_CA" does not become "fr-CA".
    for (const char* Culture : {"en", "de", "fil", "en-GB", "fr_CA", "zh-Hans-CN"})
    {
        SCOPED_TRACE(Culture);
        EXPECT_EQ(ParseOk(FString(R"({"culture": ")") + Culture + "\"}").Culture, Culture);
    }
    // Each name breaks one thing: a first part that is too short or too long, an empty part at the
    // end or in the middle, a space, digits in place of letters, and a later part of nine letters.
    for (const char* Culture : {"e", "english", "en-", "en--GB", "en GB", "12", "en-abcdefghi"})
    {
        SCOPED_TRACE(Culture);
        // Compares just the beginning, so the advice that follows in the message may be reworded.
        // The value starts at column 13, after the 12 characters of {"culture": and its space.
        EXPECT_THAT(
            ParseError(FString(R"({"culture": ")") + Culture + "\"}"),
            StartsWith(FString("level.json:1:13: /culture: '") + Culture + "' is not a culture name"));
    }
}

TEST(LevelFormat, AByteOrderMarkIsAllowed)
{
    // The three bytes EF BB BF are the UTF-8 byte order mark. They are skipped before the JSON is
    // read, and in the second text the comma is still at column 2.
    EXPECT_EQ(ParseOk("\xEF\xBB\xBF{\"name\": \"Marked\"}").Name, "Marked");
    EXPECT_EQ(
        ParseError("\xEF\xBB\xBF{,}"),
        "level.json:1:2: syntax error while parsing object key - unexpected ','; expected string literal")
        << "the mark takes no column";
}

// ---------------------------------------------------------------------------------------------
// Malformed files

TEST(LevelSyntax, MalformedJsonIsLocatedByLineAndColumn)
{
    ExpectMessages({
        {"{\n  \"name\": \"x\",\n}",
         "level.json:3:1: syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"{\n  \"boxes\": [\n    {\"center\": [0, 0, 0]\n    {\"extent\": [1, 1, 1]}\n  ]\n}",
         "level.json:4:5: syntax error while parsing object - unexpected '{'; expected '}'"},
        {"{\"name\": \"Caf\xC3\xA9\" x}", // the column counts characters, not bytes
         "level.json:1:17: syntax error while parsing object - invalid literal; last read: '\"Caf\xC3\xA9\" "
         "x'; "
         "expected '}'"},
        {"{\"name\": ",
         "level.json:1:10: syntax error while parsing value - unexpected end of input; expected '[', "
         "'{', or a literal"},
        {"{} {}", "level.json:1:4: syntax error while parsing value - unexpected '{'; expected end of input"},
        {"{\"name\": 'x'}",
         "level.json:1:10: syntax error while parsing value - invalid literal; last read: '\"name\": ''"},
        {"{\"name\": \"a\tb\"}", "level.json:1:12: syntax error while parsing value - invalid string: "
                                 "control character U+0009 (HT) must be "
                                 "escaped to \\u0009 or \\t; last read: '\"a<U+0009>'"},
    });
}

TEST(LevelSyntax, OverlongTokensAreCutShortInMessages)
{
    // The opening takes 10 columns and the letters columns 11 to 10010. The backslash is at 10011
    // and the q that makes it wrong at 10012, which is the column reported.
    const FString Long = "{\"name\": \"" + FString(10000, 'a') + "\\q\"}";
    const FString Error = ParseError(Long);
    EXPECT_THAT(Error,
                StartsWith("level.json:1:10012: syntax error while parsing value - invalid string: forbidden "
                           "character after backslash"));
    // The parser's message quotes what it last read, here over 10000 characters. The limit proves
    // that the quote is shortened.
    EXPECT_LT(Error.size(), 300u);
}

TEST(LevelSyntax, EmptyBinaryAndNonUtf8Files)
{
    // White space alone counts as empty. The other texts break UTF-8 in different ways: a byte
    // that never occurs in it, an overlong form (C0 AF), a surrogate (ED A0 80) and a sequence of
    // three bytes that lacks its last one. The message names the byte the bad sequence starts
    // with, and the column is that byte's.
    ExpectMessages({
        {"", "level.json: the file is empty (a level file holds one JSON object)"},
        {" \n\t\r\n", "level.json: the file is empty (a level file holds one JSON object)"},
        {"{\"name\": \"a\xFF\"}", "level.json:1:12: not UTF-8 text: byte 0xFF (a level file is JSON text)"},
        {"{\n\"name\": \"\xC0\xAF\"}",
         "level.json:2:10: not UTF-8 text: byte 0xC0 (a level file is JSON text)"},
        {"{\"name\": \"\xED\xA0\x80\"}",
         "level.json:1:11: not UTF-8 text: byte 0xED (a level file is JSON text)"},
        {"{\"name\": \"\xE2\x82\"}",
         "level.json:1:11: not UTF-8 text: byte 0xE2 (a level file is JSON text)"},
    });
    // Kept as an array so that sizeof gives the full length, with 1 taken off for the literal's
    // own terminator. Through a const char* the text would end at the NUL and be reported as cut
    // short.
    constexpr char Bytes[] = "{\"name\":\0\x01\x02}";
    const std::string Binary(Bytes, sizeof(Bytes) - 1);
    EXPECT_EQ(ParseError(Binary),
              "level.json:1:9: not a text file: it holds a NUL byte (a level file is JSON text)");
}

TEST(LevelSyntax, NumbersTooLargeForADouble)
{
    // Larger than a double can hold, about 1.8e308, so it is refused while the text is read and
    // the message has a line and column but no path. A number such as 1e300 still fits and is left
    // to the range check of its key.
    const char* Text = "{\n  \"boxes\": [{\"extent\": [1e999, 1, 1]}]\n}";
    EXPECT_EQ(ParseError(Text), "level.json:2:25: the number 1e999 is too large");
    EXPECT_EQ(ParseLevel(Text, "level.json").GetError().Kind, EErrorKind::Invalid);
}

TEST(LevelSyntax, DuplicateKeysAreRefusedWithTheirPlace)
{
    // These messages have a path but no line and column. A repeat is refused even when both values
    // are the same. In a path a '/' within a name is written "~1", as JSON Pointer has it, so
    // "a/b" becomes "a~1b".
    ExpectMessages({
        {R"({"name": "a", "name": "b"})", "level.json: /name: the key 'name' appears twice"},
        {R"({"actors": [{}, {"class": "Actor", "location": [0, 0, 0], "class": "Actor"}]})",
         "level.json: /actors/1/class: the key 'class' appears twice"},
        {R"({"player": {"properties": {"a/b": 1, "a/b": 2}}})",
         "level.json: /player/properties/a~1b: the key 'a/b' appears twice"},
    });
}

TEST(LevelSyntax, DeepNestingIsRefused)
{
    // The brackets match, so the depth is the sole mistake. At 100000 levels a reader that
    // recursed without a limit could run out of stack before it gave an error.
    const FString Deep =
        "{\"player\": {\"properties\": {\"Numbers\": " + FString(100000, '[') + FString(100000, ']') + "}}}";
    EXPECT_THAT(ParseError(Deep), HasSubstr("values are nested more than 64 levels deep"));
    EXPECT_EQ(ParseLevel(Deep, "level.json").GetError().Kind, EErrorKind::Invalid) << "a mistake in the file";
}

TEST(LevelSyntax, TheTopLevelIsAnObject)
{
    // All three are valid JSON, so it is the reader's own check that refuses them.
    ExpectMessages({
        {"[]", "level.json: expected a JSON object at the top level (got array)"},
        {"\"Default\"", "level.json: expected a JSON object at the top level (got string)"},
        {"null", "level.json: expected a JSON object at the top level (got null)"},
    });
}

TEST(LevelSyntax, OversizedTextIsRefusedUnread)
{
    // One byte over the limit. The text is all spaces, which would be reported as an empty file if
    // it were looked at, so the message shows that the length is checked first.
    const FString Huge(MaxLevelFileSize + 1, ' ');
    EXPECT_EQ(
        ParseError(Huge),
        "level.json: the level is 16777217 bytes long; level files may have at most 16777216 bytes (16 MiB)");
}

// ---------------------------------------------------------------------------------------------
// Bad content

TEST(LevelContent, UnknownKeysAreRefused)
{
    // The place is that of the unknown key's value: in the first text, column 10 after {"nmae":
    // and a space. A near miss such as "clas" gets a suggestion; "phase", "radius" and "rate" are
    // too far from a known key. The messages list the known keys in order, so adding a key to the
    // format changes these texts.
    ExpectMessages({
        {R"({"nmae": "x"})",
         "level.json:1:10: /nmae: unknown key 'nmae' (did you mean 'name'?) (known keys: name, culture, "
         "script, "
         "gameMode, "
         "displayModes, displayModesFail, soundClasses, sounds, characterSounds, boxes, navAreas, player, "
         "actors, lifts, ai, killZ)"},
        {R"({"actors": [{"clas": "Actor"}]})",
         "level.json:1:22: /actors/0/clas: unknown key 'clas' (did you mean "
         "'class'?) (known keys: name, class, location, "
         "rotation, extent, color, physics, properties)"},
        {R"({"boxes": [{"centre": [0, 0, 0], "extent": [1, 1, 1]}]})",
         "level.json:1:23: /boxes/0/centre: unknown key 'centre' (did you mean 'center'?) (known keys: "
         "center, extent, rotation, color)"},
        {R"({"lifts": [{"extent": [1, 1, 1], "motion": {"offset": [0, 0, 1], "period": 1, "phase": 0}}]})",
         "level.json:1:88: /lifts/0/motion/phase: unknown key 'phase' (known keys: offset, period, yaw)"},
        {R"({"ai": [{"behaviorTree": [{"goal": [0, 0, 0], "radius": 5}]}]})",
         "level.json:1:57: /ai/0/behaviorTree/0/radius: unknown key 'radius' (known keys: task, goal, "
         "acceptanceRadius)"},
        {R"({"displayModes": [{"width": 1, "height": 1, "rate": 60}]})",
         "level.json:1:53: /displayModes/0/rate: unknown key 'rate' (known keys: width, height, "
         "refreshRate)"},
    });
}

TEST(LevelContent, WrongTypes)
{
    ExpectMessages({
        {R"({"name": 5})", "level.json:1:10: /name: expected a string (got number)"},
        {R"({"name": ""})", "level.json:1:10: /name: expected a non-empty string"},
        {R"({"name": "a\u0007b"})", "level.json:1:10: /name: the string holds a control character"},
        {R"({"boxes": {}})", "level.json:1:11: /boxes: expected an array (got object)"},
        {R"({"boxes": [[0, 0, 0]]})", "level.json:1:12: /boxes/0: expected an object (got array)"},
        {R"({"boxes": [{"center": "origin", "extent": [1, 1, 1]}]})",
         "level.json:1:23: /boxes/0/center: expected a 3-number array [x, y, z] (got string)"},
        {R"({"boxes": [{"center": [0, 0], "extent": [1, 1, 1]}]})",
         "level.json:1:23: /boxes/0/center: expected a 3-number array [x, y, z] (got 2 elements)"},
        {R"({"boxes": [{"extent": [1, "1", 1]}]})",
         "level.json:1:27: /boxes/0/extent/1: expected a 3-number array [x, y, z] (element 1 is a string)"},
        {R"({"player": {"rotation": {"Yaw": 90}}})",
         "level.json:1:25: /player/rotation: expected a 3-number array [pitch, yaw, roll] (got object)"},
        {R"({"player": []})", "level.json:1:12: /player: expected an object (got array)"},
        {R"({"player": {"properties": [1]}})",
         "level.json:1:27: /player/properties: expected an object of property values by name (got array)"},
        {R"({"player": {"properties": {"Mass\u0000x": 1}}})",
         "level.json:1:27: /player/properties: the property name 'Mass\\u0000x' holds a control character"},
        {R"({"actors": [{"class": "Actor\u0000x"}]})",
         "level.json:1:23: /actors/0/class: the string holds a control character"},
        {R"({"displayModesFail": "yes"})",
         "level.json:1:22: /displayModesFail: expected true or false (got string)"},
        {R"({"displayModes": {"width": 1}})",
         "level.json:1:18: /displayModes: expected an array of display modes (got object)"},
        {R"({"soundClasses": "/Game/Audio"})",
         "level.json:1:18: /soundClasses: expected an array of sound class paths (got string)"},
        {R"({"soundClasses": [null]})", "level.json:1:19: /soundClasses/0: expected a string (got null)"},
        {R"({"gameMode": 1})", "level.json:1:14: /gameMode: expected a string (got number)"},
        {R"({"ai": [{"behaviorTree": {"goal": [0, 0, 0]}}]})",
         "level.json:1:26: /ai/0/behaviorTree: expected an array of move tasks (got object)"},
    });
}

TEST(LevelContent, NumbersOutOfRange)
{
    // Where 0 is the lower limit but not allowed itself, there are two messages: extent -5 is
    // outside the range 0 to 1048576, while 0 passes the range and is refused because it must be
    // greater. An extent of 0.001 passes both and fails the third rule, at least 0.01. Sizes and
    // rates of display modes must be whole numbers, so 1920.5 is refused rather than rounded.
    ExpectMessages({
        {R"({"boxes": [{"center": [0, 2000000, 0], "extent": [1, 1, 1]}]})",
         "level.json:1:27: /boxes/0/center/1: coordinate 2000000 is outside the range -1048576 to 1048576"},
        {R"({"boxes": [{"extent": [1, 1, 0]}]})",
         "level.json:1:30: /boxes/0/extent/2: an extent is a half size: it must be greater than 0"},
        {R"({"boxes": [{"extent": [1, 0.001, 1]}]})", "level.json:1:27: /boxes/0/extent/1: an extent is a "
                                                      "half size: it must be at least 0.01 (a thinner box "
                                                      "is flat)"},
        {R"({"boxes": [{"extent": [1, 1, 1], "rotation": [0, 0, -400]}]})",
         "level.json:1:53: /boxes/0/rotation/2: angle -400 is outside the range -360 to 360"},
        {R"({"boxes": [{"extent": [1, 1, 1], "rotation": [0, 1e999, 0]}]})",
         "level.json:1:50: the number 1e999 is too large"},
        {R"({"boxes": [{"extent": [1, -5, 1]}]})",
         "level.json:1:27: /boxes/0/extent/1: extent -5 is outside the range 0 to 1048576"},
        {R"({"boxes": [{"extent": [1e300, 1, 1]}]})",
         "level.json:1:24: /boxes/0/extent/0: extent 1e+300 is outside the range 0 to 1048576"},
        {R"({"player": {"rotation": [0, 400, 0]}})",
         "level.json:1:29: /player/rotation/1: angle 400 is outside the range -360 to 360"},
        {R"({"lifts": [{"extent": [1, 1, 1], "motion": {"offset": [0, 0, 1], "period": 0}}]})",
         "level.json:1:76: /lifts/0/motion/period: a lift's period must be greater than 0 seconds"},
        {R"({"lifts": [{"extent": [1, 1, 1], "motion": {"offset": [0, 0, 1], "period": -2}}]})",
         "level.json:1:76: /lifts/0/motion/period: period -2 is outside the range 0 to 3600"},
        {R"({"ai": [{"behaviorTree": [{"goal": [0, 0, 0], "acceptanceRadius": -1}]}]})",
         "level.json:1:67: /ai/0/behaviorTree/0/acceptanceRadius: acceptance radius -1 is outside the range "
         "0 to "
         "1048576"},
        {R"({"displayModes": [{"width": 0, "height": 1080}]})",
         "level.json:1:29: /displayModes/0/width: expected an integer from 1 to 16384 (got 0)"},
        {R"({"displayModes": [{"width": 1920.5, "height": 1080}]})",
         "level.json:1:29: /displayModes/0/width: expected an integer from 1 to 16384 (got 1920.5)"},
        {R"({"displayModes": [{"width": -1920, "height": 1080}]})",
         "level.json:1:29: /displayModes/0/width: expected an integer from 1 to 16384 (got -1920)"},
        {R"({"displayModes": [{"width": 1920, "height": "1080"}]})",
         "level.json:1:45: /displayModes/0/height: expected an integer from 1 to 16384 (got string)"},
        {R"({"displayModes": [{"width": 1920, "height": 1080, "refreshRate": 5000}]})",
         "level.json:1:66: /displayModes/0/refreshRate: expected an integer from 1 to 1000 (got 5000)"},
    });
}

TEST(LevelContent, MissingKeysThatHaveNoDefault)
{
    // A missing key has no place of its own, so the message points at the start of the object that
    // lacks it. The offset and period of a motion are required only once there is a motion.
    ExpectMessages({
        {R"({"boxes": [{"center": [0, 0, 0]}]})", "level.json:1:12: /boxes/0: missing key 'extent'"},
        {R"({"navAreas": [{"extent": [1, 1, 1]}]})", "level.json:1:15: /navAreas/0: missing key 'area' (a "
                                                     "navigation area class, such as \"NavArea_Jump\")"},
        {R"({"lifts": [{}]})", "level.json:1:12: /lifts/0: missing key 'extent'"},
        {R"({"lifts": [{"extent": [1, 1, 1], "motion": {"period": 2}}]})",
         "level.json:1:44: /lifts/0/motion: missing key 'offset'"},
        {R"({"lifts": [{"extent": [1, 1, 1], "motion": {"offset": [0, 0, 1]}}]})",
         "level.json:1:44: /lifts/0/motion: missing key 'period' (seconds for the way there and back)"},
        {R"({"ai": [{"behaviorTree": [{}]}]})", "level.json:1:27: /ai/0/behaviorTree/0: missing key 'goal'"},
        {R"({"displayModes": [{"height": 1080}]})", "level.json:1:19: /displayModes/0: missing key 'width'"},
    });
}

TEST(LevelContent, NamesScriptsAndSoundClasses)
{
    // Names are compared without regard to case and across the lists, so a lift "crate" clashes
    // with an actor "Crate". The message points at the later entry and names the earlier one.
    // Sound class paths are compared the same way within their list.
    ExpectMessages({
        {R"({"actors": [{"name": "Crate"}], "lifts": [{"name": "crate", "extent": [1, 1, 1]}]})",
         "level.json:1:52: /lifts/0/name: the name 'crate' is already used at /actors/0/name"},
        {R"({"ai": [{"name": "Bot"}, {"name": "Bot"}]})",
         "level.json:1:35: /ai/1/name: the name 'Bot' is already used at /ai/0/name"},
        {R"({"actors": [{"name": "Crate 1"}]})", "level.json:1:22: /actors/0/name: 'Crate 1' is not a name: "
                                                 "use up to 64 letters, digits, '_' and '-'"},
        {R"({"actors": [{"name": "A.B"}]})",
         "level.json:1:22: /actors/0/name: 'A.B' is not a name: use up to 64 letters, digits, '_' and '-'"},
        {R"({"script": "/tmp/Level.lua"})",
         "level.json:1:12: /script: '/tmp/Level.lua' must be a path relative to the level file"},
        {R"({"script": ""})", "level.json:1:12: /script: expected a non-empty string"},
        {R"({"soundClasses": ["Game/Audio/Master"]})",
         "level.json:1:19: /soundClasses/0: 'Game/Audio/Master' is not an object path (\"/Game/Audio/SFX\": "
         "segments of "
         "letters, digits, '_', '-' and '.', each after a '/')"},
        {R"({"soundClasses": ["/Game//Master"]})",
         "level.json:1:19: /soundClasses/0: '/Game//Master' is not an "
         "object path (\"/Game/Audio/SFX\": segments of "
         "letters, digits, '_', '-' and '.', each after a '/')"},
        {R"({"soundClasses": ["/Game/Audio Master"]})",
         "level.json:1:19: /soundClasses/0: '/Game/Audio Master' is not an object path (\"/Game/Audio/SFX\": "
         "segments of "
         "letters, digits, '_', '-' and '.', each after a '/')"},
        {R"({"soundClasses": ["/Game/Audio/Master", "/Game/audio/master"]})",
         "level.json:1:41: /soundClasses/1: the sound class '/Game/audio/master' is already listed at "
         "/soundClasses/0"},
    });
}

TEST(LevelContent, MistakesAfterALongListAreStillPlacedExactly)
{
    // The reader lets each read entry's JSON go; a long list's entries span several chunks of the
    // document, so a mistake in its last entry or in a list after it is placed by the text.
    constexpr size_t Actors = 4000;
    // Builds the same long level with two parts left open. LastClass is put in as raw JSON, so the
    // caller gives the quotes and can pass a number; LiftName is quoted here.
    const auto LevelWith = [](std::string_view LastClass, std::string_view LiftName)
    {
        FString Text = "{\"actors\": [\n";
        for (size_t I = 0; I < Actors; ++I)
        {
            Text += FString(I == 0 ? "" : ",\n") + "  {\"name\": \"A" + std::to_string(I) +
                    "\", \"class\": " + FString(I + 1 == Actors ? LastClass : "\"Actor\"") +
                    ", \"location\": [" + std::to_string(I) + ", 0, 0]}";
        }
        return Text + "\n],\n\"lifts\": [{\"name\": \"" + FString(LiftName) + "\", \"extent\": [1, 1, 1]}]}";
    };
    const FLevelDescription Level = ParseOk(LevelWith("\"Actor\"", "Lift"));
    ASSERT_EQ(Level.Actors.size(), Actors);
    // Actors are numbered from 0, so the last of 4000 is A3999. This shows that entries late in
    // the list keep their own data and order.
    EXPECT_EQ(Level.Actors.back().Name, "A3999");
    EXPECT_EQ(Level.Actors.back().Location.X, 3999.f);
    ASSERT_EQ(Level.Lifts.size(), 1u);
    // Actor I is on line I + 2; the last one's class starts at column 30.
    EXPECT_EQ(ParseError(LevelWith("7", "Lift")),
              "level.json:4001:30: /actors/3999/class: expected a string (got number)");
    EXPECT_EQ(ParseError(LevelWith("\"Actor\"", "a12")),
              "level.json:4003:20: /lifts/0/name: the name 'a12' is already used at /actors/12/name");
}

// ---------------------------------------------------------------------------------------------
// Classes and properties

TEST(LevelClasses, UnknownClassesAndWrongBases)
{
    // A class must exist, derive from the base its key asks for, and not be abstract. Each key has
    // its own base: a player or bot needs a Pawn, a task a BTTask_MoveTo. "LiftBsae" is near
    // enough to LiftBase for a suggestion, "Liftt" is not. ExpectMessages asks for Invalid here,
    // while ResolveLevelClasses called on its own reports an unknown class as NotFound.
    ExpectMessages({
        {R"({"lifts": [{"class": "Liftt", "extent": [1, 1, 1]}]})",
         "level.json:1:22: /lifts/0/class: unknown class 'Liftt'"},
        {R"({"lifts": [{"class": "LiftBsae", "extent": [1, 1, 1]}]})",
         "level.json:1:22: /lifts/0/class: unknown class 'LiftBsae' (did you mean 'LiftBase'?)"},
        {R"({"actors": [{}, {}, {"class": "Liftt"}]})",
         "level.json:1:31: /actors/2/class: unknown class 'Liftt'"},
        {R"({"lifts": [{"class": "Actor", "extent": [1, 1, 1]}]})",
         "level.json:1:22: /lifts/0/class: class 'Actor' does not derive from LiftBase"},
        {R"({"actors": [{"class": "NavArea_Jump"}]})",
         "level.json:1:23: /actors/0/class: class 'NavArea_Jump' does not derive from Actor"},
        {R"({"player": {"class": "LiftBase"}})",
         "level.json:1:22: /player/class: class 'LiftBase' does not derive from Pawn"},
        {R"({"ai": [{"class": "Actor"}]})",
         "level.json:1:19: /ai/0/class: class 'Actor' does not derive from Pawn"},
        {R"({"ai": [{"controller": "PlayerController"}]})",
         "level.json:1:24: /ai/0/controller: class 'PlayerController' does not derive from AIController"},
        {R"({"ai": [{"behaviorTree": [{"task": "NavArea", "goal": [0, 0, 0]}]}]})",
         "level.json:1:36: /ai/0/behaviorTree/0/task: class 'NavArea' does not derive from BTTask_MoveTo"},
        {R"({"navAreas": [{"extent": [1, 1, 1], "area": "Actor"}]})",
         "level.json:1:45: /navAreas/0/area: class 'Actor' does not derive from NavArea"},
        {R"({"gameMode": "Actor"})",
         "level.json:1:14: /gameMode: class 'Actor' does not derive from GameMode"},
        {R"({"actors": [{"class": "LevelTestAbstractActor"}]})",
         "level.json:1:23: /actors/0/class: class 'LevelTestAbstractActor' is abstract: it cannot be "
         "instantiated"},
    });
}

TEST(LevelClasses, ClassesByPathAndInAnyCase)
{
    // A class may be given by its short name or by its full script path, and the lookup ignores
    // case. The name is still kept as the file has it.
    const FLevelDescription Level = ParseOk(
        R"({"gameMode": "/Script/UmbrixGame.BaseUmbrixGameMode", "lifts": [{"class": "liftbase", "extent": [1, 1, 1]}]})");
    EXPECT_EQ(Level.GameMode.Class, Registry::FindClass("BaseUmbrixGameMode"));
    EXPECT_EQ(Level.Lifts[0].Class.Class, Registry::FindClass("LiftBase"));
    EXPECT_EQ(Level.Lifts[0].Class.Name, "liftbase") << "as written";
}

TEST(LevelClasses, PropertiesAreCheckedAgainstTheirClass)
{
    const FLevelDescription Level =
        ParseOk(R"({"actors": [{"class": "LevelTestCrate", "properties": {"Mass": 40.5}}]})");
    // The value is checked against the property's type but kept as its text, with nothing rounded
    // or rewritten.
    EXPECT_EQ(Level.Actors[0].Properties[0].JsonText, "40.5");
    // Both the name and the type of a value are checked. An entry without a class is checked
    // against the default, so "Mass" is refused on a plain Actor. The place is that of the
    // property's value even when its name is the mistake.
    ExpectMessages({
        {R"({"actors": [{"class": "LevelTestCrate", "properties": {"Mas": 1}}]})",
         "level.json:1:63: /actors/0/properties/Mas: class 'LevelTestCrate' has no property 'Mas' (did you "
         "mean "
         "'Mass'?)"},
        {R"({"actors": [{"class": "LevelTestCrate", "properties": {"Mass": "heavy"}}]})",
         "level.json:1:64: /actors/0/properties/Mass: expected a number (got string)"},
        {R"({"actors": [{"properties": {"Mass": 1}}]})",
         "level.json:1:37: /actors/0/properties/Mass: class 'Actor' has no property 'Mass'"},
        {R"({"actors": [{"class": "LevelTestCrate", "properties": {"": 1}}]})",
         "level.json:1:60: /actors/0/properties/: a property needs a name"},
    });
}

TEST(LevelClasses, DeferredResolutionForClassesTheLevelsScriptDefines)
{
    // The class must not be registered when the test starts, since its first half relies on the
    // name being unknown. No other test in this program may create a class of this name.
    const char* Text = R"({"lifts": [{"class": "LevelTestScriptLift", "extent": [100, 100, 10]}]})";
    EXPECT_EQ(ParseError(Text), "level.json:1:22: /lifts/0/class: unknown class 'LevelTestScriptLift'");

    FLevelLoadResult Result = ParseLevel(Text, "level.json", ELevelClassCheck::Deferred);
    ASSERT_TRUE(Result) << Result.GetError().Message;
    FLevelDescription& Level = Result.GetValue();
    // A deferred read succeeds with the names kept and the class pointers null. They must not be
    // used until ResolveLevelClasses has succeeded.
    EXPECT_FALSE(Level.bClassesResolved);
    EXPECT_EQ(Level.Lifts[0].Class.Class, nullptr);
    const TResult<void> Unknown = ResolveLevelClasses(Level);
    ASSERT_FALSE(Unknown);
    // The place in the text is stored with each class name while reading, so the later check gives
    // the same message although it no longer has the text.
    EXPECT_EQ(Unknown.GetError().Message,
              "level.json:1:22: /lifts/0/class: unknown class 'LevelTestScriptLift'");
    EXPECT_EQ(Unknown.GetError().Kind, EErrorKind::NotFound);
    EXPECT_FALSE(Level.bClassesResolved) << "a failed resolution leaves the level as it was";
    // The game mode's class is known and could have been found, but stays null: a failed call sets
    // no class at all. The same level can therefore be resolved again, as happens below.
    EXPECT_EQ(Level.GameMode.Class, nullptr);

    // What the level's script does before the level is resolved.
    const ScriptClass::FResult Made =
        ScriptClass::CreateScriptClass(Registry::FindClass("LiftBase"), "LevelTestScriptLift", {});
    ASSERT_TRUE(Made.IsOk()) << Made.GetError().Message;
    const TResult<void> Resolved = ResolveLevelClasses(Level);
    EXPECT_TRUE(Resolved) << Resolved.GetError();
    EXPECT_TRUE(Level.bClassesResolved);
    // The level now points at the very class created above, found by the name it was read with.
    EXPECT_EQ(Level.Lifts[0].Class.Class, Made.GetValue());
}

// ---------------------------------------------------------------------------------------------
// Files

class LevelFiles : public ::testing::Test
{
protected:
    // Gives each test its own folder, named after the test, so tests that run side by side do not
    // touch each other's files. It is removed first in case an earlier run stopped before its
    // tear-down.
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() /
              ("umbrix-level-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::filesystem::path Write(const char* Name, std::string_view Text) const
    {
        const std::filesystem::path Path = Dir / Name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the path is returned. Binary mode keeps "\n" as one byte on each
        // platform, which keeps sizes and places the same.
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    std::filesystem::path Dir;
};

TEST_F(LevelFiles, ALevelAndItsScript)
{
    // The level file is good but its script does not exist yet. Loading fails for that reason
    // alone, and the message gives the full path that was looked for.
    const std::filesystem::path Level = Write("Arena.json", R"({"script": "Arena.lua"})");
    const FString Missing = LoadLevelFile(Level).GetError().Message;
    EXPECT_EQ(Missing,
              Level.string() + ": /script: no such script file '" + (Dir / "Arena.lua").string() + "'");

    // Nothing else changes between the two loads, so the script's existence is what makes the
    // second one succeed.
    Write("Arena.lua", "-- nothing");
    const FLevelLoadResult Result = LoadLevelFile(Level);
    ASSERT_TRUE(Result) << Result.GetError().Message;
    EXPECT_EQ(Result.GetValue().Name, "Arena");
    EXPECT_EQ(Result.GetValue().ScriptPath, Dir / "Arena.lua");
}

TEST_F(LevelFiles, MissingFoldersAndOversizedFiles)
{
    EXPECT_EQ(LoadLevelFile(Dir / "None.json").GetError().Message,
              (Dir / "None.json").string() + ": no such level file");
    // A folder exists, so it needs a check of its own to be told apart from a missing file.
    EXPECT_EQ(LoadLevelFile(Dir).GetError().Message, Dir.string() + ": is a folder, not a level file");

    // One byte over the limit. The wording differs from ParseLevel's message for an overlong text,
    // and the kind is Limit and not Invalid.
    const std::filesystem::path Huge = Write("Huge.json", FString(MaxLevelFileSize + 1, ' '));
    EXPECT_EQ(LoadLevelFile(Huge).GetError().Message,
              Huge.string() + ": the file is larger than the 16777216 bytes (16 MiB) a level file may have");
    EXPECT_EQ(LoadLevelFile(Dir / "None.json").GetError().Kind, EErrorKind::NotFound);
    EXPECT_EQ(LoadLevelFile(Huge).GetError().Kind, EErrorKind::Limit);
}

TEST_F(LevelFiles, MessagesNameTheFileAsGiven)
{
    const std::filesystem::path Broken =
        Write("Broken.json", "{\n  \"boxes\": [\n    {\"extent\": [1, 1, 1]},\n  ]\n}");
    EXPECT_EQ(LoadLevelFile(Broken).GetError().Message,
              Broken.string() +
                  ":4:3: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal");
    const std::filesystem::path Empty = Write("Empty.json", "");
    EXPECT_EQ(LoadLevelFile(Empty).GetError().Message,
              Empty.string() + ": the file is empty (a level file holds one JSON object)");
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Colours of boxes and actors (how pictures of the level show them)

TEST(LevelContent, ColoursAreLinearRgbOnBoxesAndActors)
{
    // One text covers the four kinds of entry that take a colour. The player is not among them
    // here.
    const FLevelDescription Level = ParseOk(R"({
        "boxes": [{"extent": [1, 1, 1], "color": [0.5, 0.25, 1]}, {"extent": [1, 1, 1]}],
        "actors": [{"extent": [1, 1, 1], "color": [0, 0, 0]}],
        "lifts": [{"extent": [1, 1, 1], "color": [1, 1, 1]}],
        "ai": [{"color": [0.1, 0.2, 0.3]}]})");
    ASSERT_TRUE(Level.Boxes[0].Color);
    EXPECT_EQ(*Level.Boxes[0].Color, FLinearColor(0.5f, 0.25f, 1.f));
    EXPECT_FALSE(Level.Boxes[1].Color) << "none given: the renderer's default for its kind";
    // An optional compared with a value is unequal when it is empty, so this also checks that a
    // colour was given. Black is a colour like any other and is not taken for "none".
    EXPECT_EQ(Level.Actors[0].Color, FLinearColor(0.f, 0.f, 0.f));
    EXPECT_EQ(Level.Lifts[0].Color, FLinearColor(1.f, 1.f, 1.f));
    EXPECT_EQ(Level.AI[0].Color, FLinearColor(0.1f, 0.2f, 0.3f));

    // A channel outside 0 to 1 is refused, not clamped, and is placed by its own index. A wrong
    // type or length is reported for the colour as a whole.
    ExpectMessages({
        {R"({"boxes": [{"extent": [1, 1, 1], "color": [1.5, 0, 0]}]})",
         "level.json:1:44: /boxes/0/color/0: colour channel 1.5 is outside the range 0 to 1"},
        {R"({"actors": [{"color": [0, -0.1, 0]}]})",
         "level.json:1:27: /actors/0/color/1: colour channel -0.1 is outside the range 0 to 1"},
        {R"({"lifts": [{"extent": [1, 1, 1], "color": "red"}]})",
         "level.json:1:43: /lifts/0/color: expected a 3-number array [r, g, b] of linear RGB (got string)"},
        {R"({"ai": [{"color": [1, 1]}]})",
         "level.json:1:19: /ai/0/color: expected a 3-number array [r, g, b] of linear RGB (got 2 elements)"},
    });
}

// ---------------------------------------------------------------------------------------------
// Lifts that turn

TEST(LevelContent, ALiftsMotionMayTurnIt)
{
    // The first lift turns on the spot: an offset of all zeros is accepted, though the key itself
    // must be there.
    const FLevelDescription Level = ParseOk(R"({"lifts": [
        {"extent": [100, 100, 10], "motion": {"offset": [0, 0, 0], "period": 8, "yaw": 90}},
        {"extent": [100, 100, 10], "motion": {"offset": [0, 0, 100], "period": 4}}]})");
    EXPECT_FLOAT_EQ(Level.Lifts[0].Motion->Yaw, 90.f);
    EXPECT_FLOAT_EQ(Level.Lifts[1].Motion->Yaw, 0.f) << "no yaw: the lift does not turn";
    // The turn has the same limits as the angles of a rotation, so one motion covers at most a
    // full turn either way.
    ExpectMessages({
        {R"({"lifts": [{"extent": [1, 1, 1], "motion": {"offset": [0, 0, 1], "period": 1, "yaw": 400}}]})",
         "level.json:1:86: /lifts/0/motion/yaw: angle 400 is outside the range -360 to 360"},
    });
}

// ---------------------------------------------------------------------------------------------
// Actors whose box simulates physics

TEST(LevelContent, PhysicsGivesAnActorsBoxAMass)
{
    // It is the presence of "physics" that counts: an empty object still makes the box simulate,
    // with the default mass, while an entry without the key has no physics at all.
    const FLevelDescription Level = ParseOk(R"({"actors": [
        {"extent": [20, 20, 20], "physics": {"mass": 35.5}},
        {"extent": [20, 20, 20], "physics": {}},
        {"extent": [20, 20, 20]}]})");
    ASSERT_TRUE(Level.Actors[0].Physics);
    EXPECT_FLOAT_EQ(Level.Actors[0].Physics->MassKg, 35.5f);
    ASSERT_TRUE(Level.Actors[1].Physics);
    EXPECT_FLOAT_EQ(Level.Actors[1].Physics->MassKg, 20.f) << "no mass given: 20 kg";
    EXPECT_FALSE(Level.Actors[2].Physics);

    // The extent is optional for an actor until physics is asked for, and the message is then
    // placed at the physics object. As with other limits that start at 0, a mass of 0 passes the
    // range 0 to 100000 and is refused by a rule of its own, while -2 fails the range.
    ExpectMessages({
        {R"({"actors": [{"extent": [1, 1, 1], "physics": {"mass": 0}}]})",
         "level.json:1:55: /actors/0/physics/mass: a mass must be greater than 0 kg"},
        {R"({"actors": [{"extent": [1, 1, 1], "physics": {"mass": -2}}]})",
         "level.json:1:55: /actors/0/physics/mass: mass -2 is outside the range 0 to 100000"},
        {R"({"actors": [{"extent": [1, 1, 1], "physics": {"mass": "heavy"}}]})",
         "level.json:1:55: /actors/0/physics/mass: expected a number (got string)"},
        {R"({"actors": [{"physics": {"mass": 2}}]})",
         "level.json:1:25: /actors/0/physics: an actor that simulates physics needs an 'extent' (its box)"},
        {R"({"actors": [{"extent": [1, 1, 1], "physics": {"mas": 2}}]})",
         "level.json:1:54: /actors/0/physics/mas: unknown key 'mas' (did you mean 'mass'?) (known keys: "
         "mass)"},
    });
}
