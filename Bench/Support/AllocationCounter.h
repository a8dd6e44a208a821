#pragma once

// Counts heap allocations at the level of malloc: this library defines malloc, calloc, realloc,
// the aligned allocators and free for the whole program (forwarding to glibc's own), so it sees
// C, C++ (operator new allocates through malloc), Lua's allocator and every library's
// allocations alike. Link it into a benchmark program only.

#include <cstdint>

namespace AllocationCounter
{
// Allocations (malloc, calloc, aligned allocations, and realloc calls that allocate) made by
// every thread since the program started.
std::uint64_t Count();

// Called on every counted allocation, on the allocating thread, before the allocation is made
// (null: none). A hook must not allocate through malloc unless it guards against its own
// re-entry; FrameAllocationBench uses one to record where steady frames allocate.
using FHook = void (*)();
void SetHook(FHook Hook);

// Counts the allocations of a stretch of code: construct before, read Allocations() after.
class FScope
{
public:
    FScope() : Start(Count()) {}
    std::uint64_t Allocations() const { return Count() - Start; }

private:
    std::uint64_t Start;
};
} // namespace AllocationCounter
