#pragma once

// IPlayObserver: what a play session tells whoever watches it frame by frame beyond the timeline
// and the trace (the frames of `umbrix play --frames`, Runner/Play/PlayFrames.h): each level
// built, each frame played, each level load that begins behind a loading screen and how it goes
// on. An observer only reads: what it does never changes the world, so a play gives the same
// trace watched or not.

#include "Engine/Core/Result.h"

class FPlayedLevel;
class SWidget;
struct FLevelDescription;

class IPlayObserver
{
public:
    virtual ~IPlayObserver() = default;

    // Level has just been built from Description (before its script's start).
    virtual void OnLevelStarted(const FPlayedLevel& Level, const FLevelDescription& Description) = 0;
    // Frame number Frame (from 1, counted across levels) has played; GameSeconds is the
    // session's game time after it. An error stops the play.
    virtual TResult<void> OnFrame(const FPlayedLevel& Level, uint64 Frame, double GameSeconds) = 0;
    // A level load begins after frame Frame, with Screen on show while it runs.
    virtual TResult<void> OnLoadingScreen(const SWidget& Screen, uint64 Frame, double GameSeconds) = 0;
    // The load behind Screen is still going (Engine/Core/LoadProgress.h): told many times during
    // a long load, between its pieces of work, on the thread that plays. A window draws its
    // loading screen again here; an observer that draws game frames only has nothing to do.
    virtual void OnLoadProgress(const SWidget& /*Screen*/, double /*GameSeconds*/) {}
};
