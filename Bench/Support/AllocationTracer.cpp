// FAllocationTracer (see AllocationTracer.h).

#include "AllocationTracer.h"

#include "AllocationCounter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <execinfo.h>
#include <iostream>
#include <map>
#include <string>
#include <utility>

FAllocationTracer* FAllocationTracer::Create()
{
    const char* Top = std::getenv("UMBRIX_ALLOC_TRACE");
    if (Top == nullptr)
    {
        return nullptr;
    }
    static FAllocationTracer Tracer;
    Tracer.NumTop = std::max(1, std::atoi(Top));
    Tracer.Stacks.resize(MaxStacks);
    void* Warm[4];
    backtrace(Warm, 4); // loads the unwinder now rather than inside the hook
    Instance = &Tracer;
    AllocationCounter::SetHook(&OnAllocation);
    return &Tracer;
}

void FAllocationTracer::Report()
{
    AllocationCounter::SetHook(nullptr);
    struct FSite
    {
        uint64_t Count = 0;
        std::vector<int> Frames; // ascending, each once
    };
    std::map<std::string, FSite> Sites;
    Used = Kept;
    for (size_t I = 0; I < Used; ++I)
    {
        std::string Key;
        char** Symbols = backtrace_symbols(Stacks[I].Frames, Stacks[I].Depth);
        for (int J = 2; Symbols != nullptr && J < Stacks[I].Depth; ++J) // below the counter and the hook
        {
            Key += "    ";
            Key += Symbols[J];
            Key += '\n';
        }
        std::free(Symbols);
        FSite& Site = Sites[Key];
        ++Site.Count;
        if (Site.Frames.empty() || Site.Frames.back() != Stacks[I].Frame)
        {
            Site.Frames.push_back(Stacks[I].Frame);
        }
    }
    std::vector<std::pair<uint64_t, std::string>> Sorted;
    for (auto& [Key, Site] : Sites)
    {
        std::string Heading =
            std::to_string(Site.Count) + " allocations in frame" + (Site.Frames.size() > 1 ? "s" : "");
        for (size_t I = 0; I < Site.Frames.size() && I < 8; ++I)
        {
            Heading += (I == 0 ? " " : ", ") + std::to_string(Site.Frames[I]);
        }
        Heading += Site.Frames.size() > 8 ? ", ... at\n" : " at\n";
        Sorted.emplace_back(Site.Count, Heading + Key);
    }
    std::sort(Sorted.rbegin(), Sorted.rend());
    std::cerr << "allocations in counted frames: " << Used << (Used == MaxStacks ? " (storage full)" : "")
              << "\n";
    for (size_t I = 0; I < Sorted.size() && I < static_cast<size_t>(NumTop); ++I)
    {
        std::cerr << Sorted[I].second;
    }
    Used = 0;
    Kept = 0;
}

void FAllocationTracer::OnAllocation()
{
    thread_local bool bInside = false;
    FAllocationTracer* Self = Instance;
    if (bInside || Self == nullptr || Self->Used >= MaxStacks)
    {
        return;
    }
    bInside = true;
    FStack& Stack = Self->Stacks[Self->Used++];
    Stack.Depth = backtrace(Stack.Frames, MaxDepth);
    Stack.Frame = Self->Frame;
    bInside = false;
}
