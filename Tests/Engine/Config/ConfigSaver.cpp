// A process that saves one config file in a loop, for the tests of processes sharing a config
// folder: ConfigSaver <config dir> <writer name> <seconds>. Each save sets the key <writer name>
// to the save's number and a padding key to a long value (so a write takes long enough to be
// interrupted). Exits 1 on the first save that fails, printing why.

#include "Engine/Config/ConfigCache.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

int main(int Argc, char** Argv)
{
    if (Argc != 4)
    {
        std::cerr << "usage: ConfigSaver <config dir> <writer name> <seconds>\n";
        return 2;
    }
    FConfigCache& Cache = FConfigCache::Get();
    Cache.SetConfigDir(Argv[1]);
    const FString Writer = Argv[2];
    const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(Argv[3]));
    for (int64 Save = 1; std::chrono::steady_clock::now() < End; ++Save)
    {
        FConfigEdit Count{Writer, false, {std::to_string(Save)}, {}};
        FConfigEdit Padding{Writer + "Padding", false, {FString(64 * 1024, 'p')}, {}};
        const FConfigResult Result = Cache.Save("Shared", "/Script/Test.Shared", {Count, Padding});
        if (!Result.Succeeded())
        {
            std::cerr << Result.ToString();
            return 1;
        }
    }
    return 0;
}
