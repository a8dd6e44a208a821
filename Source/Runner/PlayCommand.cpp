#include "Runner/PlayCommand.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/Interrupt.h"
#include "Runner/PlaySession.h"

#include <cmath>
#include <cstdio>

namespace Runner
{
namespace
{
// A progress line on standard error every this many seconds of play.
constexpr double ProgressInterval = 5.0;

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
} // namespace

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
    SessionOptions.TimelineOut = Options.bQuiet ? nullptr : stdout;
    SessionOptions.bNavMeshCache = Options.bNavMeshCache;
    if (!Options.ScriptFile.empty())
    {
        SessionOptions.ScriptFile = std::filesystem::path(Options.ScriptFile);
    }

    FPlaySession Session(std::move(SessionOptions));
    FString Error;
    if (!Session.Start(Error))
    {
        return Fail(Error);
    }
    const auto TotalFrames =
        static_cast<uint64>(std::ceil(Options.Seconds / static_cast<double>(Options.DeltaSeconds) - 1e-6));
    double NextProgress = ProgressInterval;
    while (Session.GetFrames() < TotalFrames)
    {
        if (!Session.Step(Error))
        {
            return Fail(Error);
        }
        if (!Options.bQuiet && Session.GetPlayedSeconds() + 1e-9 >= NextProgress)
        {
            std::fprintf(stderr, "umbrix play: %.0f of %.0f s\n", NextProgress, Options.Seconds);
            NextProgress += ProgressInterval;
        }
    }
    if (!Session.Finish(Error))
    {
        return Fail(Error);
    }
    Session.GetTimeline().WriteSummary(stdout, Session.GetGameSeconds(), Session.GetFrames(),
                                       Session.GetLevelNames());
    return 0;
}
} // namespace Runner
