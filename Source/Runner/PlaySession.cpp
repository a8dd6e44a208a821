/*
 * Plays a level frame by frame and carries the play on into the levels it opens. Start sets up the
 * trace, the script state and the hooks, then enters the first level. Each Step runs the script's
 * update, the world's tick, the watchers, the held reports and the trace in that order, and a
 * requested level change last. Finish writes the reports still held and closes the trace. Level
 * and Script depend on State and its world, so they are dropped before either goes. Failures
 * return false with the text in OutError.
 */
#include "Runner/PlaySession.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Script/ScriptHooks.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/UI/MoviePlayer.h"
#include "Engine/World/World.h"
#include "Runner/Level/EmbeddedLevel.h"
#include "Runner/Level/LevelFile.h"

#include <fstream>
#include <sstream>

namespace
{
bool ReadTextFile(const std::filesystem::path& Path, FString& OutText, FString& OutError)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        OutError = Path.string() + ": cannot read the file";
        return false;
    }
    std::ostringstream Buffer;
    // An empty file puts Buffer in a failed state, as no character was inserted, but str() still
    // gives an empty text and the read counts as a success.
    Buffer << In.rdbuf();
    OutText = Buffer.str();
    return true;
}

// The first line of a drawn loading screen frame.
FString FirstLine(const FString& Text)
{
    const size_t End = Text.find('\n');
    // "Loading\n50%" gives "Loading"; a text without a line break is returned whole.
    return End == FString::npos ? Text : Text.substr(0, End);
}
} // namespace

// Timeline reads Options, not InOptions, which has been moved from by then, so Options must stay
// the earlier member. The config folder is asked for here too, so it has to be chosen before a
// session is made.
FPlaySession::FPlaySession(FPlaySessionOptions InOptions)
    : Options(std::move(InOptions)), Timeline(Options.TimelineOut),
      Watch(Timeline, FConfigCache::Get().GetConfigDir())
{
}

FPlaySession::~FPlaySession()
{
    // The sink and the open-level handler both capture this. They go first, so that nothing
    // reported or requested during the teardown reaches a half-destroyed session.
    DiagnosticsSink.reset();
    ScriptHooks::SetOpenLevelHandler({});
    // The level's objects and script go before the state and its world.
    Script.reset();
    Level.reset();
    State.reset();
}

UWorld* FPlaySession::GetWorld() const
{
    // Null until Start has made the state.
    return State ? State->GetWorld() : nullptr;
}

double FPlaySession::GetGameSeconds() const
{
    const UWorld* World = GetWorld();
    // Each level gets a new world with its own clock, so the time of the levels before is added.
    // With 12.5 s played earlier and 0.5 s in this world the result is 13.0.
    return EarlierLevelsSeconds + (World ? static_cast<double>(World->GetTimeSeconds()) : 0.0);
}

void FPlaySession::RequestLevelChange(FString Path)
{
    // Only noted, because the call comes from a running script or world, and ChangeLevel destroys
    // the one and replaces the other. A second request in the same frame replaces the first.
    PendingLevel = std::move(Path);
}

bool FPlaySession::Start(FString& OutError)
{
    if (!Options.TracePath.empty() && !Trace.Open(Options.TracePath, OutError))
    {
        return false;
    }
    State = std::make_unique<FScriptState>();
    DiagnosticsSink.emplace([this](const FDiagnostic& Diagnostic) { OnDiagnostic(Diagnostic); });
    // world:openLevel asks for the change; it happens after the frame (see RequestLevelChange).
    ScriptHooks::SetOpenLevelHandler(
        [this](UWorld& World, const FString& Path, std::optional<ScriptHooks::FLevelObjects>&,
               FString& OutHandlerError)
        {
            if (&World != GetWorld())
            {
                OutHandlerError = "'" + Path + "' can only be opened from the world being played";
                return false;
            }
            // True means only that the request was taken. A level that cannot be read shows up
            // later, as the error of the Step that makes the change.
            RequestLevelChange(Path);
            return true;
        });
    if (Options.LevelFile)
    {
        // Set once, from the first level: later paths are resolved against this folder, not the
        // folder of the level that asks. After levels/A.json, opening sub/B.json and then C.json
        // from there reads levels/C.json. For a bare file name the folder is empty but still set,
        // which keeps ReadLevel on the file branch.
        LevelFolder = Options.LevelFile->parent_path();
        return EnterLevel(Options.LevelFile->filename().string(), OutError);
    }
    // LevelFolder stays unset here, so this empty path means the default embedded level and later
    // names are looked up among the embedded ones.
    return EnterLevel({}, OutError);
}

