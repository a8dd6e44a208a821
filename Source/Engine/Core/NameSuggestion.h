#pragma once

// "Did you mean" for mistyped names (in level files, scripts, the command line): the closest of a
// set of known names.

#include "Engine/Core/CoreTypes.h"

#include <string_view>
#include <vector>

// " (did you mean 'LiftBase'?)" when one of Candidates is within a few edits of Wrong (ignoring
// case) and Wrong has three letters or more, the closest (the first of equals in Candidates'
// order); otherwise an empty string.
FString SuggestName(std::string_view Wrong, const std::vector<FString>& Candidates);

// Edits (insertions, deletions, substitutions, swaps of two neighbouring letters) between A and
// B, ignoring ASCII case.
size_t EditDistanceIgnoreCase(std::string_view A, std::string_view B);
