#pragma once

// Registered classes that give scripts one member of every reflected kind, functions with
// outputs, by-reference parameters and declared defaults, and events with and without a native
// default body.

#include "Engine/Input/Key.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"

namespace EScriptTestMode
{
enum Type : uint8
{
    Off,
    On,
    Auto,
};
} // namespace EScriptTestMode
UMBRIX_DECLARE_ENUM(EScriptTestMode::Type)

struct FScriptTestRecord
{
    DECLARE_USTRUCT(FScriptTestRecord)

    FString Label;
    uint32 bFirst : 1;
    uint32 bSecond : 1;
    float Weight = 0.5f;
    FKey Key;

    FScriptTestRecord() : bFirst(0), bSecond(0) {}
};

class UScriptTestPart : public UObject
{
    DECLARE_UCLASS(UScriptTestPart, UObject)

public:
    explicit UScriptTestPart(const FObjectInitializer& Initializer) : Super(Initializer) {}
};

class UScriptTestThing : public UObject
{
    DECLARE_UCLASS(UScriptTestThing, UObject)

public:
    explicit UScriptTestThing(const FObjectInitializer& Initializer);

    static void Split(float Seconds, int32& Whole, int32& Hundredths);
    static void Accumulate(float& Total, float Amount);
    static FString Greet(FString Name, int32 Times);
    static FVector Offset(FVector Base, FVector Delta, bool bFlip);
    float Scaled(float Factor) const { return Weight * Factor; }
    // Record and array outputs (for output tables).
    FVector GetWhere() const { return Where; }
    TArray<FVector> GetPoints() const { return Points; }
    void Corner(FVector& Position, int32& Index) const
    {
        Position = Where;
        Index = Count;
    }
    void SetMode(TEnumAsByte<EScriptTestMode::Type> NewMode) { Mode = NewMode; }
    // Raises "Poke" through the engine's dispatch by name (as engine code raises events).
    void PokeByName(int32 Strength);
    void Internal() {}

    // Native default bodies of the events "Poke" and "Measure".
    void Poke_Implementation(int32 Strength) { Pokes.push_back(Strength); }
    int32 Measure_Implementation(int32 Base) { return Base * 2; }

    bool bFlag = false;
    int32 Count = 0;
    uint8 Small = 0;
    TEnumAsByte<EScriptTestMode::Type> Mode;
    float Weight = 2.f;
    FName Tag;
    FString Label;
    FText Caption;
    FVector Where;
    FRotator Facing;
    FScriptTestRecord Record;
    FKey Key;
    UScriptTestPart* Part = nullptr;
    UScriptTestPart* FixedPart = nullptr;
    TWeakObjectPtr<UScriptTestPart> WeakPart;
    TArray<UScriptTestPart*> Parts;
    TArray<int32> Numbers;
    TArray<FVector> Points;
    float Levels[3] = {1.f, 1.f, 1.f};
    int32 ReadOnlyCount = 7;
    int32 Hidden = 0;

    TArray<int32> Pokes;
};
