/*
 * Keeps the process's user settings object behind a weak pointer and builds it when it is first
 * asked for. A request returns the live object, or else chooses the class from the engine config,
 * creates and loads the object, reports the config problems together and only then stores the
 * pointer. A reset empties the pointer, so the next request repeats those steps. Window moves
 * arrive through a listener installed during static initialisation.
 */
#include "Engine/Settings/EngineSettings.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/Package.h"
#include "Engine/Object/Registry.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Settings/GameUserSettings.h"
#include "Engine/Settings/GameViewport.h"

namespace
{
TWeakObjectPtr<UGameUserSettings>& Instance()
{
    static TWeakObjectPtr<UGameUserSettings> Settings;
    return Settings;
}

// The engine saves the user settings after the game window moves, recording where it went.
const bool GListensToWindowMoves = []
{
    // The lambda captures nothing, so it converts to the plain function pointer the viewport
    // stores.
    FGameViewport::SetWindowMovedListener(
        [](int32 PosX, int32 PosY)
        {
            if (UGameUserSettings* Settings = GetGameUserSettings())
            {
                Settings->RecordWindowPosition(PosX, PosY);
            }
        });
    return true;
}();
} // namespace

UGameUserSettings* GetGameUserSettings()
{
    if (UGameUserSettings* Existing = Instance().Get())
    {
        return Existing;
    }
    FConfigResult Report;
    UClass* Class = EngineSettings::FindGameUserSettingsClass(Report);
    UGameUserSettings* Settings = NewObject<UGameUserSettings>(GetTransientPackage(), Class);
    Report.Append(Settings->LoadSettings());
    Report.Report();
    Instance() = Settings;
    return Settings;
}

namespace EngineSettings
{
UClass* FindGameUserSettingsClass(FConfigResult& Report)
{
    UClass* Base = UGameUserSettings::StaticClass();
    // The engine's own ini files are read here first: their problems are told as those of the
    // other config files are.
    Report.Append(FConfigCache::Get().GetLoadReport("Engine"));
    const FConfigEntryRef Entry =
        FConfigCache::Get().FindValue("Engine", EngineSection, GameUserSettingsClassKey);
    if (Entry.Line == nullptr || Entry.Line->Value.empty())
    {
        return Base;
    }
    UClass* Named = Registry::FindClass(Entry.Line->Value);
    // An unknown name, a class outside the base's hierarchy and one without a constructor all fall
    // back to the base with a warning.
    if (Named == nullptr || !Named->IsChildOf(Base) || Named->GetClassConstructor() == nullptr)
    {
        Report.Warn(*Entry.File, Entry.Line->LineNumber,
                    FString(GameUserSettingsClassKey) + ": '" + Entry.Line->Value +
                        "' is no user settings class; using " + Base->GetPathName());
        return Base;
    }
    return Named;
}

void ResetGameUserSettings()
{
    if (UGameUserSettings* Existing = Instance().Get())
    {
        Existing->MarkPendingKill();
    }
    // Marking does not destroy the object at once; emptying the pointer makes the next request
    // build a new one without waiting for the collection.
    Instance().Reset();
}
} // namespace EngineSettings
