/*
 * Plays a game session frame by frame: Start prepares sound, the script state and the hooks, then
 * enters the first level; the caller repeats Step, and Finish writes out what is left. EnterLevel
 * serves both the first level and the later ones, which ChangeLevel reaches after tearing the old
 * level down. Scripts and engine code never change the level or write diagnostics at once: they
 * leave a pending path or report, which Step handles at fixed points after the world's tick.
 * Several hooks are process-wide and capture this object, so the destructor must clear them.
 */
#include "Runner/Play/PlaySession.h"

#include "Engine/Audio/AudioEngine.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/Core/LoadProgress.h"
#include "Engine/Script/ScriptChunk.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/ScriptWorld/ScriptHooks.h"
#include "Engine/ScriptWorld/ScriptWorldLibrary.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameUserSettings.h"
#include "Engine/Settings/GameViewport.h"
#include "Engine/UI/MoviePlayer.h"
#include "Engine/World/World.h"
#include "Runner/ConfinedPath.h"
#include "Runner/Level/EmbeddedLevel.h"
#include "Runner/Level/LevelFile.h"

namespace
{
// The first line of a drawn loading screen frame.
FString FirstLine(const FString& Text)
{
    // Text with no line break comes back whole; "Loading\n50%" gives "Loading", and text that
    // begins with a break gives an empty string.
    const size_t End = Text.find('\n');
    return End == FString::npos ? Text : Text.substr(0, End);
}

// Returns string literals, which outlive the timeline, so callers can pass them without Intern. A
// mode not listed here reads as "windowed".
const char* WindowModeName(EWindowMode::Type Mode)
{
    switch (Mode)
    {
    case EWindowMode::Fullscreen:
        return "full screen";
    case EWindowMode::WindowedFullscreen:
        return "windowed full screen";
    case EWindowMode::WindowedMirror:
        return "windowed mirror";
    default:
        return "windowed";
    }
}

// A viewport event: its size, window mode and cursor.
void AddViewportEvent(FTimeline& Timeline, double Time, ETimelineEvent Kind, int32 SizeX, int32 SizeY,
                      EWindowMode::Type Mode, bool bCursorConfined)
{
    // The arguments fill the format in order: 1920, 1080, Fullscreen and true read "1920x1080 full
    // screen, cursor confined".
    Timeline.Add(Time, "viewport", Kind, "%dx%d %s, cursor %s",
                 {{"width", SizeX},
                  {"height", SizeY},
                  {"window_mode", WindowModeName(Mode)},
                  {"cursor", bCursorConfined ? "confined" : "free"}});
}
} // namespace

// The later initialisers read the member Options, because InOptions has already been moved from.
// Members are built in the order they are declared, so Options must stay declared before Timeline,
// and Timeline before Watch, which is handed it.
FPlaySession::FPlaySession(FPlaySessionOptions InOptions)
    : Options(std::move(InOptions)),
      Timeline(Options.TimelineOut,
               Options.bKeepTimeline ? FTimeline::EKeep::Everything : FTimeline::EKeep::Counts),
      Watch(Timeline, FConfigCache::Get().GetConfigDir())
{
}

// The order matters throughout: callbacks into this object go first, then the users of the level,
// then the level, and the script state last.
FPlaySession::~FPlaySession()
{
    DiagnosticsSink.reset();
    ScriptHooks::SetOpenLevelHandler({});
    FConfigCache::Get().SetSaveObserver({});
    // A viewport that already existed when the first level was entered belongs to someone else and
    // is left alone.
    if (bOwnsViewport)
    {
        DestroyGameViewport();
    }
    // A device pulls the mixer on its own thread: it stops before the voices are reset.
    AudioOut.reset();
    // The level's objects and scripts go before the state and its world.
    Controls.reset();
    Script.reset();
    Audio.reset();
    // The engine is shared and outlives the session, so it is reset here, once neither the output
    // nor the level's audio can use it.
    GetAudioEngine().Reset();
    Level.reset();
    State.reset();
}

