#include "Engine/AI/NavLargePages.h"

#include "Engine/Core/OS/Memory.h"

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
    void* Raw = OS::MapMemory(Mapped + LargePageBytes);
    if (Raw == nullptr)
    {
        return nullptr;
    }
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Raw);
    const uintptr_t Aligned = (Start + LargePageBytes - 1) & ~(uintptr_t{LargePageBytes} - 1);
    const uintptr_t End = Start + Mapped + LargePageBytes;
    if (Aligned > Start)
    {
        OS::UnmapMemory(Raw, Aligned - Start);
    }
    if (End > Aligned + Mapped)
    {
        OS::UnmapMemory(reinterpret_cast<void*>(Aligned + Mapped), End - (Aligned + Mapped));
    }
    void* Block = reinterpret_cast<void*>(Aligned);
    OS::AdviseLargePages(Block, Mapped); // a hint: without it the block is on 4 kB pages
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
    OS::UnmapMemory(Block, MappedBytes(Bytes));
}
} // namespace NavLargePages
