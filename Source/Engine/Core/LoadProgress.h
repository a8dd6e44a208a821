#pragma once

// LoadProgress: a long load on the game thread (a level being built: its actors spawned, its
// navmesh tiles built) says between its pieces of work that it is still going, so that whoever
// shows the load (a window's loading screen) can draw a frame in between.
//
// The listener belongs to the thread that installed it (it is thread-local): work a load hands to
// other threads (the navmesh's workers) never calls it, only the loading thread's own share does.
// With no listener, Report costs a thread-local read. A listener must not start another load.

namespace LoadProgress
{
using FListener = void (*)(void* User);

// Installs Listener on this thread for the scope's life; scopes nest, the innermost listens.
class FScope
{
public:
    FScope(FListener Listener, void* User);
    ~FScope();
    FScope(const FScope&) = delete;
    FScope& operator=(const FScope&) = delete;

private:
    FListener PreviousListener;
    void* PreviousUser;
};

// Tells this thread's listener, if any, that the load is still going.
void Report();
} // namespace LoadProgress
