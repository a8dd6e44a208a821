#include "Engine/Core/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FString ErrnoText(int Error)
{
    return std::strerror(Error);
}

TResult<void> IoError(const FString& Path, const FString& What)
{
    return TResult<void>::Error(EErrorKind::Io,
                                Path + ": not saved (" + What + "); the previous file is unchanged");
}

// The file a write to Path replaces: Path itself, or the end of its chain of symbolic links.
std::filesystem::path ResolveTarget(const std::filesystem::path& Path)
{
    std::error_code Error;
    std::filesystem::path Current = Path;
    // A bounded walk: a cycle of links ends here rather than looping.
    for (int Hop = 0; Hop < 40 && std::filesystem::is_symlink(Current, Error); ++Hop)
    {
        const std::filesystem::path Next = std::filesystem::read_symlink(Current, Error);
        if (Error)
        {
            break;
        }
        Current = Next.is_absolute() ? Next : Current.parent_path() / Next;
    }
    return Current;
}

constexpr std::string_view TemporaryMark = ".tmp-";
// mkostemp's six characters.
constexpr size_t UniqueLength = 6;

bool IsTemporaryOf(std::string_view Name, std::string_view FileName)
{
    if (Name.size() != FileName.size() + TemporaryMark.size() + UniqueLength ||
        Name.substr(0, FileName.size()) != FileName ||
        Name.substr(FileName.size(), TemporaryMark.size()) != TemporaryMark)
    {
        return false;
    }
    for (const char C : Name.substr(FileName.size() + TemporaryMark.size()))
    {
        const bool bAlnum = (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
        if (!bAlnum)
        {
            return false;
        }
    }
    return true;
}

bool SameFile(const struct stat& A, const struct stat& B)
{
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// Creates and locks a new temporary file from Template (rewritten with the name made). A cleaner
// may remove a file between its creation and its lock; the writer then sees that the name no
// longer leads to its file and makes another.
int CreateLockedTemporary(FString& Template, int& OutError)
{
    const FString Pattern = Template;
    for (int Attempt = 0; Attempt < 16; ++Attempt)
    {
        Template = Pattern;
        // mkostemp opens with O_EXCL: two writers never share a temporary file.
        const int Fd = ::mkostemp(Template.data(), O_CLOEXEC);
        if (Fd < 0)
        {
            OutError = errno;
            return -1;
        }
        int Locked = ::flock(Fd, LOCK_EX);
        while (Locked != 0 && errno == EINTR)
        {
            Locked = ::flock(Fd, LOCK_EX);
        }
        if (Locked != 0)
        {
            // A file system without flock: no cleaner can lock (and so remove) the file either.
            return Fd;
        }
        struct stat Opened = {};
        struct stat Named = {};
        if (::fstat(Fd, &Opened) == 0 && ::lstat(Template.c_str(), &Named) == 0 && SameFile(Opened, Named))
        {
            return Fd;
        }
        ::close(Fd);
    }
    OutError = EAGAIN;
    return -1;
}

bool WriteAll(int Fd, std::string_view Bytes, int& OutError)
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
            OutError = Written < 0 ? errno : ENOSPC;
            return false;
        }
        Bytes.remove_prefix(static_cast<size_t>(Written));
    }
    return true;
}
} // namespace