// Null until Start has made the state. The world is looked up on each call because ChangeLevel
// replaces it.
UWorld* FPlaySession::GetWorld() const
{
    return State ? ScriptWorld::GetWorld(*State) : nullptr;
}

// A world's clock covers its own level only, so the time of the levels before it is added. With
// 12.5 seconds played earlier and 3 in this world the result is 15.5.
double FPlaySession::GetGameSeconds() const
{
    const UWorld* World = GetWorld();
    return EarlierLevelsSeconds + (World ? static_cast<double>(World->GetTimeSeconds()) : 0.0);
}

// Only notes the path, so a script can call this while its own world is ticking. A second request
// before the frame ends replaces the first.
void FPlaySession::RequestLevelChange(FString Path)
{
    PendingLevel = std::move(Path);
}

// On failure the session may be half set up; the destructor copes with that, since the pointers it
// resets may be null.
TResult<void> FPlaySession::Start()
{
    if (!Options.TracePath.empty())
    {
        if (TResult<void> Opened = Trace.Open(Options.TracePath); !Opened)
        {
            return Opened;
        }
    }
    GetAudioEngine().Reset();
    // A WAV path takes precedence over a device. Without either, the silent output stands in, so
    // PullAudio can use AudioOut without a null check.
    if (Options.AudioOutPath.empty())
    {
        AudioOut =
            Options.OpenAudioDevice ? Options.OpenAudioDevice() : std::make_unique<FSilentAudioOutput>();
    }
    else
    {
        auto File = std::make_unique<FWavFileOutput>();
        // A frame's block: at most a second (the longest time step) and the carried frame.
        if (TResult<void> Opened = File->Open(Options.AudioOutPath, Audio::SampleRate + 1); !Opened)
        {
            return Opened;
        }
        AudioOut = std::move(File);
    }
    // Where this session reads and writes the user's ini files (the settings it saves go there),
    // and where the shipped defaults under them come from.
    Timeline.PrintSetting("config", ETimelineEvent::ConfigFolder, FConfigCache::Get().GetConfigDir());
    Timeline.PrintSetting("config", ETimelineEvent::ContentFolder, FConfigCache::Get().GetContentDir());
    FScriptStateOptions StateOptions;
    StateOptions.bSandbox = true;
    StateOptions.bMayReplaceWorld = false;
    StateOptions.Limits = Options.ScriptLimits;
    State = std::make_unique<FScriptState>(StateOptions);
    // Only failed saves reach the timeline. The observer captures this, which is why the
    // destructor replaces it with an empty one.
    FConfigCache::Get().SetSaveObserver(
        [this](const FString& Path, const FConfigResult& Result)
        {
            if (!Result.Succeeded())
            {
                // The last message is taken as the reason; a result without messages still gets a
                // readable one.
                const FString Why =
                    Result.GetMessages().empty() ? FString("not saved") : Result.GetMessages().back().Text;
                // Only the file's name is recorded, not its folder: "Saved/User.ini" is shown as
                // "User.ini".
                Timeline.Add(GetGameSeconds(), "config", ETimelineEvent::SaveFailed, "%s: %s",
                             {{"file", Timeline.Intern(std::filesystem::path(Path).filename().string())},
                              {"why", Timeline.InternDetail(Why)}});
            }
        });
    // The recorder must exist before the first level is entered, because the task observer uses it
    // without a check and EnterLevel begins it.
    if (Options.bRecordPictures)
    {
        Recording = std::make_unique<FPlayRecorder>();
        Watch.SetTaskObserver([this](const FTaskOutcome& Outcome) { Recording->TaskFinished(Outcome); });
    }
    // Installed before the first level is entered, so reports made while it is built are queued
    // too.
    DiagnosticsSink.emplace([this](const FDiagnostic& Diagnostic) { OnDiagnostic(Diagnostic); });
    // world:openLevel asks for the change; it happens after the frame (see RequestLevelChange).
    ScriptHooks::SetOpenLevelHandler(
        [this](UWorld& World, const FString& Path) -> ScriptHooks::FOpenLevelResult
        {
            // Only the current world may ask for a change, since the request acts on the whole
            // session.
            if (&World != GetWorld())
            {
                return FError{EErrorKind::Invalid,
                              "'" + Path + "' can only be opened from the world being played"};
            }
            RequestLevelChange(Path);
            return std::optional<ScriptHooks::FLevelObjects>(); // built after the frame
        });
    // Whether LevelFolder is set decides where ReadLevel looks, for this level and all later ones.
    // "maps/Arena.json" splits into "maps" and "Arena.json"; a bare "Arena.json" gives an empty
    // folder that still counts as set, so files are read from disk.
    if (Options.LevelFile)
    {
        LevelFolder = Options.LevelFile->parent_path();
        return EnterLevel(Options.LevelFile->filename().string());
    }
    return EnterLevel({});
}

