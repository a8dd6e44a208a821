#pragma once

// Files as the operating system describes them: type, identity, times, access. Errors are the
// system's error numbers (ENOENT, EACCES, ...; <cerrno>), 0 for none, so that callers word them
// with std::strerror as they wish.

#include "Engine/Core/CoreTypes.h"

namespace OS
{
struct FFileStatus
{
    bool bRegular = false;
    bool bDirectory = false;
    uint64 Device = 0;
    uint64 Inode = 0;
    uint32 Owner = 0;
    // Permission bits (07777).
    uint32 Permissions = 0;
    uint64 Size = 0;
    // Last modification, nanoseconds since the epoch.
    int64 ModifiedNs = 0;
};

// The status of the file Path names, links followed: 0 and Out, or the error number.
int PathStatus(const char* Path, FFileStatus& Out);

// 0 when the calling process may write into Path (a file), or create files in it and enter it
// (a folder, bFolder); else the error number.
int CheckWritable(const char* Path, bool bFolder);
} // namespace OS
