/*
 * Owns the game viewport and tracks its size, mode and cursor confinement in memory. A change
 * updates the fields first and then adds a history entry, so the entry shows the state after the
 * change. Applied modes and window moves are passed on to listeners kept outside the viewport
 * object, which therefore stay installed when it is replaced.
 */
#include "Engine/Settings/GameViewport.h"

#include <memory>

namespace
{
std::unique_ptr<FGameViewport>& Viewport()
{
    static std::unique_ptr<FGameViewport> Instance;
    return Instance;
}

// Constant-initialised, so a listener installed during static initialisation is never lost.
FGameViewport::FWindowMovedListener GWindowMovedListener = nullptr;
FGameViewport::FVideoModeListener GVideoModeListener = nullptr;
void* GVideoModeContext = nullptr;
} // namespace

FGameViewport::FGameViewport(int32 InSizeX, int32 InSizeY, EWindowMode::Type InMode)
    : SizeX(InSizeX), SizeY(InSizeY), WindowMode(InMode), bCursorConfined(InMode == EWindowMode::Fullscreen)
{
}

void FGameViewport::ApplyVideoMode(int32 InSizeX, int32 InSizeY, EWindowMode::Type InMode)
{
    SizeX = InSizeX;
    SizeY = InSizeY;
    WindowMode = InMode;
    // Worked out anew on every apply: a cursor confined by ConfineCursor in windowed mode is free
    // again after the next windowed apply.
    bCursorConfined = InMode == EWindowMode::Fullscreen;
    Record(EEventKind::VideoModeApplied);
    if (GVideoModeListener != nullptr)
    {
        GVideoModeListener(GVideoModeContext, SizeX, SizeY, WindowMode);
    }
}

void FGameViewport::ResizeWindow(int32 InSizeX, int32 InSizeY)
{
    if (InSizeX == SizeX && InSizeY == SizeY)
    {
        return;
    }
    SizeX = InSizeX;
    SizeY = InSizeY;
    Record(EEventKind::VideoModeApplied);
}

void FGameViewport::ConfineCursor()
{
    bCursorConfined = true;
    Record(EEventKind::CursorConfined);
}

void FGameViewport::ReleaseCursor()
{
    bCursorConfined = false;
    Record(EEventKind::CursorReleased);
}

void FGameViewport::MoveWindow(int32 PosX, int32 PosY)
{
    if (GWindowMovedListener != nullptr)
    {
        GWindowMovedListener(PosX, PosY);
    }
}

void FGameViewport::SetWindowMovedListener(FWindowMovedListener Listener)
{
    GWindowMovedListener = Listener;
}

void FGameViewport::SetVideoModeListener(FVideoModeListener Listener, void* Context)
{
    GVideoModeListener = Listener;
    GVideoModeContext = Context;
}

void FGameViewport::Record(EEventKind Kind)
{
    // Dropping the oldest entry before adding the new one keeps the history at 64 or fewer.
    if (History.size() >= MaxHistory)
    {
        History.erase(History.begin());
    }
    History.push_back({Kind, SizeX, SizeY, WindowMode});
}

FGameViewport* GetGameViewport()
{
    return Viewport().get();
}

FGameViewport& CreateGameViewport(int32 SizeX, int32 SizeY, EWindowMode::Type Mode)
{
    // Destroys any previous viewport, so pointers and references to it obtained earlier become
    // invalid; the new one starts with an empty history.
    Viewport() = std::make_unique<FGameViewport>(SizeX, SizeY, Mode);
    return *Viewport();
}

void DestroyGameViewport()
{
    Viewport().reset();
}