// Finds a level and its script text, from the embedded files or from disk, without running or
// building anything. OutScript and OutChunkName stay as passed in when the level names no script.
// After an error the outputs may be partly filled and must not be used.
TResult<void> FPlaySession::ReadLevel(const FString& Path, FLevelDescription& OutLevel, FString& OutScript,
                                      FString& OutChunkName)
{
    if (!LevelFolder)
    {
        // The embedded levels: the default one, or one it opens by name.
        const FString Name = Path.empty() ? FString(EmbeddedDefaultLevelName) : Path;
        const std::optional<std::string_view> Text = FindEmbeddedLevelFile(Name);
        if (!Text)
        {
            return TResult<void>::Error(
                EErrorKind::NotFound,
                Name + ": no such level among the embedded levels (Default.json, Second.json)");
        }
        // The class check is deferred because the level may name classes its script defines, and
        // that script has not run yet. EnterLevel does the check with ResolveLevelClasses.
        FLevelLoadResult Read = ParseLevel(*Text, Name, ELevelClassCheck::Deferred);
        if (!Read)
        {
            return Read.GetError();
        }
        OutLevel = std::move(Read.GetValue());
        if (!OutLevel.Script.empty())
        {
            const std::optional<std::string_view> ScriptText = FindEmbeddedLevelFile(OutLevel.Script);
            if (!ScriptText)
            {
                return TResult<void>::Error(EErrorKind::NotFound, Name + ": its script '" + OutLevel.Script +
                                                                      "' is not among the embedded files");
            }
            OutScript = FString(*ScriptText);
            OutChunkName = OutLevel.Script;
        }
        return TResult<void>::Ok();
    }
    // The level played first is the one the player chose; what content names from there stays
    // inside its folder.
    std::filesystem::path File = *LevelFolder / Path;
    // LevelNames gets its first entry once a level has been built, so an empty list means this is
    // the first level.
    if (!LevelNames.empty())
    {
        // Joining an absolute Path discards LevelFolder, and ".." can climb out of it, so the
        // joined path is resolved against the folder before it is read.
        TResult<std::filesystem::path> Inside = Runner::ResolveInsideFolder(*LevelFolder, File, Path);
        if (!Inside)
        {
            return Prefixed("world:openLevel: ", Inside.GetError());
        }
        File = std::move(Inside.GetValue());
    }
    FLevelLoadResult Read = LoadLevelFile(File, ELevelClassCheck::Deferred);
    if (!Read)
    {
        return Read.GetError();
    }
    OutLevel = std::move(Read.GetValue());
    // Unlike the level file itself, the script is held to the folder for the first level too.
    if (!OutLevel.Script.empty())
    {
        const TResult<std::filesystem::path> ScriptFile =
            Runner::ResolveInsideFolder(*LevelFolder, OutLevel.ScriptPath, OutLevel.Script);
        if (!ScriptFile)
        {
            return Prefixed(File.string() + ": /script: ", ScriptFile.GetError());
        }
        // The chunk is named after the path in the description, while the text is read from the
        // resolved path.
        OutChunkName = OutLevel.ScriptPath.string();
        TResult<FString> Text = Script::ReadScriptFile(ScriptFile.GetValue().string());
        if (!Text)
        {
            return Text.GetError();
        }
        OutScript = std::move(Text.GetValue());
    }
    return TResult<void>::Ok();
}

