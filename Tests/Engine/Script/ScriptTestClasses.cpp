#include "ScriptTestClasses.h"

#include "Engine/Object/Registry.h"

UMBRIX_IMPLEMENT_NAMESPACED_ENUM(EScriptTestMode::Type, "EScriptTestMode", "/Script/UmbrixScriptTests",
                                 {"Off", "On", "Auto"})

IMPLEMENT_USTRUCT(FScriptTestRecord, "/Script/UmbrixScriptTests")

void FScriptTestRecord::RegisterReflection(TStructBuilder<FScriptTestRecord>& B)
{
    UMBRIX_PROPERTY(B, Label, CPF_Edit);
    UMBRIX_BITFIELD(B, bFirst, CPF_Edit);
    UMBRIX_BITFIELD(B, bSecond, CPF_Edit);
    UMBRIX_PROPERTY(B, Weight, CPF_Edit);
    UMBRIX_PROPERTY(B, Key, CPF_Edit);
}

IMPLEMENT_UCLASS(UScriptTestPart, "/Script/UmbrixScriptTests", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UScriptTestPart);

void UScriptTestPart::RegisterReflection(TClassBuilder<UScriptTestPart>&) {}

IMPLEMENT_UCLASS(UScriptTestThing, "/Script/UmbrixScriptTests", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UScriptTestThing);

UScriptTestThing::UScriptTestThing(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UScriptTestThing::Split(float Seconds, int32& Whole, int32& Hundredths)
{
    Whole = static_cast<int32>(Seconds);
    Hundredths = static_cast<int32>((Seconds - static_cast<float>(Whole)) * 100.f + 0.5f);
}

void UScriptTestThing::Accumulate(float& Total, float Amount)
{
    Total += Amount;
}

FString UScriptTestThing::Greet(FString Name, int32 Times)
{
    FString Out;
    for (int32 I = 0; I < Times; ++I)
    {
        Out += "hi " + Name + ";";
    }
    return Out;
}

FVector UScriptTestThing::Offset(FVector Base, FVector Delta, bool bFlip)
{
    return bFlip ? Base - Delta : Base + Delta;
}

void UScriptTestThing::PokeByName(int32 Strength)
{
    FParamBlock Parms(FindFunctionChecked("Poke"));
    Parms.Get<int32>("Strength") = Strength;
    CallFunctionByName("Poke", Parms.GetData());
}

void UScriptTestThing::RegisterReflection(TClassBuilder<UScriptTestThing>& B)
{
    constexpr EPropertyFlags RW = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, bFlag, RW);
    UMBRIX_PROPERTY(B, Count, RW);
    UMBRIX_PROPERTY(B, Small, RW);
    UMBRIX_PROPERTY(B, Mode, RW);
    UMBRIX_PROPERTY(B, Weight, RW);
    UMBRIX_PROPERTY(B, Tag, RW);
    UMBRIX_PROPERTY(B, Label, RW);
    UMBRIX_PROPERTY(B, Caption, RW);
    UMBRIX_PROPERTY(B, Where, RW);
    UMBRIX_PROPERTY(B, Facing, RW);
    UMBRIX_PROPERTY(B, Record, RW);
    UMBRIX_PROPERTY(B, Key, RW);
    UMBRIX_PROPERTY(B, Part, RW);
    UMBRIX_PROPERTY(B, FixedPart, RW | CPF_EditConst);
    UMBRIX_PROPERTY(B, WeakPart, RW);
    UMBRIX_PROPERTY(B, Parts, RW);
    UMBRIX_PROPERTY(B, Numbers, RW);
    UMBRIX_PROPERTY(B, Points, RW);
    UMBRIX_PROPERTY(B, Levels, RW);
    UMBRIX_PROPERTY(B, ReadOnlyCount, RW | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, Hidden, CPF_Edit);
    B.Function<&UScriptTestThing::Split>("Split", FUNC_BlueprintPure, {"Seconds", "Whole", "Hundredths"});
    B.Function<&UScriptTestThing::Accumulate>("Accumulate", FUNC_BlueprintCallable, {Ref("Total"), "Amount"});
    B.Function<&UScriptTestThing::Greet>("Greet", FUNC_BlueprintCallable,
                                         {"Name", WithDefault("Times", "2")});
    B.Function<&UScriptTestThing::Offset>(
        "Offset", FUNC_BlueprintPure,
        {"Base", WithDefault("Delta", "X=1,Y=2,Z=3"), WithDefault("bFlip", "false")});
    B.Function<&UScriptTestThing::Scaled>("Scaled", FUNC_BlueprintPure, {"Factor"});
    B.Function<&UScriptTestThing::GetWhere>("GetWhere", FUNC_BlueprintPure);
    B.Function<&UScriptTestThing::GetPoints>("GetPoints", FUNC_BlueprintPure);
    B.Function<&UScriptTestThing::Corner>("Corner", FUNC_BlueprintPure, {"Position", "Index"});
    B.Function<&UScriptTestThing::SetMode>("SetMode", FUNC_BlueprintCallable, {"NewMode"});
    B.Function<&UScriptTestThing::PokeByName>("PokeByName", FUNC_BlueprintCallable, {"Strength"});
    B.Function<&UScriptTestThing::Internal>("Internal", FUNC_None);
    B.Function<&UScriptTestThing::Poke_Implementation>("Poke", FUNC_Event | FUNC_BlueprintEvent,
                                                       {"Strength"});
    B.Function<&UScriptTestThing::Measure_Implementation>("Measure", FUNC_Event | FUNC_BlueprintEvent,
                                                          {"Base"});
    B.Event<void()>("Ping", FUNC_Public);
    B.Enum(StaticEnum<EScriptTestMode::Type>());
    B.Struct(FScriptTestRecord::StaticStruct());
}
