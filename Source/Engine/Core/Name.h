#pragma once

// FName: an interned name (subobject, bone, event, mapping, property names). Two names are equal
// when their texts are equal ignoring case, as the engine compares them; a name keeps the letter
// case it was first created with. Comparing and copying are O(1); creating one from text costs a
// hash lookup, so per-frame code keeps its names in statics or members.

#include "Engine/Core/CoreTypes.h"

#include <functional>
#include <string_view>

class FName
{
public:
    // The empty name, "None".
    constexpr FName() = default;
    FName(std::string_view Text);
    FName(const char* Text) : FName(std::string_view(Text)) {}
    FName(const FString& Text) : FName(std::string_view(Text)) {}

    // Looks a name up without creating it; the result is None when the text was never interned.
    static FName Find(std::string_view Text);

    bool IsNone() const { return Index == 0; }
    const FString& ToString() const;
    uint32 GetIndex() const { return Index; }
    // The name whose GetIndex() gave InIndex (for caches that key names by index).
    static FName FromIndex(uint32 InIndex) { return FName(InIndex); }

    friend bool operator==(FName A, FName B) { return A.Index == B.Index; }
    friend bool operator!=(FName A, FName B) { return A.Index != B.Index; }

private:
    explicit FName(uint32 InIndex) : Index(InIndex) {}
    // Index 0 is "None"; every other index is one entry of the process-wide name table.
    uint32 Index = 0;
};

inline const FName NAME_None;

template <>
struct std::hash<FName>
{
    size_t operator()(FName N) const noexcept { return std::hash<uint32>()(N.GetIndex()); }
};
