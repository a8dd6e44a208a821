#pragma once

// Reading a whole file that content names (a level, a script): only a regular file is read. A
// FIFO, a device or a folder is refused at once, never waited on, and a file that grows past
// MaxSize while it is read is refused too.

#include "Engine/Core/CoreTypes.h"

#include <filesystem>

enum class ERegularFileError : uint8
{
    None,
    // No such file (or a dangling symbolic link).
    Missing,
    IsFolder,
    // A FIFO, a socket, a device.
    NotRegular,
    TooLarge,
    // Opening or reading failed otherwise; Why says how.
    CannotRead,
};

struct FRegularFileRead
{
    ERegularFileError Error = ERegularFileError::None;
    // The system's reason for CannotRead ("Permission denied").
    FString Why;
    FString Text;

    explicit operator bool() const { return Error == ERegularFileError::None; }
};

FRegularFileRead ReadRegularFile(const std::filesystem::path& Path, size_t MaxSize = SIZE_MAX);
