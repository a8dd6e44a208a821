#pragma once

// FAudioDevice: the engine's audio output. The main device keeps the registry of the sound
// classes it knows, in the order they were registered; writing a class's Properties.Volume
// changes how loud its sounds play from then on. A run without audio (the runner's choice, or a
// test's) has no main device.

#include "Engine/Object/WeakObjectPtr.h"

#include <vector>

class USoundClass;

class FAudioDevice
{
public:
    // Every live sound class, in object order, is registered when the device is made.
    FAudioDevice();
    // Its sound classes are registered with no device from then on.
    ~FAudioDevice();
    FAudioDevice(const FAudioDevice&) = delete;
    FAudioDevice& operator=(const FAudioDevice&) = delete;

    // Adds a sound class at the end of the registry; a class already registered stays where it is.
    void RegisterSoundClass(USoundClass* SoundClass);
    void UnregisterSoundClass(USoundClass* SoundClass);
    // SoundClass: null or a live object.
    bool IsRegistered(const USoundClass* SoundClass) const;

    // The registry in registration order. An entry reads null once its class is being destroyed.
    const std::vector<TWeakObjectPtr<USoundClass>>& GetSoundClasses() const;

private:
    // Which device a class is registered with is kept in the class itself
    // (USoundClass::RegisteredDevice), so registering and unregistering cost no lookup and no
    // allocation beyond the entry. Unregistering only clears that; the entry leaves SoundClasses
    // at the next GetSoundClasses, all such entries in one pass (a level of 200k classes unloads
    // in linear time).
    mutable std::vector<TWeakObjectPtr<USoundClass>> SoundClasses;
    mutable size_t PendingRemovals = 0;
};

// The main audio device. It is made on first use, unless audio was switched off with
// DestroyMainAudioDevice (then null, until CreateMainAudioDevice), or bCreateIfNeeded is false.
FAudioDevice* GetMainAudioDevice(bool bCreateIfNeeded = true);
FAudioDevice& CreateMainAudioDevice();
// Switches audio off: from now on there is no main audio device.
void DestroyMainAudioDevice();
