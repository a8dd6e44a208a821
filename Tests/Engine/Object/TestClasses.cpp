/*
 * Defines and registers the types that the object tests inspect. Each IMPLEMENT macro ties a class
 * or record to its package, and its RegisterReflection lists the members that reflection can see;
 * members left out stay plain C++. The owner classes at the end differ in when they ask for
 * another class for the subobject "Part", relative to the base constructor that creates it.
 */
#include "TestClasses.h"

// The names stand in the order of the enumerators' values, and the _MAX entry is not listed
// because it is generated.
UMBRIX_IMPLEMENT_NAMESPACED_ENUM(ETestMode::Type, "ETestMode", "/Script/UmbrixTests", {"Off", "On", "Auto"})

IMPLEMENT_USTRUCT(FTestRecord, "/Script/UmbrixTests")

void FTestRecord::RegisterReflection(TStructBuilder<FTestRecord>& B)
{
    UMBRIX_PROPERTY(B, Label, CPF_Edit);
    // Bit-fields need their own macro, since C++ cannot take the address of a bit-field.
    UMBRIX_BITFIELD(B, bFirst, CPF_Edit);
    UMBRIX_BITFIELD(B, bSecond, CPF_Edit);
    UMBRIX_PROPERTY(B, Weight, CPF_Edit);
}

IMPLEMENT_UCLASS(UTestPart, "/Script/UmbrixTests", nullptr, CLASS_None)
void UTestPart::RegisterReflection(TClassBuilder<UTestPart>&) {}

IMPLEMENT_UCLASS(UTestBigPart, "/Script/UmbrixTests", nullptr, CLASS_None)
void UTestBigPart::RegisterReflection(TClassBuilder<UTestBigPart>&) {}

IMPLEMENT_UCLASS(UTestThing, "/Script/UmbrixTests", "Game", CLASS_Config)
// Registered at start-up like a library's classes: the types it declares (ETestMode, FTestRecord)
// know their owner from the start, whichever of them a test looks at first.
UMBRIX_DEFER_CLASS_REGISTRATION(UTestThing);

UTestThing::UTestThing(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UTestThing::Poke_Implementation(int32 Strength)
{
    // Keeps each strength in call order, so a test can see how often the native body ran and with
    // what.
    Pokes.push_back(Strength);
}

void UTestThing::Split(float Seconds, int32& Whole, int32& Hundredths)
{
    Whole = static_cast<int32>(Seconds);
    // Adding 0.5 before the cast rounds to the nearest hundredth, as the cast alone cuts off. For
    // 2.25 seconds Whole is 2 and 0.25 * 100 + 0.5 = 25.5 becomes 25.
    Hundredths = static_cast<int32>((Seconds - static_cast<float>(Whole)) * 100.f + 0.5f);
}

void UTestThing::Accumulate(float& Total, float Amount)
{
    Total += Amount;
}

float UTestThing::Scaled(float Factor) const
{
    return Weight * Factor;
}

void UTestThing::RegisterReflection(TClassBuilder<UTestThing>& B)
{
    constexpr EPropertyFlags RW = CPF_Edit | CPF_BlueprintVisible;
    // The order of these calls is the order in which the properties are listed, and
    // RegistryTests.cpp checks it.
    UMBRIX_PROPERTY(B, bFlag, RW);
    UMBRIX_PROPERTY(B, Count, RW);
    UMBRIX_PROPERTY(B, Small, RW);
    UMBRIX_PROPERTY(B, Mode, RW);
    UMBRIX_PROPERTY(B, Weight, RW | CPF_Config);
    UMBRIX_PROPERTY(B, Tag, RW);
    UMBRIX_PROPERTY(B, Label, RW);
    UMBRIX_PROPERTY(B, Caption, RW);
    UMBRIX_PROPERTY(B, Where, RW);
    UMBRIX_PROPERTY(B, Facing, RW);
    UMBRIX_PROPERTY(B, Record, RW);
    UMBRIX_PROPERTY(B, Part, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, WeakPart, CPF_None);
    UMBRIX_PROPERTY(B, Parts, CPF_None);
    UMBRIX_PROPERTY(B, Levels, CPF_Config);
    B.Function<&UTestThing::Split>("Split", FUNC_BlueprintPure, {"Seconds", "Whole", "Hundredths"});
    // Total is marked Ref because its incoming value is read before the sum is written back; Split
    // only writes its two results.
    B.Function<&UTestThing::Accumulate>("Accumulate", FUNC_BlueprintCallable, {Ref("Total"), "Amount"});
    B.Function<&UTestThing::Scaled>("Scaled", FUNC_BlueprintPure, {"Factor"});
    B.Function<&UTestThing::SetMode>("SetMode", FUNC_BlueprintCallable, {"NewMode"});
    // The event is known as "Poke", while the function bound to it is the native default body.
    B.Function<&UTestThing::Poke_Implementation>("Poke", FUNC_Event | FUNC_BlueprintEvent, {"Strength"});
    // Ping has only a signature; no native function is bound to it.
    B.Event<void()>("Ping", FUNC_Public);
    B.Enum(StaticEnum<ETestMode::Type>());
    B.Struct(FTestRecord::StaticStruct());
}

IMPLEMENT_UCLASS(UTestOwner, "/Script/UmbrixTests", nullptr, CLASS_None)

UTestOwner::UTestOwner(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // The name must equal the one UTestBigOwner passes to SetDefaultSubobjectClass, or its
    // replacement would not apply to this subobject.
    Part = Initializer.CreateDefaultSubobject<UTestPart>(this, "Part");
}

void UTestOwner::RegisterReflection(TClassBuilder<UTestOwner>& B)
{
    UMBRIX_PROPERTY(B, Part,
                    CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly |
                        CPF_ExportObject | CPF_InstancedReference);
}

IMPLEMENT_UCLASS(UTestBigOwner, "/Script/UmbrixTests", nullptr, CLASS_None)

UTestBigOwner::UTestBigOwner(const FObjectInitializer& Initializer)
    : Super(Initializer.SetDefaultSubobjectClass<UTestBigPart>("Part"))
{
}

// Part is registered by UTestOwner, so nothing is added here.
void UTestBigOwner::RegisterReflection(TClassBuilder<UTestBigOwner>&) {}

IMPLEMENT_UCLASS(UTestLateOwner, "/Script/UmbrixTests", nullptr, CLASS_None)

UTestLateOwner::UTestLateOwner(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // Super(Initializer) has already run and created Part by the time this body starts.
    Initializer.SetDefaultSubobjectClass<UTestBigPart>("Part");
}

void UTestLateOwner::RegisterReflection(TClassBuilder<UTestLateOwner>&) {}