bool FPlaySession::ReadLevel(const FString& Path, FLevelDescription& OutLevel, FString& OutScript,
                             FString& OutChunkName, FString& OutError)
{
    if (!LevelFolder)
    {
        // The embedded levels: the default one, or one it opens by name.
        const FString Name = Path.empty() ? FString(EmbeddedDefaultLevelName) : Path;
        const std::optional<std::string_view> Text = FindEmbeddedLevelFile(Name);
        if (!Text)
        {
            OutError = Name + ": no such level among the embedded levels (Default.json, Second.json)";
            return false;
        }
        // Deferred, since the level may name classes that its script has yet to define; EnterLevel
        // resolves them after running the script.
        FLevelLoadResult Read = ParseLevel(*Text, Name, ELevelClassCheck::Deferred);
        if (!Read)
        {
            OutError = Read.GetError();
            return false;
        }
        OutLevel = std::move(Read.Get());
        // Without a script OutScript and OutChunkName stay empty, and EnterLevel takes an empty
        // chunk name to mean that there is nothing to run.
        if (!OutLevel.Script.empty())
        {
            const std::optional<std::string_view> ScriptText = FindEmbeddedLevelFile(OutLevel.Script);
            if (!ScriptText)
            {
                OutError = Name + ": its script '" + OutLevel.Script + "' is not among the embedded files";
                return false;
            }
            OutScript = FString(*ScriptText);
            OutChunkName = OutLevel.Script;
        }
        return true;
    }
    const std::filesystem::path File = *LevelFolder / Path;
    FLevelLoadResult Read = LoadLevelFile(File, ELevelClassCheck::Deferred);
    if (!Read)
    {
        OutError = Read.GetError();
        return false;
    }
    OutLevel = std::move(Read.Get());
    if (!OutLevel.Script.empty())
    {
        OutChunkName = OutLevel.ScriptPath.string();
        return ReadTextFile(OutLevel.ScriptPath, OutScript, OutError);
    }
    return true;
}

bool FPlaySession::EnterLevel(const FString& Path, FString& OutError)
{
    FLevelDescription Description;
    FString ScriptText;
    FString ChunkName;
    if (!ReadLevel(Path, Description, ScriptText, ChunkName, OutError))
    {
        return false;
    }
    // LevelNames gets its first entry only once a level has been built, so it is empty just for
    // the first one.
    if (Options.ScriptFile && LevelNames.empty())
    {
        // --script: the first level runs another file in place of its own script.
        ChunkName = Options.ScriptFile->string();
        if (!ReadTextFile(*Options.ScriptFile, ScriptText, OutError))
        {
            return false;
        }
    }
    // The script runs first: the level may name the classes it defines.
    Script = std::make_unique<FLevelScript>(
        *State, [this](const FString& Text)
        { Timeline.Add(GetGameSeconds(), "script", ETimelineEvent::ScriptNote, Text); });
    // A level without a script still has an FLevelScript, so the Start below and the Update in
    // Step need no special case.
    if (!ChunkName.empty() && !Script->Run(ScriptText, ChunkName, OutError))
    {
        return false;
    }
    if (FString Error = ResolveLevelClasses(Description); !Error.empty())
    {
        OutError = std::move(Error);
        return false;
    }
    FApplyLevelOptions ApplyOptions;
    ApplyOptions.bNavMeshCache = Options.bNavMeshCache;
    FApplyLevelResult Applied = ApplyLevel(State->GetWorld(), Description, ApplyOptions);
    if (!Applied.Level)
    {
        OutError = std::move(Applied.Error);
        return false;
    }
    Level = std::move(Applied.Level);
    LevelNames.push_back(Level->Name);
    Timeline.Add(GetGameSeconds(), Level->Name, ETimelineEvent::LevelStarted,
                 Format("culture %s, %zu boxes, %zu lifts, %zu actors, %zu AI, script %s",
                        Description.Culture.c_str(), Description.Boxes.size(), Description.Lifts.size(),
                        Description.Actors.size(), Description.AI.size(),
                        ChunkName.empty() ? "none" : ChunkName.c_str()));
    if (!Level->NavMeshBuild.CacheRejected.empty())
    {
        Timeline.Add(GetGameSeconds(), Level->Name, ETimelineEvent::NavMeshRebuilt,
                     Level->NavMeshBuild.CacheRejected);
    }
    // Watch and Trace take the finished level before the script's start(), so they are in place
    // for whatever it changes. The seconds of earlier levels go along because the new world's
    // clock does not include them.
    Watch.Begin(*Level, EarlierLevelsSeconds);
    Trace.Begin(*Level);
    // What start() made the engine report waits for the first frame's watchers (a save it did).
    return Script->Start(*Level, OutError);
}

