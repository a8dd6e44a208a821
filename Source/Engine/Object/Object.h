#pragma once

// UObject: the base of every engine and game object. An object has a name, an outer (the object
// or package it lives in), a class and flags. The engine owns every object: it is created with
// NewObject, marked for destruction with MarkPendingKill, and deleted by the garbage collector,
// which first clears every reflected reference to it. Hold objects through reflected properties
// or weak pointers, never through unreflected raw pointers that outlive a frame.
//
// Declaring a class: DECLARE_UCLASS(ThisClass, Super) at the top of the class body, a
// constructor taking const FObjectInitializer&, and IMPLEMENT_UCLASS in the .cpp beside the
// class's RegisterReflection (see Object/ClassBuilder.h). Classes derive from UObject through
// single inheritance only, so an object's address is its UObject address.

#include "Engine/Core/Array.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/ObjectInitializer.h"

#include <type_traits>
#include <vector>

class UPackage;
class UWorld;
template <typename T>
class TClassBuilder;

// Marks a class that has no reflected parent (UObject).
struct FNoSuperClass
{
};

#define DECLARE_UCLASS(TClass, TSuperClass)                                                                  \
public:                                                                                                      \
    using ThisClass = TClass;                                                                                \
    using Super = TSuperClass;                                                                               \
    static UClass* StaticClass();                                                                            \
    static constexpr const char* StaticNativeName()                                                          \
    {                                                                                                        \
        return #TClass;                                                                                      \
    }                                                                                                        \
    static const char* StaticPackagePath();                                                                  \
    static const char* StaticConfigName();                                                                   \
    static uint32 StaticClassFlags();                                                                        \
    static void RegisterReflection(TClassBuilder<TClass>& Builder);

class UObject
{
    DECLARE_UCLASS(UObject, FNoSuperClass)

public:
    explicit UObject(const FObjectInitializer& Initializer);
    virtual ~UObject();
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    UClass* GetClass() const { return Class; }
    FName GetFName() const { return Name; }
    const FString& GetName() const { return Name.ToString(); }
    UObject* GetOuter() const { return Outer; }
    // The package this object lives in (the outermost outer).
    UPackage* GetOutermost() const;
    // "/Script/UmbrixGame.Default__LiftBase", "/Game/Audio.SFX_Explosion", "Level.Lift:Box".
    FString GetPathName() const;
    // The class name, a space and the path name: "SoundClass /Game/Audio.SFX".
    FString GetFullName() const;

    uint32 GetFlags() const { return Flags; }
    bool HasAnyFlags(uint32 Mask) const { return (Flags & Mask) != 0; }
    void SetFlags(uint32 Mask) { Flags |= Mask; }
    void ClearFlags(uint32 Mask) { Flags &= ~Mask; }
    bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject); }

    bool IsA(const UClass* SomeBase) const;
    template <typename T>
    bool IsA() const
    {
        return IsA(T::StaticClass());
    }

    // Being destroyed: still in memory until the next garbage collection, but no longer valid.
    bool IsPendingKill() const { return HasAnyFlags(RF_PendingKill); }
    // Marks the object for destruction; the next CollectGarbage calls BeginDestroy and deletes it.
    void MarkPendingKill();

    // Index in the global object array (for weak references).
    int32 GetUniqueID() const { return InternalIndex; }

    // Called after the constructor and the engine's own initialisation of a new object.
    virtual void PostInitProperties() {}
    // Called once before the object is deleted: release references held outside reflection.
    virtual void BeginDestroy() {}
    // The world this object belongs to, found through its outers; null outside any world.
    virtual UWorld* GetWorld() const;

    // The function of that name on this object's class (script overrides first), or null.
    UFunction* FindFunction(FName FunctionName) const;
    UFunction* FindFunctionChecked(FName FunctionName) const;
    // Runs Function (found on this object's class) with a parameter block laid out for it.
    virtual void ProcessEvent(UFunction* Function, void* Parms);
    // Event dispatch by name: the script override of this object's class if there is one,
    // else the native default body; an event without a body does nothing.
    void CallFunctionByName(FName FunctionName, void* Parms);

private:
    UClass* Class;
    FName Name;
    UObject* Outer;
    uint32 Flags;
    int32 InternalIndex;
};

template <typename T>
T* Cast(UObject* Object)
{
    return Object && Object->IsA<T>() ? static_cast<T*>(Object) : nullptr;
}
template <typename T>
const T* Cast(const UObject* Object)
{
    return Object && Object->IsA<T>() ? static_cast<const T*>(Object) : nullptr;
}
template <typename T>
T* CastChecked(UObject* Object)
{
    T* Result = Cast<T>(Object);
    UMBRIX_CHECK(Result != nullptr, "CastChecked: object is not of the expected class");
    return Result;
}

// Constructs an object of Class (T or a subclass) in Outer (the transient package when null).
// A None name is replaced by a unique "<Class>_<N>".
UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, uint32 Flags = RF_NoFlags);

template <typename T>
T* NewObject(UObject* Outer = nullptr, UClass* Class = nullptr, FName Name = NAME_None,
             uint32 Flags = RF_NoFlags)
{
    UClass* ActualClass = Class ? Class : T::StaticClass();
    UMBRIX_CHECK(ActualClass->IsChildOf(T::StaticClass()),
                 "NewObject: class is not a subclass of the requested type");
    return static_cast<T*>(StaticConstructObject(ActualClass, Outer, Name, Flags));
}

template <typename T>
T* GetDefault()
{
    return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}
template <typename T>
T* GetMutableDefault()
{
    return GetDefault<T>();
}

// The package of objects that are never saved ("/Engine/Transient").
UPackage* GetTransientPackage();

// Deletes every object marked pending kill: calls BeginDestroy on each (which may mark more),
// clears every reflected reference to them in the remaining objects, then deletes them.
// Returns the number of objects deleted.
int32 CollectGarbage();
// The Candidates (live objects) that no other live object references through its reflected
// properties, directly or through candidates that are referenced. For owners that drop objects
// (a script's objects once the script holds them no more).
std::vector<UObject*> FindUnreferenced(const std::vector<UObject*>& Candidates);
// Whether any object waits for the collector.
bool IsGarbagePending();
