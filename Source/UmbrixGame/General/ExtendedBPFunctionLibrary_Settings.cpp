/*
 * Gives scripts access to the user's video settings and to the machine's display modes.
 * GetVideoSettings and SetVideoSettings both work on the object UserSettings returns: one copies
 * its fields out, the other stores new values, then confirms, applies and saves them in an order
 * that matters. GetScreenResolutions uses no settings; it asks the rendering layer for its modes
 * and filters out repeats.
 */
#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Settings/DisplayModes.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameViewport.h"
#include "Engine/Settings/Scalability.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"

#include <unordered_set>

void UExtendedBPFunctionLibrary::RegisterSettingsFunctions(TClassBuilder<UExtendedBPFunctionLibrary>& B)
{
    B.Function<&UExtendedBPFunctionLibrary::UserSettings>("UserSettings", FUNC_BlueprintCallable);
    B.Function<&UExtendedBPFunctionLibrary::GetScreenResolutions>(
        "GetScreenResolutions", FUNC_BlueprintCallable,
        {"Widths", "Heights", "RefreshRates", "IncludeRefreshRates"});
    B.Function<&UExtendedBPFunctionLibrary::GetVideoSettings>(
        "GetVideoSettings", FUNC_BlueprintCallable,
        {"width", "height", "windowMode", "bVSync", "antiAliasingQuality", "effectsQuality",
         "postProcessQuality", "resolutionQuality", "shadowQuality", "textureQuality",
         "viewDistanceQuality"});
    B.Function<&UExtendedBPFunctionLibrary::SetVideoSettings>(
        "SetVideoSettings", FUNC_BlueprintCallable,
        {"width", "height", "windowMode", "bVSync", "antiAliasingQuality", "effectsQuality",
         "postProcessQuality", "resolutionQuality", "shadowQuality", "textureQuality",
         "viewDistanceQuality"});
}

UUmbrixGameUserSettings* UExtendedBPFunctionLibrary::UserSettings()
{
    // The cast gives null both for a missing settings object and for one of another class, so
    // callers need a single null test.
    return Cast<UUmbrixGameUserSettings>(GetGameUserSettings());
}

bool UExtendedBPFunctionLibrary::GetScreenResolutions(TArray<int32>& Widths, TArray<int32>& Heights,
                                                      TArray<int32>& RefreshRates, bool IncludeRefreshRates)
{
    Widths.clear();
    Heights.clear();
    RefreshRates.clear();
    FScreenResolutionArray Modes;
    // Modes are requested with their refresh rates even when the caller does not want them told
    // apart; repeats by size are removed below instead.
    if (!RHIGetAvailableResolutions(Modes, /*bIgnoreRefreshRate=*/false))
    {
        return false;
    }
    // Modes already listed, by width, height and (when asked) refresh rate. The numbers are
    // compared as numbers: written one after the other without a separator, 1x11 and 11x1
    // would look alike and one of them would be lost.
    struct FModeKeyHash
    {
        size_t operator()(const FScreenResolutionRHI& M) const
        {
            // The width fills the upper 32 bits and the height the lower, so 1920x1080 and
            // 1080x1920 give different values before the rate is mixed in. Unsigned overflow only
            // wraps, and two modes with the same hash are still told apart by the set's equality
            // test.
            return std::hash<uint64>()((uint64{M.Width} << 32 | M.Height) * 31u + M.RefreshRate);
        }
    };
    std::unordered_set<FScreenResolutionRHI, FModeKeyHash> Seen;
    Seen.reserve(Modes.size());
    for (const FScreenResolutionRHI& Mode : Modes)
    {
        // With rates ignored, the key's rate is 0, so 1920x1080 at 60 and at 144 share a key and
        // the second is skipped; with rates included both are listed. The rate stored below comes
        // from Mode, not Key, so the caller gets the first mode's real rate rather than 0.
        const FScreenResolutionRHI Key{Mode.Width, Mode.Height, IncludeRefreshRates ? Mode.RefreshRate : 0u};
        if (!Seen.insert(Key).second)
        {
            continue;
        }
        Widths.push_back(static_cast<int32>(Mode.Width));
        Heights.push_back(static_cast<int32>(Mode.Height));
        RefreshRates.push_back(static_cast<int32>(Mode.RefreshRate));
    }
    return true;
}

