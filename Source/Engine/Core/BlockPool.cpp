#include "Engine/Core/BlockPool.h"

#if defined(__SANITIZE_ADDRESS__)
#define UMBRIX_BLOCK_POOL_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UMBRIX_BLOCK_POOL_PASS_THROUGH 1
#endif
#endif
#ifndef UMBRIX_BLOCK_POOL_PASS_THROUGH
#define UMBRIX_BLOCK_POOL_PASS_THROUGH 0
#endif

namespace BlockPool
{
namespace
{
constexpr std::size_t NumClasses = MaxBlock / Step;

struct FFreeBlock
{
    FFreeBlock* Next;
};

// Trivially destructible, so that it stays usable while the thread's other thread_local and
// static objects are destroyed (a world destroyed at exit frees its actions then); FDrain gives
// the blocks back when the thread ends and sends every later free straight to the heap.
struct FLists
{
    FFreeBlock* Heads[NumClasses];
    std::size_t Kept;
    bool bClosed;
};
thread_local FLists Lists{};

struct FDrain
{
    ~FDrain()
    {
        for (FFreeBlock*& Head : Lists.Heads)
        {
            while (Head != nullptr)
            {
                FFreeBlock* Next = Head->Next;
                ::operator delete(Head);
                Head = Next;
            }
        }
        Lists.Kept = 0;
        Lists.bClosed = true;
    }
};
thread_local FDrain Drain;

std::size_t ClassOf(std::size_t Size)
{
    return (Size - 1) / Step;
}
} // namespace

void* Allocate(std::size_t Size)
{
    if (UMBRIX_BLOCK_POOL_PASS_THROUGH || Size == 0 || Size > MaxBlock)
    {
        return ::operator new(Size);
    }
    const std::size_t Class = ClassOf(Size);
    if (FFreeBlock* Block = Lists.Heads[Class])
    {
        Lists.Heads[Class] = Block->Next;
        Lists.Kept -= (Class + 1) * Step;
        return Block;
    }
    return ::operator new((Class + 1) * Step);
}

void Free(void* Block, std::size_t Size) noexcept
{
    if (Block == nullptr)
    {
        return;
    }
    if (UMBRIX_BLOCK_POOL_PASS_THROUGH || Size == 0 || Size > MaxBlock || Lists.bClosed)
    {
        ::operator delete(Block);
        return;
    }
    const std::size_t Class = ClassOf(Size);
    const std::size_t Bytes = (Class + 1) * Step;
    if (Lists.Kept + Bytes > MaxKeptBytes)
    {
        ::operator delete(Block);
        return;
    }
    // Named here, so that the thread's drain exists (to give the blocks back) once it keeps one.
    static_cast<void>(&Drain);
    auto* Free = static_cast<FFreeBlock*>(Block);
    Free->Next = Lists.Heads[Class];
    Lists.Heads[Class] = Free;
    Lists.Kept += Bytes;
}

std::size_t GetKeptBytes()
{
    return Lists.Kept;
}
} // namespace BlockPool
