/*
 * Moves the user's video settings between the fields of this object, the config file, and the
 * running game's viewport and console variables. Loading fills the fields and the quality console
 * variables; applying pushes the fields out to the viewport and the variables; saving writes the
 * fields plus the quality levels as the console variables hold them. A level changed only in
 * ScalabilityQuality therefore reaches the file once it has been applied. Command-line overrides
 * sit apart in a file-wide variable and affect only an apply that asks for them.
 */
#include "Engine/Settings/GameUserSettings.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Config/ObjectConfig.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Settings/ConsoleManager.h"
#include "Engine/Settings/GameViewport.h"

IMPLEMENT_UCLASS(UGameUserSettings, "/Script/Engine", "GameUserSettings", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UGameUserSettings);

namespace
{
FVideoModeOverrides GOverrides;

FConsoleVariable* VSyncVariable()
{
    static FConsoleVariable* Var =
        FConsoleManager::Get().RegisterInt("r.VSync", 0, "Vertical sync: 0 off, 1 on");
    return Var;
}
} // namespace

UGameUserSettings::UGameUserSettings(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // A subclass's override cannot run from this constructor, and the qualified name makes that
    // plain.
    UGameUserSettings::ResetToDefaults();
}

void UGameUserSettings::RegisterReflection(TClassBuilder<UGameUserSettings>& B)
{
    constexpr EPropertyFlags Config = CPF_Config | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, bUseVSync, Config);
    UMBRIX_PROPERTY(B, ResolutionSizeX, Config);
    UMBRIX_PROPERTY(B, ResolutionSizeY, Config);
    UMBRIX_PROPERTY(B, LastUserConfirmedResolutionSizeX, Config);
    UMBRIX_PROPERTY(B, LastUserConfirmedResolutionSizeY, Config);
    UMBRIX_PROPERTY(B, WindowPosX, Config);
    UMBRIX_PROPERTY(B, WindowPosY, Config);
    UMBRIX_PROPERTY(B, FullscreenMode, Config);
    UMBRIX_PROPERTY(B, LastConfirmedFullscreenMode, Config);
    UMBRIX_PROPERTY(B, Version, CPF_Config);
    B.Function<&UGameUserSettings::ApplySettings>("ApplySettings", FUNC_BlueprintCallable);
    B.Function<&UGameUserSettings::IsScreenResolutionDirty>("IsScreenResolutionDirty", FUNC_BlueprintPure);
    B.Function<&UGameUserSettings::ConfirmVideoMode>("ConfirmVideoMode", FUNC_BlueprintCallable);
}

void UGameUserSettings::ApplyAllSettings(bool bCheckForCommandLineOverrides)
{
    ApplyResolutionSettings(bCheckForCommandLineOverrides);
    ApplyNonResolutionSettings();
    // Saving comes last because it takes the quality levels from the console variables, which the
    // step before has just written.
    SaveSettings().Report();
}

void UGameUserSettings::ApplySettings()
{
    ApplyAllSettings(true);
}

void UGameUserSettings::ApplyResolutionSettings(bool bCheckForCommandLineOverrides)
{
    FGameViewport* Viewport = GetGameViewport();
    if (Viewport == nullptr)
    {
        return;
    }
    int32 X = ResolutionSizeX;
    int32 Y = ResolutionSizeY;
    EWindowMode::Type Mode = GetFullscreenMode();
    if (bCheckForCommandLineOverrides)
    {
        // Each override stands alone: with 1280x720 stored and only ResX given as 1920, the
        // viewport gets 1920x720. Working on locals leaves the stored fields unchanged, so the
        // save that follows does not write the override.
        X = GOverrides.ResX.value_or(X);
        Y = GOverrides.ResY.value_or(Y);
        Mode = GOverrides.WindowMode.value_or(Mode);
    }
    Viewport->ApplyVideoMode(X, Y, Mode);
}

void UGameUserSettings::ApplyNonResolutionSettings()
{
    Scalability::SetQualityLevels(ScalabilityQuality);
    VSyncVariable()->Set(bUseVSync ? 1 : 0);
}

void UGameUserSettings::ResetToDefaults()
{
    ResolutionSizeX = LastUserConfirmedResolutionSizeX = DefaultResolutionX;
    ResolutionSizeY = LastUserConfirmedResolutionSizeY = DefaultResolutionY;
    WindowPosX = WindowPosY = -1;
    FullscreenMode = LastConfirmedFullscreenMode = DefaultWindowMode;
    bUseVSync = false;
    ScalabilityQuality.SetDefaults();
}

FConfigResult UGameUserSettings::LoadSettings()
{
    FConfigResult Result = ObjectConfig::LoadConfig(*this);
    Result.Append(Scalability::LoadState(GetClass()->GetConfigName()));
    // Read back from the console variables, so a group the file does not mention keeps its current
    // level in this copy too.
    ScalabilityQuality = Scalability::GetQualityLevels();
    // A file without a version (written by hand, or by a build before versions) is taken as it
    // is; one written by another version means something else and starts over.
    const bool bHasVersion =
        FConfigCache::Get()
            .FindValue(GetClass()->GetConfigName(), ObjectConfig::GetConfigSection(*this), "Version")
            .Line != nullptr;
    // Version starts at 0, so the number alone would make a file without one look like a mismatch.
    // Such a file is kept, while one that says 2 is reset, the current version being 1.
    if (bHasVersion && Version != CurrentVersion)
    {
        ResetToDefaults();
    }
    // Set after the check, so that the next save stamps the file with the current version.
    Version = CurrentVersion;
    return Result;
}

FConfigResult UGameUserSettings::SaveSettings()
{
    // The properties and the quality levels share one file: one read and one write for both.
    FConfigSaveBatch Batch;
    FConfigResult Result = ObjectConfig::SaveConfig(*this);
    Result.Append(Scalability::SaveState(GetClass()->GetConfigName()));
    // Finish ends the batch, so its outcome has to join the result before returning.
    Result.Append(Batch.Finish());
    return Result;
}

bool UGameUserSettings::IsScreenResolutionDirty() const
{
    const FGameViewport* Viewport = GetGameViewport();
    // Compares the size only: a change of window mode alone does not count as dirty.
    return Viewport != nullptr &&
           (ResolutionSizeX != Viewport->GetSizeX() || ResolutionSizeY != Viewport->GetSizeY());
}

void UGameUserSettings::ConfirmVideoMode()
{
    LastConfirmedFullscreenMode = FullscreenMode;
    LastUserConfirmedResolutionSizeX = ResolutionSizeX;
    LastUserConfirmedResolutionSizeY = ResolutionSizeY;
}

void UGameUserSettings::RecordWindowPosition(int32 X, int32 Y)
{
    WindowPosX = X;
    WindowPosY = Y;
    SaveSettings().Report();
}

void UGameUserSettings::SetCommandLineOverrides(const FVideoModeOverrides& Overrides)
{
    GOverrides = Overrides;
}
