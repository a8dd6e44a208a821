#pragma once

// The JSON text of a level file: parsing with duplicate keys and nesting depth checked, syntax
// errors and content errors placed by line and column (counted in characters, from 1; a byte
// order mark takes no column), and the checks a text must pass before it is parsed. Used by
// the level reader (LevelFile.cpp); the JSON library stays behind this header.

#include "Engine/Core/CoreTypes.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace LevelJson
{
// Ordered, so that entries and properties keep the order of the file.
using FJson = nlohmann::ordered_json;

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// "FileName:line:column: " for the byte at Offset of Text.
FString AtPosition(std::string_view FileName, std::string_view Text, size_t Offset);
// "FileName:line:column: Pointer", placing the value a JSON pointer names (or, for a missing
// key, the deepest value on its way) in Text, which parsed as JSON.
FString AtPointer(std::string_view FileName, std::string_view Text, std::string_view Pointer);
// Offset of the first byte that is not well-formed UTF-8 (overlong forms, surrogates and code
// points above U+10FFFF included), or npos.
size_t FindInvalidUtf8(std::string_view Text);
// Parses Text into Out; on failure sets Error to the full message, placed in FileName.
bool Parse(std::string_view Text, std::string_view FileName, FJson& Out, FString& Error);
} // namespace LevelJson
