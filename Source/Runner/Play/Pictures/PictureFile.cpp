#include "Runner/Play/Pictures/PictureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WritePictureFile(const FString& Path, const FString& Text, FString& OutError)
{
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        OutError = Path + ": cannot write the picture: " + std::strerror(errno);
        return false;
    }
    const bool bWritten = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
    const bool bClosed = std::fclose(File) == 0;
    if (!bWritten || !bClosed)
    {
        OutError = Path + ": cannot write the picture";
        return false;
    }
    return true;
}
