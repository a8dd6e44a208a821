#pragma once

// UGameUserSettings: the user's persistent video settings: resolution, window mode, vertical
// sync and the scalability quality levels. One object per process (GetGameUserSettings in
// Settings/EngineSettings.h), of the class the engine config names, loaded from the user
// settings file (config name "GameUserSettings") before anyone gets it. Nothing is applied or
// saved until ApplyAllSettings (or SaveSettings) is called.

#include "Engine/Config/ConfigResult.h"
#include "Engine/Object/Object.h"
#include "Engine/Settings/Scalability.h"
#include "Engine/Settings/WindowMode.h"

#include <optional>

// Resolution and window mode given on the command line (-ResX=, -ResY=, -windowed, ...); an
// apply that is asked to honour them uses them instead of the stored values.
struct FVideoModeOverrides
{
    std::optional<int32> ResX;
    std::optional<int32> ResY;
    std::optional<EWindowMode::Type> WindowMode;
};

class UGameUserSettings : public UObject
{
    DECLARE_UCLASS(UGameUserSettings, UObject)

public:
    // Bumped whenever the stored settings change meaning; a file with another version is reset.
    static constexpr int32 CurrentVersion = 1;
    // Without a monitor to ask, a fresh installation starts at 1280x720, windowed.
    static constexpr int32 DefaultResolutionX = 1280;
    static constexpr int32 DefaultResolutionY = 720;
    static constexpr EWindowMode::Type DefaultWindowMode = EWindowMode::Windowed;

    explicit UGameUserSettings(const FObjectInitializer& Initializer);

    // Applies every setting to the running game (resolution and window mode to the game
    // viewport, vertical sync and the quality levels to their console variables), then saves.
    // With bCheckForCommandLineOverrides, a resolution or window mode given on the command line
    // wins over the stored one for this apply.
    virtual void ApplyAllSettings(bool bCheckForCommandLineOverrides);
    // ApplyAllSettings(true).
    void ApplySettings();
    void ApplyResolutionSettings(bool bCheckForCommandLineOverrides);
    // Vertical sync and the quality levels.
    void ApplyNonResolutionSettings();

    // Restores the engine's default settings (in memory only).
    virtual void ResetToDefaults();

    // Reads the settings from the user settings file. A file of another version is reset to
    // the defaults through the virtual ResetToDefaults.
    FConfigResult LoadSettings();
    // Writes every config property and the live quality levels (section "ScalabilityGroups"), in
    // one write of the file. Inside an FConfigSaveBatch the write waits for the batch's end, which
    // reports its outcome; the result here is then clean.
    FConfigResult SaveSettings();

    // True when there is a game viewport and the requested resolution differs from the one in use.
    bool IsScreenResolutionDirty() const;
    // The requested mode and resolution become the last confirmed ones.
    void ConfirmVideoMode();

    EWindowMode::Type GetFullscreenMode() const
    {
        return EWindowMode::ConvertIntToWindowMode(FullscreenMode);
    }
    void SetFullscreenMode(EWindowMode::Type Mode) { FullscreenMode = Mode; }
    EWindowMode::Type GetLastConfirmedFullscreenMode() const
    {
        return EWindowMode::ConvertIntToWindowMode(LastConfirmedFullscreenMode);
    }
    void SetScreenResolution(int32 X, int32 Y)
    {
        ResolutionSizeX = X;
        ResolutionSizeY = Y;
    }
    bool IsVSyncEnabled() const { return bUseVSync; }
    void SetVSyncEnabled(bool bEnable) { bUseVSync = bEnable; }

    // The engine's record of where the user put the window (screen pixels), saved at once.
    void RecordWindowPosition(int32 X, int32 Y);

    static void SetCommandLineOverrides(const FVideoModeOverrides& Overrides);

    // --- Config properties (section: the class path, file: "GameUserSettings") ---------------
    bool bUseVSync = false;
    // Requested resolution, pixels.
    int32 ResolutionSizeX = DefaultResolutionX;
    int32 ResolutionSizeY = DefaultResolutionY;
    // The last resolution the user confirmed, pixels.
    int32 LastUserConfirmedResolutionSizeX = DefaultResolutionX;
    int32 LastUserConfirmedResolutionSizeY = DefaultResolutionY;
    // Window position, screen pixels; -1 lets the system choose.
    int32 WindowPosX = -1;
    int32 WindowPosY = -1;
    // Requested window mode (EWindowMode as a number; read through GetFullscreenMode).
    int32 FullscreenMode = DefaultWindowMode;
    int32 LastConfirmedFullscreenMode = DefaultWindowMode;
    int32 Version = 0;

    // The quality levels the user chose; saved from the live console variables in section
    // "ScalabilityGroups", not with the properties above (so not reflected).
    FQualityLevels ScalabilityQuality;
};
