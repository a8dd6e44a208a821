#include "Engine/Core/AtomicFile.h"

#include "Engine/Core/OS/File.h"
#include "Engine/Core/OS/FileStatus.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace
{
FString ErrnoText(int Error)
{
    return std::strerror(Error);
}

// FFolderLock::SetWaitCancelCheck.
std::atomic<bool (*)()> GWaitCancelCheck{nullptr};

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

// Creates and locks a new temporary file from Template (rewritten with the name made). A cleaner
// may remove a file between its creation and its lock; the writer then sees that the name no
// longer leads to its file and makes another.
OS::FFile CreateLockedTemporary(FString& Template, int& OutError)
{
    const FString Pattern = Template;
    for (int Attempt = 0; Attempt < 16; ++Attempt)
    {
        Template = Pattern;
        // Never a file another writer made: two writers never share a temporary file.
        OS::FFile File = OS::FFile::CreateUnique(Template, OutError);
        if (!File.IsOpen())
        {
            return File;
        }
        if (File.Lock(OS::FFile::ELock::Exclusive) != 0)
        {
            // A file system without flock: no cleaner can lock (and so remove) the file either.
            return File;
        }
        OS::FFileStatus Opened;
        OS::FFileStatus Named;
        if (File.Status(Opened) == 0 && OS::LinkStatus(Template.c_str(), Named) == 0 &&
            OS::IsSameFile(Opened, Named))
        {
            return File;
        }
    }
    OutError = EAGAIN;
    return OS::FFile();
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
    const OS::FFile File = CreateLockedTemporary(Template, CreateError);
    if (!File.IsOpen())
    {
        return IoError(Path, "cannot create a temporary file in " + Folder.string() + ": " +
                                 ErrnoText(CreateError));
    }
    OS::FFileStatus Existing;
    const uint32 Mode = OS::PathStatus(Target.c_str(), Existing) == 0 ? Existing.Permissions : 0644;

    int Error = 0;
    FString Step;
    if ((Error = File.SetPermissions(Mode)) != 0)
    {
        Step = "chmod";
    }
    else if ((Error = File.WriteAll(Bytes)) != 0)
    {
        Step = "write";
    }
    else if ((Error = File.Sync()) != 0)
    {
        Step = "flush";
    }
    // Renamed while still open and locked, so no cleaner removes it in between. The data was
    // flushed, so closing afterwards cannot lose it.
    if (Step.empty() && (Error = OS::ReplaceFile(Template.c_str(), Target.c_str())) != 0)
    {
        Step = "rename";
    }
    if (!Step.empty())
    {
        OS::RemoveFile(Template.c_str());
        return IoError(Path, Step + ": " + ErrnoText(Error));
    }
    // Make the rename itself durable (the temporary file is closed when File goes).
    int FolderOpenError = 0;
    if (const OS::FFile FolderFile = OS::FFile::OpenFolder(Folder.c_str(), FolderOpenError);
        FolderFile.IsOpen())
    {
        FolderFile.Sync();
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
        int OpenError = 0;
        const OS::FFile File = OS::FFile::OpenForReadingNoLinks(Candidate.c_str(), OpenError);
        if (!File.IsOpen())
        {
            continue;
        }
        OS::FFileStatus Opened;
        OS::FFileStatus Named;
        // Not locked: its writer is gone (a live writer holds the lock until it renames or
        // removes the file). The name must still lead to the file locked, or it is another's.
        if (File.Status(Opened) == 0 && Opened.bRegular && Opened.Owner == OS::CurrentUser() &&
            File.Lock(OS::FFile::ELock::TryExclusive) == 0 && OS::LinkStatus(Candidate.c_str(), Named) == 0 &&
            OS::IsSameFile(Opened, Named) && OS::RemoveFile(Candidate.c_str()) == 0)
        {
            ++Removed;
        }
    }
    return Removed;
}

TResult<FFolderLock> FFolderLock::Acquire(const FString& Folder, std::string_view LockName,
                                          double TimeoutSeconds)
{
    std::error_code FolderError;
    std::filesystem::create_directories(Folder, FolderError);
    const FString LockPath = (std::filesystem::path(Folder) / LockName).string();
    int OpenError = 0;
    OS::FFile File = OS::FFile::OpenOrCreate(LockPath.c_str(), OpenError);
    if (!File.IsOpen())
    {
        return TResult<FFolderLock>::Error(EErrorKind::Io,
                                           "cannot open lock file " + LockPath + ": " + ErrnoText(OpenError));
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(TimeoutSeconds);
    for (int Error = File.Lock(OS::FFile::ELock::TryExclusive); Error != 0;
         Error = File.Lock(OS::FFile::ELock::TryExclusive))
    {
        if ((Error != EWOULDBLOCK && Error != EINTR) || std::chrono::steady_clock::now() >= Deadline)
        {
            return TResult<FFolderLock>::Error(
                Error == EWOULDBLOCK ? EErrorKind::Limit : EErrorKind::Io,
                "cannot lock " + LockPath + ": " +
                    (Error == EWOULDBLOCK ? FString("held by another process") : ErrnoText(Error)));
        }
        if (bool (*Cancel)() = GWaitCancelCheck.load(); Cancel != nullptr && Cancel())
        {
            return TResult<FFolderLock>::Error(EErrorKind::Interrupted,
                                               "cannot lock " + LockPath + ": the wait was interrupted");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FFolderLock(std::move(File));
}

FFolderLock::FFolderLock(FFolderLock&& Other) noexcept = default;

FFolderLock& FFolderLock::operator=(FFolderLock&& Other) noexcept = default;

// Closing the file releases the lock.
FFolderLock::~FFolderLock() = default;

void FFolderLock::SetWaitCancelCheck(bool (*Check)())
{
    GWaitCancelCheck.store(Check);
}
} // namespace AtomicFile
