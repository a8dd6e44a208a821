/*
 * Encodes raw frames to a video file by running ffmpeg as a child process and feeding its standard
 * input. Open starts the child, Write sends it one frame at a time, and Close ends the stream and
 * collects the exit status. The input pipe and the process id are the state they share, and both
 * are given up in Close.
 */
#include "Runner/Play/VideoPipe.h"

#include "Engine/Core/OS/Process.h"

#include <cstdio>
#include <cstring>
#include <limits>

std::vector<FString> FVideoPipe::Arguments(const FString& Path, int32 Width, int32 Height,
                                           double FramesPerSecond)
{
    char Size[32];
    std::snprintf(Size, sizeof(Size), "%dx%d", Width, Height);
    // Six significant digits absorb the rounding of a float time step: 1/60 s inverts to about
    // 59.999997, which is written as "60".
    char Rate[32];
    std::snprintf(Rate, sizeof(Rate), "%.6g", FramesPerSecond);
    // Order matters to ffmpeg: options before -i describe the raw input, those after it the
    // encoded output, hence two -pix_fmt.
    return {"-hide_banner", "-loglevel", "error",    "-y",      "-f",   "rawvideo", "-pix_fmt",
            "rgba",         "-s",        Size,       "-r",      Rate,   "-i",       "-",
            "-c:v",         "libx264",   "-pix_fmt", "yuv420p", "-crf", "20",       Path};
}

TResult<std::unique_ptr<FVideoPipe>> FVideoPipe::Open(const FString& Path, int32 Width, int32 Height,
                                                      double FramesPerSecond)
{
    const FString Program = OS::FindProgram("ffmpeg");
    if (Program.empty())
    {
        return FError{EErrorKind::NotFound,
                      "--video needs the ffmpeg command, which is not on PATH: apt-get install ffmpeg"};
    }
    std::vector<FString> Args = Arguments(Path, Width, Height, FramesPerSecond);
    Args.insert(Args.begin(), Program);
    // ffmpeg's standard input is the pipe; everything else as the play's.
    OS::FFile Input;
    int Error = 0;
    const int32 Child = OS::SpawnWithInputPipe(Args, Input, Error);
    if (Child < 0)
    {
        return FError{EErrorKind::Io, FString("--video: cannot start ffmpeg (") + std::strerror(Error) + ")"};
    }
    std::unique_ptr<FVideoPipe> Video(new FVideoPipe());
    Video->Path = Path;
    Video->Width = Width;
    Video->Height = Height;
    Video->Input = std::move(Input);
    Video->Process = Child;
    return Video;
}

FVideoPipe::~FVideoPipe()
{
    // Reached when a play stops early; after an explicit Close both tests are false.
    if (Input.IsOpen() || Process > 0)
    {
        (void)Close();
    }
}

TResult<void> FVideoPipe::Write(const FImage& Frame)
{
    // Raw video has no frame markers, so ffmpeg splits it by byte count: one frame of another size
    // would shift every later one.
    if (!Input.IsOpen() || Frame.Width != Width || Frame.Height != Height)
    {
        return FError{EErrorKind::Invalid, Path + ": a video frame of another size"};
    }
    // A pipe whose reader died reports an error here instead of ending the process.
    const int Error = Input.WriteAllToPipe(
        std::string_view(reinterpret_cast<const char*>(Frame.Pixels.data()), Frame.Pixels.size()));
    if (Error != 0)
    {
        return FError{EErrorKind::Io, Path + ": ffmpeg stopped taking frames (" + std::strerror(Error) + ")"};
    }
    return TResult<void>::Ok();
}

TResult<void> FVideoPipe::Close()
{
    // Must come before the wait: ffmpeg reads until its input ends, so waiting with the pipe open
    // would never return.
    Input = OS::FFile();
    if (Process <= 0)
    {
        return TResult<void>::Ok();
    }
    const OS::FChildWait Ended = OS::WaitForChild(Process, std::numeric_limits<double>::infinity(), nullptr);
    // Cleared before the status is checked, so that a later Close, or the destructor after a
    // failure, does not wait for the same child again.
    Process = -1;
    if (!Ended.bExited || Ended.ExitCode != 0)
    {
        return FError{EErrorKind::Io, Path + ": ffmpeg failed (" +
                                          (Ended.bExited ? "exit status " + std::to_string(Ended.ExitCode)
                                                         : FString("stopped by a signal")) +
                                          ")"};
    }
    return TResult<void>::Ok();
}
