#include "Engine/Core/ProgramPrefix.h"

#include <unistd.h>

namespace
{
FString FindPrefix()
{
    // A plain readlink: std::filesystem::read_symlink stats the link first and grows its buffer,
    // which showed in the start-up of every command.
    char Buffer[4096];
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer, sizeof(Buffer));
    if (Length <= 0 || static_cast<size_t>(Length) >= sizeof(Buffer))
    {
        return FString();
    }
    FString Program(Buffer, static_cast<size_t>(Length));
    // <prefix>/bin/<program>: drop the program's name, then its folder.
    for (int Level = 0; Level < 2; ++Level)
    {
        const size_t Slash = Program.find_last_of('/');
        if (Slash == FString::npos)
        {
            return FString();
        }
        Program.resize(Slash);
        if (Program.empty())
        {
            return FString("/"); // the root folder is its own parent
        }
    }
    return Program;
}
} // namespace

namespace ProgramPrefix
{
const FString& Get()
{
    static const FString Prefix = FindPrefix();
    return Prefix;
}
} // namespace ProgramPrefix
