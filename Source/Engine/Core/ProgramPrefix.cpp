#include "Engine/Core/ProgramPrefix.h"

#include "Engine/Core/OS/Process.h"

namespace
{
FString FindPrefix()
{
    FString Program = OS::ExecutablePath();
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
