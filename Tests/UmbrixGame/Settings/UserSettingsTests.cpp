// UUmbrixGameUserSettings: defaults, reset, persistence through real files, UserSettings.

#include "SettingsTestFixture.h"

namespace
{
// Kept with its brackets because the same text serves as a whole line to look for in saved output
// and as the first line of the files the tests write themselves.
constexpr const char* Section = "[/Script/UmbrixGame.UmbrixGameUserSettings]";

// Looks at the game's own fields alone; callers that care about the engine's part check the
// resolution separately. Exact float comparison is fine here, since 105 and 1 are stored as they
// are and not computed.
void ExpectGameDefaults(const UUmbrixGameUserSettings& S)
{
    EXPECT_EQ(S.FieldOfView, 105.f);
    EXPECT_EQ(S.Sensitivity, 1.f);
    EXPECT_FALSE(S.bInvertYAxis);
    for (int32 I = 0; I < EMySoundClass::MAX; ++I)
    {
        EXPECT_EQ(S.SoundClassVolumes[I], 1.f) << "volume " << I;
    }
}

// Moves each field away from its default, so that one missed by a reset, a save or a load shows
// up. The volumes become 0.0, 0.1 and so on up to 0.5 for index 5, none of them the default 1.
// This changes the object alone; writing and pushing wait for an apply.
void ChangeEverything(UUmbrixGameUserSettings& S)
{
    S.FieldOfView = 90.f;
    S.Sensitivity = 2.5f;
    S.bInvertYAxis = true;
    for (int32 I = 0; I < EMySoundClass::MAX; ++I)
    {
        S.SoundClassVolumes[I] = 0.1f * static_cast<float>(I);
    }
    // The resolution belongs to the base class, which lets callers check that its part is reset
    // and saved along with the game's.
    S.SetScreenResolution(640, 480);
}
} // namespace

TEST_F(SettingsTest, ANewObjectAndAResetObjectHoldTheDefaults)
{
    UUmbrixGameUserSettings* Fresh = NewObject<UUmbrixGameUserSettings>();
    ExpectGameDefaults(*Fresh);
    EXPECT_EQ(Fresh->ResolutionSizeX, UGameUserSettings::DefaultResolutionX)
        << "the engine's part is reset too";

    UUmbrixGameUserSettings* Changed = NewObject<UUmbrixGameUserSettings>();
    ChangeEverything(*Changed);
    // Must bring back both halves: the game's fields and the base class's resolution, which is 640
    // wide at this point.
    Changed->ResetSettings();
    ExpectGameDefaults(*Changed);
    EXPECT_EQ(Changed->ResolutionSizeX, UGameUserSettings::DefaultResolutionX);
    Fresh->MarkPendingKill();
    Changed->MarkPendingKill();
}

TEST_F(SettingsTest, ApplyWritesTheExactSectionAndKeysAndTheyLoadBack)
{
    UUmbrixGameUserSettings* S = Settings();
    ChangeEverything(*S);
    S->ApplyAllSettings(false);
    const std::string Text = Folder.ReadUser("GameUserSettings");
    // These are the written forms: a whole float keeps one decimal (90 becomes 90.0), a bool is
    // spelled True, and array elements get one key per index. Volume 3 is 0.1f * 3.f and must come
    // out as the short 0.3.
    for (const char* Line :
         {Section, "FieldOfView=90.0", "Sensitivity=2.5", "bInvertYAxis=True", "SoundClassVolumes[0]=0.0",
          "SoundClassVolumes[1]=0.1", "SoundClassVolumes[2]=0.2", "SoundClassVolumes[3]=0.3",
          "SoundClassVolumes[4]=0.4", "SoundClassVolumes[5]=0.5"})
    {
        EXPECT_TRUE(HasLine(Text, Line)) << Line << "\n" << Text;
    }

    // Both the settings object and the cached config have to go, or the values below could come
    // from memory and prove nothing about the file.
    EngineSettings::ResetGameUserSettings();
    FConfigCache::Get().Forget();
    UUmbrixGameUserSettings* Loaded = Settings();
    // A different object shows that the values were loaded again and are not simply those still
    // held by S.
    EXPECT_NE(Loaded, S);
    EXPECT_EQ(Loaded->FieldOfView, 90.f);
    EXPECT_EQ(Loaded->Sensitivity, 2.5f);
    EXPECT_TRUE(Loaded->bInvertYAxis);
    // Exact equality holds because the text 0.3 reads back as the float nearest to 0.3, and 0.1f *
    // 3.f rounds to that same float.
    EXPECT_EQ(Loaded->SoundClassVolumes[3], 0.1f * 3.f);
    EXPECT_EQ(Loaded->ResolutionSizeX, 640);
}

