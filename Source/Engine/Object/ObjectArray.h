#pragma once

// The global object array: every live object has one slot, with a serial number that changes
// whenever the slot is reused (weak references compare it).

#include "Engine/Core/CoreTypes.h"

#include <vector>

class UObject;

class FUObjectArray
{
public:
    static FUObjectArray& Get();

    int32 Add(UObject* Object);
    void Remove(int32 Index);
    UObject* GetObject(int32 Index) const;
    int32 GetSerialNumber(int32 Index) const;
    // Number of slots (live objects and free slots); iterate with GetObject.
    int32 Num() const { return static_cast<int32>(Slots.size()); }

private:
    struct FSlot
    {
        UObject* Object = nullptr;
        int32 SerialNumber = 0;
    };
    std::vector<FSlot> Slots;
    std::vector<int32> FreeSlots;
};
