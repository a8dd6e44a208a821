#include "Runner/Level/LevelPlace.h"

#include "Runner/Level/LevelJson.h"

#include <algorithm>
#include <cstring>
#include <ostream>

std::shared_ptr<const FLevelPlaces> FLevelPlaces::Literal(FString Text)
{
    auto Places = std::make_shared<FLevelPlaces>(std::move(Text));
    Places->bLiteral = true;
    return Places;
}

FLevelPlaces::FSpan FLevelPlaces::Keep(std::string_view Part)
{
    if (Part.empty())
    {
        return {};
    }
    constexpr size_t RecentParts = 64; // a power of two
    if (Recent.empty())
    {
        Recent.resize(RecentParts);
    }
    // Parts that repeat differ from others in their size or their last bytes ("/actors/12",
    // "/class"), so those are hashed: a miss only keeps the part again.
    uint64 Last = 0;
    const size_t Tail = std::min<size_t>(Part.size(), sizeof(Last));
    if (Tail > 0)
    {
        std::memcpy(&Last, Part.data() + Part.size() - Tail, Tail);
    }
    const uint64 Hash = ((Last ^ Part.size()) * 0x9E3779B97F4A7C15ull) >> 32;
    FSpan& Slot = Recent[Hash & (RecentParts - 1)];
    if (View(Slot) == Part)
    {
        return Slot;
    }
    // A part joins the last block while the block stays within BlockSize, so an offset fits
    // BlockShift bits (a level file has at most 16 MiB: lines, columns, blocks and sizes fit the
    // rest). Blocks start at 1 KiB, for the many small levels, and double.
    constexpr size_t BlockSize = size_t(1) << BlockShift;
    if (Pointers.empty() ||
        Pointers.back().size() + Part.size() > std::min(Pointers.back().capacity(), BlockSize))
    {
        const size_t Size = std::min(BlockSize, size_t(1024) << std::min<size_t>(Pointers.size(), 6));
        Pointers.emplace_back().reserve(std::max(Size, Part.size()));
    }
    FString& Block = Pointers.back();
    Slot = {static_cast<uint32>((Pointers.size() - 1) << BlockShift | Block.size()),
            static_cast<uint32>(Part.size())};
    Block += Part;
    return Slot;
}

uint32 FLevelPlaces::Add(size_t Line, size_t Column, std::initializer_list<std::string_view> Parts)
{
    FEntry Entry{static_cast<uint32>(Line), static_cast<uint32>(Column), {}, {}};
    if (Parts.size() > 0)
    {
        Entry.Head = Keep(*Parts.begin());
    }
    if (Parts.size() == 2)
    {
        Entry.Tail = Keep(*(Parts.begin() + 1));
    }
    else if (Parts.size() > 2)
    {
        Scratch.clear();
        for (auto Part = Parts.begin() + 1; Part != Parts.end(); ++Part)
        {
            Scratch += *Part;
        }
        Entry.Tail = Keep(Scratch);
    }
    Entries.push_back(Entry);
    return static_cast<uint32>(Entries.size() - 1);
}

FString FLevelPlaces::Text(uint32 Index) const
{
    if (bLiteral)
    {
        return FileName;
    }
    const FEntry& Entry = Entries[Index];
    FString Out = LevelJson::FormatPosition(FileName, Entry.Line, Entry.Column);
    Out += View(Entry.Head);
    Out += View(Entry.Tail);
    return Out;
}

std::string_view FLevelPlaces::View(FSpan Span) const
{
    if (Span.Size == 0)
    {
        return {};
    }
    const FString& Block = Pointers[Span.Start >> BlockShift];
    return std::string_view(Block).substr(Span.Start & ((1u << BlockShift) - 1), Span.Size);
}

std::ostream& operator<<(std::ostream& Out, const FLevelPlace& Place)
{
    return Out << Place.ToString();
}
