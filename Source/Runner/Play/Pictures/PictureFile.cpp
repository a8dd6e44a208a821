#include "Runner/Play/Pictures/PictureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

TResult<void> WritePictureFile(const FString& Path, const FString& Text)
{
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return TResult<void>::Error(EErrorKind::Io,
                                    Path + ": cannot write the picture: " + std::strerror(errno));
    }
    const bool bWritten = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
    const bool bClosed = std::fclose(File) == 0;
    if (!bWritten || !bClosed)
    {
        return TResult<void>::Error(EErrorKind::Io, Path + ": cannot write the picture");
    }
    return TResult<void>::Ok();
}
