#pragma once

// Asking the memory for data before it is read, for code that knows early which scattered lines
// it will read (a path query: its tiles, rows and corridors). A prefetch never faults, so any
// address will do; it only costs the request.

#include <cstddef>
#include <cstdint>

// Asks for every 64-byte cache line that holds some of the Bytes at Data.
inline void PrefetchBytes(const void* Data, std::size_t Bytes)
{
    const std::uintptr_t Begin = reinterpret_cast<std::uintptr_t>(Data);
    for (std::uintptr_t Line = Begin & ~std::uintptr_t{63}; Line < Begin + Bytes; Line += 64)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(Line));
    }
}
