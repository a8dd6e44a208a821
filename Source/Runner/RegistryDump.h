#pragma once

// `umbrix registry [--json]`: the reflection registry as content authors read it.

#include <iosfwd>

namespace Runner
{
// One JSON object: packages, classes (with properties, defaults and functions), enums, structs.
void WriteRegistryJson(std::ostream& Out);
// The same, as readable text.
void WriteRegistryText(std::ostream& Out);
} // namespace Runner
