#include "Engine/Core/OS/File.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace OS
{
// Fills Out from a stat record (FileStatus.cpp, the one reading of it).
void FillStatus(const struct stat& Info, FFileStatus& Out);

FFile::~FFile()
{
    if (Fd >= 0)
    {
        ::close(Fd);
    }
}

FFile::FFile(FFile&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}

FFile& FFile::operator=(FFile&& Other) noexcept
{
    if (this != &Other)
    {
        if (Fd >= 0)
        {
            ::close(Fd);
        }
        Fd = std::exchange(Other.Fd, -1);
    }
    return *this;
}

FFile FFile::OpenForReading(const char* Path, int& OutError)
{
    const int Opened = ::open(Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    OutError = Opened < 0 ? errno : 0;
    return FFile(Opened);
}

FFile FFile::OpenForReadingNoLinks(const char* Path, int& OutError)
{
    const int Opened = ::open(Path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    OutError = Opened < 0 ? errno : 0;
    return FFile(Opened);
}

FFile FFile::OpenOrCreate(const char* Path, int& OutError)
{
    const int Opened = ::open(Path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    OutError = Opened < 0 ? errno : 0;
    return FFile(Opened);
}

FFile FFile::OpenFolder(const char* Path, int& OutError)
{
    const int Opened = ::open(Path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    OutError = Opened < 0 ? errno : 0;
    return FFile(Opened);
}

FFile FFile::CreateUnique(FString& Template, int& OutError)
{
    // mkostemp opens with O_EXCL: two writers never share a file.
    const int Opened = ::mkostemp(Template.data(), O_CLOEXEC);
    OutError = Opened < 0 ? errno : 0;
    return FFile(Opened);
}

int FFile::WriteAll(std::string_view Bytes) const
{
    while (!Bytes.empty())
    {
        const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
        if (Written < 0 && errno == EINTR)
        {
            continue;
        }
        if (Written <= 0)
        {
            return Written < 0 ? errno : ENOSPC;
        }
        Bytes.remove_prefix(static_cast<size_t>(Written));
    }
    return 0;
}

int FFile::WriteAllToPipe(std::string_view Bytes) const
{
    sigset_t Pipe;
    sigset_t Before;
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &Pipe, &Before);
    const int Error = WriteAll(Bytes);
    if (Error == EPIPE)
    {
        // The failed write raised SIGPIPE for this thread: taken away before the mask is back.
        const timespec None{0, 0};
        ::sigtimedwait(&Pipe, nullptr, &None);
    }
    ::pthread_sigmask(SIG_SETMASK, &Before, nullptr);
    return Error;
}

int FFile::SetPermissions(uint32 Permissions) const
{
    return ::fchmod(Fd, static_cast<mode_t>(Permissions & 07777)) == 0 ? 0 : errno;
}

int FFile::Sync() const
{
    return ::fsync(Fd) == 0 ? 0 : errno;
}

int FFile::Lock(ELock Kind) const
{
    if (Kind == ELock::TryExclusive)
    {
        return ::flock(Fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    }
    int Locked = ::flock(Fd, LOCK_EX);
    while (Locked != 0 && errno == EINTR)
    {
        Locked = ::flock(Fd, LOCK_EX);
    }
    return Locked == 0 ? 0 : errno;
}

int FFile::Status(FFileStatus& Out) const
{
    struct stat Info = {};
    if (::fstat(Fd, &Info) != 0)
    {
        return errno;
    }
    FillStatus(Info, Out);
    return 0;
}

std::ptrdiff_t FFile::Read(void* Buffer, std::size_t Size, int& OutError) const
{
    for (;;)
    {
        const ssize_t Got = ::read(Fd, Buffer, Size);
        if (Got < 0 && errno == EINTR)
        {
            continue;
        }
        OutError = Got < 0 ? errno : 0;
        return static_cast<std::ptrdiff_t>(Got);
    }
}
} // namespace OS
