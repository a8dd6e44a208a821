#pragma once

// A config class with one config property of every kind the config files hold.

#include "Engine/Input/Key.h"
#include "Engine/Object/ClassBuilder.h"

namespace ETestColour
{
enum Type : uint8
{
    Red,
    Green,
    Blue,
};
} // namespace ETestColour
UMBRIX_DECLARE_ENUM(ETestColour::Type)

struct FConfigTestRecord
{
    DECLARE_USTRUCT(FConfigTestRecord)

    FName Name;
    FKey Key;
    uint32 bFirst : 1;
    uint32 bSecond : 1;
    float Scale = 0.f;
    FString Label;
    TArray<int32> Numbers;

    FConfigTestRecord() : bFirst(0), bSecond(0) {}
};

class UConfigTestObject : public UObject
{
    DECLARE_UCLASS(UConfigTestObject, UObject)

public:
    explicit UConfigTestObject(const FObjectInitializer& Initializer) : Super(Initializer) {}

    bool bEnabled = false;
    int32 Count = 7;
    uint8 Level = 2;
    ETestColour::Type Colour = ETestColour::Green;
    float Ratio = 0.5f;
    FName Tag = "Default";
    FString Title = "Untitled";
    FText Caption = FText::FromString("Hello");
    FConfigTestRecord Record;
    FKey Binding = "SpaceBar";
    float Weights[3] = {1.f, 1.f, 1.f};
    TArray<FConfigTestRecord> Records;
    TArray<FString> Names;
    // Not a config property: never written, never read.
    int32 Transient = 5;
};
