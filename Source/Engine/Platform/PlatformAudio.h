#pragma once

// IPlatformAudioDevice: a sound output of the platform layer, opened with
// IPlatform::OpenAudioDevice. The device owns a thread of its own (the driver's); it asks for
// the next frames by calling the render function it was opened with, on that thread, for as
// long as the device is open. Destroying the device stops the calls: once the destructor has
// returned, the function is not running and will not run again.

#include "Engine/Core/CoreTypes.h"

// Fills Out[0 .. Channels * Frames) with the next Frames interleaved float frames (-1 to 1).
// Called on the device's thread: it must not allocate, lock or wait (the driver plays a gap, or
// a click, for every late buffer). User is the pointer the device was opened with.
using FAudioRenderFunction = void (*)(void* User, float* Out, uint32 Frames);

struct FAudioDeviceOptions
{
    // The format the render function writes; the platform converts to whatever the hardware
    // takes.
    int32 SampleRate = 48000;
    int32 Channels = 2;
    // Frames the device asks for at once (a power of two): the latency of a change is about
    // this many frames over the rate (1024 at 48 kHz: 21 ms).
    int32 BufferFrames = 1024;
    FAudioRenderFunction Render = nullptr;
    void* User = nullptr;
};

class IPlatformAudioDevice
{
public:
    virtual ~IPlatformAudioDevice() = default;
    // The driver playing it ("pulseaudio", "alsa", "disk"...).
    virtual const FString& GetDriverName() const = 0;
};
