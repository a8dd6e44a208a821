/*
 * Draws a loading screen on a second thread while the game thread loads. A setup waits in Pending
 * and moves to Active when play begins, which leaves Pending free for the next load. One condition
 * variable serves both directions: a drawn frame wakes PlayMovie, a stop request wakes the loading
 * thread.
 */
#include "Engine/UI/MoviePlayer.h"

#include "Engine/Core/OS/Threads.h"

#include <chrono>

namespace
{
constexpr std::chrono::microseconds FramePeriod{16667};
}

FMoviePlayer::~FMoviePlayer()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    if (LoadingThread.joinable())
    {
        WaitForMovieToFinish();
    }
}

void FMoviePlayer::SetupLoadingScreen(const FLoadingScreenAttributes& Attributes)
{
    Pending = Attributes;
}

std::shared_ptr<SWidget> FMoviePlayer::GetPendingLoadingScreenWidget() const
{
    return Pending.WidgetLoadingScreen;
}

bool FMoviePlayer::PlayMovie()
{
    if (LoadingThread.joinable())
    {
        return false; // a load is already showing its screen
    }
    // Cleared before the thread starts, so the first frame already sees loading as unfinished; a
    // load without a screen clears it too.
    bLoadingFinished.store(false, std::memory_order_release);
    if (!Pending.WidgetLoadingScreen) // movies are not played here: a screen needs a widget
    {
        Pending = FLoadingScreenAttributes();
        return false;
    }
    Active = std::move(Pending);
    Pending = FLoadingScreenAttributes();

    std::unique_lock Lock(Mutex);
    bStopRequested = false;
    const uint64 FramesBefore = LastFrame.Number;
    LoadingThread = std::thread(&FMoviePlayer::LoadingThreadMain, this, Active.WidgetLoadingScreen);
    // The wait releases the mutex, which the new thread needs before it can draw. Frame numbers
    // carry on across loads: after 40 earlier frames this waits for number 41.
    FrameSignal.wait(Lock, [&] { return LastFrame.Number > FramesBefore; });
    return true;
}

void FMoviePlayer::WaitForMovieToFinish()
{
    // Published before the stop request, so the last frame sees loading finished.
    bLoadingFinished.store(true, std::memory_order_release);
    if (LoadingThread.joinable())
    {
        {
            std::lock_guard Lock(Mutex);
            bStopRequested = true;
        }
        FrameSignal.notify_all();
        // Joined outside the lock, because the loading thread takes the mutex to finish its last
        // frame.
        LoadingThread.join();
    }
    Active = FLoadingScreenAttributes();
}

FLoadingScreenFrame FMoviePlayer::GetLastDrawnFrame() const
{
    std::lock_guard Lock(Mutex);
    return LastFrame;
}

void FMoviePlayer::LoadingThreadMain(std::shared_ptr<SWidget> Screen)
{
    OS::SetCurrentThreadName("SlateLoadingThrd"); // the kernel keeps 15 characters
    for (;;)
    {
        bool bLastFrame = false;
        {
            std::lock_guard Lock(Mutex);
            // Read before drawing, so a stop that arrives during a frame still gets one complete
            // frame after it.
            bLastFrame = bStopRequested;
        }
        DrawFrame(*Screen);
        if (bLastFrame)
        {
            return;
        }
        std::unique_lock Lock(Mutex);
        FrameSignal.wait_for(Lock, FramePeriod, [this] { return bStopRequested; });
    }
}

void FMoviePlayer::DrawFrame(const SWidget& Screen)
{
    // Dumped before locking, so widget getters run without the mutex held.
    FString Drawn = DumpWidgetTree(Screen);
    {
        std::lock_guard Lock(Mutex);
        LastFrame.Number += 1;
        LastFrame.Screen = std::move(Drawn);
        LastFrame.Thread = std::this_thread::get_id();
    }
    FrameSignal.notify_all();
}

std::shared_ptr<FMoviePlayer> GetMoviePlayer()
{
    static const std::shared_ptr<FMoviePlayer> Player = std::make_shared<FMoviePlayer>();
    return Player;
}

void LoadLevelWithLoadingScreen(const std::function<void()>& LoadLevel)
{
    const std::shared_ptr<FMoviePlayer> Player = GetMoviePlayer();
    Player->PlayMovie();
    if (LoadLevel)
    {
        LoadLevel();
    }
    Player->WaitForMovieToFinish();
}
