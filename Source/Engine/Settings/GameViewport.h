#pragma once

// FGameViewport: the game's window as the engine shows it: the resolution and window mode in
// use, and whether the mouse cursor is confined to it. A headless run may have no game viewport
// at all (GetGameViewport() is null), as a dedicated server has none.
//
// The viewport keeps a short history of what was done to it (video modes applied, cursor
// confined or released), so the runner can report it and tests can check the order of steps.

#include "Engine/Settings/WindowMode.h"

#include <vector>

class FGameViewport
{
public:
    enum class EEventKind : uint8
    {
        VideoModeApplied,
        CursorConfined,
        CursorReleased,
    };
    struct FEvent
    {
        EEventKind Kind;
        // The resolution (pixels) and window mode in use after the event.
        int32 SizeX;
        int32 SizeY;
        EWindowMode::Type WindowMode;
    };
    // Older events are dropped beyond this many.
    static constexpr size_t MaxHistory = 64;

    FGameViewport(int32 InSizeX, int32 InSizeY, EWindowMode::Type InMode);

    // The resolution in use, in pixels.
    int32 GetSizeX() const { return SizeX; }
    int32 GetSizeY() const { return SizeY; }
    EWindowMode::Type GetWindowMode() const { return WindowMode; }

    // Shows the game at this size and mode. A full-screen window holds the cursor: applying
    // Fullscreen confines it, any other mode releases it.
    void ApplyVideoMode(int32 InSizeX, int32 InSizeY, EWindowMode::Type InMode);

    bool IsCursorConfined() const { return bCursorConfined; }
    void ConfineCursor();
    // Frees the cursor from any confinement (locks it to no widget).
    void ReleaseCursor();

    // The person resized the window (windowed): the viewport takes the size, recorded as a video
    // mode applied; the video-mode listener is not told, since the window already is that size.
    // The same size again does nothing.
    void ResizeWindow(int32 InSizeX, int32 InSizeY);

    // The user moved the window (screen pixels): the window-moved listener is told (the user
    // settings record the position and save it).
    void MoveWindow(int32 PosX, int32 PosY);

    // Who hears of window moves, for every viewport; null for nobody. The user settings install
    // theirs when the engine starts, so the viewport needs to know nothing of them.
    using FWindowMovedListener = void (*)(int32 PosX, int32 PosY);
    static void SetWindowMovedListener(FWindowMovedListener Listener);

    // Who shows the video modes applied on a real window, for every viewport; null for nobody (a
    // headless play, where the viewport is all there is). Told after each ApplyVideoMode with the
    // mode now in use, Context given back as it was installed.
    using FVideoModeListener = void (*)(void* Context, int32 SizeX, int32 SizeY, EWindowMode::Type Mode);
    static void SetVideoModeListener(FVideoModeListener Listener, void* Context);

    const std::vector<FEvent>& GetHistory() const { return History; }
    void ClearHistory() { History.clear(); }

private:
    void Record(EEventKind Kind);

    int32 SizeX;
    int32 SizeY;
    EWindowMode::Type WindowMode;
    bool bCursorConfined = false;
    std::vector<FEvent> History;
};

// The game viewport, or null when the engine runs without one.
FGameViewport* GetGameViewport();
// Opens the game viewport (replacing any previous one).
FGameViewport& CreateGameViewport(int32 SizeX, int32 SizeY, EWindowMode::Type Mode);
// Closes it: from now on there is no game viewport.
void DestroyGameViewport();
