#pragma once

// Open files as the operating system holds them: a descriptor closed when its FFile goes.
// Errors are the system's error numbers (<cerrno>), 0 for none, as in FileStatus.h.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/OS/FileStatus.h"

#include <cstddef>

namespace OS
{
class FFile
{
public:
    FFile() = default;
    ~FFile();
    FFile(FFile&& Other) noexcept;
    FFile& operator=(FFile&& Other) noexcept;
    FFile(const FFile&) = delete;
    FFile& operator=(const FFile&) = delete;

    // Opens Path for reading without waiting (a FIFO with no writer does not block the open);
    // not inherited by child processes. Closed, with OutError, when it cannot be opened.
    static FFile OpenForReading(const char* Path, int& OutError);

    bool IsOpen() const { return Fd >= 0; }
    // The status of the open file: 0 and Out, or the error number.
    int Status(FFileStatus& Out) const;
    // Reads up to Size bytes into Buffer (an interrupted read is retried): the bytes read, 0 at
    // the end, -1 with OutError.
    std::ptrdiff_t Read(void* Buffer, std::size_t Size, int& OutError) const;

private:
    explicit FFile(int InFd) : Fd(InFd) {}
    int Fd = -1;
};
} // namespace OS
