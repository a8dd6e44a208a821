#include "Engine/Settings/AudioDevice.h"

#include "Engine/Object/ObjectIterator.h"
#include "Engine/Settings/SoundClass.h"

#include <memory>

namespace
{
struct FMainDevice
{
    std::unique_ptr<FAudioDevice> Device;
    bool bSwitchedOff = false;
};

FMainDevice& Main()
{
    static FMainDevice Instance;
    return Instance;
}
} // namespace

FAudioDevice::FAudioDevice()
{
    for (TObjectIterator<USoundClass> It; It; ++It)
    {
        RegisterSoundClass(*It);
    }
}

FAudioDevice::~FAudioDevice()
{
    // Classes being destroyed too: a later device made at this address must not take them for its own.
    for (const TWeakObjectPtr<USoundClass>& Entry : SoundClasses)
    {
        if (USoundClass* Class = Entry.GetEvenIfPendingKill();
            Class != nullptr && Class->RegisteredDevice == this)
        {
            Class->RegisteredDevice = nullptr;
        }
    }
}

void FAudioDevice::RegisterSoundClass(USoundClass* SoundClass)
{
    if (SoundClass != nullptr && SoundClass->RegisteredDevice != this)
    {
        // Drop unregistered entries first (the class may be one of them): it comes back at the end.
        GetSoundClasses();
        SoundClass->RegisteredDevice = this;
        SoundClasses.emplace_back(SoundClass);
    }
}

void FAudioDevice::UnregisterSoundClass(USoundClass* SoundClass)
{
    if (SoundClass != nullptr && SoundClass->RegisteredDevice == this)
    {
        SoundClass->RegisteredDevice = nullptr;
        ++PendingRemovals;
    }
}

const std::vector<TWeakObjectPtr<USoundClass>>& FAudioDevice::GetSoundClasses() const
{
    if (PendingRemovals != 0)
    {
        std::erase_if(SoundClasses,
                      [this](const TWeakObjectPtr<USoundClass>& Entry)
                      {
                          const USoundClass* Class = Entry.Get();
                          return Class == nullptr || Class->RegisteredDevice != this;
                      });
        PendingRemovals = 0;
    }
    return SoundClasses;
}

bool FAudioDevice::IsRegistered(const USoundClass* SoundClass) const
{
    return SoundClass != nullptr && SoundClass->RegisteredDevice == this;
}

FAudioDevice* GetMainAudioDevice(bool bCreateIfNeeded)
{
    FMainDevice& M = Main();
    if (!M.Device && bCreateIfNeeded && !M.bSwitchedOff)
    {
        M.Device = std::make_unique<FAudioDevice>();
    }
    return M.Device.get();
}

FAudioDevice& CreateMainAudioDevice()
{
    FMainDevice& M = Main();
    M.bSwitchedOff = false;
    M.Device = std::make_unique<FAudioDevice>();
    return *M.Device;
}

void DestroyMainAudioDevice()
{
    FMainDevice& M = Main();
    M.Device.reset();
    M.bSwitchedOff = true;
}