TEST_F(SettingsTest, AHandWrittenFileLoadsBack)
{
    // The spelling differs on purpose from what a save writes: 80 without a decimal and true in
    // lower case must be read as well. The file has to be in place before the first call to
    // Settings() here, since the values are expected to come from it.
    Folder.WriteUser("GameUserSettings", std::string(Section) + "\n"
                                                                "FieldOfView=80\n"
                                                                "Sensitivity=0.75\n"
                                                                "bInvertYAxis=true\n"
                                                                "SoundClassVolumes[2]=0.25\n");
    UUmbrixGameUserSettings* S = Settings();
    EXPECT_EQ(S->FieldOfView, 80.f);
    EXPECT_EQ(S->Sensitivity, 0.75f);
    EXPECT_TRUE(S->bInvertYAxis);
    EXPECT_EQ(S->SoundClassVolumes[2], 0.25f);
    EXPECT_EQ(S->SoundClassVolumes[1], 1.f) << "keys the file does not have keep their defaults";
}

TEST_F(SettingsTest, ResetSettingsWithoutApplyLeavesFileAndSoundClassesAsTheyWere)
{
    USoundClass* Music = AddSoundClass("/Game/Audio", "Music_Main");
    UUmbrixGameUserSettings* S = Settings();
    ChangeEverything(*S);
    S->ApplyAllSettings(true);
    const std::string Before = Folder.ReadUser("GameUserSettings");
    const float MusicVolume = Music->Properties.Volume;
    // Music is index 1, so ChangeEverything gave it 0.1. Checking it here proves that the apply
    // reached the sound class; otherwise the comparison after the reset could pass without any
    // push having happened.
    EXPECT_FLOAT_EQ(MusicVolume, 0.1f);

    S->ResetSettings();
    ExpectGameDefaults(*S);
    // Comparing the whole text also catches a rewrite that alters a key this test does not name.
    EXPECT_EQ(Folder.ReadUser("GameUserSettings"), Before);
    EXPECT_EQ(Music->Properties.Volume, MusicVolume);
}

TEST_F(SettingsTest, ApplyWithEitherFlagSavesAndPushesTheVolumes)
{
    for (const bool bOverrides : {false, true})
    {
        SCOPED_TRACE(bOverrides);
        // A new name per round gives each pass its own sound class, and the volumes differ too
        // (0.2, then 0.3), so the second pass cannot succeed on what the first one left in the
        // file.
        USoundClass* Voice = AddSoundClass("/Game/Audio", bOverrides ? "Voice_B" : "Voice_A");
        UUmbrixGameUserSettings* S = Settings();
        S->SetSoundClassVolume(EMySoundClass::Voice, bOverrides ? 0.3f : 0.2f);
        S->ApplyAllSettings(bOverrides);
        EXPECT_EQ(Voice->Properties.Volume, bOverrides ? 0.3f : 0.2f);
        // Voice is index 4 in the saved array.
        EXPECT_TRUE(HasLine(Folder.ReadUser("GameUserSettings"),
                            bOverrides ? "SoundClassVolumes[4]=0.3" : "SoundClassVolumes[4]=0.2"));
    }
}

TEST_F(SettingsTest, TheEngineResettingOutOfDateSettingsResetsTheGamesToo)
{
    // Version 0 counts as out of date, so the engine discards what it loaded. The 60.0 must give
    // way to 105, which happens only if the engine's reset reaches the game's ResetSettings.
    Folder.WriteUser("GameUserSettings", std::string(Section) + "\nVersion=0\nFieldOfView=60.0\n");
    ExpectGameDefaults(*Settings());
}

TEST_F(SettingsTest, UserSettingsIsNullWhenTheEngineUsesItsOwnClass)
{
    Folder.WriteUser("Engine",
                     "[/Script/Engine.Engine]\nGameUserSettingsClassName=/Script/Engine.GameUserSettings\n");
    // Drops the current object so that the next request creates one of the class named in the file
    // just written.
    EngineSettings::ResetGameUserSettings();
    // Settings do exist, so the null on the next line comes from their class and not from a
    // missing object.
    ASSERT_NE(GetGameUserSettings(), nullptr);
    EXPECT_EQ(UExtendedBPFunctionLibrary::UserSettings(), nullptr);

    // The video functions then leave their outputs alone and change nothing.
    CreateGameViewport(1280, 720, EWindowMode::Windowed);
    // The outputs start at values that a real read would replace, which makes any write visible.
    // Width is passed for both width and height, so a write to either one changes it.
    int32 Width = -7;
    int32 WindowMode = -7;
    bool bVSync = true;
    int32 Q[7] = {-7, -7, -7, -7, -7, -7, -7};
    UExtendedBPFunctionLibrary::GetVideoSettings(Width, Width, WindowMode, bVSync, Q[0], Q[1], Q[2], Q[3],
                                                 Q[4], Q[5], Q[6]);
    EXPECT_EQ(Width, -7);
    EXPECT_EQ(WindowMode, -7);
    EXPECT_TRUE(bVSync);
    EXPECT_EQ(Q[6], -7);
    UExtendedBPFunctionLibrary::SetVideoSettings(1920, 1080, 0, true, 1, 1, 1, 1, 1, 1, 1);
    // No video mode was applied, no file was written and the stored resolution is unchanged: the
    // call stopped before its first effect.
    EXPECT_TRUE(GetGameViewport()->GetHistory().empty());
    EXPECT_FALSE(Folder.UserFileExists("GameUserSettings"));
    EXPECT_EQ(GetGameUserSettings()->ResolutionSizeX, UGameUserSettings::DefaultResolutionX);
}