// Each stage needs the one before it: read the files, run the script body, resolve classes, build
// the world, attach the watchers, then call the script's start. An error returns at once, and the
// session is not rolled back to the level before.
TResult<void> FPlaySession::EnterLevel(const FString& Path)
{
    FLevelDescription Description;
    FString ScriptText;
    FString ChunkName;
    if (TResult<void> Read = ReadLevel(Path, Description, ScriptText, ChunkName); !Read)
    {
        return Read;
    }
    // Reports between the long stages let a loading screen be redrawn. During a level change they
    // arrive in OnLoadProgress.
    LoadProgress::Report();
    TResult<FLevelSoundBuffers> SoundBuffers = LoadLevelSoundFiles(Description, LevelFolder);
    if (!SoundBuffers)
    {
        return SoundBuffers.GetError();
    }
    LoadProgress::Report();
    // The level's own script has already been read by ReadLevel, so it must exist even when it is
    // replaced here. Later levels run their own scripts.
    if (Options.ScriptFile && LevelNames.empty())
    {
        // --script: the first level runs another file in place of its own script.
        ChunkName = Options.ScriptFile->string();
        TResult<FString> Text = Script::ReadScriptFile(ChunkName);
        if (!Text)
        {
            return TResult<void>::Error(Text.GetError().Kind, ChunkName + ": cannot read the file (" +
                                                                  Text.GetError().Message + ")");
        }
        ScriptText = std::move(Text.GetValue());
    }
    // The script runs first: the level may name the classes it defines.
    Script = std::make_unique<FLevelScript>(*State,
                                            [this](const FString& Text)
                                            {
                                                Timeline.Add(GetGameSeconds(), "script",
                                                             ETimelineEvent::ScriptNote, "%s",
                                                             {{"text", Timeline.InternDetail(Text)}});
                                            });
    // No chunk name means no script. The FLevelScript object exists all the same, so the Start and
    // Update calls need no special case.
    if (!ChunkName.empty())
    {
        if (TResult<void> Ran = Script->Run(ScriptText, ChunkName); !Ran)
        {
            return Ran;
        }
    }
    // The window's modes replace the level's own before the level is applied. A list that is set
    // but empty makes the listing fail, while an unset one leaves the level's modes as they are.
    if (Options.WindowDisplay && Options.WindowDisplay->Modes)
    {
        Description.DisplayModes = *Options.WindowDisplay->Modes;
        Description.bDisplayModesFail = Description.DisplayModes.empty();
    }
    LoadProgress::Report();
    if (TResult<void> Resolved = ResolveLevelClasses(Description); !Resolved)
    {
        return Resolved;
    }
    FApplyLevelOptions ApplyOptions;
    ApplyOptions.bNavMeshCache = Options.bNavMeshCache;
    FApplyLevelResult Applied = ApplyLevel(ScriptWorld::GetWorld(*State), Description, ApplyOptions);
    if (!Applied)
    {
        return Applied.GetError();
    }
    Level = std::move(Applied.GetValue());
    // Takes over the sound buffers and refers to the level, so it has to be destroyed before Level
    // wherever both are dropped.
    Audio = std::make_unique<FLevelAudio>(*Level, Description, std::move(SoundBuffers.GetValue()),
                                          GetAudioEngine());
    // From here the session is past its first level: ReadLevel confines paths and the script
    // option no longer applies. Adding the name earlier would wrongly confine the first level.
    LevelNames.push_back(Level->Name);
    // Only exactly one is singular, so the text can read "3 boxes, 1 lift, 0 actors, 2 AI".
    const auto Count = [](size_t N, const char* One, const char* Many)
    { return std::to_string(N) + " " + (N == 1 ? One : Many); };
    const FString Contents = Count(Description.Boxes.size(), "box", "boxes") + ", " +
                             Count(Description.Lifts.size(), "lift", "lifts") + ", " +
                             Count(Description.Actors.size(), "actor", "actors") + ", " +
                             std::to_string(Description.AI.size()) + " AI";
    Timeline.Add(GetGameSeconds(), Level->Name, ETimelineEvent::LevelStarted, "culture %s, %s, script %s",
                 {{"culture", Timeline.Intern(Description.Culture)},
                  {"contents", Timeline.Intern(Contents)},
                  ChunkName.empty() ? FTimelineArg("script", "none")
                                    : FTimelineArg("script", Timeline.Intern(ChunkName))});
    // In this check and the next two, an empty reason means there is nothing to report.
    if (!Level->NavMeshBuild.CacheRejected.empty())
    {
        Timeline.Add(GetGameSeconds(), Level->Name, ETimelineEvent::NavMeshRebuilt, "%s",
                     {{"why", Timeline.Intern(Level->NavMeshBuild.CacheRejected)}});
    }
    if (!Level->NavMeshClippedReason.empty())
    {
        Timeline.Add(GetGameSeconds(), Level->Name, ETimelineEvent::NavMeshClipped,
                     "%s; built from the lowest cells of such tiles, the boxes above left out",
                     {{"why", Timeline.Intern(Level->NavMeshClippedReason)}});
    }
    if (!Level->NoNavMeshReason.empty())
    {
        Timeline.Add(GetGameSeconds(), Level->Name, ETimelineEvent::NoNavMesh, "%s; AI moves fail",
                     {{"why", Timeline.Intern(Level->NoNavMeshReason)}});
    }
    for (IPlayObserver* Observer : Options.Observers)
    {
        Observer->OnLevelStarted(*Level, Description);
    }
    Watch.Begin(*Level, EarlierLevelsSeconds);
    Trace.Begin(*Level);
    if (Recording)
    {
        Recording->Begin(*Level);
    }
    // The viewport is opened once and carried from level to level, so a level change does not undo
    // the size or mode the player chose.
    if (GetGameViewport() == nullptr)
    {
        OpenViewport(Description);
    }
    // What start() made the engine report waits for the first frame's watchers (a save it did).
    Script->SetPlayerDriven(Options.ControlsScript.has_value());
    // The controls script starts only after the level's script has started without error, so it
    // can rely on what that script set up.
    TResult<void> Started = Script->Start(*Level);
    if (Started && Options.ControlsScript)
    {
        Started = StartControls();
    }
    // Runs even when a start failed, so the viewport changes made up to then still reach the
    // timeline.
    ReportViewport();
    return Started;
}

