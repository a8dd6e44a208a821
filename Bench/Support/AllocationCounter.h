#pragma once

// Counts heap allocations at the level of malloc: this library defines malloc, calloc, realloc,
// the aligned allocators and free for the whole program (forwarding to glibc's own), so it sees
// C, C++ (operator new allocates through malloc), Lua's allocator and every library's
// allocations alike. Link it into a benchmark program only.
//
// It also keeps the bytes held in heap blocks, and their peak: each block counts its usable size
// (malloc_usable_size) plus the word of bookkeeping glibc keeps before it, so the figures are
// what the blocks take of the heap, rounding included.

#include <cstdint>

namespace AllocationCounter
{
// Allocations (malloc, calloc, aligned allocations, and realloc calls that allocate) made by
// every thread since the program started.
std::uint64_t Count();

// Bytes held in blocks allocated since the program started and not freed (every thread).
std::int64_t HeldBytes();
// The most HeldBytes() has been since the last ResetPeak (or the program's start).
std::int64_t PeakBytes();
// Starts a new peak at what is held now.
void ResetPeak();

// Called on every counted allocation, on the allocating thread, before the allocation is made
// (null: none). A hook must not allocate through malloc unless it guards against its own
// re-entry; FrameAllocationBench uses one to record where steady frames allocate.
using FHook = void (*)();
void SetHook(FHook Hook);

// Counting by caller: once CountLibrariesApart is called, every allocation is also put down to the
// code that asked for it, the first frame of its call stack outside the C and C++ runtimes (libc,
// libstdc++, libgcc_s, the loader): when that frame lies in a loaded file whose base name contains
// one of Names (say "libSDL2", "libGL", "libX11", "_dri"), or in code outside every loaded file (the
// shader code Mesa generates), the allocation is the libraries'; else it is the program's own (the
// engine, its modules and the other libraries it calls, Lua, Bullet, Recast, ICU). A library that
// calls back into the program (an event filter) and allocates there counts as the program's.
// Names must outlive the counting. The runtimes' own stacks are unwound only when an allocation
// comes from one of them (operator new, strdup), so code that allocates little stays fast.
void CountLibrariesApart(const char* const* Names, int NameCount);
// Of Count(), the allocations put down to the libraries since CountLibrariesApart (0 before).
std::uint64_t LibraryCount();

// Counts the allocations of a stretch of code: construct before, read Allocations() after.
class FScope
{
public:
    FScope() : Start(Count()) {}
    std::uint64_t Allocations() const { return Count() - Start; }

private:
    std::uint64_t Start;
};

// The same by caller (CountLibrariesApart): the program's own allocations of a stretch of code,
// and the libraries'.
class FSplitScope
{
public:
    FSplitScope() : Start(Count()), LibraryStart(LibraryCount()) {}
    std::uint64_t LibraryAllocations() const { return LibraryCount() - LibraryStart; }
    std::uint64_t OwnAllocations() const { return Count() - Start - LibraryAllocations(); }

private:
    std::uint64_t Start;
    std::uint64_t LibraryStart;
};

// The peak of the bytes a stretch of code held above what was held before it: construct
// before, read PeakAbove() after. Single-threaded use: it restarts the process-wide peak.
class FPeakScope
{
public:
    FPeakScope() : Start(HeldBytes()) { ResetPeak(); }
    std::int64_t PeakAbove() const { return PeakBytes() - Start; }
    std::int64_t HeldAbove() const { return HeldBytes() - Start; }

private:
    std::int64_t Start;
};
} // namespace AllocationCounter