namespace AtomicFile
{
TResult<void> Write(const FString& Path, std::string_view Bytes)
{
    const std::filesystem::path Target = ResolveTarget(Path);
    const std::filesystem::path Folder = Target.has_parent_path() ? Target.parent_path() : ".";
    std::error_code FolderError;
    if (Target != std::filesystem::path(Path))
    {
        // A link is followed, never extended: its target's folder must be there.
        if (!std::filesystem::is_directory(Folder, FolderError))
        {
            return IoError(Path, "it is a symbolic link to " + Target.string() +
                                     ", in a folder that does not exist");
        }
    }
    else
    {
        std::filesystem::create_directories(Folder, FolderError);
        if (FolderError)
        {
            return IoError(Path, "cannot create folder " + Folder.string() + ": " + FolderError.message());
        }
    }
    RemoveStaleTemporaries(Target.string());

    FString Template = Target.string() + FString(TemporaryMark) + "XXXXXX";
    int CreateError = 0;
    // Locked until it is closed: while this process lives, no cleaner takes it for litter.
    const int Fd = CreateLockedTemporary(Template, CreateError);
    if (Fd < 0)
    {
        return IoError(Path, "cannot create a temporary file in " + Folder.string() + ": " +
                                 ErrnoText(CreateError));
    }
    struct stat Existing = {};
    const mode_t Mode = ::stat(Target.c_str(), &Existing) == 0 ? (Existing.st_mode & 07777) : 0644;

    int Error = 0;
    FString Step;
    if (::fchmod(Fd, Mode) != 0)
    {
        Error = errno, Step = "chmod";
    }
    else if (!WriteAll(Fd, Bytes, Error))
    {
        Step = "write";
    }
    else if (::fsync(Fd) != 0)
    {
        Error = errno, Step = "flush";
    }
    // Renamed while still open and locked, so no cleaner removes it in between. The data was
    // flushed, so closing afterwards cannot lose it.
    if (Step.empty() && std::rename(Template.c_str(), Target.c_str()) != 0)
    {
        Error = errno, Step = "rename";
    }
    if (!Step.empty())
    {
        ::unlink(Template.c_str());
        ::close(Fd);
        return IoError(Path, Step + ": " + ErrnoText(Error));
    }
    ::close(Fd);
    // Make the rename itself durable.
    const int FolderFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FolderFd >= 0)
    {
        ::fsync(FolderFd);
        ::close(FolderFd);
    }
    return TResult<void>::Ok();
}

int32 RemoveStaleTemporaries(const FString& Path)
{
    const std::filesystem::path Target = ResolveTarget(Path);
    const std::filesystem::path Folder = Target.has_parent_path() ? Target.parent_path() : ".";
    const FString FileName = Target.filename().string();
    std::error_code Error;
    std::filesystem::directory_iterator It(Folder, Error);
    int32 Removed = 0;
    for (; !Error && It != std::filesystem::directory_iterator(); It.increment(Error))
    {
        const FString Name = It->path().filename().string();
        if (!IsTemporaryOf(Name, FileName))
        {
            continue;
        }
        const FString Candidate = It->path().string();
        const int Fd = ::open(Candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (Fd < 0)
        {
            continue;
        }
        struct stat Opened = {};
        struct stat Named = {};
        // Not locked: its writer is gone (a live writer holds the lock until it renames or
        // removes the file). The name must still lead to the file locked, or it is another's.
        if (::fstat(Fd, &Opened) == 0 && S_ISREG(Opened.st_mode) && Opened.st_uid == ::geteuid() &&
            ::flock(Fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(Candidate.c_str(), &Named) == 0 &&
            SameFile(Opened, Named) && ::unlink(Candidate.c_str()) == 0)
        {
            ++Removed;
        }
        ::close(Fd);
    }
    return Removed;
}

TResult<FFolderLock> FFolderLock::Acquire(const FString& Folder, std::string_view LockName,
                                          double TimeoutSeconds)
{
    std::error_code FolderError;
    std::filesystem::create_directories(Folder, FolderError);
    const FString LockPath = (std::filesystem::path(Folder) / LockName).string();
    const int Fd = ::open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (Fd < 0)
    {
        return TResult<FFolderLock>::Error(EErrorKind::Io,
                                           "cannot open lock file " + LockPath + ": " + ErrnoText(errno));
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(TimeoutSeconds);
    while (::flock(Fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int Error = errno;
        if ((Error != EWOULDBLOCK && Error != EINTR) || std::chrono::steady_clock::now() >= Deadline)
        {
            ::close(Fd);
            return TResult<FFolderLock>::Error(
                Error == EWOULDBLOCK ? EErrorKind::Limit : EErrorKind::Io,
                "cannot lock " + LockPath + ": " +
                    (Error == EWOULDBLOCK ? FString("held by another process") : ErrnoText(Error)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FFolderLock(Fd);
}

FFolderLock::FFolderLock(FFolderLock&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}

FFolderLock& FFolderLock::operator=(FFolderLock&& Other) noexcept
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

FFolderLock::~FFolderLock()
{
    // Closing the descriptor releases the lock.
    if (Fd >= 0)
    {
        ::close(Fd);
    }
}
} // namespace AtomicFile
