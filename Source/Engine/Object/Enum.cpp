/*
 * Answers name, value and index queries on a reflected enum by scanning its entry list in order,
 * so the first match wins. The shared prefix is worked out once, at construction, and serves
 * FindIndexByAnyName as a last way to match a name.
 */
#include "Engine/Object/Enum.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>

namespace
{
// The text after "::" of a namespaced entry name, or the whole name.
std::string_view ShortName(std::string_view Full)
{
    const size_t Separator = Full.find("::");
    return Separator == std::string_view::npos ? Full : Full.substr(Separator + 2);
}

// Takes the first entry's text up to and including its first underscore as the candidate, so
// MOVE_Walking gives "MOVE_". A single entry that doesn't start with it, compared with case,
// leaves the enum without a prefix.
std::string_view FindSharedPrefix(const std::vector<std::pair<FName, int64>>& Entries)
{
    if (Entries.empty())
    {
        return {};
    }
    const std::string_view First = Entries.front().first.ToString();
    const size_t Underscore = First.find('_');
    if (Underscore == std::string_view::npos || First.find("::") != std::string_view::npos)
    {
        return {};
    }
    const std::string_view Prefix = First.substr(0, Underscore + 1);
    for (const auto& Entry : Entries)
    {
        if (!Entry.first.ToString().starts_with(Prefix))
        {
            return {};
        }
    }
    return Prefix;
}
} // namespace

// SharedPrefix reads Entries, so Entries must stay declared before it in the class: members
// initialize in declaration order.
UEnum::UEnum(FName InName, UPackage* InPackage, std::vector<std::pair<FName, int64>> InEntries)
    : UField(InName, InPackage), Entries(std::move(InEntries)), SharedPrefix(FindSharedPrefix(Entries))
{
}

FName UEnum::GetNameByIndex(int32 Index) const
{
    return Index >= 0 && Index < NumEnums() ? Entries[static_cast<size_t>(Index)].first : NAME_None;
}

int64 UEnum::GetValueByIndex(int32 Index) const
{
    return Index >= 0 && Index < NumEnums() ? Entries[static_cast<size_t>(Index)].second : INDEX_NONE;
}

FString UEnum::GetNameStringByIndex(int32 Index) const
{
    if (Index < 0 || Index >= NumEnums())
    {
        return "None";
    }
    return FString(ShortName(Entries[static_cast<size_t>(Index)].first.ToString()));
}

int32 UEnum::GetIndexByNameString(std::string_view EntryName) const
{
    for (int32 I = 0; I < NumEnums(); ++I)
    {
        const std::string_view Full = Entries[static_cast<size_t>(I)].first.ToString();
        if (StringUtil::EqualsIgnoreCase(Full, EntryName) ||
            StringUtil::EqualsIgnoreCase(ShortName(Full), EntryName))
        {
            return I;
        }
    }
    return INDEX_NONE;
}

int32 UEnum::FindIndexByAnyName(std::string_view EntryName) const
{
    // Full and short names are tried over the whole list first, so they win over a match that
    // needs the prefix removed.
    const int32 Found = GetIndexByNameString(EntryName);
    if (Found != INDEX_NONE || SharedPrefix.empty())
    {
        return Found;
    }
    for (int32 I = 0; I < NumEnums(); ++I)
    {
        const std::string_view Full = Entries[static_cast<size_t>(I)].first.ToString();
        // Every entry is known to start with the prefix, so the cut stays in range: "MOVE_Walking"
        // loses five characters and matches "walking".
        if (StringUtil::EqualsIgnoreCase(Full.substr(SharedPrefix.size()), EntryName))
        {
            return I;
        }
    }
    return INDEX_NONE;
}

int64 UEnum::GetValueByNameString(std::string_view EntryName) const
{
    // An unknown name passes INDEX_NONE on as the index, which the range check in GetValueByIndex
    // turns into an INDEX_NONE result.
    return GetValueByIndex(GetIndexByNameString(EntryName));
}

int32 UEnum::GetIndexByValue(int64 Value) const
{
    for (int32 I = 0; I < NumEnums(); ++I)
    {
        if (Entries[static_cast<size_t>(I)].second == Value)
        {
            return I;
        }
    }
    return INDEX_NONE;
}

int64 UEnum::GetMaxEnumValue() const
{
    // Starting at zero means an enum with no entries, or with only negative values, reports 0.
    int64 Max = 0;
    for (const auto& Entry : Entries)
    {
        Max = std::max(Max, Entry.second);
    }
    return Max;
}
