#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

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

void AllocationCounter::SetHook(FHook Hook)
{
    GHook.store(Hook, std::memory_order_relaxed);
}

extern "C"
{
    void* malloc(std::size_t Size)
    {
        CountOne();
        return __libc_malloc(Size);
    }

    void* calloc(std::size_t Count, std::size_t Size)
    {
        CountOne();
        return __libc_calloc(Count, Size);
    }

    void* realloc(void* Block, std::size_t Size)
    {
        // Growing or shrinking a block in place still asks the allocator for memory.
        if (Size != 0)
        {
            CountOne();
        }
        return __libc_realloc(Block, Size);
    }

    void free(void* Block)
    {
        __libc_free(Block);
    }

    void* memalign(std::size_t Alignment, std::size_t Size)
    {
        CountOne();
        return __libc_memalign(Alignment, Size);
    }

    void* aligned_alloc(std::size_t Alignment, std::size_t Size)
    {
        CountOne();
        return __libc_memalign(Alignment, Size);
    }

    int posix_memalign(void** Out, std::size_t Alignment, std::size_t Size)
    {
        if (Alignment < sizeof(void*) || (Alignment & (Alignment - 1)) != 0)
        {
            return EINVAL;
        }
        CountOne();
        void* Block = __libc_memalign(Alignment, Size);
        if (Block == nullptr && Size != 0)
        {
            return ENOMEM;
        }
        *Out = Block;
        return 0;
    }
}