// Runs a second script beside the level's own, made anew for each level because ChangeLevel drops
// it. The file's text is kept after the first read, so edits to the file during a session have no
// effect on later levels.
TResult<void> FPlaySession::StartControls()
{
    const FString ChunkName = Options.ControlsScript->string();
    if (ControlsText.empty())
    {
        TResult<FString> Text = Script::ReadScriptFile(ChunkName);
        if (!Text)
        {
            return TResult<void>::Error(Text.GetError().Kind, ChunkName + ": cannot read the file (" +
                                                                  Text.GetError().Message + ")");
        }
        ControlsText = std::move(Text.GetValue());
    }
    Controls = std::make_unique<FLevelScript>(*State,
                                              [this](const FString& Text)
                                              {
                                                  Timeline.Add(GetGameSeconds(), "script",
                                                               ETimelineEvent::ScriptNote, "%s",
                                                               {Timeline.InternDetail(Text)});
                                              });
    Controls->SetPlayerDriven(true);
    if (TResult<void> Ran = Controls->Run(ControlsText, ChunkName); !Ran)
    {
        return Ran;
    }
    return Controls->Start(*Level);
}

// The size comes from the real window if there is one, else the display's first listed mode, else
// the user's settings, else the defaults. The window mode comes from the settings or the default
// in every case.
void FPlaySession::OpenViewport(const FLevelDescription& Description)
{
    const UGameUserSettings* Settings = GetGameUserSettings();
    int32 SizeX = Settings ? Settings->ResolutionSizeX : UGameUserSettings::DefaultResolutionX;
    int32 SizeY = Settings ? Settings->ResolutionSizeY : UGameUserSettings::DefaultResolutionY;
    if (Options.WindowDisplay)
    {
        SizeX = Options.WindowDisplay->Width;
        SizeY = Options.WindowDisplay->Height;
    }
    else if (!Description.bDisplayModesFail && !Description.DisplayModes.empty())
    {
        // Widths are unsigned in the description. One above INT32_MAX would not fit the signed
        // size, so 4294967295 becomes 2147483647.
        SizeX = static_cast<int32>(std::min<uint32>(Description.DisplayModes.front().Width, INT32_MAX));
        SizeY = static_cast<int32>(std::min<uint32>(Description.DisplayModes.front().Height, INT32_MAX));
    }
    const EWindowMode::Type Mode =
        Settings ? Settings->GetFullscreenMode() : UGameUserSettings::DefaultWindowMode;
    const FGameViewport& Viewport = CreateGameViewport(SizeX, SizeY, Mode);
    bOwnsViewport = true;
    // Logs what the viewport reports back, not what was asked for.
    AddViewportEvent(Timeline, GetGameSeconds(), ETimelineEvent::ViewportOpened, Viewport.GetSizeX(),
                     Viewport.GetSizeY(), Viewport.GetWindowMode(), Viewport.IsCursorConfined());
}

