#pragma once

// A small hierarchy of classes that exercises every kind of reflected member.

#include "Engine/Core/Text.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

namespace ETestMode
{
enum Type : uint8
{
    Off,
    On,
    Auto,
};
} // namespace ETestMode
UMBRIX_DECLARE_ENUM(ETestMode::Type)

struct FTestRecord
{
    DECLARE_USTRUCT(FTestRecord)

    FString Label;
    uint32 bFirst : 1;
    uint32 bSecond : 1;
    float Weight = 0.f;

    FTestRecord() : bFirst(0), bSecond(0) {}
};

class UTestPart : public UObject
{
    DECLARE_UCLASS(UTestPart, UObject)

public:
    explicit UTestPart(const FObjectInitializer& Initializer) : Super(Initializer) {}
};

class UTestBigPart : public UTestPart
{
    DECLARE_UCLASS(UTestBigPart, UTestPart)

public:
    explicit UTestBigPart(const FObjectInitializer& Initializer) : Super(Initializer) {}
};

class UTestThing : public UObject
{
    DECLARE_UCLASS(UTestThing, UObject)

public:
    explicit UTestThing(const FObjectInitializer& Initializer);

    // Native default body of the event "Poke".
    virtual void Poke_Implementation(int32 Strength);

    static void Split(float Seconds, int32& Whole, int32& Hundredths);
    static void Accumulate(float& Total, float Amount);
    float Scaled(float Factor) const;
    void SetMode(TEnumAsByte<ETestMode::Type> NewMode) { Mode = NewMode; }

    bool bFlag = false;
    int32 Count = 0;
    uint8 Small = 0;
    TEnumAsByte<ETestMode::Type> Mode;
    float Weight = 2.f;
    FName Tag;
    FString Label;
    FText Caption;
    FVector Where;
    FRotator Facing;
    FTestRecord Record;
    UTestPart* Part = nullptr;
    TWeakObjectPtr<UTestPart> WeakPart;
    TArray<UTestPart*> Parts;
    float Levels[3] = {1.f, 1.f, 1.f};

    TArray<int32> Pokes;
};

// Owns a default subobject "Part" of class UTestPart (or a replacement).
class UTestOwner : public UObject
{
    DECLARE_UCLASS(UTestOwner, UObject)

public:
    explicit UTestOwner(const FObjectInitializer& Initializer);
    UTestPart* Part = nullptr;
};

// Replaces "Part" by UTestBigPart before the base constructor runs.
class UTestBigOwner : public UTestOwner
{
    DECLARE_UCLASS(UTestBigOwner, UTestOwner)

public:
    explicit UTestBigOwner(const FObjectInitializer& Initializer);
};

// Asks for the replacement too late: after its base constructor ran.
class UTestLateOwner : public UTestOwner
{
    DECLARE_UCLASS(UTestLateOwner, UTestOwner)

public:
    explicit UTestLateOwner(const FObjectInitializer& Initializer);
};
