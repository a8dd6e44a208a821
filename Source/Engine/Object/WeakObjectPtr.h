#pragma once

// Weak references: they do not keep an object alive and read as null once it is destroyed (or
// marked for destruction). They remember the object's slot in the object array and the slot's
// serial number, so a slot reused by a new object is never mistaken for the old one.

#include "Engine/Object/Object.h"

class FWeakObjectPtr
{
public:
    FWeakObjectPtr() = default;
    FWeakObjectPtr(const UObject* Object) { *this = Object; }
    FWeakObjectPtr& operator=(const UObject* Object);

    // The object, or null when it is gone or being destroyed.
    UObject* Get() const;
    // The object while it exists, marked for destruction or not.
    UObject* GetEvenIfPendingKill() const;
    bool IsValid() const { return Get() != nullptr; }
    // True when it once pointed at an object that is now gone.
    bool IsStale() const { return ObjectIndex != INDEX_NONE && Get() == nullptr; }
    void Reset() { *this = nullptr; }

    friend bool operator==(const FWeakObjectPtr& A, const FWeakObjectPtr& B)
    {
        return A.ObjectIndex == B.ObjectIndex && A.SerialNumber == B.SerialNumber;
    }

private:
    int32 ObjectIndex = INDEX_NONE;
    int32 SerialNumber = 0;
};

template <typename T>
class TWeakObjectPtr : public FWeakObjectPtr
{
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(const T* Object) : FWeakObjectPtr(Object) {}
    T* Get() const { return static_cast<T*>(FWeakObjectPtr::Get()); }
    T* GetEvenIfPendingKill() const { return static_cast<T*>(FWeakObjectPtr::GetEvenIfPendingKill()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
};
