#pragma once

// Memory straight from the operating system: page mappings, for blocks the allocator should not
// hold (large tables on 2 MB pages).

#include <cstddef>

namespace OS
{
// Bytes of zeroed, readable and writable memory mapped at a page boundary; null when the system
// gives none.
void* MapMemory(std::size_t Bytes);
// Gives back Bytes at Start, part of a mapping (page-aligned).
void UnmapMemory(void* Start, std::size_t Bytes);
// A hint that Bytes at Start (2 MB aligned) should lie on large pages; nothing happens where the
// system has none.
void AdviseLargePages(void* Start, std::size_t Bytes);
} // namespace OS
