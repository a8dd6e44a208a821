#include "Engine/AI/NavLargePages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace NavLargePages
{
namespace
{
constexpr std::size_t LargePageBytes = std::size_t{2} << 20;
// A large block takes whole 2 MB pages.
std::size_t MappedBytes(std::size_t Bytes)
{
    return (Bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
}
} // namespace

void* Allocate(std::size_t Bytes)
{
    if (Bytes < LargeBlockBytes)
    {
        return std::malloc(std::max<std::size_t>(Bytes, 1));
    }
    // Map 2 MB more than needed, keep the part from the first 2 MB boundary, give the rest back.
    const std::size_t Mapped = MappedBytes(Bytes);
    void* Raw =
        mmap(nullptr, Mapped + LargePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Raw == MAP_FAILED)
    {
        return nullptr;
    }
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Raw);
    const uintptr_t Aligned = (Start + LargePageBytes - 1) & ~(uintptr_t{LargePageBytes} - 1);
    const uintptr_t End = Start + Mapped + LargePageBytes;
    if (Aligned > Start)
    {
        munmap(Raw, Aligned - Start);
    }
    if (End > Aligned + Mapped)
    {
        munmap(reinterpret_cast<void*>(Aligned + Mapped), End - (Aligned + Mapped));
    }
    void* Block = reinterpret_cast<void*>(Aligned);
    madvise(Block, Mapped, MADV_HUGEPAGE); // a hint: without it the block is on 4 kB pages
    return Block;
}

void Free(void* Block, std::size_t Bytes) noexcept
{
    if (Block == nullptr)
    {
        return;
    }
    if (Bytes < LargeBlockBytes)
    {
        std::free(Block);
        return;
    }
    munmap(Block, MappedBytes(Bytes));
}
} // namespace NavLargePages
