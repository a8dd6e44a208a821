/*
 * Checks that an output path can be written and, later, writes a whole text to it.
 * CheckPictureFile asks for the path's status, then for write access to the file or, for a new
 * one, to its folder. WritePictureFile opens the file and writes it in one go. Both treat standard
 * output apart and build their failures in CannotWrite.
 */
#include "Runner/Play/Pictures/PictureFile.h"

#include "Engine/Core/OS/FileStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
TResult<void> CannotWrite(const FString& Path, std::string_view What, int Error)
{
    FString Message = Path + ": cannot write the " + FString(What);
    // Error 0 means that no system reason is known; the message then ends after What.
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
    OS::FFileStatus Status;
    const int StatusError = OS::PathStatus(Path.c_str(), Status);
    if (StatusError == 0)
    {
        if (Status.bDirectory)
        {
            return CannotWrite(Path, What, EISDIR);
        }
        const int Error = OS::CheckWritable(Path.c_str(), false);
        return Error == 0 ? TResult<void>::Ok() : CannotWrite(Path, What, Error);
    }
    // ENOENT alone means a file not there yet; another error is final.
    if (StatusError != ENOENT)
    {
        return CannotWrite(Path, What, StatusError);
    }
    // A new file: its folder must be there and take files.
    const std::filesystem::path Folder = std::filesystem::path(Path).parent_path();
    // A bare name such as "map.svg" has no parent path, so the working folder is checked.
    const FString FolderText = Folder.empty() ? FString(".") : Folder.string();
    const int Error = OS::CheckWritable(FolderText.c_str(), true);
    return Error == 0 ? TResult<void>::Ok() : CannotWrite(Path, What, Error);
}

TResult<void> WritePictureFile(const FString& Path, const FString& Text, std::string_view What)
{
    if (IsStandardOutput(Path))
    {
        const bool bWritten = std::fwrite(Text.data(), 1, Text.size(), stdout) == Text.size();
        // The flush brings out a failure that buffering would hide until exit.
        return bWritten && std::fflush(stdout) == 0 ? TResult<void>::Ok()
                                                    : CannotWrite("standard output", What, 0);
    }
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return CannotWrite(Path, What, errno);
    }
    const bool bWritten = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
    // Closed even after a short write, to release the handle; buffered text may fail only here.
    const bool bClosed = std::fclose(File) == 0;
    if (!bWritten || !bClosed)
    {
        return CannotWrite(Path, What, 0);
    }
    return TResult<void>::Ok();
}