void FPlaySession::OnDiagnostic(const FDiagnostic& Diagnostic)
{
    // Named as the timeline names the level's objects; the object may be gone by the flush.
    FString Actor = Diagnostic.Source;
    if (Level && Diagnostic.Subject != nullptr)
    {
        const ScriptHooks::FLevelObjects Objects = DescribeLevelObjects(*Level);
        if (Diagnostic.Subject == Objects.Player || Diagnostic.Subject == Objects.PlayerController)
        {
            Actor = "Player";
        }
        // The search does not stop at a match, so a later one replaces an earlier name, "Player"
        // included.
        for (const auto* List : {&Objects.Actors, &Objects.Lifts, &Objects.AI, &Objects.Controllers})
        {
            for (const auto& [Name, Object] : *List)
            {
                if (Diagnostic.Subject == Object)
                {
                    Actor = Name;
                }
            }
        }
    }
    const ETimelineEvent Kind =
        Diagnostic.Kind == EDiagnosticKind::Conflict ? ETimelineEvent::KeyConflict : ETimelineEvent::Ignored;
    // Built before Actor is moved into the report below. If no level name was found, the entry
    // already carries the source and the bare message is enough.
    FString Details = Actor == Diagnostic.Source ? Diagnostic.Message : Diagnostics::Describe(Diagnostic);
    PendingReports.push_back({std::move(Actor), Kind, std::move(Details)});
}

void FPlaySession::FlushDiagnostics()
{
    for (FPendingReport& Report : PendingReports)
    {
        // Stamped with the time of the flush, not of the report.
        Timeline.Add(GetGameSeconds(), Report.Actor, Report.Kind, std::move(Report.Details));
    }
    PendingReports.clear();
}

bool FPlaySession::ChangeLevel(FString& OutError)
{
    // Copied and cleared before the load, so that a request made by the new level's script is kept
    // for the next Step.
    const FString Path = *PendingLevel;
    PendingLevel.reset();
    const FString From = Level ? Level->Name : FString();
    bool bOk = false;
    LoadLevelWithLoadingScreen(
        [&]
        {
            const std::shared_ptr<FMoviePlayer> Player = GetMoviePlayer();
            if (Player->IsMovieCurrentlyPlaying())
            {
                Timeline.Add(GetGameSeconds(), "movie player", ETimelineEvent::LoadingScreenShown,
                             "while loading " + Path + ": " + FirstLine(Player->GetLastDrawnFrame().Screen));
            }
            // Has to come before NewWorld, while the old world's clock can still be read. Until
            // that call GetGameSeconds would count the old world twice, so no entry is written in
            // between.
            EarlierLevelsSeconds = GetGameSeconds();
            Script.reset();
            Level.reset();
            State->NewWorld();
            Timeline.Add(GetGameSeconds(), "game", ETimelineEvent::LevelChanged,
                         "from " + From + " to " + Path);
            bOk = EnterLevel(Path, OutError);
        });
    return bOk;
}

bool FPlaySession::Step(FString& OutError)
{
    if (FScriptState::IsInterruptRequested())
    {
        OutError = "interrupted";
        return false;
    }
    if (Script && !Script->Update(Options.DeltaSeconds, OutError))
    {
        return false;
    }
    UWorld* World = State->GetWorld();
    World->Tick(Options.DeltaSeconds);
    // Script errors raised inside the tick cannot be returned by it; they wait in the state and
    // are collected here. Such a frame is not counted, watched or traced.
    if (State->HasPendingError())
    {
        OutError = State->TakePendingError();
        return false;
    }
    ++Frames;
    Watch.AfterFrame(Options.DeltaSeconds);
    // After the watchers, so held reports follow their entries for the frame, and before a level
    // change, so they carry the old level's time.
    FlushDiagnostics();
    Trace.WriteFrame(Frames, GetGameSeconds());
    if (PendingLevel)
    {
        return ChangeLevel(OutError);
    }
    return true;
}

bool FPlaySession::Finish(FString& OutError)
{
    // A Step that failed early, or a start() after the last frame, can leave reports that no flush
    // has written yet.
    FlushDiagnostics();
    return Trace.Close(OutError);
}
