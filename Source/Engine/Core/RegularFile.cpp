#include "Engine/Core/RegularFile.h"

#include "Engine/Core/OS/File.h"

#include <cerrno>
#include <cstring>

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
    int Error = 0;
    const OS::FFile File = OS::FFile::OpenForReading(Path.c_str(), Error);
    if (!File.IsOpen())
    {
        return Error == ENOENT ? Fail(ERegularFileError::Missing)
                               : Fail(ERegularFileError::CannotRead, Error);
    }
    OS::FFileStatus Info;
    if (const int StatusError = File.Status(Info); StatusError != 0)
    {
        return Fail(ERegularFileError::CannotRead, StatusError);
    }
    if (Info.bDirectory)
    {
        return Fail(ERegularFileError::IsFolder);
    }
    if (!Info.bRegular)
    {
        return Fail(ERegularFileError::NotRegular);
    }
    if (Info.Size > MaxSize)
    {
        return Fail(ERegularFileError::TooLarge);
    }
    Result.Text.reserve(static_cast<size_t>(Info.Size));
    char Chunk[64 * 1024];
    for (;;)
    {
        const std::ptrdiff_t Read = File.Read(Chunk, sizeof(Chunk), Error);
        if (Read < 0)
        {
            return Fail(ERegularFileError::CannotRead, Error);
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
