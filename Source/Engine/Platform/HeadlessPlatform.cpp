#include "Engine/Platform/HeadlessPlatform.h"

const FString& FHeadlessPlatform::GetName() const
{
    static const FString Name = "headless";
    return Name;
}

std::unique_ptr<IPlatformWindow> FHeadlessPlatform::CreateWindow(const FWindowOptions& /*Options*/,
                                                                 FString& OutError)
{
    OutError = "the headless platform has no display: it opens no window";
    return nullptr;
}

std::unique_ptr<IPlatformAudioDevice>
FHeadlessPlatform::OpenAudioDevice(const FAudioDeviceOptions& /*Options*/, FString& OutError)
{
    OutError = "the headless platform has no audio device";
    return nullptr;
}

bool FHeadlessPlatform::PollEvent(FPlatformEvent& OutEvent)
{
    if (Events.empty())
    {
        return false;
    }
    OutEvent = Events.front();
    Events.pop_front();
    return true;
}

bool FHeadlessPlatform::GetDisplayModes(std::vector<FPlatformDisplayMode>& OutModes,
                                        FString& /*OutError*/) const
{
    OutModes = DisplayModes;
    return true;
}
