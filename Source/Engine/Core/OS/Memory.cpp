#include "Engine/Core/OS/Memory.h"

#include <sys/mman.h>

namespace OS
{
void* MapMemory(std::size_t Bytes)
{
    void* Mapped = ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return Mapped == MAP_FAILED ? nullptr : Mapped;
}

void UnmapMemory(void* Start, std::size_t Bytes)
{
    ::munmap(Start, Bytes);
}

void AdviseLargePages(void* Start, std::size_t Bytes)
{
    ::madvise(Start, Bytes, MADV_HUGEPAGE);
}
} // namespace OS
