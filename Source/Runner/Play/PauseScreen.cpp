/*
 * Computes where a pause menu's rows fall on a picture and keeps the menu in step with the world's
 * pause state. The layout and its hit test share the same pixel values, so a click lands on the
 * row that was drawn there. The driver holds no paused flag: each frame it compares the world with
 * the screen, then offers events, then ticks. The picture size it keeps is used at the next
 * opening.
 */
#include "Runner/Play/PauseScreen.h"

#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
// The overlay font's advance (font units a character) and line height, with room between rows.
constexpr float CharAdvance = 6.f;
constexpr float RowUnits = 11.f;
// Characters of the label column and of the value column ("<" and ">" included).
constexpr float LabelChars = 22.f;
constexpr float ValueChars = 44.f;
constexpr float MarginUnits = 8.f;
} // namespace

int32 FPauseScreenLayout::RowAt(float X, float Y, EPart& Part) const
{
    // Set before the early returns, so a miss leaves None rather than the caller's old value.
    Part = EPart::None;
    if (RowHeight <= 0.f || X < PanelX || X >= PanelX + PanelWidth || Y < RowsY)
    {
        return -1;
    }
    const float Row = std::floor((Y - RowsY) / RowHeight);
    // Compared as a float before the cast, so a point far below the rows cannot overflow int32;
    // the negated form also rejects NaN.
    if (!(Row < static_cast<float>(NumRows)))
    {
        return -1;
    }
    if (X < ValueX)
    {
        Part = EPart::Label;
    }
    else
    {
        // The right margin lies past the value column but inside the panel, so it counts as
        // Increase.
        Part = X < ValueX + ValueWidth * 0.5f ? EPart::Decrease : EPart::Increase;
    }
    return static_cast<int32>(Row);
}

FPauseScreenLayout MakePauseScreenLayout(int32 Width, int32 Height, int32 NumRows)
{
    FPauseScreenLayout L;
    // The clamps here and below keep the scale above zero, even for a window of size 0.
    L.NumRows = std::max(NumRows, 0);
    const float W = static_cast<float>(std::max(Width, 1));
    const float H = static_cast<float>(std::max(Height, 1));
    // Title, rows and prompt: two rows each for the title and the prompt, and the margins.
    const float ContentUnits = (static_cast<float>(L.NumRows) + 4.f) * RowUnits + 2.f * MarginUnits;
    const float WidthUnits = (LabelChars + ValueChars) * CharAdvance + 2.f * MarginUnits;
    // 2 pixels a unit at 720 high, smaller where the rows would not fit.
    L.TextScale = std::min({H / 360.f, H * 0.95f / ContentUnits, W * 0.95f / WidthUnits});
    const float S = L.TextScale;
    L.PanelWidth = WidthUnits * S;
    L.PanelHeight = ContentUnits * S;
    L.PanelX = (W - L.PanelWidth) * 0.5f;
    L.PanelY = (H - L.PanelHeight) * 0.5f;
    L.TitleY = L.PanelY + MarginUnits * S;
    L.RowHeight = RowUnits * S;
    L.RowsY = L.TitleY + 2.f * L.RowHeight;
    L.LabelX = L.PanelX + MarginUnits * S;
    L.ValueX = L.LabelX + LabelChars * CharAdvance * S;
    L.ValueWidth = ValueChars * CharAdvance * S;
    L.PromptY = L.RowsY + (static_cast<float>(L.NumRows) + 0.5f) * L.RowHeight;
    return L;
}

FPauseScreenDriver::FPauseScreenDriver(std::unique_ptr<IPauseScreen> InScreen, int32 InWidth, int32 InHeight)
    : Screen(std::move(InScreen)), Width(InWidth), Height(InHeight)
{
}

void FPauseScreenDriver::BeginFrame(const FPlayedLevel& Level)
{
    const UWorld* World = Level.World.Get();
    // A world that is gone counts as not paused, so an open screen closes.
    const bool bPaused = World != nullptr && World->IsPaused();
    if (bPaused && !Screen->IsOpen())
    {
        Screen->Open(Level.Player.Get(), Width, Height);
    }
    else if (!bPaused && Screen->IsOpen())
    {
        Screen->Close();
    }
}

bool FPauseScreenDriver::Offer(const FPlatformEvent& Event, const FPlayedLevel& Level)
{
    if (Event.Kind == EPlatformEventKind::WindowResized)
    {
        Width = Event.X;
        Height = Event.Y;
        Screen->SetScreenSize(Width, Height);
        return false;
    }
    // Releases always reach the player, so that no key stays held for it.
    const bool bRelease = Event.Kind == EPlatformEventKind::KeyUp ||
                          Event.Kind == EPlatformEventKind::MouseButtonUp ||
                          Event.Kind == EPlatformEventKind::GamepadButtonUp;
    if (!Screen->IsOpen() || bRelease)
    {
        return false;
    }
    switch (Screen->HandleEvent(Event))
    {
    case EPauseScreenReply::Ignored:
        return false;
    case EPauseScreenReply::Consumed:
        return true;
    case EPauseScreenReply::Resume:
        // The screen has already closed itself; if the world stayed paused, the next BeginFrame
        // would open it again.
        if (UWorld* World = Level.World.Get())
        {
            UGameplayStatics::SetGamePaused(World, false);
        }
        return true;
    }
    return true;
}

void FPauseScreenDriver::EndEvents(float Seconds)
{
    if (Screen->IsOpen())
    {
        Screen->Tick(Seconds);
    }
}

void FPauseScreenDriver::Finish()
{
    Screen->Close();
}
