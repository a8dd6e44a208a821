#pragma once

// TArray: the engine's dynamic array. It is std::vector; reflected arrays are reached through
// FArrayProperty and FScriptArrayHelper.

#include <vector>

template <typename T>
using TArray = std::vector<T>;
