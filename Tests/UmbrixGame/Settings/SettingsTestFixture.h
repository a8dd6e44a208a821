#pragma once

// A process state for settings tests: a temporary config folder over the shipped defaults (so
// the engine creates the game's user settings class, as the game's DefaultEngine.ini says), a
// fresh audio device, no game viewport, the built-in display modes; all put back afterwards.

#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/Object/Package.h"
#include "Engine/Settings/AudioDevice.h"
#include "Engine/Settings/DisplayModes.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameViewport.h"
#include "Engine/Settings/SoundClass.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"

#include <gtest/gtest.h>

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineSettings::ResetGameUserSettings();
        CreateMainAudioDevice();
    }
    void TearDown() override
    {
        for (USoundClass* SoundClass : SoundClasses)
        {
            SoundClass->MarkPendingKill();
        }
        EngineSettings::ResetGameUserSettings();
        CollectGarbage();
        DestroyGameViewport();
        DisplayModes::ResetToDefault();
        CreateMainAudioDevice();
    }

    UUmbrixGameUserSettings* Settings()
    {
        UUmbrixGameUserSettings* S = UExtendedBPFunctionLibrary::UserSettings();
        UMBRIX_CHECK(S != nullptr, "the shipped engine config names the game's user settings class");
        return S;
    }

    // A sound class at "<PackagePath>.<Name>", full name "SoundClass <PackagePath>.<Name>".
    USoundClass* AddSoundClass(const char* PackagePath, const char* Name, float Volume = 0.5f)
    {
        USoundClass* SoundClass = NewObject<USoundClass>(CreatePackage(PackagePath), nullptr, Name);
        SoundClass->Properties.Volume = Volume;
        SoundClasses.push_back(SoundClass);
        return SoundClass;
    }

    FTempConfigFolder Folder{FTempConfigFolder::EDefaults::Shipped};
    std::vector<USoundClass*> SoundClasses;
};