void UExtendedBPFunctionLibrary::GetVideoSettings(int32& width, int32& height, int32& windowMode,
                                                  bool& bVSync, int32& antiAliasingQuality,
                                                  int32& effectsQuality, int32& postProcessQuality,
                                                  int32& resolutionQuality, int32& shadowQuality,
                                                  int32& textureQuality, int32& viewDistanceQuality)
{
    const UUmbrixGameUserSettings* Settings = UserSettings();
    if (Settings == nullptr)
    {
        return;
    }
    width = Settings->ResolutionSizeX;
    height = Settings->ResolutionSizeY;
    windowMode = Settings->GetFullscreenMode();
    bVSync = Settings->bUseVSync;
    const FQualityLevels& Levels = Settings->ScalabilityQuality;
    antiAliasingQuality = Levels.AntiAliasingQuality;
    effectsQuality = Levels.EffectsQuality;
    postProcessQuality = Levels.PostProcessQuality;
    resolutionQuality = Levels.ResolutionQuality;
    shadowQuality = Levels.ShadowQuality;
    textureQuality = Levels.TextureQuality;
    viewDistanceQuality = Levels.ViewDistanceQuality;
}

void UExtendedBPFunctionLibrary::SetVideoSettings(int32 width, int32 height, int32 windowMode, bool bVSync,
                                                  int32 antiAliasingQuality, int32 effectsQuality,
                                                  int32 postProcessQuality, int32 resolutionQuality,
                                                  int32 shadowQuality, int32 textureQuality,
                                                  int32 viewDistanceQuality)
{
    UUmbrixGameUserSettings* Settings = UserSettings();
    if (Settings == nullptr)
    {
        return;
    }
    // Every apply and save below is one change of the user's settings: one write of the file.
    FConfigSaveBatch SaveOnce;
    // The new size has to be stored before IsScreenResolutionDirty is asked below, or the answer
    // would not take it into account.
    Settings->SetScreenResolution(width, height);
    Settings->SetVSyncEnabled(bVSync);
    // Levels is a reference, so these assignments change the settings object directly. The numbers
    // are stored as given, with no range check at this point.
    FQualityLevels& Levels = Settings->ScalabilityQuality;
    Levels.AntiAliasingQuality = antiAliasingQuality;
    Levels.EffectsQuality = effectsQuality;
    Levels.PostProcessQuality = postProcessQuality;
    Levels.ResolutionQuality = resolutionQuality;
    Levels.ShadowQuality = shadowQuality;
    Levels.TextureQuality = textureQuality;
    Levels.ViewDistanceQuality = viewDistanceQuality;

    // Full screen at an unchanged size needs no intermediate step and takes the other branch,
    // along with the windowed modes.
    if (windowMode == EWindowMode::Fullscreen && Settings->IsScreenResolutionDirty())
    {
        // Change the size while windowed, then go full screen at the new size: a full-screen
        // window cannot change its size in place.
        Settings->SetFullscreenMode(EWindowMode::Windowed);
        // Going to full screen at 1920x1080 from another size, this applies a 1920x1080 window
        // first. ConfirmVideoMode waits until full screen is set again, so the temporary windowed
        // mode is not the one confirmed.
        Settings->ApplyAllSettings(false);
        Settings->SetFullscreenMode(EWindowMode::Fullscreen);
        Settings->ConfirmVideoMode();
        if (FGameViewport* Viewport = GetGameViewport())
        {
            Viewport->ReleaseCursor();
        }
    }
    else
    {
        Settings->SetFullscreenMode(EWindowMode::ConvertIntToWindowMode(windowMode));
        Settings->ConfirmVideoMode();
    }
    // For the two-step switch this is the second apply, the one that requests full screen; on the
    // other branch it is the only one.
    Settings->ApplyAllSettings(false);
    FConfigResult Saved = Scalability::SaveState(Settings->GetClass()->GetConfigName());
    // The batch is finished after the last save, so that it covers the quality levels written just
    // above as well as the applies. Its result is joined to theirs so that a single report covers
    // both.
    Saved.Append(SaveOnce.Finish());
    Saved.Report();
}
