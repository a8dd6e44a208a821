#pragma once

// The movie player: shows a loading screen while a level loads. A script sets up the screen
// before it starts a load; the next load shows it and then drops it, so each load that is to
// show a screen needs its own setup. While the game thread loads, the loading thread
// ("SlateLoadingThread") draws the screen about sixty times a second; in this headless engine
// drawing a frame means evaluating the widget tree into its text dump (DumpWidgetTree), which
// the player keeps as the last drawn frame for tests and the runner.
//
// The player is used from the game thread; only IsLoadingFinished and the getters of the last
// drawn frame may be called from any thread (the screen's widgets ask IsLoadingFinished from
// the loading thread).

#include "Engine/UI/Widget.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// What to show during a level load. The defaults: no movies, no minimum display time, finish
// as soon as loading completes, movies skippable by a click.
struct FLoadingScreenAttributes
{
    std::shared_ptr<SWidget> WidgetLoadingScreen;
    std::vector<FString> MoviePaths;
    // Seconds the screen stays at least; 0 is none.
    float MinimumLoadingScreenDisplayTime = 0.f;
    bool bAutoCompleteWhenLoadingCompletes = true;
    bool bMoviesAreSkippable = true;

    // Whether there is anything to show.
    bool IsValid() const { return WidgetLoadingScreen != nullptr || !MoviePaths.empty(); }
};

// One frame drawn by the loading thread.
struct FLoadingScreenFrame
{
    uint64 Number = 0; // counts every frame drawn since the process started; 0: none yet
    FString Screen;    // the widget tree as DumpWidgetTree writes it
    std::thread::id Thread;
};

class FMoviePlayer
{
public:
    FMoviePlayer() = default;
    ~FMoviePlayer();
    FMoviePlayer(const FMoviePlayer&) = delete;
    FMoviePlayer& operator=(const FMoviePlayer&) = delete;

    // Copies the description for the next level load, replacing one set up before (whose
    // widget is then released). Called during a load, it is kept for the load after.
    void SetupLoadingScreen(const FLoadingScreenAttributes& Attributes);
    // The widget the next load will show, or null.
    std::shared_ptr<SWidget> GetPendingLoadingScreenWidget() const;
    // The widget the load now running shows, or null (no load, or no screen for it).
    const std::shared_ptr<SWidget>& GetShownLoadingScreenWidget() const { return Active.WidgetLoadingScreen; }

    // A level load begins: loading is no longer finished, and the pending screen (if any) is
    // shown on the loading thread. Returns once its first frame has been drawn; false when
    // there is no screen to show.
    bool PlayMovie();
    // The level load has completed: loading is finished; the loading thread draws one last
    // frame and stops; the description is dropped (the player returns to its defaults).
    void WaitForMovieToFinish();

    // False from the start of a level load until it has completed (true when none runs).
    bool IsLoadingFinished() const { return bLoadingFinished.load(std::memory_order_acquire); }
    bool IsMovieCurrentlyPlaying() const { return LoadingThread.joinable(); }

    FLoadingScreenFrame GetLastDrawnFrame() const;

private:
    void LoadingThreadMain(std::shared_ptr<SWidget> Screen);
    void DrawFrame(const SWidget& Screen);

    std::atomic<bool> bLoadingFinished{true};
    FLoadingScreenAttributes Pending;
    FLoadingScreenAttributes Active;
    std::thread LoadingThread;

    mutable std::mutex Mutex; // guards what follows
    std::condition_variable FrameSignal;
    bool bStopRequested = false;
    FLoadingScreenFrame LastFrame;
};

// The process's movie player.
std::shared_ptr<FMoviePlayer> GetMoviePlayer();

// Loads a level the way the engine does: LoadLevel runs on the calling (game) thread between
// the movie player's start and end of the load, so a screen set up before is shown meanwhile.
void LoadLevelWithLoadingScreen(const std::function<void()>& LoadLevel);
