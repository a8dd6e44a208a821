#pragma once

#include "Engine/Object/Object.h"
#include "Engine/Object/ObjectArray.h"

// Iterates over the live objects of class T (and its subclasses) in object-array order, skipping
// objects being destroyed and, unless asked, class default objects and their subobjects.
template <typename T>
class TObjectIterator
{
public:
    explicit TObjectIterator(bool bIncludeTemplates = false) : bTemplates(bIncludeTemplates) { Advance(); }
    explicit operator bool() const { return Index < FUObjectArray::Get().Num(); }
    T* operator*() const { return static_cast<T*>(FUObjectArray::Get().GetObject(Index)); }
    T* operator->() const { return **this; }
    TObjectIterator& operator++()
    {
        ++Index;
        Advance();
        return *this;
    }

private:
    void Advance()
    {
        const FUObjectArray& Array = FUObjectArray::Get();
        UClass* const Wanted = T::StaticClass();
        for (; Index < Array.Num(); ++Index)
        {
            const UObject* Object = Array.GetObject(Index);
            if (Object && !Object->IsPendingKill() && Object->IsA(Wanted) &&
                (bTemplates || !Object->IsTemplate()))
            {
                return;
            }
        }
    }
    int32 Index = 0;
    bool bTemplates;
};
