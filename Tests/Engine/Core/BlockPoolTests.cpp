#include "Engine/Core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool bPassThrough = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool bPassThrough = true;
#else
constexpr bool bPassThrough = false;
#endif
#else
constexpr bool bPassThrough = false;
#endif

struct FBase : FPooledAllocation
{
    virtual ~FBase() = default;
    int32_t Value = 1;
};
struct FDerived : FBase
{
    char Payload[200] = {};
};
// What the pool keeps for one FDerived: its size class's full block.
constexpr std::size_t DerivedBlockBytes =
    (sizeof(FDerived) + BlockPool::Step - 1) / BlockPool::Step * BlockPool::Step;
} // namespace

TEST(BlockPool, AFreedBlockServesTheNextObjectOfItsSizeClass)
{
    if (bPassThrough)
    {
        GTEST_SKIP() << "under AddressSanitizer every block goes to the heap";
    }
    // Deleted through the base: the sized delete gets the derived size and keeps it in its class.
    FBase* First = new FDerived;
    void* const Address = First;
    delete First;
    const std::size_t Kept = BlockPool::GetKeptBytes();
    EXPECT_GE(Kept, sizeof(FDerived));

    FBase* Small = new FBase; // another class: not that block
    EXPECT_NE(static_cast<void*>(Small), Address);
    FBase* Second = new FDerived;
    EXPECT_EQ(static_cast<void*>(Second), Address);
    EXPECT_EQ(BlockPool::GetKeptBytes(), Kept - DerivedBlockBytes);
    delete Second;
    delete Small;
}

TEST(BlockPool, KeepsAtMostItsBoundAndPassesLargeBlocksThrough)
{
    std::vector<void*> Blocks;
    const std::size_t Count = 2 * BlockPool::MaxKeptBytes / BlockPool::MaxBlock;
    for (std::size_t I = 0; I < Count; ++I)
    {
        Blocks.push_back(BlockPool::Allocate(BlockPool::MaxBlock));
    }
    void* const Large = BlockPool::Allocate(BlockPool::MaxBlock + 1);
    for (void* Block : Blocks)
    {
        BlockPool::Free(Block, BlockPool::MaxBlock);
    }
    const std::size_t KeptBefore = BlockPool::GetKeptBytes();
    BlockPool::Free(Large, BlockPool::MaxBlock + 1);
    EXPECT_LE(KeptBefore, BlockPool::MaxKeptBytes);
    EXPECT_EQ(BlockPool::GetKeptBytes(), KeptBefore);
    if (!bPassThrough)
    {
        EXPECT_GT(KeptBefore, BlockPool::MaxKeptBytes - BlockPool::MaxBlock);
    }
}

TEST(BlockPool, ABlockFreedOnAnotherThreadJoinsThatThreadsLists)
{
    FBase* Object = new FDerived;
    std::size_t KeptOnThread = 0;
    std::thread Other(
        [&]
        {
            delete Object;
            KeptOnThread = BlockPool::GetKeptBytes();
        });
    Other.join();
    EXPECT_EQ(KeptOnThread, bPassThrough ? 0 : DerivedBlockBytes);
}
