#include "Runner/Play/VideoPipe.h"

#include "Engine/Core/OS/FileStatus.h"

#include <cstdio>
#include <cstring>

std::vector<FString> FVideoPipe::Arguments(const FString& Path, int32 Width, int32 Height,
                                           double FramesPerSecond)
{
    char Size[32];
    std::snprintf(Size, sizeof(Size), "%dx%d", Width, Height);
    char Rate[32];
    std::snprintf(Rate, sizeof(Rate), "%.6g", FramesPerSecond);
    return {"-hide_banner", "-loglevel", "error",    "-y",      "-f",   "rawvideo", "-pix_fmt",
            "rgba",         "-s",        Size,       "-r",      Rate,   "-i",       "-",
            "-c:v",         "libx264",   "-pix_fmt", "yuv420p", "-crf", "20",       Path};
}

TResult<std::unique_ptr<FVideoPipe>> FVideoPipe::Open(const FString& Path, int32 Width, int32 Height,
                                                      double FramesPerSecond)
{
    const FString Program = OS::FindProgramOnPath("ffmpeg");
    if (Program.empty())
    {
        return FError{EErrorKind::NotFound,
                      "--video needs the ffmpeg command, which is not on PATH: apt-get install ffmpeg"};
    }
    std::vector<FString> Args = Arguments(Path, Width, Height, FramesPerSecond);
    Args.insert(Args.begin(), Program);
    int Error = 0;
    OS::FChildWithInput Ffmpeg = OS::FChildWithInput::Spawn(Args, Error);
    if (!Ffmpeg.IsRunning())
    {
        return FError{EErrorKind::Io, FString("--video: cannot start ffmpeg (") + std::strerror(Error) + ")"};
    }
    std::unique_ptr<FVideoPipe> Video(new FVideoPipe());
    Video->Path = Path;
    Video->Width = Width;
    Video->Height = Height;
    Video->Ffmpeg = std::move(Ffmpeg);
    return Video;
}

FVideoPipe::~FVideoPipe()
{
    if (Ffmpeg.IsRunning())
    {
        (void)Close();
    }
}

TResult<void> FVideoPipe::Write(const FImage& Frame)
{
    if (!Ffmpeg.IsRunning() || Frame.Width != Width || Frame.Height != Height)
    {
        return FError{EErrorKind::Invalid, Path + ": a video frame of another size"};
    }
    const int Error = Ffmpeg.Write(Frame.Pixels.data(), Frame.Pixels.size());
    if (Error != 0)
    {
        return FError{EErrorKind::Io, Path + ": ffmpeg stopped taking frames (" + std::strerror(Error) + ")"};
    }
    return TResult<void>::Ok();
}

TResult<void> FVideoPipe::Close()
{
    if (!Ffmpeg.IsRunning())
    {
        return TResult<void>::Ok();
    }
    const OS::FChildWait Ended = Ffmpeg.CloseAndWait();
    if (!Ended.bExited || Ended.ExitCode != 0)
    {
        return FError{EErrorKind::Io, Path + ": ffmpeg failed (" +
                                          (Ended.bExited ? "exit status " + std::to_string(Ended.ExitCode)
                                                         : FString("stopped by a signal")) +
                                          ")"};
    }
    return TResult<void>::Ok();
}
