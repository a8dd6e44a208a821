#pragma once

// Open files as the operating system holds them: a descriptor closed when its FFile goes.
// Errors are the system's error numbers (<cerrno>), 0 for none, as in FileStatus.h.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/OS/FileStatus.h"

#include <cstddef>
#include <string_view>
#include <vector>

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

    // Every open below is not inherited by child processes; a file that cannot be opened is
    // closed, with OutError.
    //
    // Opens Path for reading without waiting (a FIFO with no writer does not block the open).
    static FFile OpenForReading(const char* Path, int& OutError);
    // The same, but a symbolic link is refused (ELOOP) rather than followed.
    static FFile OpenForReadingNoLinks(const char* Path, int& OutError);
    // Opens Path for reading and writing, made (permissions 0644) when it is not there.
    static FFile OpenOrCreate(const char* Path, int& OutError);
    // Opens the folder Path itself (to flush its entries).
    static FFile OpenFolder(const char* Path, int& OutError);
    // Makes a new file from Template, whose last six characters "XXXXXX" become unique ones (the
    // name made is written there): never one another process made at the same time.
    static FFile CreateUnique(FString& Template, int& OutError);

    bool IsOpen() const { return Fd >= 0; }
    // The status of the open file: 0 and Out, or the error number.
    int Status(FFileStatus& Out) const;
    // Reads up to Size bytes into Buffer (an interrupted read is retried): the bytes read, 0 at
    // the end, -1 with OutError.
    std::ptrdiff_t Read(void* Buffer, std::size_t Size, int& OutError) const;
    // Writes all of Bytes (interrupted writes are retried): 0, or the error number (ENOSPC when
    // the system takes nothing).
    int WriteAll(std::string_view Bytes) const;
    // The same into a pipe whose reader may have gone: EPIPE comes back as an error instead of
    // the signal (SIGPIPE) that would end the process, which is held back on this thread for the
    // write and taken away.
    int WriteAllToPipe(std::string_view Bytes) const;
    // Sets the permission bits (07777): 0 or the error number.
    int SetPermissions(uint32 Permissions) const;
    // Flushes the file's data and status to its device: 0 or the error number.
    int Sync() const;

    enum class ELock
    {
        Exclusive,    // waits until no one else holds it (a wait cut by a signal goes on)
        TryExclusive, // EWOULDBLOCK at once when someone else holds it
    };
    // Locks the whole file for this descriptor (an advisory lock between processes, released
    // when the file is closed): 0 or the error number.
    int Lock(ELock Kind) const;

private:
    friend int32 SpawnWithInputPipe(const std::vector<FString>& Args, FFile& OutInput, int& OutError);
    explicit FFile(int InFd) : Fd(InFd) {}
    int Fd = -1;
};
} // namespace OS
