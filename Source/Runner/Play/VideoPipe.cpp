#include "Runner/Play/VideoPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// The first executable `ffmpeg` along PATH, or empty.
FString FindOnPath(const char* Program)
{
    const char* Path = std::getenv("PATH");
    FString Dirs = Path ? Path : "/usr/bin:/bin";
    size_t Start = 0;
    while (Start <= Dirs.size())
    {
        const size_t End = std::min(Dirs.find(':', Start), Dirs.size());
        const FString Dir = Dirs.substr(Start, End - Start);
        const FString Candidate = (Dir.empty() ? FString(".") : Dir) + "/" + Program;
        struct stat Info;
        if (::stat(Candidate.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) &&
            ::access(Candidate.c_str(), X_OK) == 0)
        {
            return Candidate;
        }
        Start = End + 1;
    }
    return {};
}
} // namespace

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
    const FString Program = FindOnPath("ffmpeg");
    if (Program.empty())
    {
        return FError{EErrorKind::NotFound,
                      "--video needs the ffmpeg command, which is not on PATH: apt-get install ffmpeg"};
    }
    const std::vector<FString> Args = Arguments(Path, Width, Height, FramesPerSecond);
    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const FString& Arg : Args)
    {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);
    int Pipe[2];
    if (::pipe2(Pipe, O_CLOEXEC) != 0)
    {
        return FError{EErrorKind::Io, FString("--video: cannot make a pipe (") + std::strerror(errno) + ")"};
    }
    const pid_t Child = ::fork();
    if (Child < 0)
    {
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        return FError{EErrorKind::Io, FString("--video: cannot start ffmpeg (") + std::strerror(errno) + ")"};
    }
    if (Child == 0)
    {
        // ffmpeg's standard input is the pipe; everything else as the play's.
        ::dup2(Pipe[0], STDIN_FILENO);
        ::execv(Program.c_str(), Argv.data());
        ::_exit(127);
    }
    ::close(Pipe[0]);
    std::unique_ptr<FVideoPipe> Video(new FVideoPipe());
    Video->Path = Path;
    Video->Width = Width;
    Video->Height = Height;
    Video->Input = Pipe[1];
    Video->Process = Child;
    return Video;
}

FVideoPipe::~FVideoPipe()
{
    if (Input >= 0 || Process > 0)
    {
        (void)Close();
    }
}

TResult<void> FVideoPipe::Write(const FImage& Frame)
{
    if (Input < 0 || Frame.Width != Width || Frame.Height != Height)
    {
        return FError{EErrorKind::Invalid, Path + ": a video frame of another size"};
    }
    // A write to a pipe whose reader died raises SIGPIPE: held back on this thread and taken
    // away, so that the error is reported instead of ending the process.
    sigset_t Pipe;
    sigset_t Before;
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &Pipe, &Before);
    const uint8* Data = Frame.Pixels.data();
    size_t Left = Frame.Pixels.size();
    int Error = 0;
    while (Left > 0)
    {
        const ssize_t Written = ::write(Input, Data, Left);
        if (Written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            Error = errno;
            break;
        }
        Data += Written;
        Left -= static_cast<size_t>(Written);
    }
    if (Error == EPIPE)
    {
        const timespec None{0, 0};
        sigtimedwait(&Pipe, nullptr, &None);
    }
    pthread_sigmask(SIG_SETMASK, &Before, nullptr);
    if (Error != 0)
    {
        return FError{EErrorKind::Io, Path + ": ffmpeg stopped taking frames (" + std::strerror(Error) + ")"};
    }
    return TResult<void>::Ok();
}

TResult<void> FVideoPipe::Close()
{
    if (Input >= 0)
    {
        ::close(Input);
        Input = -1;
    }
    if (Process <= 0)
    {
        return TResult<void>::Ok();
    }
    int Status = 0;
    while (::waitpid(Process, &Status, 0) < 0 && errno == EINTR)
    {
    }
    Process = -1;
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    {
        return FError{EErrorKind::Io,
                      Path + ": ffmpeg failed (" +
                          (WIFEXITED(Status) ? "exit status " + std::to_string(WEXITSTATUS(Status))
                                             : FString("stopped by a signal")) +
                          ")"};
    }
    return TResult<void>::Ok();
}
