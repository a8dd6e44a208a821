// The level loader: any text is a level or one message, never a crash; the JSON document refuses
// exactly the texts its explanation finds a mistake in.

#include "FuzzSupport.h"
#include "Runner/Level/JsonDocument.h"
#include "Runner/Level/LevelFile.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Fuzz::BuildRegistryOnce();
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const FLevelLoadResult Level = ParseLevel(Text, "Fuzz.json");
    Fuzz::Check(Level.IsOk() || !Level.GetError().Message.empty(), "a refused level says why");
    LevelJson::FJsonDocument Document;
    Fuzz::Check(Document.Parse(Text) != LevelJson::FJsonDocument::Explain(Text).has_value(),
                "the document and its explanation of a refusal agree on the text");
    return 0;
}
