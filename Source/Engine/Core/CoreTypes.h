#pragma once

// Fixed-width integer names used throughout the engine and the module.

#include <cstddef>
#include <cstdint>
#include <string>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

// The engine's string. UTF-8 text; case-insensitive helpers live in Core/StringUtil.h.
using FString = std::string;

// Stored as the engine stores an unused index.
inline constexpr int32 INDEX_NONE = -1;
