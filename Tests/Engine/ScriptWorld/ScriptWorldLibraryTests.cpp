// The world facade's half of the `umbrix` table (umbrix.world, newWorld, configDir, settings,
// umbrix.new's refusals) and world:tick where scripts stop: in level scripts and on Ctrl-C.

#include "Engine/Config/ConfigCache.h"
#include "Engine/ScriptWorld/ScriptHooks.h"
#include "Engine/ScriptWorld/ScriptWorldLibrary.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameUserSettings.h"
#include "Engine/World/World.h"
#include "ScriptTestContext.h"

namespace
{
// A level script's state: sandboxed, with Limits, in a world it may not replace.
class ScriptWorldSandboxTest : public ScriptTest
{
protected:
    void Sandbox()
    {
        FScriptStateOptions Options;
        Options.bSandbox = true;
        Options.bMayReplaceWorld = false;
        Options.Limits = Limits;
        State = std::make_unique<FScriptState>(Options);
        Expose("thing", Thing);
    }

    FScriptRunResult RunLevel(std::string_view Code) { return State->RunString(Code, "@Level.lua"); }

    FScriptLimits Limits;
};
} // namespace

TEST_F(ScriptTest, NewRefusesActorsAndWorlds)
{
    EXPECT_TRUE(Fails("umbrix.new('Actor')", {"umbrix.new: class 'Actor' is an actor: spawn it in a world"}));
    EXPECT_TRUE(Fails("umbrix.new('World')", {"make a world with umbrix.newWorld()"}));
}

TEST_F(ScriptTest, WorldsTickAndAreReplaced)
{
    UWorld* First = ScriptWorld::GetWorld(*State);
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(Ok(R"(
        local world = umbrix.world
        check(world:time(), 0)
        world:tick(0.25)
        world:tick(0.25, 3)
        world:tick(0.25, 0)
        check(world:time(), 1)
        first = world
        local second = umbrix.newWorld()
        check(umbrix.world, second)
        assert(not first:IsValid(), "the previous world is destroyed")
        check(second:time(), 0)
    )"));
    EXPECT_NE(ScriptWorld::GetWorld(*State), nullptr);
    EXPECT_TRUE(Fails("first:tick(1)", {"object of class 'World' was destroyed"}));
    const std::pair<const char*, const char*> Cases[] = {
        {"umbrix.world:tick(0)",
         "world:tick: dt expects a positive number of seconds, at most 1, got number 0"},
        {"umbrix.world:tick(1e30)", "at most 1"},
        {"umbrix.world:tick(-1)", "expects a positive number"},
        {"umbrix.world:tick(0/0)", "expects a positive number"},
        {"umbrix.world:tick('1')", "got string"},
        {"umbrix.world:tick(0.1, 1.5)", "frames expects a whole number of frames (0 or more)"},
        {"umbrix.world:tick(0.1, -1)", "frames expects a whole number"},
        {"umbrix.world.tick(thing, 1)", "call it on a world, as world:tick(dt [, frames])"},
    };
    for (const auto& [Code, Message] : Cases)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {"test:1: ", Message}));
    }
}

TEST_F(ScriptTest, ConfigDirAndSettingsComeFromTheEngineUnlessOverridden)
{
    const FString PreviousDir = FConfigCache::Get().GetConfigDir();
    // A folder that does not exist: the settings object reads nothing and writes nothing here.
    FConfigCache::Get().SetConfigDir("/nonexistent/umbrix-script-test");
    Expose("engineSettings", GetGameUserSettings());
    const char* EngineDefaults = "check(umbrix.configDir(), '/nonexistent/umbrix-script-test'); "
                                 "check(umbrix.settings(), engineSettings)";
    EXPECT_TRUE(Ok(EngineDefaults));

    ScriptHooks::SetConfigDirProvider([] { return FString("/tmp/umbrix-config"); });
    ScriptHooks::SetSettingsProvider([this]() -> UObject* { return Thing; });
    EXPECT_TRUE(Ok("check(umbrix.configDir(), '/tmp/umbrix-config'); check(umbrix.settings(), thing)"));
    ScriptHooks::SetSettingsProvider([]() -> UObject* { return nullptr; });
    EXPECT_TRUE(
        Fails("umbrix.settings()", {"test:1: umbrix.settings: this process has no user settings object"}));

    // Empty providers put the engine's back.
    ScriptHooks::SetConfigDirProvider(nullptr);
    ScriptHooks::SetSettingsProvider(nullptr);
    EXPECT_TRUE(Ok(EngineDefaults));
    FConfigCache::Get().SetConfigDir(PreviousDir);
    EngineSettings::ResetGameUserSettings();
}

TEST_F(ScriptTest, AnInterruptStopsTheWorldsTick)
{
    FScriptState::RequestInterrupt();
    // Native loops look at it too.
    FScriptRunResult Result = Run("umbrix.world:tick(0.01, math.maxinteger)");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Interrupted);
    EXPECT_NE(Result.GetError().Message.find("test:1: interrupted"), FString::npos)
        << Result.GetError().Message;

    FScriptState::ClearInterrupt();
    EXPECT_TRUE(Ok("umbrix.world:tick(0.01, 3)"));
}

