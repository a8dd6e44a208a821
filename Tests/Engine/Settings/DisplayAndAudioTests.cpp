// The rendering layer's mode list and the audio device's sound class registry.

#include "Engine/Object/Package.h"
#include "Engine/Settings/AudioDevice.h"
#include "Engine/Settings/DisplayModes.h"
#include "Engine/Settings/SoundClass.h"

#include <gtest/gtest.h>

TEST(DisplayModes, ListsTheSetModesOrFails)
{
    DisplayModes::SetAvailableModes({{1920, 1080, 60}, {1280, 720, 60}, {1920, 1080, 144}});
    FScreenResolutionArray Modes{{1, 1, 1}};
    ASSERT_TRUE(RHIGetAvailableResolutions(Modes, false));
    EXPECT_EQ(Modes.size(), 3u);
    ASSERT_TRUE(RHIGetAvailableResolutions(Modes, true));
    EXPECT_EQ(Modes, (FScreenResolutionArray{{1920, 1080, 60}, {1280, 720, 60}}));

    DisplayModes::SetListingFails();
    EXPECT_FALSE(RHIGetAvailableResolutions(Modes, false));
    EXPECT_TRUE(Modes.empty());

    DisplayModes::ResetToDefault();
    ASSERT_TRUE(RHIGetAvailableResolutions(Modes, false));
    EXPECT_EQ(Modes, DisplayModes::GetDefaultModes());
}

TEST(AudioDevice, KeepsSoundClassesInRegistrationOrderUntilTheyAreDestroyed)
{
    FAudioDevice& Device = CreateMainAudioDevice();
    UPackage* Package = CreatePackage("/Game/AudioDeviceTest");
    USoundClass* First = NewObject<USoundClass>(Package, nullptr, "First");
    USoundClass* Second = NewObject<USoundClass>(Package, nullptr, "Second");
    ASSERT_EQ(Device.GetSoundClasses().size(), 2u);
    EXPECT_EQ(Device.GetSoundClasses()[0].Get(), First);
    EXPECT_EQ(Device.GetSoundClasses()[1].Get(), Second);
    EXPECT_EQ(First->GetFullName(), "SoundClass /Game/AudioDeviceTest.First");

    Device.RegisterSoundClass(First);
    EXPECT_EQ(Device.GetSoundClasses().size(), 2u) << "registering twice keeps one entry";

    First->MarkPendingKill();
    CollectGarbage();
    ASSERT_EQ(Device.GetSoundClasses().size(), 1u);
    EXPECT_EQ(Device.GetSoundClasses()[0].Get(), Second);

    DestroyMainAudioDevice();
    EXPECT_EQ(GetMainAudioDevice(), nullptr) << "audio switched off stays off";
    FAudioDevice& Again = CreateMainAudioDevice();
    EXPECT_TRUE(Again.IsRegistered(Second)) << "a new device knows every live sound class";
    Second->MarkPendingKill();
    CollectGarbage();
}

TEST(AudioDevice, AClassRegisteredAgainComesLastAndANewDeviceStartsFromTheLiveClasses)
{
    FAudioDevice& Device = CreateMainAudioDevice();
    UPackage* Package = CreatePackage("/Game/AudioDeviceAgainTest");
    USoundClass* First = NewObject<USoundClass>(Package, nullptr, "First");
    USoundClass* Second = NewObject<USoundClass>(Package, nullptr, "Second");

    Device.UnregisterSoundClass(First);
    EXPECT_FALSE(Device.IsRegistered(First));
    EXPECT_TRUE(Device.IsRegistered(Second));
    Device.UnregisterSoundClass(First); // a class not registered is left alone
    Device.RegisterSoundClass(First);
    ASSERT_EQ(Device.GetSoundClasses().size(), 2u);
    EXPECT_EQ(Device.GetSoundClasses()[0].Get(), Second);
    EXPECT_EQ(Device.GetSoundClasses()[1].Get(), First) << "registered again: at the end, once";

    // A device made after this one forgets it: the classes belong to the new device only.
    FAudioDevice& Again = CreateMainAudioDevice();
    EXPECT_TRUE(Again.IsRegistered(First));
    EXPECT_TRUE(Again.IsRegistered(Second));
    EXPECT_EQ(Again.GetSoundClasses().size(), 2u);
    First->MarkPendingKill();
    Second->MarkPendingKill();
    CollectGarbage();
    EXPECT_TRUE(Again.GetSoundClasses().empty());
}
