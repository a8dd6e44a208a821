#pragma once

// Classes for the level tests: one property of every kind a level file can set (and of the
// kinds it refuses; one-bit fields are in the record), an actor with a property, and an abstract
// actor.

#include "Engine/Core/Text.h"
#include "Engine/Input/Key.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/Actor.h"

namespace ELevelTestColor
{
enum Type : uint8
{
    Red,
    Green,
    Blue,
};
} // namespace ELevelTestColor
UMBRIX_DECLARE_ENUM(ELevelTestColor::Type)

struct FLevelTestRecord
{
    DECLARE_USTRUCT(FLevelTestRecord)

    FString Label;
    FVector Offset;
    uint32 bOn : 1;
    uint32 bLit : 1;
    TArray<int32> Counts;

    FLevelTestRecord() : bOn(0), bLit(0) {}
};

class ULevelTestProps : public UObject
{
    DECLARE_UCLASS(ULevelTestProps, UObject)

public:
    explicit ULevelTestProps(const FObjectInitializer& Initializer) : Super(Initializer), bBitA(0), bBitB(0)
    {
    }

    bool bFlag = false;
    uint32 bBitA : 1;
    uint32 bBitB : 1;
    uint8 Small = 0;
    TEnumAsByte<ELevelTestColor::Type> Color;
    int32 Count = 0;
    float Speed = 0.f;
    FName Tag;
    FString Label;
    FText Caption;
    FVector Where;
    FRotator Facing;
    FKey Key;
    FLevelTestRecord Record;
    UObject* Other = nullptr;
    TWeakObjectPtr<UObject> WeakOther;
    TArray<int32> Numbers;
    TArray<FVector> Points;
    TArray<FKey> Keys;
    float Levels[3] = {1.f, 1.f, 1.f};

    // Properties a level may not set.
    int32 ReadOnlyCount = 0;  // visible to scripts, read-only
    int32 EditConstCount = 0; // shown in the editor, read-only
    int32 Hidden = 0;         // reflected only
    // Shown in the editor only: a level may set it.
    int32 EditOnly = 0;
};

class ALevelTestCrate : public AActor
{
    DECLARE_UCLASS(ALevelTestCrate, AActor)

public:
    explicit ALevelTestCrate(const FObjectInitializer& Initializer) : Super(Initializer) {}

    float Mass = 10.f; // kilograms
};

class ALevelTestAbstractActor : public AActor
{
    DECLARE_UCLASS(ALevelTestAbstractActor, AActor)

public:
    explicit ALevelTestAbstractActor(const FObjectInitializer& Initializer) : Super(Initializer) {}
};
