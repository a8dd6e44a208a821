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

void FAudioDevice::RegisterSoundClass(USoundClass* SoundClass)
{
    if (SoundClass != nullptr && Registered.insert(SoundClass).second)
    {
        // Drop unregistered entries first: the class may come back at the end.
        GetSoundClasses();
        SoundClasses.emplace_back(SoundClass);
    }
}

void FAudioDevice::UnregisterSoundClass(USoundClass* SoundClass)
{
    if (Registered.erase(SoundClass) != 0)
    {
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
                          return Class == nullptr || !Registered.contains(Class);
                      });
        PendingRemovals = 0;
    }
    return SoundClasses;
}

bool FAudioDevice::IsRegistered(const USoundClass* SoundClass) const
{
    return Registered.contains(SoundClass);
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
