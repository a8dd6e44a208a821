#pragma once

// FKey: a key, mouse button, gamepad button or axis, named as content writes it ("SpaceBar",
// "LeftMouseButton", "Gamepad_RightTrigger"). Content reads and writes a key as its name.

#include "Engine/Object/ClassBuilder.h"

struct FKey
{
    DECLARE_USTRUCT(FKey)

    FKey() = default;
    FKey(FName InKeyName) : KeyName(InKeyName) {}
    FKey(const char* InKeyName) : KeyName(InKeyName) {}

    FName GetFName() const { return KeyName; }
    bool IsValid() const { return !KeyName.IsNone(); }
    friend bool operator==(const FKey& A, const FKey& B) { return A.KeyName == B.KeyName; }

    FName KeyName;
};
