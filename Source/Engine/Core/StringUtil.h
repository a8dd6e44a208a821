#pragma once

// Case-insensitive string helpers. The engine lowers each character before comparing; names and
// content are ASCII in practice, so lowering is ASCII lowering (other bytes compare as they are).

#include "Engine/Core/CoreTypes.h"

#include <string_view>

namespace StringUtil
{
constexpr char ToLower(char C)
{
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

bool EqualsIgnoreCase(std::string_view A, std::string_view B);

// True when Needle occurs anywhere in Haystack, ignoring case. An empty needle always occurs.
bool ContainsIgnoreCase(std::string_view Haystack, std::string_view Needle);

FString ToLowerCopy(std::string_view S);

std::string_view Trim(std::string_view S);
} // namespace StringUtil
