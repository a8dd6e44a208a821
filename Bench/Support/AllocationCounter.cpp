#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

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

// Counting by caller (CountLibrariesApart).
std::atomic<bool> GSplit{false};
std::atomic<std::uint64_t> GLibraryAllocations{0};
const char* const* GLibraryNames = nullptr;
int GLibraryNameCount = 0;

enum class ECodeOf : unsigned char
{
    Runtime,
    Library,
    Program,
};

bool BaseNameStartsWith(const char* Path, const char* Prefix)
{
    const char* Base = std::strrchr(Path, '/');
    Base = Base != nullptr ? Base + 1 : Path;
    return std::strncmp(Base, Prefix, std::strlen(Prefix)) == 0;
}

ECodeOf ClassifyFile(const char* Path)
{
    if (Path == nullptr || Path[0] == '\0')
    {
        return ECodeOf::Program; // the executable
    }
    for (const char* Runtime :
         {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux", "libpthread.so"})
    {
        if (BaseNameStartsWith(Path, Runtime))
        {
            return ECodeOf::Runtime;
        }
    }
    const char* Base = std::strrchr(Path, '/');
    Base = Base != nullptr ? Base + 1 : Path;
    for (int I = 0; I < GLibraryNameCount; ++I)
    {
        if (std::strstr(Base, GLibraryNames[I]) != nullptr)
        {
            return ECodeOf::Library;
        }
    }
    return ECodeOf::Program;
}

// Whose code Address is in: the loaded file's class, cached per thread by the file's mapping.
ECodeOf CodeOf(void* Address)
{
    struct FCached
    {
        std::uintptr_t Start = 0;
        std::uintptr_t End = 0;
        ECodeOf Of = ECodeOf::Program;
    };
    thread_local FCached Cache[16];
    thread_local unsigned Next = 0;
    const auto At = reinterpret_cast<std::uintptr_t>(Address);
    for (const FCached& Entry : Cache)
    {
        if (At >= Entry.Start && At < Entry.End)
        {
            return Entry.Of;
        }
    }
    dl_find_object Found{};
    if (_dl_find_object(Address, &Found) != 0)
    {
        return ECodeOf::Library; // generated code (Mesa's shaders) lies in no loaded file
    }
    FCached& Entry = Cache[Next++ % 16];
    Entry.Start = reinterpret_cast<std::uintptr_t>(Found.dlfo_map_start);
    Entry.End = reinterpret_cast<std::uintptr_t>(Found.dlfo_map_end);
    Entry.Of = ClassifyFile(Found.dlfo_link_map != nullptr ? Found.dlfo_link_map->l_name : nullptr);
    return Entry.Of;
}

// Caller: the return address in the allocation function, in the code that called it.
bool IsLibraryCaller(void* Caller)
{
    const ECodeOf Of = CodeOf(Caller);
    if (Of != ECodeOf::Runtime)
    {
        return Of == ECodeOf::Library;
    }
    // Called through the runtime (operator new, strdup): the first frame beyond it decides.
    thread_local bool bUnwinding = false;
    if (bUnwinding)
    {
        return false; // the unwinder's own allocation (none after the warm-up)
    }
    bUnwinding = true;
    void* Frames[64];
    const int Depth = backtrace(Frames, 64);
    bUnwinding = false;
    int I = 0;
    while (I < Depth && Frames[I] != Caller)
    {
        ++I;
    }
    for (; I < Depth; ++I)
    {
        if (const ECodeOf Frame = CodeOf(Frames[I]); Frame != ECodeOf::Runtime)
        {
            return Frame == ECodeOf::Library;
        }
    }
    return false;
}

void CountOne(void* Caller)
{
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    if (GSplit.load(std::memory_order_relaxed) && IsLibraryCaller(Caller))
    {
        GLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
    }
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

void AllocationCounter::CountLibrariesApart(const char* const* Names, int NameCount)
{
    GLibraryNames = Names;
    GLibraryNameCount = NameCount;
    void* Warm[4];
    backtrace(Warm, 4); // loads the unwinder now rather than inside an allocation
    GSplit.store(true);
}

std::uint64_t AllocationCounter::LibraryCount()
{
    return GLibraryAllocations.load(std::memory_order_relaxed);
}

void AllocationCounter::SetHook(FHook Hook)
{
    GHook.store(Hook, std::memory_order_relaxed);
}

extern "C"
{
    void* malloc(std::size_t Size)
    {
        CountOne(__builtin_return_address(0));
        void* Block = __libc_malloc(Size);
        Held(Block);
        return Block;
    }

    void* calloc(std::size_t Count, std::size_t Size)
    {
        CountOne(__builtin_return_address(0));
        void* Block = __libc_calloc(Count, Size);
        Held(Block);
        return Block;
    }

    void* realloc(void* Block, std::size_t Size)
    {
        // Growing or shrinking a block in place still asks the allocator for memory.
        if (Size != 0)
        {
            CountOne(__builtin_return_address(0));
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
        CountOne(__builtin_return_address(0));
        void* Block = __libc_memalign(Alignment, Size);
        Held(Block);
        return Block;
    }

    void* aligned_alloc(std::size_t Alignment, std::size_t Size)
    {
        CountOne(__builtin_return_address(0));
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
        CountOne(__builtin_return_address(0));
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
