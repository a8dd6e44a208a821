#pragma once

// The heap of the search over crossings (PortalCorridor.h): a node's estimated total and the node
// in one integer, which orders as the pair (total, node) does, in a heap of four children a node.
// Inline: the search's inner loop runs them.

#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

#include <algorithm>
#include <cstring>

namespace NavPortals
{
// The float's bits turned so that they sort as the float, above the node: one integer compare per
// step of the heap, not a pair's.
inline uint64 HeapKey(float Total, int32 Node)
{
    uint32 Bits = 0;
    std::memcpy(&Bits, &Total, sizeof(Bits));
    Bits = (Bits & 0x80000000u) != 0 ? ~Bits : Bits | 0x80000000u;
    return (uint64{Bits} << 32) | static_cast<uint32>(Node);
}
inline int32 HeapNode(uint64 Key)
{
    return static_cast<int32>(static_cast<uint32>(Key & 0xFFFFFFFFu));
}

// A heap of keys, the least on top, four children a node, in memory reserved beforehand
// (push_back never grows it during a query). The search pushes far more than it pops, and a
// pushed key (weighted, the estimate falls faster than the cost grows) tends to rise to the top,
// so the shallower tree pays. Keys leave in the order of their values whatever the heap's shape,
// so the search settles the same crossings as with any other heap.
constexpr size_t HeapArity = 4;
inline void HeapPush(TArray<uint64>& Heap, uint64 Key)
{
    size_t Hole = Heap.size();
    Heap.push_back(Key);
    uint64* Keys = Heap.data();
    while (Hole > 0)
    {
        const size_t Parent = (Hole - 1) / HeapArity;
        if (Keys[Parent] <= Key)
        {
            break;
        }
        Keys[Hole] = Keys[Parent];
        Hole = Parent;
    }
    Keys[Hole] = Key;
}
// The least key, taken off the heap (which must not be empty).
inline uint64 HeapPop(TArray<uint64>& Heap)
{
    uint64* Keys = Heap.data();
    const uint64 Top = Keys[0];
    const size_t Count = Heap.size() - 1;
    const uint64 Last = Keys[Count];
    Heap.pop_back();
    size_t Hole = 0;
    for (size_t First = 1; First < Count; First = Hole * HeapArity + 1)
    {
        size_t Least = First;
        for (size_t Child = First + 1; Child < std::min(First + HeapArity, Count); ++Child)
        {
            if (Keys[Child] < Keys[Least])
            {
                Least = Child;
            }
        }
        if (Last <= Keys[Least])
        {
            break;
        }
        Keys[Hole] = Keys[Least];
        Hole = Least;
    }
    if (Count > 0)
    {
        Keys[Hole] = Last;
    }
    return Top;
}
} // namespace NavPortals
