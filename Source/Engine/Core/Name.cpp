#include "Engine/Core/Name.h"

#include "Engine/Core/StringUtil.h"

#include <deque>
#include <mutex>
#include <vector>

namespace
{
// Case-insensitive hashing and comparison (ASCII, as StringUtil::ToLower), so a lookup needs no
// lowered copy of its text: creating a name that exists allocates nothing. Registration creates
// thousands of names at start-up, most of them again and again.
struct FNoCaseHash
{
    uint64 operator()(std::string_view Text) const noexcept
    {
        uint64 Hash = 14695981039346656037ull; // FNV-1a
        for (const char C : Text)
        {
            Hash = (Hash ^ static_cast<unsigned char>(StringUtil::ToLower(C))) * 1099511628211ull;
        }
        return Hash;
    }
};

// Open addressing over the entries' indices, each slot keeping its entry's full hash: a probe
// compares text only when the hashes agree, and growing moves slots without hashing any text
// again (a node map re-hashed every key on each step of a lookup's chain and at every rehash, half
// the time of making 250k long names). At most half the slots are used.
struct FNameTable
{
    FNameTable()
    {
        // Room for the names registration makes, so the table does not grow as it fills.
        Slots.assign(4096, FSlot{});
        Insert(FNoCaseHash()(Entries.front()), 0u);
    }

    struct FSlot
    {
        uint64 Hash = 0;
        uint32 Index = NoIndex;
    };
    static constexpr uint32 NoIndex = ~0u;

    // The low bits of FNV-1a: for a table of 256 slots or more they depend on every bit of every
    // character, and names that differ in their last characters land near each other, which keeps
    // a run of such names in few cache lines.
    static size_t Home(uint64 Hash, size_t Mask) { return static_cast<size_t>(Hash) & Mask; }

    // The slot holding Text, or the empty slot where it would go.
    FSlot& Probe(std::string_view Text, uint64 Hash)
    {
        const size_t Mask = Slots.size() - 1;
        for (size_t I = Home(Hash, Mask);; I = (I + 1) & Mask)
        {
            FSlot& Slot = Slots[I];
            if (Slot.Index == NoIndex ||
                (Slot.Hash == Hash && StringUtil::EqualsIgnoreCase(Entries[Slot.Index], Text)))
            {
                return Slot;
            }
        }
    }

    void Insert(uint64 Hash, uint32 Index)
    {
        if ((Used + 1) * 2 > Slots.size())
        {
            std::vector<FSlot> Old(Slots.size() * 2);
            Old.swap(Slots);
            const size_t Mask = Slots.size() - 1;
            for (const FSlot& Slot : Old)
            {
                if (Slot.Index != NoIndex)
                {
                    size_t I = Home(Slot.Hash, Mask);
                    while (Slots[I].Index != NoIndex)
                    {
                        I = (I + 1) & Mask;
                    }
                    Slots[I] = Slot;
                }
            }
        }
        size_t I = Home(Hash, Slots.size() - 1);
        while (Slots[I].Index != NoIndex)
        {
            I = (I + 1) & (Slots.size() - 1);
        }
        Slots[I] = {Hash, Index};
        ++Used;
    }

    std::mutex Mutex;
    // A deque keeps every entry's address stable, so ToString can hand out references.
    std::deque<FString> Entries{FString("None")};
    std::vector<FSlot> Slots;
    size_t Used = 0;
};

FNameTable& Table()
{
    // Never destroyed: names are used by static objects until the process ends.
    static FNameTable* Instance = new FNameTable;
    return *Instance;
}
} // namespace

FName::FName(std::string_view Text)
{
    if (Text.empty())
    {
        return;
    }
    FNameTable& T = Table();
    std::lock_guard Lock(T.Mutex);
    const uint64 Hash = FNoCaseHash()(Text);
    if (const FNameTable::FSlot& Slot = T.Probe(Text, Hash); Slot.Index != FNameTable::NoIndex)
    {
        Index = Slot.Index;
        return;
    }
    Index = static_cast<uint32>(T.Entries.size());
    T.Entries.emplace_back(Text);
    T.Insert(Hash, Index);
}

FName FName::Find(std::string_view Text)
{
    if (Text.empty())
    {
        return FName();
    }
    FNameTable& T = Table();
    std::lock_guard Lock(T.Mutex);
    const FNameTable::FSlot& Slot = T.Probe(Text, FNoCaseHash()(Text));
    return Slot.Index == FNameTable::NoIndex ? FName() : FName(Slot.Index);
}

const FString& FName::ToString() const
{
    FNameTable& T = Table();
    std::lock_guard Lock(T.Mutex);
    return T.Entries[Index];
}