TEST_F(SettingsTest, ScriptFunctionsAreRegisteredWithTheirParameterNames)
{
    struct FRow
    {
        UClass* Class;
        const char* Function;
        // Parameters in declared order, with ReturnValue last where there is one. Names are
        // compared exactly, because Blueprint pins are bound by name and a renamed parameter
        // breaks existing graphs.
        std::vector<std::string> Params;
        bool bPure;
    };
    UClass* Library = UExtendedBPFunctionLibrary::StaticClass();
    UClass* User = UUmbrixGameUserSettings::StaticClass();
    const FRow Rows[] = {
        {Library, "UserSettings", {"ReturnValue"}, false},
        {Library,
         "GetScreenResolutions",
         {"Widths", "Heights", "RefreshRates", "IncludeRefreshRates", "ReturnValue"},
         false},
        {Library,
         "GetVideoSettings",
         {"width", "height", "windowMode", "bVSync", "antiAliasingQuality", "effectsQuality",
          "postProcessQuality", "resolutionQuality", "shadowQuality", "textureQuality",
          "viewDistanceQuality"},
         false},
        {Library,
         "SetVideoSettings",
         {"width", "height", "windowMode", "bVSync", "antiAliasingQuality", "effectsQuality",
          "postProcessQuality", "resolutionQuality", "shadowQuality", "textureQuality",
          "viewDistanceQuality"},
         false},
        {User, "ResetSettings", {}, false},
        {User, "ApplyVolumeSettings", {}, false},
        {User, "GetSoundClassVolume", {"category", "ReturnValue"}, false},
        {User, "SetSoundClassVolume", {"category", "value"}, false},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Function);
        const UFunction* F = Row.Class->FindFunctionByName(Row.Function, false);
        ASSERT_NE(F, nullptr);
        EXPECT_TRUE(F->HasAnyFunctionFlags(FUNC_BlueprintCallable));
        // The expected value is false in all rows, the getters included, so these nodes keep their
        // execution pins in Blueprint graphs.
        EXPECT_EQ(F->HasAnyFunctionFlags(FUNC_BlueprintPure), Row.bPure);
        std::vector<std::string> Names;
        for (const auto& P : F->GetParams())
        {
            Names.push_back(P->GetName());
        }
        EXPECT_EQ(Names, Row.Params);
    }
    EXPECT_EQ(User->FindFunctionByName("GetSoundClassVolume")->GetParams()[0]->GetTypeName(),
              "enum:EMySoundClass");

    struct FPropertyRow
    {
        const char* Name;
        EPropertyFlags Flags;
        const char* Type;
    };
    // SoundClassVolumes is saved like the others but is not visible to Blueprints; scripts go
    // through GetSoundClassVolume and SetSoundClassVolume. Its length of 6 matches
    // EMySoundClass::MAX.
    for (const FPropertyRow& Row : {FPropertyRow{"FieldOfView", CPF_Config | CPF_BlueprintVisible, "float"},
                                    FPropertyRow{"Sensitivity", CPF_Config | CPF_BlueprintVisible, "float"},
                                    FPropertyRow{"bInvertYAxis", CPF_Config | CPF_BlueprintVisible, "bool"},
                                    FPropertyRow{"SoundClassVolumes", CPF_Config, "float[6]"}})
    {
        SCOPED_TRACE(Row.Name);
        const FProperty* P = User->FindPropertyByName(Row.Name);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->GetOwnerStruct(), User);
        // The two masked flags follow from the value type and not from how the property is
        // declared. The rest must match exactly, so an additional flag fails as well as a missing
        // one.
        EXPECT_EQ(P->GetPropertyFlags() & ~(CPF_IsPlainOldData | CPF_ZeroConstructor), Row.Flags);
        EXPECT_EQ(P->GetTypeName(), Row.Type);
    }
}
