#include "Runner/Play/Pictures/PictureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
TResult<void> CannotWrite(const FString& Path, std::string_view What, int Error)
{
    FString Message = Path + ": cannot write the " + FString(What);
    if (Error != 0)
    {
        Message += ": " + FString(std::strerror(Error));
    }
    return TResult<void>::Error(EErrorKind::Io, Message);
}
} // namespace

TResult<void> CheckPictureFile(const FString& Path, std::string_view What)
{
    if (IsStandardOutput(Path))
    {
        return TResult<void>::Ok();
    }
    struct stat Status
    {
    };
    if (::stat(Path.c_str(), &Status) == 0)
    {
        if (S_ISDIR(Status.st_mode))
        {
            return CannotWrite(Path, What, EISDIR);
        }
        return ::access(Path.c_str(), W_OK) == 0 ? TResult<void>::Ok() : CannotWrite(Path, What, errno);
    }
    if (errno != ENOENT)
    {
        return CannotWrite(Path, What, errno);
    }
    // A new file: its folder must be there and take files.
    const std::filesystem::path Folder = std::filesystem::path(Path).parent_path();
    const FString FolderText = Folder.empty() ? FString(".") : Folder.string();
    return ::access(FolderText.c_str(), W_OK | X_OK) == 0 ? TResult<void>::Ok()
                                                          : CannotWrite(Path, What, errno);
}

TResult<void> WritePictureFile(const FString& Path, const FString& Text, std::string_view What)
{
    if (IsStandardOutput(Path))
    {
        const bool bWritten = std::fwrite(Text.data(), 1, Text.size(), stdout) == Text.size();
        return bWritten && std::fflush(stdout) == 0 ? TResult<void>::Ok()
                                                    : CannotWrite("standard output", What, 0);
    }
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return CannotWrite(Path, What, errno);
    }
    const bool bWritten = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
    const bool bClosed = std::fclose(File) == 0;
    if (!bWritten || !bClosed)
    {
        return CannotWrite(Path, What, 0);
    }
    return TResult<void>::Ok();
}
