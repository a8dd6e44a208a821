#include "Engine/Object/Enum.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>

UEnum::UEnum(FName InName, UPackage* InPackage, std::vector<std::pair<FName, int64>> InEntries)
    : UField(InName, InPackage), Entries(std::move(InEntries))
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
    const FString& Full = Entries[static_cast<size_t>(Index)].first.ToString();
    const size_t Separator = Full.find("::");
    return Separator == FString::npos ? Full : Full.substr(Separator + 2);
}

int32 UEnum::GetIndexByNameString(std::string_view EntryName) const
{
    for (int32 I = 0; I < NumEnums(); ++I)
    {
        if (StringUtil::EqualsIgnoreCase(Entries[static_cast<size_t>(I)].first.ToString(), EntryName) ||
            StringUtil::EqualsIgnoreCase(GetNameStringByIndex(I), EntryName))
        {
            return I;
        }
    }
    return INDEX_NONE;
}

int64 UEnum::GetValueByNameString(std::string_view EntryName) const
{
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
    int64 Max = 0;
    for (const auto& Entry : Entries)
    {
        Max = std::max(Max, Entry.second);
    }
    return Max;
}
