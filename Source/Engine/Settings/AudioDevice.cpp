#include "Engine/Settings/AudioDevice.h"

#include "Engine/Object/ObjectIterator.h"
#include "Engine/Settings/SoundClass.h"

#include <algorithm>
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
        SoundClasses.emplace_back(SoundClass);
    }
}

void FAudioDevice::UnregisterSoundClass(USoundClass* SoundClass)
{
    if (Registered.erase(SoundClass) == 0)
    {
        return;
    }
    const auto It =
        std::find_if(SoundClasses.begin(), SoundClasses.end(),
                     [&](const TWeakObjectPtr<USoundClass>& E)
                     { return static_cast<const FWeakObjectPtr&>(E) == FWeakObjectPtr(SoundClass); });
    if (It != SoundClasses.end())
    {
        SoundClasses.erase(It);
    }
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
