#include "Engine/Core/OS/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
