#pragma once

// FText: display text, as shown to players. Unlike FString it knows whether it is culture
// invariant (never looked up for translation). Culture-aware number formatting and ordered
// argument patterns live in Core/TextFormatter.h.

#include "Engine/Core/Name.h"

class FText
{
public:
    FText() = default;

    static FText FromString(FString Text);
    static FText FromName(FName Name) { return FromString(Name.ToString()); }
    // Text that is never translated: patterns, numbers, names shown as they are.
    static FText AsCultureInvariant(FString Text);
    static const FText& GetEmpty();

    const FString& ToString() const { return Display; }
    bool IsEmpty() const { return Display.empty(); }
    bool IsCultureInvariant() const { return bCultureInvariant; }

    // Same display string (case-sensitive), whatever the flags.
    bool EqualTo(const FText& Other) const { return Display == Other.Display; }
    friend bool operator==(const FText& A, const FText& B) { return A.EqualTo(B); }

private:
    FString Display;
    bool bCultureInvariant = false;
};
