#include "Engine/Object/ObjectArray.h"

#include "Engine/Object/WeakObjectPtr.h"

FUObjectArray& FUObjectArray::Get()
{
    // Never destroyed: objects may outlive static destruction order.
    static FUObjectArray* Instance = new FUObjectArray;
    return *Instance;
}

int32 FUObjectArray::Add(UObject* Object)
{
    if (!FreeSlots.empty())
    {
        const int32 Index = FreeSlots.back();
        FreeSlots.pop_back();
        Slots[static_cast<size_t>(Index)].Object = Object;
        return Index;
    }
    Slots.push_back({Object, 1});
    return static_cast<int32>(Slots.size() - 1);
}

void FUObjectArray::Remove(int32 Index)
{
    FSlot& Slot = Slots[static_cast<size_t>(Index)];
    Slot.Object = nullptr;
    ++Slot.SerialNumber;
    FreeSlots.push_back(Index);
}

UObject* FUObjectArray::GetObject(int32 Index) const
{
    return Index >= 0 && Index < Num() ? Slots[static_cast<size_t>(Index)].Object : nullptr;
}

int32 FUObjectArray::GetSerialNumber(int32 Index) const
{
    return Index >= 0 && Index < Num() ? Slots[static_cast<size_t>(Index)].SerialNumber : 0;
}

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
    if (Object == nullptr)
    {
        ObjectIndex = INDEX_NONE;
        SerialNumber = 0;
    }
    else
    {
        ObjectIndex = Object->GetUniqueID();
        SerialNumber = FUObjectArray::Get().GetSerialNumber(ObjectIndex);
    }
    return *this;
}

UObject* FWeakObjectPtr::GetEvenIfPendingKill() const
{
    if (ObjectIndex == INDEX_NONE)
    {
        return nullptr;
    }
    const FUObjectArray& Array = FUObjectArray::Get();
    return Array.GetSerialNumber(ObjectIndex) == SerialNumber ? Array.GetObject(ObjectIndex) : nullptr;
}

UObject* FWeakObjectPtr::Get() const
{
    UObject* Object = GetEvenIfPendingKill();
    return Object && !Object->IsPendingKill() ? Object : nullptr;
}
