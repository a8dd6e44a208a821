#pragma once

// UEnum: a reflected enumeration. Namespaced enums register each entry as "EName::Entry"; the
// registry appends the generated last entry "EName::EName_MAX" with the next value.

#include "Engine/Object/Field.h"

#include <utility>
#include <vector>

class UEnum final : public UField
{
public:
    UEnum(FName InName, UPackage* InPackage, std::vector<std::pair<FName, int64>> InEntries);

    int32 NumEnums() const { return static_cast<int32>(Entries.size()); }
    // "EMySoundClass::SFX" by index; None out of range.
    FName GetNameByIndex(int32 Index) const;
    int64 GetValueByIndex(int32 Index) const;
    // The text after "::" ("SFX"); "None" for an index outside the entries.
    FString GetNameStringByIndex(int32 Index) const;
    // Index of an entry by its full or short name, ignoring case; INDEX_NONE when unknown.
    int32 GetIndexByNameString(std::string_view EntryName) const;
    // Value of an entry by its full or short name; INDEX_NONE when unknown.
    int64 GetValueByNameString(std::string_view EntryName) const;
    // The prefix every entry of a plain enum starts with ("MOVE_" of MOVE_Walking, "IE_" of
    // IE_Pressed); empty for a namespaced enum and when the entries share none.
    std::string_view GetSharedPrefix() const { return SharedPrefix; }
    // Index of the entry content names: by its full name, its short name, or its name without the
    // shared prefix ("Walking" for MOVE_Walking), ignoring case; INDEX_NONE when none fits.
    int32 FindIndexByAnyName(std::string_view EntryName) const;
    // Index of the entry with that value; INDEX_NONE when none has it.
    int32 GetIndexByValue(int64 Value) const;
    // The largest value, the generated last entry's.
    int64 GetMaxEnumValue() const;

private:
    std::vector<std::pair<FName, int64>> Entries;
    FString SharedPrefix;
};

// An enum held in one byte, as reflected enum properties and parameters store it.
template <typename TEnum>
class TEnumAsByte
{
public:
    constexpr TEnumAsByte() = default;
    constexpr TEnumAsByte(TEnum InValue) : Value(static_cast<uint8>(InValue)) {}
    constexpr explicit TEnumAsByte(int32 InValue) : Value(static_cast<uint8>(InValue)) {}
    constexpr operator TEnum() const { return static_cast<TEnum>(Value); }
    constexpr TEnum GetValue() const { return static_cast<TEnum>(Value); }
    constexpr uint8 GetIntValue() const { return Value; }
    constexpr bool operator==(TEnum Other) const { return Value == static_cast<uint8>(Other); }
    constexpr bool operator==(const TEnumAsByte&) const = default;

private:
    uint8 Value = 0;
};

// StaticEnum<E>() returns the registered UEnum of a C++ enum; UMBRIX_ENUM declares it.
template <typename TEnum>
UEnum* StaticEnum();
