#include "Engine/Core/OS/FileStatus.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace OS
{
void FillStatus(const struct stat& Info, FFileStatus& Out)
{
    Out.bRegular = S_ISREG(Info.st_mode);
    Out.bDirectory = S_ISDIR(Info.st_mode);
    Out.Device = static_cast<uint64>(Info.st_dev);
    Out.Inode = static_cast<uint64>(Info.st_ino);
    Out.Owner = static_cast<uint32>(Info.st_uid);
    Out.Permissions = static_cast<uint32>(Info.st_mode & 07777);
    Out.Size = static_cast<uint64>(Info.st_size);
    Out.ModifiedNs = static_cast<int64>(Info.st_mtim.tv_sec) * 1000000000LL + Info.st_mtim.tv_nsec;
}

int PathStatus(const char* Path, FFileStatus& Out)
{
    struct stat Info = {};
    if (::stat(Path, &Info) != 0)
    {
        return errno;
    }
    FillStatus(Info, Out);
    return 0;
}

int LinkStatus(const char* Path, FFileStatus& Out)
{
    struct stat Info = {};
    if (::lstat(Path, &Info) != 0)
    {
        return errno;
    }
    FillStatus(Info, Out);
    return 0;
}

uint32 CurrentUser()
{
    return static_cast<uint32>(::geteuid());
}

int ReplaceFile(const char* From, const char* To)
{
    return std::rename(From, To) == 0 ? 0 : errno;
}

int RemoveFile(const char* Path)
{
    return ::unlink(Path) == 0 ? 0 : errno;
}

int MakeUniqueFolder(FString& Template)
{
    return ::mkdtemp(Template.data()) != nullptr ? 0 : errno;
}

int CheckWritable(const char* Path, bool bFolder)
{
    return ::access(Path, bFolder ? W_OK | X_OK : W_OK) == 0 ? 0 : errno;
}
} // namespace OS
