#pragma once

// Blocks of a few sizes kept for reuse, for objects that play makes and destroys at its own
// rate (a latent action for each leg of a move): in steady state they reach the heap only while
// their number grows, not once per object.
//
// Each thread keeps its own lists (no locking); a block freed on another thread than the one
// that made it simply joins that thread's lists, since every block of a size class has the
// class's full size. Sizes up to MaxBlock bytes, in classes of Step bytes; larger sizes, blocks
// past MaxKeptBytes on a thread, and every block under AddressSanitizer (so that a use after
// free is still reported) go straight to the global operator new and delete. A thread's blocks
// go back to the heap when the thread ends.

#include <cstddef>
#include <new>

namespace BlockPool
{
inline constexpr std::size_t Step = 16;
inline constexpr std::size_t MaxBlock = 512;
inline constexpr std::size_t MaxKeptBytes = std::size_t{1} << 20;

// A block of at least Size bytes, aligned to Step (Size > 0).
void* Allocate(std::size_t Size);
// Takes back a block from Allocate of the same Size.
void Free(void* Block, std::size_t Size) noexcept;
// Bytes the calling thread keeps for reuse now.
std::size_t GetKeptBytes();
} // namespace BlockPool

// A base that makes a class's objects come from the pool (its new and delete; derived classes
// included, each by its own size). Over-aligned classes are refused at compile time.
struct FPooledAllocation
{
    static void* operator new(std::size_t Size) { return BlockPool::Allocate(Size); }
    static void operator delete(void* Block, std::size_t Size) noexcept { BlockPool::Free(Block, Size); }
    static void* operator new(std::size_t, std::align_val_t) = delete;
    static void operator delete(void*, std::size_t, std::align_val_t) noexcept = delete;
};
