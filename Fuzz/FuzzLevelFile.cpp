// The level loader: any text is a level or one message, never a crash.

#include "FuzzSupport.h"
#include "Runner/Level/LevelFile.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Fuzz::BuildRegistryOnce();
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const FLevelLoadResult Level = ParseLevel(Text, "Fuzz.json");
    Fuzz::Check(Level.IsOk() || !Level.GetError().Message.empty(), "a refused level says why");
    return 0;
}
