// The audio device of the SDL2 platform: SDL's default output in the caller's format (SDL converts
// to the hardware's), whose callback is the render function it was opened with.
//
// Each open device holds a reference to SDL's audio subsystem and gives it back when closed, so
// the driver starts with the first device and stops with the last: a driver that wrote a file
// (SDL's "disk" driver, which tests use) has closed it by then, and the next open reads
// SDL_AUDIODRIVER afresh.

#include "Engine/Platform/SDL/SdlAudio.h"

#include <SDL2/SDL.h>

namespace
{
class FSdlAudioDevice final : public IPlatformAudioDevice
{
public:
    FSdlAudioDevice(FString InDriver, const FAudioDeviceOptions& Options)
        : Driver(std::move(InDriver)), Render(Options.Render), User(Options.User), Channels(Options.Channels)
    {
    }
    // SDL_CloseAudioDevice waits for a callback that is running to return.
    ~FSdlAudioDevice() override
    {
        if (Id != 0)
        {
            SDL_CloseAudioDevice(Id);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    FSdlAudioDevice(const FSdlAudioDevice&) = delete;
    FSdlAudioDevice& operator=(const FSdlAudioDevice&) = delete;

    const FString& GetDriverName() const override { return Driver; }

    // Made before the device is opened (the callback's userdata), given its id once it is.
    void SetId(SDL_AudioDeviceID InId) { Id = InId; }

    // The device's thread. Len is a whole number of frames of the format asked for (no changes
    // were allowed, so SDL converts after the callback).
    static void SDLCALL Callback(void* Self, Uint8* Stream, int Len)
    {
        const auto* Device = static_cast<const FSdlAudioDevice*>(Self);
        const auto FrameBytes = static_cast<int>(sizeof(float)) * Device->Channels;
        Device->Render(Device->User, reinterpret_cast<float*>(Stream), static_cast<uint32>(Len / FrameBytes));
    }

private:
    SDL_AudioDeviceID Id = 0;
    FString Driver;
    FAudioRenderFunction Render = nullptr;
    void* User = nullptr;
    int32 Channels = 2;
};
} // namespace

std::unique_ptr<IPlatformAudioDevice> OpenSdlAudioDevice(const FAudioDeviceOptions& Options,
                                                         FString& OutError)
{
    if (Options.Render == nullptr || Options.SampleRate < 1 || Options.Channels < 1 || Options.Channels > 8 ||
        Options.BufferFrames < 1 || Options.BufferFrames > 65535)
    {
        OutError = "an audio device needs a render function, a rate, 1 to 8 channels and 1 to 65535 "
                   "frames a buffer";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        const char* Asked = SDL_getenv("SDL_AUDIODRIVER");
        OutError = FString("cannot start the audio") +
                   (Asked != nullptr && *Asked != '\0' ? FString(" driver '") + Asked + "'" : FString()) +
                   ": " + SDL_GetError();
        return nullptr;
    }
    const char* Driver = SDL_GetCurrentAudioDriver();
    // From here the device gives the subsystem back when it goes, opened or not.
    auto Device = std::make_unique<FSdlAudioDevice>(Driver != nullptr ? Driver : "unknown", Options);
    SDL_AudioSpec Wanted;
    SDL_zero(Wanted);
    Wanted.freq = Options.SampleRate;
    Wanted.format = AUDIO_F32SYS;
    Wanted.channels = static_cast<Uint8>(Options.Channels);
    Wanted.samples = static_cast<Uint16>(Options.BufferFrames);
    Wanted.callback = &FSdlAudioDevice::Callback;
    Wanted.userdata = Device.get();
    SDL_AudioSpec Obtained;
    const SDL_AudioDeviceID Id = SDL_OpenAudioDevice(nullptr, 0, &Wanted, &Obtained, 0);
    if (Id == 0)
    {
        OutError = FString("cannot open the default output of the audio driver '") + Device->GetDriverName() +
                   "': " + SDL_GetError();
        return nullptr;
    }
    Device->SetId(Id);
    SDL_PauseAudioDevice(Id, 0);
    return Device;
}
