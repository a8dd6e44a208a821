#pragma once

// The level files built into the program, so that `umbrix play` with no level needs no files:
// the default level (Content/Levels/Default.json), its script (Default.lua) and the level it
// changes to (Second.json), byte for byte as they were when the program was built. The build
// regenerates them whenever a file changes (EmbedFiles.cmake).

#include <optional>
#include <string_view>

// The name the embedded default level goes by: in messages, and as the base of its script's
// path ("Default.lua").
inline constexpr std::string_view EmbeddedDefaultLevelName = "Default.json";

std::string_view EmbeddedDefaultLevelJson();
std::string_view EmbeddedDefaultLevelScript();

// An embedded file by its name in Content/Levels ("Default.json", "Default.lua",
// "Second.json"), matched exactly; none for any other name.
std::optional<std::string_view> FindEmbeddedLevelFile(std::string_view FileName);
