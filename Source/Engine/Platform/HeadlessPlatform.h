#pragma once

// FHeadlessPlatform: the platform of a machine with no display and no devices, the engine's
// default: it opens no window and no audio device, and its event queue holds only what was pushed into it (a
// test's events, a replayed session's). Its display modes are the ones it was given.

#include "Engine/Platform/Platform.h"

#include <deque>

class FHeadlessPlatform final : public IPlatform
{
public:
    const FString& GetName() const override;
    // Always null: "the headless platform has no display".
    std::unique_ptr<IPlatformWindow> CreateWindow(const FWindowOptions& Options, FString& OutError) override;
    bool PollEvent(FPlatformEvent& OutEvent) override;
    bool GetDisplayModes(std::vector<FPlatformDisplayMode>& OutModes, FString& OutError) const override;
    // Always null: "the headless platform has no audio device".
    std::unique_ptr<IPlatformAudioDevice> OpenAudioDevice(const FAudioDeviceOptions& Options,
                                                          FString& OutError) override;

    // Queues an event for PollEvent (its time stamp as given).
    void PushEvent(const FPlatformEvent& Event) { Events.push_back(Event); }
    void SetDisplayModes(std::vector<FPlatformDisplayMode> Modes) { DisplayModes = std::move(Modes); }

private:
    std::deque<FPlatformEvent> Events;
    std::vector<FPlatformDisplayMode> DisplayModes;
};