// Drains the viewport's history into the timeline. All the events drained together carry the time
// of this call, not the moment each one happened.
void FPlaySession::ReportViewport()
{
    FGameViewport* Viewport = GetGameViewport();
    if (Viewport == nullptr || Viewport->GetHistory().empty())
    {
        return;
    }
    for (const FGameViewport::FEvent& Event : Viewport->GetHistory())
    {
        ETimelineEvent Kind = ETimelineEvent::VideoModeApplied;
        // A video mode event carries no cursor state of its own here, so full screen is taken to
        // mean confined. The two cursor events below override this with what they state.
        bool bConfined = Event.WindowMode == EWindowMode::Fullscreen;
        if (Event.Kind == FGameViewport::EEventKind::CursorConfined)
        {
            Kind = ETimelineEvent::CursorConfined;
            bConfined = true;
        }
        else if (Event.Kind == FGameViewport::EEventKind::CursorReleased)
        {
            Kind = ETimelineEvent::CursorReleased;
            bConfined = false;
        }
        AddViewportEvent(Timeline, GetGameSeconds(), Kind, Event.SizeX, Event.SizeY, Event.WindowMode,
                         bConfined);
    }
    // Without this the same events would be added again after the next frame.
    Viewport->ClearHistory();
}

// Can be called in the middle of a tick, so it turns the subject into a name and queues plain
// text; the timeline entry is made later by FlushDiagnostics.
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
        // The search does not stop at a match, so an object found in several lists takes the name
        // from the last one, even over "Player".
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
    // Goes to the recorder at once, not through the queue, and under the name just resolved.
    if (Recording && Diagnostic.Source == "MoveToLocation")
    {
        Recording->MoveRefused(Actor, Diagnostic.Message);
    }
    const ETimelineEvent Kind =
        Diagnostic.Kind == EDiagnosticKind::Conflict ? ETimelineEvent::KeyConflict : ETimelineEvent::Ignored;
    // While Actor is still the source, the entry already shows where the report came from and the
    // message is enough. Once an object's name has replaced it, the text comes from Describe
    // instead.
    FString Details = Actor == Diagnostic.Source ? Diagnostic.Message : Diagnostics::Describe(Diagnostic);
    PendingReports.push_back({std::move(Actor), Kind, std::move(Details)});
}

