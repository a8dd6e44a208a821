// Sound-category volumes: which sound classes a category drives, and in which order.

#include "SettingsTestFixture.h"

TEST_F(SettingsTest, CategoriesDriveEverySoundClassWhoseFullNameContainsThem)
{
    // A category matches when its name appears anywhere in the sound class's full name, path
    // included. Each match overwrites the one before: Voice_Over in the Music folder gets 0.2 from
    // Music and then 0.5 from Voice.
    struct FRow
    {
        const char* Package;
        const char* Name;
        float Expected;
    };
    // Volumes: Master 0.1, Music 0.2, SFX 0.3, SFXForced 0.4, Voice 0.5, UI 0.6. Pushed in that
    // order, so a class matched by several categories ends with the last one's volume.
    const FRow Rows[] = {
        {"/Game/Audio", "Master", 0.1f},
        {"/Game/Audio", "music_ambient", 0.2f}, // case is ignored
        {"/Game/Audio", "SFX_Explosion", 0.3f},
        {"/Game/Audio", "SFXForced_Alarm", 0.4f}, // SFX matches too, SFXForced comes later
        {"/Game/Audio/Voice", "Narrator", 0.5f},  // the category is a folder of the path
        {"/Game/Audio/UI", "Click", 0.6f},
        {"/Game/Audio", "Quiet", 0.6f},            // "UI" in the middle of a word
        {"/Game/Audio/Music", "Voice_Over", 0.5f}, // Music first, Voice later
        {"/Game/Audio", "Ambience", 0.5f},         // untouched: no category in the name
    };
    // Filled in the order of Rows, so that the same index finds a class and its expected volume in
    // the last loop.
    std::vector<USoundClass*> Classes;
    for (const FRow& Row : Rows)
    {
        Classes.push_back(AddSoundClass(Row.Package, Row.Name, 0.5f));
    }
    UUmbrixGameUserSettings* S = Settings();
    for (int32 I = 0; I < EMySoundClass::MAX; ++I)
    {
        // Adding 1 gives six different volumes, none of them zero: index 0, Master, gets 0.1 and
        // index 5, UI, gets 0.6.
        S->SetSoundClassVolume(static_cast<EMySoundClass::Type>(I), 0.1f * static_cast<float>(I + 1));
    }
    S->ApplyVolumeSettings();
    for (size_t I = 0; I < std::size(Rows); ++I)
    {
        SCOPED_TRACE(Classes[I]->GetFullName());
        // The volumes were computed by multiplication and the expected ones are literals, so a few
        // units of rounding are allowed.
        EXPECT_FLOAT_EQ(Classes[I]->Properties.Volume, Rows[I].Expected);
    }
}

TEST_F(SettingsTest, VolumesPassUnchangedAndMaxIsNoCategory)
{
    USoundClass* Music = AddSoundClass("/Game/Audio", "Music");
    UUmbrixGameUserSettings* S = Settings();
    // There is no clamping on either side: 2.5 and later -1 reach the sound class as given.
    S->SetSoundClassVolume(EMySoundClass::Music, 2.5f);
    EXPECT_EQ(S->GetSoundClassVolume(EMySoundClass::Music), 2.5f);
    S->ApplyVolumeSettings();
    EXPECT_EQ(Music->Properties.Volume, 2.5f);
    S->SetSoundClassVolume(EMySoundClass::Music, -1.f);
    S->ApplyVolumeSettings();
    EXPECT_EQ(Music->Properties.Volume, -1.f);

    // MAX is 6, the first index past the array; 7 lies beyond it and 255 is the largest value a
    // uint8 holds. Setting such a category is ignored and reading it gives 0.
    for (const uint8 Beyond : {uint8{EMySoundClass::MAX}, uint8{7}, uint8{255}})
    {
        SCOPED_TRACE(int(Beyond));
        const auto Category = static_cast<EMySoundClass::Type>(Beyond);
        S->SetSoundClassVolume(Category, 0.5f);
        EXPECT_EQ(S->GetSoundClassVolume(Category), 0.f);
    }
    // Finding 0.5 in a real slot would mean that the index had been clamped or wrapped. By now
    // Music holds -1 and the others their default 1.
    for (int32 I = 0; I < EMySoundClass::MAX; ++I)
    {
        EXPECT_NE(S->SoundClassVolumes[I], 0.5f) << "MAX and beyond store nothing";
    }
}

TEST_F(SettingsTest, ResetThenApplySetsEveryMatchingClassToOne)
{
    USoundClass* Sfx = AddSoundClass("/Game/Audio", "SFX_Step", 0.2f);
    UUmbrixGameUserSettings* S = Settings();
    S->SetSoundClassVolume(EMySoundClass::SFX, 0.3f);
    S->ApplyVolumeSettings();
    // The stored volume goes back to 1 here, but the sound class keeps 0.3 until the next push.
    S->ResetSettings();
    EXPECT_EQ(Sfx->Properties.Volume, 0.3f) << "a reset alone pushes nothing";
    S->ApplyVolumeSettings();
    EXPECT_EQ(Sfx->Properties.Volume, 1.f);
}

TEST_F(SettingsTest, WithoutAnAudioDeviceAPushDoesNothing)
{
    USoundClass* Ui = AddSoundClass("/Game/Audio", "UI_Menu", 0.2f);
    // The stored UI volume is still the default 1, so a push that went ahead would have changed
    // the 0.2.
    DestroyMainAudioDevice();
    Settings()->ApplyVolumeSettings();
    EXPECT_EQ(Ui->Properties.Volume, 0.2f);
}

TEST_F(SettingsTest, AClassRegisteredAfterAPushKeepsItsVolumeUntilTheNext)
{
    UUmbrixGameUserSettings* S = Settings();
    S->SetSoundClassVolume(EMySoundClass::Master, 0.4f);
    S->ApplyVolumeSettings();
    // A push reaches the sound classes registered at that moment and is not remembered for later
    // ones, so this one keeps 0.9 until the second push gives it 0.4.
    USoundClass* Late = AddSoundClass("/Game/Audio", "Master_Late", 0.9f);
    EXPECT_EQ(Late->Properties.Volume, 0.9f);
    S->ApplyVolumeSettings();
    EXPECT_EQ(Late->Properties.Volume, 0.4f);
}

TEST_F(SettingsTest, TheAudioSettingsClassIsUsedByName)
{
    USoundClass* Custom = AddSoundClass("/Game/Audio", "Footsteps", 0.2f);
    // The class default object is enough, as these calls need no instance of their own.
    UUmbrixGameAudioSettings* Audio = GetMutableDefault<UUmbrixGameAudioSettings>();
    // Any piece of a name will do, not just a category, and case is ignored: FOOT matches
    // Footsteps.
    Audio->ApplySoundClassVolumeByName("FOOT", 0.7f);
    EXPECT_EQ(Custom->Properties.Volume, 0.7f);
    // Voice appears nowhere in this class's name or path, so the 0.7 stays.
    Audio->ApplySoundClassVolume(EMySoundClass::Voice, 0.1f);
    EXPECT_EQ(Custom->Properties.Volume, 0.7f);
}
