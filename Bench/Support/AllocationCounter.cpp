#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <malloc.h>

// glibc's allocator under its own names: what the definitions below forward to.
extern "C"
{
    void* __libc_malloc(std::size_t Size);
    void* __libc_calloc(std::size_t Count, std::size_t Size);
    void* __libc_realloc(void* Block, std::size_t Size);
    void* __libc_memalign(std::size_t Alignment, std::size_t Size);
    void __libc_free(void* Block);
}

namespace
{
std::atomic<std::uint64_t> GAllocations{0};
std::atomic<AllocationCounter::FHook> GHook{nullptr};
std::atomic<std::int64_t> GHeld{0};
std::atomic<std::int64_t> GPeak{0};

// The heap a block takes: its usable size and glibc's size word before it.
std::int64_t BlockBytes(void* Block)
{
    return Block == nullptr ? 0 : static_cast<std::int64_t>(malloc_usable_size(Block) + sizeof(std::size_t));
}

void Held(void* Block)
{
    if (Block == nullptr)
    {
        return;
    }
    const std::int64_t Bytes = BlockBytes(Block);
    const std::int64_t Now = GHeld.fetch_add(Bytes, std::memory_order_relaxed) + Bytes;
    std::int64_t Peak = GPeak.load(std::memory_order_relaxed);
    while (Now > Peak && !GPeak.compare_exchange_weak(Peak, Now, std::memory_order_relaxed))
    {
    }
}

void Released(void* Block)
{
    GHeld.fetch_sub(BlockBytes(Block), std::memory_order_relaxed);
}

void CountOne()
{
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    if (const AllocationCounter::FHook Hook = GHook.load(std::memory_order_relaxed))
    {
        Hook();
    }
}
} // namespace

std::uint64_t AllocationCounter::Count()
{
    return GAllocations.load(std::memory_order_relaxed);
}

std::int64_t AllocationCounter::HeldBytes()
{
    return GHeld.load(std::memory_order_relaxed);
}

std::int64_t AllocationCounter::PeakBytes()
{
    return GPeak.load(std::memory_order_relaxed);
}

void AllocationCounter::ResetPeak()
{
    GPeak.store(GHeld.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void AllocationCounter::SetHook(FHook Hook)
{
    GHook.store(Hook, std::memory_order_relaxed);
}

extern "C"
{
    void* malloc(std::size_t Size)
    {
        CountOne();
        void* Block = __libc_malloc(Size);
        Held(Block);
        return Block;
    }

    void* calloc(std::size_t Count, std::size_t Size)
    {
        CountOne();
        void* Block = __libc_calloc(Count, Size);
        Held(Block);
        return Block;
    }

    void* realloc(void* Block, std::size_t Size)
    {
        // Growing or shrinking a block in place still asks the allocator for memory.
        if (Size != 0)
        {
            CountOne();
        }
        const std::int64_t Before = BlockBytes(Block);
        void* Moved = __libc_realloc(Block, Size);
        // A failed realloc keeps the old block; realloc(Block, 0) frees it.
        if (Moved != nullptr || Size == 0)
        {
            GHeld.fetch_sub(Before, std::memory_order_relaxed);
            Held(Moved);
        }
        return Moved;
    }

    void free(void* Block)
    {
        Released(Block);
        __libc_free(Block);
    }

    void* memalign(std::size_t Alignment, std::size_t Size)
    {
        CountOne();
        void* Block = __libc_memalign(Alignment, Size);
        Held(Block);
        return Block;
    }

    void* aligned_alloc(std::size_t Alignment, std::size_t Size)
    {
        CountOne();
        void* Block = __libc_memalign(Alignment, Size);
        Held(Block);
        return Block;
    }

    int posix_memalign(void** Out, std::size_t Alignment, std::size_t Size)
    {
        if (Alignment < sizeof(void*) || (Alignment & (Alignment - 1)) != 0)
        {
            return EINVAL;
        }
        CountOne();
        void* Block = __libc_memalign(Alignment, Size);
        Held(Block);
        if (Block == nullptr && Size != 0)
        {
            return ENOMEM;
        }
        *Out = Block;
        return 0;
    }
}
