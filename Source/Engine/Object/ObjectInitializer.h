#pragma once

// FObjectInitializer: the construction context handed to every object constructor. It carries
// the new object's class, outer, name and flags, creates default subobjects, and lets a derived
// class replace the class of a named default subobject of its base, before the base constructor
// runs:
//
//   AMyCharacter::AMyCharacter(const FObjectInitializer& OI)
//       : Super(OI.SetDefaultSubobjectClass<UMyMovement>(ACharacter::CharacterMovementComponentName))
//
// A replacement asked for after the base constructor ran is a fatal error.

#include "Engine/Core/Assert.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/ObjectFlags.h"

#include <utility>
#include <vector>

class UClass;
class UObject;

class FObjectInitializer
{
public:
    FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, uint32 InFlags);
    FObjectInitializer(const FObjectInitializer&) = delete;
    FObjectInitializer& operator=(const FObjectInitializer&) = delete;

    UClass* GetClass() const { return Class; }
    UObject* GetOuter() const { return Outer; }
    FName GetName() const { return Name; }
    uint32 GetFlags() const { return Flags; }
    // The object under construction (set once its UObject part exists).
    UObject* GetObj() const { return Obj; }

    template <typename T>
    const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName) const
    {
        return SetDefaultSubobjectClass(SubobjectName, T::StaticClass());
    }
    const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName, UClass* NewClass) const;

    // Creates the default subobject SubobjectName of Outer, of class T or the class a derived
    // constructor asked for (which must be a subclass of T).
    template <typename T>
    T* CreateDefaultSubobject(UObject* SubobjectOuter, FName SubobjectName) const
    {
        return static_cast<T*>(CreateDefaultSubobject(SubobjectOuter, SubobjectName, T::StaticClass()));
    }
    UObject* CreateDefaultSubobject(UObject* SubobjectOuter, FName SubobjectName, UClass* BaseClass) const;

    // Called by the UObject constructor: from here on, subobject classes are fixed.
    void MarkBaseConstructed(UObject* InObj) const;

private:
    UClass* Class;
    UObject* Outer;
    FName Name;
    uint32 Flags;
    mutable UObject* Obj = nullptr;
    mutable bool bBaseConstructed = false;
    mutable std::vector<std::pair<FName, UClass*>> SubobjectClassOverrides;
};