// Step calls this after the frame's watchers, and Finish calls it for reports that no later frame
// picked up. Entries carry the time of the flush.
void FPlaySession::FlushDiagnostics()
{
    for (FPendingReport& Report : PendingReports)
    {
        Timeline.Add(GetGameSeconds(), Report.Actor, Report.Kind, "%s",
                     {{"message", Timeline.InternDetail(Report.Details)}});
    }
    PendingReports.clear();
}

// Must run between frames: it destroys the scripts and world that a tick would be using. Step has
// checked that PendingLevel is set.
TResult<void> FPlaySession::ChangeLevel()
{
    const FString Path = *PendingLevel;
    // Cleared before the load, so a level opened by the new level's own start is kept and handled
    // after the next frame.
    PendingLevel.reset();
    const FString From = Level ? Level->Name : FString();
    TResult<void> Entered;
    LoadLevelWithLoadingScreen(
        [&]
        {
            const std::shared_ptr<FMoviePlayer> Player = GetMoviePlayer();
            // Kept for the load's progress reports, whatever the load does to the movie player.
            const std::shared_ptr<SWidget> Screen = Player->GetShownLoadingScreenWidget();
            for (IPlayObserver* Observer : Options.Observers)
            {
                if (Screen)
                {
                    // An observer's error abandons the change while the old level is still whole.
                    // The error travels through Entered to Step's caller.
                    Entered = Observer->OnLoadingScreen(*Screen, Frames, GetGameSeconds());
                    if (!Entered)
                    {
                        return;
                    }
                }
            }
            // The load's progress reports go to the observers while the screen is up.
            std::optional<LoadProgress::FScope> Progress;
            if (Screen)
            {
                // A plain pointer is enough because Screen holds the widget for the whole load.
                // The time is stored too, since the session's clock is being rebuilt while
                // progress reports arrive.
                LoadingScreen = Screen.get();
                LoadingSeconds = GetGameSeconds();
                Progress.emplace(&FPlaySession::OnLoadProgress, this);
            }
            if (Player->IsMovieCurrentlyPlaying())
            {
                Timeline.Add(GetGameSeconds(), "movie player", ETimelineEvent::LoadingScreenShown,
                             "while loading %s: %s",
                             {{"level", Timeline.Intern(Path)},
                              {"screen", Timeline.Intern(FirstLine(Player->GetLastDrawnFrame().Screen))}});
            }
            // Must be read before NewWorld discards the old clock. Until that call GetGameSeconds
            // counts the old level twice: after 10 seconds it would say 20. This is why the
            // LevelChanged entry is added only after the new world exists.
            EarlierLevelsSeconds = GetGameSeconds();
            // Scripts and sounds refer to the level's objects, so they go before Level, and Level
            // before its world.
            Controls.reset();
            Script.reset();
            // The sounds of a level end with it (those its script started too).
            Audio.reset();
            GetAudioEngine().StopAll();
            Level.reset();
            ScriptWorld::NewWorld(*State);
            Timeline.Add(GetGameSeconds(), "game", ETimelineEvent::LevelChanged, "from %s to %s",
                         {{"from", Timeline.Intern(From)}, {"to", Timeline.Intern(Path)}});
            Entered = EnterLevel(Path);
            // The widget may be destroyed when this function returns, so the pointer must not
            // outlast it.
            LoadingScreen = nullptr;
        });
    return Entered;
}

