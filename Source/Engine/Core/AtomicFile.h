#pragma once

// Files that are always whole: a reader sees either the old file or the new one, never a part,
// even when the process is killed mid-write or several processes write the same file.

#include "Engine/Core/OS/File.h"
#include "Engine/Core/Result.h"

#include <string_view>
#include <utility>

namespace AtomicFile
{
// Writes Bytes to Path: into a temporary file of a unique name (created exclusively) in the
// same folder, flushed to disk, then renamed over Path, and the folder flushed. A Path that is a
// symbolic link is written through: its target is replaced and the link kept. Missing folders
// of Path are created, never those of a link's target (a dangling link into a missing folder
// fails). The file keeps the permissions of the file it replaces (0644 when new). On failure the
// previous file is unchanged and the error (kind Io) names the path and the reason. Each write
// first removes what earlier writes of Path left behind (see RemoveStaleTemporaries).
TResult<void> Write(const FString& Path, std::string_view Bytes);

// The temporary files of writes to Path: "<file>.tmp-XXXXXX" beside the file a write replaces,
// each locked (flock) by its writer from its creation until it is renamed or removed.
//
// Removes the temporary files of Path that a killed writer left: those no live process holds the
// lock of (a writer that is alive, even stopped, keeps its file). Only regular files of this
// user with exactly that name are candidates; a writer that finds its new file removed before it
// locked it makes another. Returns how many were removed.
int32 RemoveStaleTemporaries(const FString& Path);

// An advisory lock (flock) held on a lock file in a folder while the object lives, so that
// processes sharing the folder take turns at read-modify-write. Advisory: only code that takes
// the lock waits for it.
class FFolderLock
{
public:
    // Waits up to TimeoutSeconds for the lock on Folder/LockName (created if missing). The wait
    // ends early, with an error of kind Interrupted, once the wait cancel check says so.
    static TResult<FFolderLock> Acquire(const FString& Folder, std::string_view LockName = ".lock",
                                        double TimeoutSeconds = 10.0);
    // Asked while a lock is waited for, every few milliseconds, on the waiting thread (a runner
    // ends the wait on Ctrl-C). Null: the wait runs to its timeout.
    static void SetWaitCancelCheck(bool (*Check)());

    FFolderLock(FFolderLock&& Other) noexcept;
    FFolderLock& operator=(FFolderLock&& Other) noexcept;
    FFolderLock(const FFolderLock&) = delete;
    FFolderLock& operator=(const FFolderLock&) = delete;
    ~FFolderLock();

private:
    explicit FFolderLock(OS::FFile InFile) : File(std::move(InFile)) {}
    OS::FFile File;
};
} // namespace AtomicFile
