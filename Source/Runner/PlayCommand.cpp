#include "Runner/PlayCommand.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/ExitStatus.h"
#include "Runner/Interrupt.h"
#include "Runner/Play/Pictures/LevelMap.h"
#include "Runner/Play/Pictures/PictureFile.h"
#include "Runner/Play/Pictures/RigPlot.h"
#include "Runner/Play/PlaySession.h"
#include "Runner/Play/TimelineJson.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace Runner
{
namespace
{
// A progress line on standard error every this many seconds of play.
constexpr double ProgressInterval = 5.0;
// What the files written after a play are called in their errors.
constexpr std::string_view PictureFile = "picture";
constexpr std::string_view TimelineFile = "timeline";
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
    PlayCommand.add_option("--timeline-json", Options.TimelineJsonPath,
                           "Write the timeline as JSON lines (time, who, event, values)");
    PlayCommand.footer(UnitsHelp);
}

int RunPlayCommand(const FPlayCommandOptions& Options)
{
    if (!std::isfinite(Options.DeltaSeconds) || Options.DeltaSeconds <= 0.f || Options.DeltaSeconds > 1.f)
    {
        return Fail("--dt expects a time step in seconds, greater than 0 and at most 1");
    }
    if (!std::isfinite(Options.Seconds) || Options.Seconds < 0.0 || Options.Seconds > 86400.0)
    {
        return Fail("--seconds expects a duration in seconds from 0 to 86400");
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
                return Fail(Checked.GetError().Message);
            }
        }
    }
    InstallInterruptHandler();
    // Before anything reads a config file.
    FConfigCache::Get().SetConfigDir(Options.ConfigDir ? *Options.ConfigDir
                                                       : FConfigCache::DefaultConfigDir());
    EngineSettings::ResetGameUserSettings();

    FPlaySessionOptions SessionOptions;
    if (Options.LevelFile)
    {
        SessionOptions.LevelFile = std::filesystem::path(*Options.LevelFile);
    }
    SessionOptions.DeltaSeconds = Options.DeltaSeconds;
    SessionOptions.TracePath = Options.TracePath;
    SessionOptions.AudioOutPath = Options.AudioOutPath;
    SessionOptions.TimelineOut = Options.bQuiet ? nullptr : stdout;
    SessionOptions.ScriptLimits = Options.ScriptLimits;
    SessionOptions.bRecordPictures = !Options.MapPath.empty() || !Options.PlotPath.empty();
    SessionOptions.bNavMeshCache = Options.bNavMeshCache;
    if (!Options.ScriptFile.empty())
    {
        SessionOptions.ScriptFile = std::filesystem::path(Options.ScriptFile);
    }

    FPlaySession Session(std::move(SessionOptions));
    if (const TResult<void> Started = Session.Start(); !Started)
    {
        return Fail(Started.GetError().Message);
    }
    const auto TotalFrames =
        static_cast<uint64>(std::ceil(Options.Seconds / static_cast<double>(Options.DeltaSeconds) - 1e-6));
    double NextProgress = ProgressInterval;
    while (Session.GetFrames() < TotalFrames)
    {
        if (const TResult<void> Stepped = Session.Step(); !Stepped)
        {
            return Fail(Stepped.GetError().Message);
        }
        if (!Options.bQuiet && Session.GetPlayedSeconds() + 1e-9 >= NextProgress)
        {
            std::fprintf(stderr, "umbrix play: %.0f of %.0f s\n", NextProgress, Options.Seconds);
            NextProgress += ProgressInterval;
        }
    }
    if (const TResult<void> Finished = Session.Finish(); !Finished)
    {
        return Fail(Finished.GetError().Message);
    }
    Session.GetTimeline().WriteSummary(stdout, Session.GetGameSeconds(), Session.GetFrames(),
                                       Session.GetLevelNames());
    // Each file only when asked for; the first that cannot be written stops the command.
    TResult<void> Written;
    if (const FPlayRecorder* Recording = Session.GetRecording())
    {
        if (Written && !Options.MapPath.empty())
        {
            Written = WritePictureFile(Options.MapPath, DrawLevelMap(Recording->GetLevels()), PictureFile);
        }
        if (Written && !Options.PlotPath.empty())
        {
            Written = WritePictureFile(Options.PlotPath, DrawRigPlot(*Recording, Session.GetTimeline()),
                                       PictureFile);
        }
    }
    if (Written && !Options.TimelineJsonPath.empty())
    {
        Written = WritePictureFile(Options.TimelineJsonPath, TimelineJsonLines(Session.GetTimeline()),
                                   TimelineFile);
    }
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
