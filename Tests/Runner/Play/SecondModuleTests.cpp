// The runner plays a game module it knows nothing of: a tiny module of two classes, registered
// here with its game observer (and without the UmbrixGame module, which this test does not
// link), plays a level that names no class, and its observer's column is in the trace.

#include "Engine/Config/ConfigCache.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/ModuleManager.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/World/World.h"
#include "Runner/Play/GameObserver.h"
#include "Runner/Play/PlaySession.h"
#include "Runner/Play/TraceRow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Adds nothing to its base; it exists so that the session can be seen to pick the module's game
// mode by name.
class ATinyGameMode : public AGameMode
{
    DECLARE_UCLASS(ATinyGameMode, AGameMode)

public:
    using AGameMode::AGameMode;
};

// A character whose stamina runs down while it plays (units per second).
class ATinyRunner : public ACharacter
{
    DECLARE_UCLASS(ATinyRunner, ACharacter)

public:
    explicit ATinyRunner(const FObjectInitializer& Initializer) : ACharacter(Initializer)
    {
        PrimaryActorTick.bCanEverTick = true;
    }
    // At 10 units a second, 60 steps of 1/60 s take 100 down to 90, the value the last trace row
    // is checked against.
    void Tick(float DeltaSeconds) override
    {
        ACharacter::Tick(DeltaSeconds);
        Stamina -= 10.f * DeltaSeconds;
    }

    float Stamina = 100.f;
};

IMPLEMENT_UCLASS(ATinyGameMode, "/Script/TinyGame", nullptr, CLASS_None)
void ATinyGameMode::RegisterReflection(TClassBuilder<ATinyGameMode>&) {}
IMPLEMENT_UCLASS(ATinyRunner, "/Script/TinyGame", nullptr, CLASS_None)
void ATinyRunner::RegisterReflection(TClassBuilder<ATinyRunner>& B)
{
    // Makes the field known to reflection. The trace does not depend on it: the observer reads the
    // member directly.
    UMBRIX_PROPERTY(B, Stamina, CPF_Edit | CPF_BlueprintVisible);
}
// Registration is only queued here; the test completes it with ProcessNewlyLoadedObjects before it
// looks up any class.
UMBRIX_DEFER_CLASS_REGISTRATION(ATinyGameMode);
UMBRIX_DEFER_CLASS_REGISTRATION(ATinyRunner);

namespace
{
// Supplies what the runner cannot know about the module: the classes to use where a level names
// none, and an extra trace column. The column list and the fields written per row must agree in
// number, or the rows no longer fit the header.
class FTinyObserver final : public FGameObserver
{
public:
    FLevelDefaults GetLevelDefaults() const override
    {
        FLevelDefaults Defaults;
        // Class names are given without the A prefix of the C++ types, as the registry knows them.
        Defaults.GameMode = "TinyGameMode";
        Defaults.Player = "TinyRunner";
        Defaults.AICharacter = "TinyRunner";
        return Defaults;
    }
    std::string_view GetTraceColumns() const override { return "stamina"; }
    void WriteTraceColumns(const AActor& Actor, FTraceRow& Row) const override
    {
        // The cast wants a mutable pointer, hence the const_cast; the actor is only read.
        if (const auto* Runner = Cast<ATinyRunner>(const_cast<AActor*>(&Actor)))
        {
            Row.Fixed(Runner->Stamina);
        }
        else
        {
            // An actor of another class still has to fill its place, or all the view columns after
            // it would shift left by one.
            Row.Empty(1);
        }
    }
};

// The comma expression runs both registrations while static objects are initialised, before any
// test starts; the bool only gives them something to initialise.
const bool GTinyModule =
    (FModuleManager::Get().RegisterStaticModule("TinyGame",
                                                []() -> std::unique_ptr<IModuleInterface>
                                                { return std::make_unique<FDefaultGameModuleImpl>(); }),
     RegisterGameObserver(std::make_unique<FTinyObserver>()), true);

std::vector<std::string> Split(const std::string& Line)
{
    std::vector<std::string> Fields;
    std::stringstream In(Line);
    std::string Field;
    while (std::getline(In, Field, ','))
    {
        Fields.push_back(Field);
    }
    // getline yields no field after a final comma, so an empty one is added: "a,b," gives three
    // fields, as many as its header would. Quoted commas are not handled.
    if (!Line.empty() && Line.back() == ',')
    {
        Fields.emplace_back();
    }
    return Fields;
}
} // namespace

