#include "Runner/Level/LevelPlace.h"

#include "Runner/Level/LevelJson.h"

#include <ostream>

uint32 FLevelPlaces::Add(size_t Line, size_t Column, std::initializer_list<std::string_view> Parts)
{
    const size_t Start = Pointers.size();
    for (const std::string_view Part : Parts)
    {
        Pointers += Part;
    }
    // A level file has at most 16 MiB, so lines, columns and its pointers' text fit 32 bits.
    Entries.push_back({static_cast<uint32>(Line), static_cast<uint32>(Column), static_cast<uint32>(Start),
                       static_cast<uint32>(Pointers.size() - Start)});
    return static_cast<uint32>(Entries.size() - 1);
}

FString FLevelPlaces::Text(uint32 Index) const
{
    const FEntry& Entry = Entries[Index];
    return LevelJson::FormatPosition(FileName, Entry.Line, Entry.Column) +
           Pointers.substr(Entry.PointerStart, Entry.PointerSize);
}

std::ostream& operator<<(std::ostream& Out, const FLevelPlace& Place)
{
    return Out << Place.ToString();
}
