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

// The same for Path itself when it is a symbolic link (lstat).
int LinkStatus(const char* Path, FFileStatus& Out);

// Two statuses of the same file (device and inode).
inline bool IsSameFile(const FFileStatus& A, const FFileStatus& B)
{
    return A.Device == B.Device && A.Inode == B.Inode;
}

// The user the process acts as (its effective user id), to compare with FFileStatus::Owner.
uint32 CurrentUser();

// Renames From to To, replacing To at once (readers see the old file or the new one, never
// neither): 0 or the error number.
int ReplaceFile(const char* From, const char* To);

// Removes the name Path: 0 or the error number.
int RemoveFile(const char* Path);

// Makes a new folder (permissions 0700) from Template, whose last six characters "XXXXXX" become
// unique ones (the name made is written there): never one another process made at the same time.
// 0 or the error number (EINVAL when Template does not end in "XXXXXX").
int MakeUniqueFolder(FString& Template);

// 0 when the calling process may write into Path (a file), or create files in it and enter it
// (a folder, bFolder); else the error number.
int CheckWritable(const char* Path, bool bFolder);
} // namespace OS