TEST(SecondModule, PlaysALevelThatNamesNoClassWithTheModulesDefaultsAndTraceColumns)
{
    // Has to come before the lookup below, which could otherwise miss a class that is linked but
    // still waiting to be registered.
    Registry::ProcessNewlyLoadedObjects();
    ASSERT_EQ(Registry::FindClass("UmbrixBaseCharacter"), nullptr) << "the test links the UmbrixGame module";
    // The process id keeps test processes running side by side out of each other's folder.
    const fs::path Folder =
        fs::temp_directory_path() / ("umbrix-second-module-" + std::to_string(::getpid()));
    fs::remove_all(Folder);
    fs::create_directories(Folder / "config");
    // Points the config at an empty folder, so that settings on the machine cannot change the
    // play.
    FConfigCache::Get().SetConfigDir((Folder / "config").string());
    EngineSettings::ResetGameUserSettings();
    // The temporary stream closes at the end of the statement, so the level is on disk before the
    // session reads it. The player starts at z 200 above a floor whose top is at 0, which causes
    // the single landing counted later.
    std::ofstream(Folder / "Tiny.json") << R"({
  "boxes": [{"center": [0, 0, -50], "extent": [1000, 1000, 50]}],
  "player": {"location": [0, 0, 200]},
  "actors": [{"name": "Crate", "location": [300, 0, 20], "extent": [20, 20, 20]}]
})";

    FPlaySessionOptions Options;
    Options.LevelFile = Folder / "Tiny.json";
    Options.TracePath = (Folder / "trace.csv").string();
    {
        FPlaySession Session(std::move(Options));
        TResult<void> Played = Session.Start();
        ASSERT_TRUE(Played) << Played.GetError().Message;
        // A failed step ends the loop and stays in Played, so the assertion after it reports that
        // step's message.
        for (int Frame = 0; Played && Frame < 60; ++Frame)
        {
            Played = Session.Step();
        }
        ASSERT_TRUE(Played) << Played.GetError().Message;
        const AActor* GameMode = Session.GetWorld()->GetAuthGameMode();
        ASSERT_NE(GameMode, nullptr);
        EXPECT_EQ(GameMode->GetClass()->GetName(), "TinyGameMode");
        // The trace is read only after Finish and after the session's scope has closed.
        ASSERT_TRUE(Session.Finish());
        // The summary gives the engine's extremes, none of UmbrixGame's.
        ASSERT_EQ(Session.GetTimeline().Count(ETimelineEvent::Lands), 1);
        // WriteSummary writes to a C stream, so the text goes through a temporary file that
        // vanishes when closed. It has to be rewound first, as the position stands at the end
        // after writing.
        std::FILE* Summary = std::tmpfile();
        ASSERT_NE(Summary, nullptr);
        Session.GetTimeline().WriteSummary(Summary, Session.GetGameSeconds(), Session.GetFrames(), {"Tiny"});
        std::rewind(Summary);
        std::string Text;
        // C is an int so that EOF stays distinct from every byte value.
        for (int C = std::fgetc(Summary); C != EOF; C = std::fgetc(Summary))
        {
            Text += static_cast<char>(C);
        }
        std::fclose(Summary);
        EXPECT_NE(Text.find("  hardest landing: -"), std::string::npos) << Text;
        EXPECT_EQ(Text.find("eye bob"), std::string::npos) << Text;
    }

    std::ifstream Trace(Folder / "trace.csv");
    std::string Line;
    ASSERT_TRUE(std::getline(Trace, Line));
    EXPECT_EQ(Line, "frame,time,paused,level,actor,class,x,y,z,pitch,yaw,roll,vx,vy,vz,mode,stamina,view_x,"
                    "view_y,view_z,view_pitch,view_yaw,view_roll,fov");
    const std::vector<std::string> Header = Split(Line);
    // An unknown name gives Header.size(), one past the last field of a row, so only names from
    // the header above may be asked for.
    const auto Column = [&Header](const char* Name)
    { return static_cast<size_t>(std::find(Header.begin(), Header.end(), Name) - Header.begin()); };
    int Rows = 0;
    float LastStamina = 100.f;
    while (std::getline(Trace, Line))
    {
        const std::vector<std::string> Row = Split(Line);
        ASSERT_EQ(Row.size(), Header.size()) << Line;
        if (Row[Column("actor")] == "Player")
        {
            EXPECT_EQ(Row[Column("class")], "TinyRunner");
            const float Stamina = std::stof(Row[Column("stamina")]);
            // The first row is compared with the starting 100, so it too must have been written
            // after a tick.
            EXPECT_LT(Stamina, LastStamina) << Line;
            LastStamina = Stamina;
            ++Rows;
        }
        else
        {
            EXPECT_EQ(Row[Column("actor")], "Crate");
            EXPECT_EQ(Row[Column("class")], "Actor");
            EXPECT_EQ(Row[Column("stamina")], "") << "the crate is no runner";
        }
    }
    // One row per step for the player, with none for the state before the first step.
    EXPECT_EQ(Rows, 60);
    EXPECT_NEAR(LastStamina, 100.f - 10.f * 60.f / 60.f, 0.01f);
    fs::remove_all(Folder);
}