// Progress is reported through a plain function and a pointer, so Self is the session that
// ChangeLevel passed in.
void FPlaySession::OnLoadProgress(void* Self)
{
    const FPlaySession& This = *static_cast<FPlaySession*>(Self);
    if (This.LoadingScreen == nullptr)
    {
        return;
    }
    for (IPlayObserver* Observer : This.Options.Observers)
    {
        // Every report of one load carries the same game time, because the game stands still while
        // it loads.
        Observer->OnLoadProgress(*This.LoadingScreen, This.LoadingSeconds);
    }
}

// Plays one frame in a fixed order: sound, scripts, world, then those who record the result. An
// error before the counter goes up leaves the frame uncounted.
TResult<void> FPlaySession::Step()
{
    // Checked only between frames, so an interrupt seen here does not cut a world tick short.
    if (FScriptState::IsInterruptRequested())
    {
        return TResult<void>::Error(EErrorKind::Interrupted, "interrupted");
    }
    if (Options.BeforeFrame && Level)
    {
        // Frames counts finished frames, so the one about to play is Frames + 1; the first call
        // passes 1, matching the tick numbers of a recorded session.
        Options.BeforeFrame(Frames + 1, *Level);
    }
    // Sound is pulled before the scripts and world move, so this step's share is taken from what
    // the previous step left behind.
    if (TResult<void> Pulled = PullAudio(); !Pulled)
    {
        return Pulled;
    }
    if (Script)
    {
        // Scripts update before the world ticks, the level's before the controls, so what they ask
        // for can take effect in the same frame.
        if (TResult<void> Updated = Script->Update(Options.DeltaSeconds); !Updated)
        {
            return Updated;
        }
    }
    if (Controls)
    {
        if (TResult<void> Updated = Controls->Update(Options.DeltaSeconds); !Updated)
        {
            return Updated;
        }
    }
    UWorld* World = ScriptWorld::GetWorld(*State);
    World->Tick(Options.DeltaSeconds);
    if (State->HasPendingError())
    {
        // A script body that native code ran during the tick failed.
        return TResult<void>::Error(EErrorKind::Invalid, State->TakePendingError());
    }
    // Counted before the reports below, so the trace and the observers number this frame from 1.
    ++Frames;
    ReportViewport();
    Watch.AfterFrame(Options.DeltaSeconds);
    if (Audio)
    {
        Audio->AfterFrame(Options.DeltaSeconds);
    }
    FlushDiagnostics();
    Trace.WriteFrame(Frames, GetGameSeconds());
    if (Recording)
    {
        Recording->AfterFrame(GetGameSeconds());
    }
    for (IPlayObserver* Observer : Options.Observers)
    {
        if (TResult<void> Observed = Observer->OnFrame(*Level, Frames, GetGameSeconds()); !Observed)
        {
            return Observed;
        }
    }
    // Comes last, so everything above still describes the level the frame was played in. A failed
    // change is returned as this step's error.
    if (PendingLevel)
    {
        return ChangeLevel();
    }
    return TResult<void>::Ok();
}

// The engine is brought up to date first, then the output is given the number of sample frames for
// one time step. The count follows the fixed step, not the wall clock.
TResult<void> FPlaySession::PullAudio()
{
    FAudioEngine& Engine = GetAudioEngine();
    Engine.Update();
    return AudioOut->OnTick(Engine.GetMixer(),
                            Engine.TakeTickFrames(static_cast<double>(Options.DeltaSeconds)));
}

// Closes both outputs even if the first fails. When both fail the trace's error is returned, and
// the audio's only if the trace closed well.
TResult<void> FPlaySession::Finish()
{
    FlushDiagnostics();
    TResult<void> Traced = Trace.Close();
    // Still null when Start failed before choosing an output, for example because the trace could
    // not be opened.
    if (AudioOut)
    {
        if (TResult<void> Closed = AudioOut->Close(); !Closed && Traced)
        {
            return Closed;
        }
    }
    return Traced;
}