TEST_F(ScriptWorldSandboxTest, LevelScriptsCannotReplaceTheirWorld)
{
    Sandbox();
    const FScriptRunResult Result = RunLevel("local x = 1\numbrix.newWorld()");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_NE(Result.GetError().Message.find(
                  "Level.lua:2: umbrix.newWorld: a level script plays in its level's world"),
              FString::npos)
        << Result.GetError().Message;
}

TEST_F(ScriptWorldSandboxTest, TickingIsCappedInLevelScripts)
{
    Limits = FScriptLimits::LevelDefaults();
    Sandbox();
    const FScriptRunResult Result = RunLevel("umbrix.world:tick(1 / 60, 1e18)");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_NE(Result.GetError().Message.find(
                  "Level.lua:1: world:tick: at most 100000 frames per call, got 1000000000000000000"),
              FString::npos)
        << Result.GetError().Message;
    EXPECT_TRUE(RunLevel("umbrix.world:tick(1 / 60, 3)").IsOk());
}

// A script that fills its world stops at the limit, however many it asks for: the limit counts
// what the world holds, so destroying makes room again.
TEST_F(ScriptWorldSandboxTest, FillingTheWorldStopsAtItsObjectLimit)
{
    Limits = FScriptLimits::LevelDefaults();
    Limits.MaxWorldObjects = 1000;
    Sandbox();
    const struct
    {
        const char* Code;
        const char* Message;
    } Cases[] = {
        {"for i = 1, 300000 do umbrix.world:spawn('Actor') end",
         "Level.lua:1: world:spawn: the world holds 1000 actors, the most a level script may fill it with"},
        {"for i = 1, 300000 do umbrix.world:addNavArea{Extent = {X = 1, Y = 1, Z = 1}, Area = 'NavArea'} end",
         "Level.lua:1: world:addNavArea: the world holds 1000 actors"},
        {"for i = 1, 300000 do umbrix.world:addBox{Extent = {X = 1, Y = 1, Z = 1}} end",
         "Level.lua:1: world:addBox: the world holds 1000 static boxes, the most a level script may fill it "
         "with"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Code);
        const FScriptRunResult Result = RunLevel(Case.Code);
        ASSERT_FALSE(Result.IsOk());
        EXPECT_NE(Result.GetError().Message.find(Case.Message), FString::npos) << Result.GetError().Message;
    }
    EXPECT_EQ(ScriptWorld::GetWorld(*State)->GetActors().size(), 1000u);
    EXPECT_TRUE(RunLevel("local a = umbrix.world:find('Actor_0') or umbrix.world:playerController()\n"
                         "a:K2_DestroyActor()\n umbrix.world:tick(0.1)\n umbrix.world:spawn('Actor')")
                    .IsOk());
}

// The time budget counts what a call makes the engine do, which runs no Lua instruction: a start
// that asks for 300,000 spawns stops with the budget's message, and nothing is spawned after.
TEST_F(ScriptWorldSandboxTest, TheTimeBudgetStopsEngineWorkTheInstructionBudgetDoesNotSee)
{
    Limits = FScriptLimits::LevelDefaults();
    Limits.MaxWorldObjects = 0;
    Limits.TimeBudgetMs = 100;
    Sandbox();
    const size_t Before = ScriptWorld::GetWorld(*State)->GetActors().size();
    const FScriptRunResult Result = RunLevel("spawned = 0\n"
                                             "for i = 1, 300000 do\n"
                                             "  umbrix.world:spawn('Actor')\n"
                                             "  spawned = i\n"
                                             "end");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Limit);
    EXPECT_NE(
        Result.GetError().Message.find(": time budget exhausted: one call into the script ran more than "
                                       "100 ms, the engine's work for it included"),
        FString::npos)
        << Result.GetError().Message;
    // The stop comes at an instruction of the loop, so the world holds what the script counted
    // (and the spawn it made just before, when the stop came before the count).
    const size_t Spawned = ScriptWorld::GetWorld(*State)->GetActors().size() - Before;
    EXPECT_GT(Spawned, 0u);
    EXPECT_LT(Spawned, 300000u);
    EXPECT_TRUE(RunLevel("local n = " + std::to_string(Spawned) +
                         "\nassert(spawned == n or spawned == n - 1, spawned .. ' of ' .. n)")
                    .IsOk());

    // The next call has its own time.
    EXPECT_TRUE(RunLevel("umbrix.world:spawn('Actor')").IsOk());
}

TEST_F(ScriptWorldSandboxTest, NavigationBuildsAreCountedPerCall)
{
    Limits = FScriptLimits::LevelDefaults();
    Limits.MaxNavigationBuilds = 2;
    Sandbox();
    ASSERT_TRUE(RunLevel("umbrix.world:addBox{Extent = {X = 500, Y = 500, Z = 10}}\n"
                         "umbrix.world:addNavArea{Extent = {X = 400, Y = 400, Z = 100}, Area = 'NavArea'}")
                    .IsOk());
    const FScriptRunResult Result =
        RunLevel("for i = 1, 10 do umbrix.world:buildNavigation{Cache = false} end");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_NE(
        Result.GetError().Message.find("Level.lua:1: world:buildNavigation: this call into the script has "
                                       "built the navigation 2 times already, the most one call"),
        FString::npos)
        << Result.GetError().Message;
    EXPECT_TRUE(RunLevel("umbrix.world:buildNavigation{Cache = false}").IsOk())
        << "the next call builds again";
}
