#pragma once

// Where a benchmark's counted frames allocate: with UMBRIX_ALLOC_TRACE=N in the environment, the
// call stack of every allocation (counted at the level of malloc, AllocationCounter.h) is
// recorded while armed, into storage made beforehand, so the hook allocates nothing itself; at
// the end the N stacks that allocated most are printed on standard error, as addresses in the
// program (`addr2line -f -C -i -e build-dev/bin/PROGRAM 0x...` names them), each with the frames
// it allocated in (counted from 0 at the first BeginFrame). A frame's stacks are kept only if the
// frame turns out to be one that counts; what is recorded between frames is forgotten.

#include <cstddef>
#include <vector>

class FAllocationTracer
{
public:
    // The tracer, armed, when UMBRIX_ALLOC_TRACE is set; null otherwise.
    static FAllocationTracer* Create();

    // Starts a frame, forgetting what was recorded since the last frame that counted.
    void BeginFrame()
    {
        Used = Kept;
        ++Frame;
    }
    // Keeps the frame's stacks when bCounted, forgets them otherwise.
    void EndFrame(bool bCounted)
    {
        if (bCounted)
        {
            Kept = Used;
        }
        else
        {
            Used = Kept;
        }
    }
    // Prints the stacks that allocated most, and disarms.
    void Report();

private:
    static constexpr int MaxDepth = 16;
    static constexpr size_t MaxStacks = 200'000;
    struct FStack
    {
        void* Frames[MaxDepth];
        int Depth;
        int Frame;
    };

    static void OnAllocation();

    static inline FAllocationTracer* Instance = nullptr;
    std::vector<FStack> Stacks;
    size_t Used = 0;
    size_t Kept = 0;
    int Frame = -1; // the frame being recorded
    int NumTop = 10;
};
