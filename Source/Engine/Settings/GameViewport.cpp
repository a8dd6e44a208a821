#include "Engine/Settings/GameViewport.h"

#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameUserSettings.h"

#include <memory>

namespace
{
std::unique_ptr<FGameViewport>& Viewport()
{
    static std::unique_ptr<FGameViewport> Instance;
    return Instance;
}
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
    bCursorConfined = InMode == EWindowMode::Fullscreen;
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
    if (UGameUserSettings* Settings = GetGameUserSettings())
    {
        Settings->RecordWindowPosition(PosX, PosY);
    }
}

void FGameViewport::Record(EEventKind Kind)
{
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
    Viewport() = std::make_unique<FGameViewport>(SizeX, SizeY, Mode);
    return *Viewport();
}

void DestroyGameViewport()
{
    Viewport().reset();
}
