#pragma once

// Memory for the navigation's large read-mostly tables (the crossing graph's corridors, rows and
// trees, the Detour tiles' data), asked of the system in 2 MB pages where it gives them.
//
// A path query reads a few lines from each of many places across some 14 MB on the 640 m map:
// on 4 kB pages that is some tens of pages a query, likely more than the TLB keeps from one
// query to the next; on 2 MB pages the whole is a handful. A block of at least LargeBlockBytes
// is mapped on its own in whole 2 MB pages, aligned to 2 MB and marked for transparent huge
// pages (madvise: a system whose setting is "never" gives 4 kB pages, and nothing else
// changes); smaller blocks come from malloc. The rounding costs at most 2 MB a block (some 4 MB
// on the 640 m map, whose tables take 12 MB of huge pages). Blocks are only made and freed when
// the mesh is made or loaded, never during a query.

#include <cstddef>
#include <new>
#include <vector>

namespace NavLargePages
{
constexpr std::size_t LargeBlockBytes = std::size_t{1} << 20;

// Bytes from the system (null when it has none); Free takes the same Bytes back.
void* Allocate(std::size_t Bytes);
void Free(void* Block, std::size_t Bytes) noexcept;

template <typename T>
struct TAllocator
{
    using value_type = T;
    TAllocator() = default;
    template <typename U>
    TAllocator(const TAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t Count)
    {
        if (Count > static_cast<std::size_t>(-1) / sizeof(T))
        {
            throw std::bad_array_new_length();
        }
        void* Block = Allocate(Count * sizeof(T));
        if (Block == nullptr)
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(Block);
    }
    void deallocate(T* Block, std::size_t Count) noexcept { Free(Block, Count * sizeof(T)); }
    template <typename U>
    bool operator==(const TAllocator<U>&) const noexcept
    {
        return true;
    }
};
} // namespace NavLargePages

// A TArray whose large blocks lie on 2 MB pages.
template <typename T>
using TLargePageArray = std::vector<T, NavLargePages::TAllocator<T>>;
