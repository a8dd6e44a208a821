#pragma once

// IPauseScreen: the screen a person gets while the game is paused in a window session (and in the
// replay of one): a list of rows, one of them focused, with an optional line of prompt under
// them. The game module makes it (FGameObserver::MakePauseScreen), since what its rows change is
// the module's; the runner routes the devices' events to it while it is open and draws it
// (Runner/Play/PauseScreenView.h). It knows neither SDL nor drawing: it takes the engine's platform
// events (Engine/Platform/PlatformEvent.h) and the fixed step, so a replay of a recorded session
// drives it exactly as the person did.
//
// The layout (FPauseScreenLayout) is a pure function of the picture's size and the number of
// rows, shared by the view (where each row is drawn) and the screen (which row a click is on).
//
// The runner's part, per frame (FPauseScreenDriver, before each frame of the play):
//   1. the screen opens when the level's world has become paused, and closes (saving what it
//      changed) when something else resumed it;
//   2. each event goes to the screen first while it is open; what it does not take goes on to the
//      player (Runner/Play/PlayInput.h), so the pause binding still resumes the game, and key
//      releases always reach the player;
//   3. a screen that asks to resume (Escape, its Resume row) closes and the world is resumed
//      through the engine's pause (GameplayStatics::SetGamePaused), as the pause binding does;
//   4. Tick(step) once a frame: the screen's countdowns run on the play's frames, not the game's
//      clock, which is stopped.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Platform/PlatformEvent.h"

#include <memory>

class APawn;
class FPlayedLevel;

enum class EPauseScreenReply : uint8
{
    // Not the screen's: the event goes on to the player.
    Ignored,
    // Taken by the screen.
    Consumed,
    // Taken, and the screen has closed: resume the game.
    Resume,
};

// One row as the view draws it. The texts belong to the screen and stay valid until its next
// HandleEvent, Tick, Open or Close.
struct FPauseScreenRow
{
    const char* Label = "";
    // Empty: the row has no value column (an action such as "Resume").
    const char* Value = "";
    // Left and Right change the value: the view draws "<" and ">" around it.
    bool bAdjustable = false;
};

class IPauseScreen
{
public:
    virtual ~IPauseScreen() = default;

    // Opens the screen over a picture Width x Height pixels; Player (may be null) is the level's
    // player, whose view may follow what the screen changes.
    virtual void Open(APawn* Player, int32 Width, int32 Height) = 0;
    // Closes the screen and saves what it changed that is not saved yet. Nothing when closed.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The picture's new size (the window was resized), for the clicks' rows.
    virtual void SetScreenSize(int32 Width, int32 Height) = 0;
    // One event while the screen is open (never a release: those go to the player).
    virtual EPauseScreenReply HandleEvent(const FPlatformEvent& Event) = 0;
    // One frame of Seconds while the screen is open (a countdown's clock).
    virtual void Tick(float Seconds) = 0;

    virtual const char* GetTitle() const = 0;
    virtual int32 GetNumRows() const = 0;
    virtual FPauseScreenRow GetRow(int32 Index) const = 0;
    virtual int32 GetFocus() const = 0;
    // The line under the rows (a question, a countdown, what a rebinding did), or empty.
    virtual const char* GetPrompt() const = 0;
};

// Where a pause screen's parts are on a picture, in pixels (top left origin).
struct FPauseScreenLayout
{
    // Pixels per font unit of the overlay's text (Render/Overlay.h).
    float TextScale = 1.f;
    // The panel behind the rows.
    float PanelX = 0.f;
    float PanelY = 0.f;
    float PanelWidth = 0.f;
    float PanelHeight = 0.f;
    float TitleY = 0.f;
    // Row I spans [RowsY + I * RowHeight, + RowHeight) across the panel.
    float RowsY = 0.f;
    float RowHeight = 0.f;
    float LabelX = 0.f;
    // The value column, between its "<" and ">".
    float ValueX = 0.f;
    float ValueWidth = 0.f;
    float PromptY = 0.f;
    int32 NumRows = 0;

    // What a point is on: a row's label, or the decreasing or increasing half of its value.
    enum class EPart : uint8
    {
        None,
        Label,
        Decrease,
        Increase,
    };
    // The row under (X, Y), or -1; Part says where on it.
    int32 RowAt(float X, float Y, EPart& Part) const;
};

// The layout of NumRows rows on a picture Width x Height pixels: a centred panel whose text
// scales with the picture's height (2 font units a pixel at 720 pixels high).
FPauseScreenLayout MakePauseScreenLayout(int32 Width, int32 Height, int32 NumRows);

// The runner's part (steps 1 to 4 above) for one play, live or replayed.
class FPauseScreenDriver
{
public:
    // Width x Height: the picture's first size (the window's, or the recording's).
    FPauseScreenDriver(std::unique_ptr<IPauseScreen> InScreen, int32 Width, int32 Height);

    // Before a frame's events: step 1.
    void BeginFrame(const FPlayedLevel& Level);
    // Steps 2 and 3: true when the screen took Event (the player does not get it). A window's
    // resize is kept for the layout and goes on.
    bool Offer(const FPlatformEvent& Event, const FPlayedLevel& Level);
    // After a frame's events: step 4.
    void EndEvents(float Seconds);
    // The play ends: an open screen closes, saving what it changed.
    void Finish();
    const IPauseScreen& GetScreen() const { return *Screen; }

private:
    std::unique_ptr<IPauseScreen> Screen;
    int32 Width = 0;
    int32 Height = 0;
};
