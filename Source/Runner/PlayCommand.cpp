#include "Runner/PlayCommand.h"

#include "Engine/Audio/AudioEngine.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/ExitStatus.h"
#include "Runner/Interrupt.h"
#include "Runner/Play/AudioDeviceOutput.h"
#include "Runner/Play/GameObserver.h"
#include "Runner/Play/PauseScreen.h"
#include "Runner/Play/Pictures/LevelMap.h"
#include "Runner/Play/Pictures/PictureFile.h"
#include "Runner/Play/Pictures/RigPlot.h"
#include "Runner/Play/PlayFrames.h"
#include "Runner/Play/PlayInput.h"
#include "Runner/Play/PlaySession.h"
#include "Runner/Play/PlayWindow.h"
#include "Runner/Play/TimelineJson.h"
#include "Runner/PlayConfigFolder.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace Runner
{
namespace
{
// A progress line on standard error every this many seconds of play, once the play has taken
// ProgressAfter of wall time (a play that ends sooner needs none).
constexpr double ProgressInterval = 5.0;
constexpr std::chrono::seconds ProgressAfter{1};
// What the files written after a play are called in their errors.
constexpr std::string_view PictureFile = "picture";
constexpr std::string_view TimelineFile = "timeline";
constexpr std::string_view ContactSheetFile = "contact sheet";
constexpr std::string_view VideoFile = "video";
constexpr std::string_view AudioFile = "audio file";

int Fail(const FString& Message)
{
    std::fflush(stdout);
    if (FScriptState::IsInterruptRequested())
    {
        std::fprintf(stderr, "umbrix play: interrupted\n");
        return InterruptedExitStatus;
    }
    std::fprintf(stderr, "umbrix play: %s\n", Message.c_str());
    return 1;
}

constexpr const char* UnitsHelp =
    "\nUnits: the trace (--trace) has one row per actor per frame (the player, the AI characters, the\n"
    "lifts, the other actors): time in s of game time (it stands still on frames with paused = 1),\n"
    "positions x, y, z in cm, rotations pitch, yaw, roll and the player's view view_pitch, view_yaw,\n"
    "view_roll in degrees, view_x, view_y, view_z in cm, fov (field of view) in degrees, velocities\n"
    "vx, vy, vz and bonus_speed, max_walk_speed in cm/s, mode the movement mode (0 none, 1 walking,\n"
    "2 falling, 3 swimming, 4 flying, 5 custom), eye offsets and arm_socket_x, _y, _z in cm. The\n"
    "timeline JSON lines (--timeline-json) carry time in s and the values in the units the timeline\n"
    "prints. The map (--map) is drawn from above in cm with a scale bar; the plot (--plot) over\n"
    "game time in s.\n";
} // namespace

void AddPictureOptions(CLI::App& PlayCommand, FPlayCommandOptions& Options)
{
    PlayCommand.add_option(
        "--map", Options.MapPath,
        "Draw the level from above as SVG: boxes, navigation, paths, tracks, lifts, doors");
    PlayCommand.add_option("--plot", Options.PlotPath,
                           "Draw the player's camera rig over game time as SVG, one panel per property");
    PlayCommand.add_option_function<double>(
        "--plot-from", [&Options](const double& Seconds) { Options.PlotFrom = Seconds; },
        "The plot starts at this game time (s; default 0)");
    PlayCommand.add_option_function<double>(
        "--plot-to", [&Options](const double& Seconds) { Options.PlotTo = Seconds; },
        "The plot ends at this game time (s; default: the end of the play)");
    PlayCommand.add_option("--timeline-json", Options.TimelineJsonPath,
                           "Write the timeline as JSON lines (time, who, event, values)");
    PlayCommand.footer(UnitsHelp);
}

void AddFrameOptions(CLI::App& PlayCommand, FPlayCommandOptions& Options)
{
    const CLI::Validator NotEmpty(
        [](std::string& Value) { return Value.empty() ? std::string("must not be empty") : std::string(); },
        "");
    PlayCommand
        .add_option("--frames", Options.FramesDir,
                    "Write pictures of the player's view to DIR/frame-NNNNNN.png (drawn offscreen)")
        ->check(NotEmpty);
    PlayCommand.add_option("--frame-every", Options.FrameEvery, "A picture every N frames")
        ->capture_default_str()
        ->check(CLI::Range(1u, 1000000u));
    PlayCommand.add_option("--size", Options.FrameSize,
                           "The pictures' or the window's size WxH in pixels (default 640x360 for pictures, "
                           "1280x720 for a window)");
    PlayCommand
        .add_option("--video", Options.VideoPath,
                    "Write every frame of the player's view to a video (H.264 through the ffmpeg command)")
        ->check(NotEmpty);
    PlayCommand.add_flag("--window", Options.bWindow,
                         "Play in a window on the display (until it is closed, or --seconds when given)");
    PlayCommand
        .add_option("--record-input", Options.RecordInputPath,
                    "With --window: write every event the player's devices sent (with the frame it "
                    "reached) to FILE, to replay with --input")
        ->check(NotEmpty);
    PlayCommand
        .add_option("--input", Options.InputPath,
                    "Replay a session recorded with --record-input, headless, for the frames it played")
        ->check(NotEmpty);
    PlayCommand.add_flag(
        "--stats", Options.bStats,
        "Show a line of figures in the window: frame time, ticks per frame, draw calls, speed (also on "
        "standard error once a second, and what the window showed at the end)");
    PlayCommand
        .add_option("--draw-delay-ms", Options.DrawDelayMilliseconds,
                    "Debugging the pacing: make every frame the window draws N ms slower (the game then "
                    "slows down rather than skipping ticks)")
        ->check(CLI::Range(0, 10000));
    PlayCommand
        .add_option("--contact-sheet", Options.ContactSheetPath,
                    "Write a PNG grid of views spread over the play, with their game times")
        ->check(NotEmpty);
    PlayCommand
        .add_option("--frame-layers", Options.FrameLayers,
                    "Debug layers in the pictures: navmesh, nav-areas, ai-paths")
        ->delimiter(',')
        ->check(CLI::IsMember({"navmesh", "nav-areas", "ai-paths"}));
}

namespace
{
// "640x360": each from 16 to 8192.
bool ParseFrameSize(const FString& Text, int32& OutWidth, int32& OutHeight)
{
    unsigned Width = 0;
    unsigned Height = 0;
    char End = 0;
    if (std::sscanf(Text.c_str(), "%ux%u%c", &Width, &Height, &End) != 2 || Width < 16 || Height < 16 ||
        Width > 8192 || Height > 8192)
    {
        return false;
    }
    OutWidth = static_cast<int32>(Width);
    OutHeight = static_cast<int32>(Height);
    return true;
}

uint8 FrameLayers(const std::vector<FString>& Names)
{
    uint8 Layers = RL_None;
    for (const FString& Name : Names)
    {
        Layers |= Name == "navmesh" ? RL_NavMesh : (Name == "nav-areas" ? RL_NavAreas : RL_AIPaths);
    }
    return Layers;
}
} // namespace

namespace
{
// How many of the outputs go to standard output ("-"): one at most may; when one does, the
// timeline and summary go to standard error, so that the output can be piped whole.
std::ptrdiff_t OutputsToStandardOutput(const FPlayCommandOptions& Options)
{
    const FString* const AllOutputs[] = {&Options.TracePath, &Options.MapPath, &Options.PlotPath,
                                         &Options.TimelineJsonPath};
    return std::count_if(std::begin(AllOutputs), std::end(AllOutputs),
                         [](const FString* Path) { return IsStandardOutput(*Path); });
}

// The first option that is out of range, goes with another it cannot go with, or names an output
// file that cannot be written: its message, or empty when the play can start.
FString CheckPlayOptions(const FPlayCommandOptions& Options)
{
    if (!std::isfinite(Options.DeltaSeconds) || Options.DeltaSeconds <= 0.f || Options.DeltaSeconds > 1.f)
    {
        return "--dt expects a time step in seconds, greater than 0 and at most 1";
    }
    if (!std::isfinite(Options.Seconds) || Options.Seconds < 0.0 || Options.Seconds > 86400.0)
    {
        return "--seconds expects a duration in seconds from 0 to 86400";
    }
    for (const auto& [Given, Name] :
         {std::pair(Options.PlotFrom, "--plot-from"), std::pair(Options.PlotTo, "--plot-to")})
    {
        if (Given && (!std::isfinite(*Given) || *Given < 0.0 || *Given > Options.Seconds))
        {
            return FString(Name) + " expects a game time in seconds from 0 to the --seconds played";
        }
    }
    if (Options.PlotFrom && *Options.PlotFrom >= Options.PlotTo.value_or(Options.Seconds))
    {
        return "--plot-from must come before --plot-to (and the end of the play)";
    }
    if (OutputsToStandardOutput(Options) > 1)
    {
        return "only one of --trace, --map, --plot and --timeline-json can be standard output (-)";
    }
    // The files written after the play: a path that cannot take one stops the command now, not
    // after the play.
    const std::pair<const FString&, std::string_view> Outputs[] = {{Options.MapPath, PictureFile},
                                                                   {Options.PlotPath, PictureFile},
                                                                   {Options.TimelineJsonPath, TimelineFile},
                                                                   {Options.AudioOutPath, AudioFile}};
    for (const auto& [Path, What] : Outputs)
    {
        if (!Path.empty())
        {
            if (const TResult<void> Checked = CheckPictureFile(Path, What); !Checked)
            {
                return Checked.GetError().Message;
            }
        }
    }
    if (!Options.RecordInputPath.empty() && !Options.bWindow)
    {
        return "--record-input records a session in a window: give --window too";
    }
    if (Options.DrawDelayMilliseconds > 0 && !Options.bWindow)
    {
        return "--draw-delay-ms slows a window's drawing: give --window too";
    }
    if (!Options.InputPath.empty() && Options.bWindow)
    {
        return "--input replays a recorded session headless: it does not go with --window";
    }
    if (!Options.InputPath.empty() && Options.bSecondsGiven)
    {
        return "--input plays the frames the session played: it does not go with --seconds";
    }
    return {};
}

// The files asked for that are written after the play (the map, the rig plot, the frames' contact
// sheet and video, the timeline's JSON lines); the first that cannot be written stops the rest.
TResult<void> WriteOutputFiles(const FPlayCommandOptions& Options, const FPlaySession& Session,
                               FPlayFrames* Frames)
{
    TResult<void> Written;
    if (const FPlayRecorder* Recording = Session.GetRecording())
    {
        if (Written && !Options.MapPath.empty())
        {
            Written = WritePictureFile(Options.MapPath, DrawLevelMap(Recording->GetLevels()), PictureFile);
        }
        if (Written && !Options.PlotPath.empty())
        {
            Written = WritePictureFile(
                Options.PlotPath,
                DrawRigPlot(*Recording, Session.GetTimeline(), {Options.PlotFrom, Options.PlotTo}),
                PictureFile);
        }
    }
    if (Written && Frames)
    {
        Written = Frames->Finish();
    }
    if (Written && !Options.TimelineJsonPath.empty())
    {
        Written = WritePictureFile(Options.TimelineJsonPath, TimelineJsonLines(Session.GetTimeline()),
                                   TimelineFile);
    }
    return Written;
}

// The window of --window, at Width x Height.
TResult<std::unique_ptr<FPlayWindow>> OpenWindow(const FPlayCommandOptions& Options, int32 Width,
                                                 int32 Height)
{
    FPlayWindowOptions WindowOptions;
    WindowOptions.Width = Width;
    WindowOptions.Height = Height;
    WindowOptions.DeltaSeconds = Options.DeltaSeconds;
    WindowOptions.bStats = Options.bStats;
    WindowOptions.DrawDelayMilliseconds = Options.DrawDelayMilliseconds;
    return FPlayWindow::Create(WindowOptions);
}

// The pictures of --frames, --contact-sheet and --video, at Width x Height; drawn on the window's
// context when there is one (bOnWindow), else offscreen.
TResult<std::unique_ptr<FPlayFrames>> OpenFrames(const FPlayCommandOptions& Options, int32 Width,
                                                 int32 Height, uint64 TotalFrames, bool bOnWindow)
{
    for (const auto& [Path, What] :
         {std::pair<const FString&, std::string_view>(Options.ContactSheetPath, ContactSheetFile),
          std::pair<const FString&, std::string_view>(Options.VideoPath, VideoFile)})
    {
        if (!Path.empty())
        {
            if (TResult<void> Checked = CheckPictureFile(Path, What); !Checked)
            {
                return Checked.GetError();
            }
        }
    }
    FPlayFramesOptions FrameOptions;
    FrameOptions.Width = Width;
    FrameOptions.Height = Height;
    FrameOptions.VideoPath = Options.VideoPath;
    FrameOptions.FramesPerSecond = 1.0 / static_cast<double>(Options.DeltaSeconds);
    FrameOptions.FramesDir = Options.FramesDir;
    FrameOptions.Every = Options.FrameEvery;
    FrameOptions.ContactSheetPath = Options.ContactSheetPath;
    FrameOptions.TotalFrames = TotalFrames;
    FrameOptions.Layers = FrameLayers(Options.FrameLayers);
    FrameOptions.bOnCurrentContext = bOnWindow;
    return FPlayFrames::Create(std::move(FrameOptions));
}

// The recorded session --input names, read whole before the play: a file it cannot use stops the
// command now. Empty without --input.
TResult<std::optional<FInputRecording>> ReadReplay(const FPlayCommandOptions& Options)
{
    if (Options.InputPath.empty())
    {
        return std::optional<FInputRecording>();
    }
    TResult<FInputRecording> Read = ReadInputRecording(Options.InputPath);
    if (!Read)
    {
        return Read.GetError();
    }
    const float Step = Read.GetValue().StepSeconds;
    if (Step != 0.f && Step != Options.DeltaSeconds)
    {
        char Text[32] = {};
        std::to_chars(Text, Text + sizeof(Text) - 1, Step);
        return FError{EErrorKind::Invalid, Options.InputPath + ": the session was played at a step of " +
                                               Text + " s: replay it with --dt " + Text +
                                               " (it plays the same frames only at its own step)"};
    }
    return std::optional<FInputRecording>(std::move(Read.GetValue()));
}

// Plays the session's frames: headless, TotalFrames of them with a progress line on standard
// error every ProgressInterval of game time once the play has taken ProgressAfter; in a window, as
// many ticks a shown frame as the window asks for, until it is closed (or TotalFrames, with
// --seconds).
TResult<void> PlayFrames(FPlaySession& Session, FPlayWindow* Window, const FPlayCommandOptions& Options,
                         uint64 TotalFrames)
{
    double NextProgress = ProgressInterval;
    const auto WallStart = std::chrono::steady_clock::now();
    const bool bUntilClosed = Window && !Options.bSecondsGiven;
    auto Playing = [&] { return bUntilClosed ? !Window->IsClosed() : Session.GetFrames() < TotalFrames; };
    while (Playing())
    {
        const int32 Ticks = Window ? Window->BeginFrame() : 1;
        for (int32 Tick = 0; Tick < Ticks && (bUntilClosed || Session.GetFrames() < TotalFrames); ++Tick)
        {
            if (TResult<void> Stepped = Session.Step(); !Stepped)
            {
                return Stepped;
            }
            if (!Options.bQuiet && !bUntilClosed && Session.GetPlayedSeconds() + 1e-9 >= NextProgress)
            {
                if (std::chrono::steady_clock::now() - WallStart >= ProgressAfter)
                {
                    std::fprintf(stderr, "umbrix play: %.0f of %.0f s\n", NextProgress, Options.Seconds);
                }
                NextProgress += ProgressInterval;
            }
        }
        if (Window)
        {
            if (TResult<void> Shown = Window->EndFrame(Session.GetLevel(), Session.GetGameSeconds()); !Shown)
            {
                return Shown;
            }
            if (Window->IsClosed())
            {
                break;
            }
        }
    }
    return TResult<void>::Ok();
}
} // namespace

int RunPlayCommand(const FPlayCommandOptions& Options)
{
    if (const FString Refused = CheckPlayOptions(Options); !Refused.empty())
    {
        return Fail(Refused);
    }
    std::FILE* const Report = OutputsToStandardOutput(Options) > 0 ? stderr : stdout;
    TResult<std::optional<FInputRecording>> ReadOrNone = ReadReplay(Options);
    if (!ReadOrNone)
    {
        return Fail(ReadOrNone.GetError().Message);
    }
    std::optional<FInputRecording> Replay = std::move(ReadOrNone.GetValue());
    const auto TotalFrames =
        Replay ? Replay->Ticks
               : static_cast<uint64>(
                     std::ceil(Options.Seconds / static_cast<double>(Options.DeltaSeconds) - 1e-6));
    // Pictures: the folder and the renderer are made before the play, so that neither a folder
    // that cannot take them nor a machine that cannot draw is found out after it.
    const bool bOffscreen =
        !Options.FramesDir.empty() || !Options.ContactSheetPath.empty() || !Options.VideoPath.empty();
    int32 Width = 0;
    int32 Height = 0;
    const FString Size =
        !Options.FrameSize.empty() ? Options.FrameSize : (Options.bWindow ? "1280x720" : "640x360");
    if ((bOffscreen || Options.bWindow) && !ParseFrameSize(Size, Width, Height))
    {
        return Fail("--size expects WIDTHxHEIGHT in pixels, each from 16 to 8192 (got '" + Size + "')");
    }
    std::unique_ptr<FPlayWindow> Window;
    if (Options.bWindow)
    {
        TResult<std::unique_ptr<FPlayWindow>> Made = OpenWindow(Options, Width, Height);
        if (!Made)
        {
            return Fail(Made.GetError().Message);
        }
        Window = std::move(Made.GetValue());
    }
    std::unique_ptr<FPlayFrames> Frames;
    if (bOffscreen)
    {
        // With a window, the pictures are drawn on its context, at their own size.
        TResult<std::unique_ptr<FPlayFrames>> Made =
            OpenFrames(Options, Width, Height, TotalFrames, Window != nullptr);
        if (!Made)
        {
            return Fail(Made.GetError().Message);
        }
        Frames = std::move(Made.GetValue());
    }
    std::unique_ptr<FInputRecorder> Recorder;
    if (!Options.RecordInputPath.empty())
    {
        TResult<std::unique_ptr<FInputRecorder>> Made = FInputRecorder::Create(
            Options.RecordInputPath, Options.DeltaSeconds, Width, Height, Window->DescribeDisplayModes());
        if (!Made)
        {
            return Fail(Made.GetError().Message);
        }
        Recorder = std::move(Made.GetValue());
    }
    // The devices' events wait here until the next frame, which applies them before it ticks.
    std::vector<FPlatformEvent> PendingEvents;
    PendingEvents.reserve(256);
    if (Window)
    {
        Window->SetEventSink([&PendingEvents](const FPlatformEvent& Event)
                             { PendingEvents.push_back(Event); });
    }
    InstallInterruptHandler();
    // Before anything reads a config file; a scratch folder lives until the command returns.
    FPlayConfigRequest ConfigRequest;
    ConfigRequest.Named = Options.ConfigDir;
    ConfigRequest.bEmbeddedDefaultLevel = !Options.LevelFile;
    ConfigRequest.bShowsWindow = Options.bWindow;
    TResult<FPlayConfigFolder> ConfigFolder = FPlayConfigFolder::Make(ConfigRequest);
    if (!ConfigFolder)
    {
        return Fail(ConfigFolder.GetError().Message);
    }
    FConfigCache::Get().SetConfigDir(ConfigFolder.GetValue().GetPath());
    EngineSettings::ResetGameUserSettings();

    FPlaySessionOptions SessionOptions;
    if (Options.LevelFile)
    {
        SessionOptions.LevelFile = std::filesystem::path(*Options.LevelFile);
    }
    SessionOptions.DeltaSeconds = Options.DeltaSeconds;
    SessionOptions.TracePath = Options.TracePath;
    SessionOptions.AudioOutPath = Options.AudioOutPath;
    // A window plays its mix on the machine's sound output (unless it is rendered to a file).
    if (Window)
    {
        SessionOptions.OpenAudioDevice = [&Window]
        { return FAudioDeviceOutput::Open(Window->GetPlatform(), GetAudioEngine().GetMixer()); };
    }
    SessionOptions.TimelineOut = Options.bQuiet ? nullptr : Report;
    SessionOptions.ScriptLimits = Options.ScriptLimits;
    SessionOptions.bRecordPictures = !Options.MapPath.empty() || !Options.PlotPath.empty();
    // The JSON lines and the rig plot read the whole timeline after the play; the summary needs
    // only its counts.
    SessionOptions.bKeepTimeline = !Options.TimelineJsonPath.empty() || !Options.PlotPath.empty();
    SessionOptions.bNavMeshCache = Options.bNavMeshCache;
    if (!Options.ScriptFile.empty())
    {
        SessionOptions.ScriptFile = std::filesystem::path(Options.ScriptFile);
    }
    // A person drives (or a recording of one): the controls script binds the keys, and the level's
    // own driving stays out of the way.
    if (Window || Replay)
    {
        SessionOptions.ControlsScript =
            std::filesystem::path(FConfigCache::Get().GetContentDir()) / "Scripts" / "PlayerControls.lua";
    }
    // While the game is paused the module's pause screen takes the events first, live and in a
    // replay alike (so a replay changes the settings as the person did).
    std::unique_ptr<FPauseScreenDriver> PauseScreen;
    if (Window || Replay)
    {
        if (std::unique_ptr<IPauseScreen> Screen = GetGameObserver().MakePauseScreen())
        {
            PauseScreen =
                std::make_unique<FPauseScreenDriver>(std::move(Screen), Replay ? Replay->WindowWidth : Width,
                                                     Replay ? Replay->WindowHeight : Height);
        }
    }
    // The viewport is the window: it opens at the window's size. The window lists its display's
    // modes itself; a replay has the recording's.
    if (Window)
    {
        SessionOptions.WindowDisplay = FPlaySessionOptions::FWindowDisplay{Width, Height, std::nullopt};
        Window->SetPauseScreen(PauseScreen ? &PauseScreen->GetScreen() : nullptr);
    }
    else if (Replay && Replay->WindowWidth > 0)
    {
        SessionOptions.WindowDisplay = FPlaySessionOptions::FWindowDisplay{
            Replay->WindowWidth, Replay->WindowHeight, Replay->DisplayModes};
    }
    size_t NextReplayed = 0;
    SessionOptions.BeforeFrame = [&](uint64 Frame, const FPlayedLevel& Level)
    {
        APlayerController* Controller = Level.PlayerController.Get();
        const auto Apply = [&](const FPlatformEvent& Event)
        {
            if (PauseScreen && PauseScreen->Offer(Event, Level))
            {
                return;
            }
            if (Controller != nullptr)
            {
                ApplyPlatformEvent(Event, *Controller);
            }
        };
        if (PauseScreen)
        {
            PauseScreen->BeginFrame(Level);
        }
        if (Replay)
        {
            for (; NextReplayed < Replay->Events.size() && Replay->Events[NextReplayed].Tick <= Frame;
                 ++NextReplayed)
            {
                Apply(Replay->Events[NextReplayed].Event);
            }
        }
        else
        {
            for (const FPlatformEvent& Event : PendingEvents)
            {
                if (Recorder)
                {
                    Recorder->Write(Frame, Event);
                }
                Apply(Event);
            }
            PendingEvents.clear();
        }
        if (PauseScreen)
        {
            PauseScreen->EndEvents(Options.DeltaSeconds);
        }
    };
    for (IPlayObserver* Observer :
         {static_cast<IPlayObserver*>(Frames.get()), static_cast<IPlayObserver*>(Window.get())})
    {
        if (Observer != nullptr)
        {
            SessionOptions.Observers.push_back(Observer);
        }
    }

    FPlaySession Session(std::move(SessionOptions));
    if (const TResult<void> Started = Session.Start(); !Started)
    {
        return Fail(Started.GetError().Message);
    }
    if (const TResult<void> Played = PlayFrames(Session, Window.get(), Options, TotalFrames); !Played)
    {
        return Fail(Played.GetError().Message);
    }
    if (PauseScreen)
    {
        // What the screen changed and has not saved yet is saved before the play's own files.
        PauseScreen->Finish();
    }
    if (const TResult<void> Finished = Session.Finish(); !Finished)
    {
        return Fail(Finished.GetError().Message);
    }
    if (Recorder)
    {
        if (const TResult<void> Recorded = Recorder->Finish(Session.GetFrames()); !Recorded)
        {
            return Fail(Recorded.GetError().Message);
        }
    }
    Session.GetTimeline().WriteSummary(Report, Session.GetGameSeconds(), Session.GetFrames(),
                                       Session.GetLevelNames());
    if (Window && Options.bStats)
    {
        std::fflush(Report);
        std::fputs("umbrix play: ", stderr);
        Window->WriteStatsSummary(stderr);
    }
    const TResult<void> Written = WriteOutputFiles(Options, Session, Frames.get());
    if (!Written)
    {
        return Fail(Written.GetError().Message);
    }
    if (const int32 Failed = Session.GetFailedSaves(); Failed > 0)
    {
        std::fprintf(stderr, "umbrix play: %d save%s of the user's settings failed (see the timeline)\n",
                     Failed, Failed == 1 ? "" : "s");
        return SaveFailedExitStatus;
    }
    return 0;
}
} // namespace Runner
