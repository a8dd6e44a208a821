#include "Engine/Core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Closes the descriptor on every path out.
struct FDescriptor
{
    int Fd;
    ~FDescriptor()
    {
        if (Fd >= 0)
        {
            ::close(Fd);
        }
    }
};
} // namespace

FRegularFileRead ReadRegularFile(const std::filesystem::path& Path, size_t MaxSize)
{
    FRegularFileRead Result;
    const auto Fail = [&Result](ERegularFileError Error, int Errno = 0)
    {
        Result.Error = Error;
        Result.Why = Errno != 0 ? std::strerror(Errno) : "";
        Result.Text.clear();
        return std::move(Result);
    };
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const FDescriptor File{::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (File.Fd < 0)
    {
        return errno == ENOENT ? Fail(ERegularFileError::Missing)
                               : Fail(ERegularFileError::CannotRead, errno);
    }
    struct stat Info = {};
    if (::fstat(File.Fd, &Info) != 0)
    {
        return Fail(ERegularFileError::CannotRead, errno);
    }
    if (S_ISDIR(Info.st_mode))
    {
        return Fail(ERegularFileError::IsFolder);
    }
    if (!S_ISREG(Info.st_mode))
    {
        return Fail(ERegularFileError::NotRegular);
    }
    if (static_cast<uint64>(Info.st_size) > MaxSize)
    {
        return Fail(ERegularFileError::TooLarge);
    }
    Result.Text.reserve(static_cast<size_t>(Info.st_size));
    char Chunk[64 * 1024];
    for (;;)
    {
        const ssize_t Read = ::read(File.Fd, Chunk, sizeof(Chunk));
        if (Read < 0 && errno == EINTR)
        {
            continue;
        }
        if (Read < 0)
        {
            return Fail(ERegularFileError::CannotRead, errno);
        }
        if (Read == 0)
        {
            return Result;
        }
        if (Result.Text.size() + static_cast<size_t>(Read) > MaxSize)
        {
            return Fail(ERegularFileError::TooLarge);
        }
        Result.Text.append(Chunk, static_cast<size_t>(Read));
    }
}
