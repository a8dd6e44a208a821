#include "Engine/Object/Object.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/ObjectArray.h"
#include "Engine/Object/Package.h"

#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

IMPLEMENT_UCLASS(UObject, "/Script/Engine", "Engine", CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UObject);

void UObject::RegisterReflection(TClassBuilder<UObject>&) {}

namespace
{
int32 GPendingKillCount = 0;
// Every object ever marked for destruction: a collection pass knows from it whether BeginDestroy
// marked more objects.
uint64 GMarkedCount = 0;

// Automatic names ("Character_12") take the lowest number a class has free: a destroyed object
// gives its number back. Names are never freed (Core/Name.h), so a loop that makes and destroys
// objects would otherwise grow the name table for good.
struct FAutoNames
{
    struct FPool
    {
        int32 Next = 0;
        // Numbers given back, taken lowest first.
        std::priority_queue<int32, std::vector<int32>, std::greater<>> Free;
    };
    std::unordered_map<const UClass*, FPool> Pools;
    // The objects that carry an automatic name, and its number.
    std::unordered_map<const UObject*, int32> Numbers;
};

FAutoNames& AutoNames()
{
    // Never destroyed: objects are destroyed until the process ends.
    static FAutoNames* Instance = new FAutoNames;
    return *Instance;
}

int32 TakeAutoNumber(const UClass* Class)
{
    FAutoNames::FPool& Pool = AutoNames().Pools[Class];
    if (Pool.Free.empty())
    {
        return Pool.Next++;
    }
    const int32 Number = Pool.Free.top();
    Pool.Free.pop();
    return Number;
}
} // namespace

UObject::UObject(const FObjectInitializer& Initializer)
    : Class(Initializer.GetClass()), Name(Initializer.GetName()), Outer(Initializer.GetOuter()),
      Flags(Initializer.GetFlags()), InternalIndex(FUObjectArray::Get().Add(this))
{
    Initializer.MarkBaseConstructed(this);
}

UObject::~UObject()
{
    FUObjectArray::Get().Remove(InternalIndex);
    FAutoNames& Names = AutoNames();
    if (const auto It = Names.Numbers.find(this); It != Names.Numbers.end())
    {
        Names.Pools[Class].Free.push(It->second);
        Names.Numbers.erase(It);
    }
}

UPackage* UObject::GetOutermost() const
{
    const UObject* Top = this;
    while (Top->Outer != nullptr)
    {
        Top = Top->Outer;
    }
    return Top->Class == UPackage::StaticClass() ? const_cast<UPackage*>(static_cast<const UPackage*>(Top))
                                                 : nullptr;
}

FString UObject::GetPathName() const
{
    if (Outer == nullptr)
    {
        return GetName();
    }
    // A subobject of a top-level object is written "Outer:Name", everything else "Outer.Name".
    const bool bOuterIsPackage = Outer->IsA(UPackage::StaticClass());
    const bool bSubobjectOfTopLevel =
        !bOuterIsPackage && Outer->Outer != nullptr && Outer->Outer->IsA(UPackage::StaticClass());
    return Outer->GetPathName() + (bSubobjectOfTopLevel ? ":" : ".") + GetName();
}

FString UObject::GetFullName() const
{
    return Class->GetName() + " " + GetPathName();
}

bool UObject::IsA(const UClass* SomeBase) const
{
    return SomeBase != nullptr && Class->IsChildOf(SomeBase);
}

void UObject::MarkPendingKill()
{
    if (!IsPendingKill())
    {
        SetFlags(RF_PendingKill);
        ++GPendingKillCount;
        ++GMarkedCount;
    }
}

UWorld* UObject::GetWorld() const
{
    return Outer ? Outer->GetWorld() : nullptr;
}

UFunction* UObject::FindFunction(FName FunctionName) const
{
    return Class->FindFunctionByName(FunctionName);
}

UFunction* UObject::FindFunctionChecked(FName FunctionName) const
{
    UFunction* Function = FindFunction(FunctionName);
    UMBRIX_CHECK(Function != nullptr, "function '" + FunctionName.ToString() +
                                          "' is not registered on class '" + Class->GetName() + "'");
    return Function;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
    if (Function != nullptr && !IsPendingKill())
    {
        Function->Invoke(this, Parms);
    }
}

void UObject::CallFunctionByName(FName FunctionName, void* Parms)
{
    ProcessEvent(FindFunction(FunctionName), Parms);
}

// ---------------------------------------------------------------------------------------------

FObjectInitializer::FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, uint32 InFlags)
    : Class(InClass), Outer(InOuter), Name(InName), Flags(InFlags)
{
}

const FObjectInitializer& FObjectInitializer::SetDefaultSubobjectClass(FName SubobjectName,
                                                                       UClass* NewClass) const
{
    if (bBaseConstructed)
    {
        UMBRIX_FATAL(
            "SetDefaultSubobjectClass('" + SubobjectName.ToString() + "') on class '" +
            (Class ? Class->GetName() : FString("?")) +
            "' came after the base constructor ran; a default subobject's class can only be replaced "
            "in the constructor's initializer list, before Super(...)");
    }
    for (auto& [Name_, Override] : SubobjectClassOverrides)
    {
        if (Name_ == SubobjectName)
        {
            // The most derived class asks first and wins: a base's later request does not replace it.
            return *this;
        }
    }
    SubobjectClassOverrides.emplace_back(SubobjectName, NewClass);
    return *this;
}

UObject* FObjectInitializer::CreateDefaultSubobject(UObject* SubobjectOuter, FName SubobjectName,
                                                    UClass* BaseClass) const
{
    UClass* ActualClass = BaseClass;
    for (const auto& [Name_, Override] : SubobjectClassOverrides)
    {
        if (Name_ == SubobjectName)
        {
            UMBRIX_CHECK(Override->IsChildOf(BaseClass),
                         "default subobject '" + SubobjectName.ToString() + "': replacement class '" +
                             Override->GetName() + "' is not a subclass of '" + BaseClass->GetName() + "'");
            ActualClass = Override;
        }
    }
    uint32 SubobjectFlags = RF_DefaultSubObject | (Flags & RF_Transient);
    if (SubobjectOuter->IsTemplate())
    {
        SubobjectFlags |= RF_ArchetypeObject;
    }
    return StaticConstructObject(ActualClass, SubobjectOuter, SubobjectName, SubobjectFlags);
}

void FObjectInitializer::MarkBaseConstructed(UObject* InObj) const
{
    Obj = InObj;
    bBaseConstructed = true;
}

// ---------------------------------------------------------------------------------------------

UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, uint32 Flags)
{
    UMBRIX_CHECK(Class != nullptr, "StaticConstructObject: no class");
    UMBRIX_CHECK(Class->GetClassConstructor() != nullptr,
                 "class '" + Class->GetName() + "' cannot be instantiated");
    if (Outer == nullptr && !Class->IsChildOf(UPackage::StaticClass()))
    {
        Outer = GetTransientPackage();
    }
    if (Outer != nullptr && Class->GetClassWithin() != nullptr)
    {
        UMBRIX_CHECK(Outer->IsA(Class->GetClassWithin()), "objects of class '" + Class->GetName() +
                                                              "' must live in a '" +
                                                              Class->GetClassWithin()->GetName() + "'");
    }
    int32 AutoNumber = -1;
    if (Name.IsNone())
    {
        AutoNumber = TakeAutoNumber(Class);
        Name = FName(Class->GetName() + "_" + std::to_string(AutoNumber));
    }
    FObjectInitializer Initializer(Class, Outer, Name, Flags);
    UObject* Object = Class->GetClassConstructor()(Initializer);
    if (AutoNumber >= 0)
    {
        AutoNames().Numbers[Object] = AutoNumber;
    }
    Object->PostInitProperties();
    return Object;
}

UPackage* GetTransientPackage()
{
    static UPackage* Transient = CreatePackage("/Engine/Transient");
    return Transient;
}

bool IsGarbagePending()
{
    return GPendingKillCount > 0;
}

namespace
{
bool IsDoomed(const UObject* Object)
{
    return Object != nullptr && Object->IsPendingKill();
}

// Calls Visit(ValuePtr) for every object reference that the property's value holds (in records
// and arrays too). The one walk over references, for clearing them and for finding them.
template <typename FVisit>
void VisitReferences(const FProperty& Property, void* ValuePtr, FVisit& Visit);

template <typename FVisit>
void VisitReferencesInStruct(const UStruct& Struct, void* Container, FVisit& Visit)
{
    Struct.ForEachProperty(
        [Container, &Visit](const FProperty& P)
        {
            for (int32 I = 0; I < P.GetArrayDim(); ++I)
            {
                VisitReferences(P, P.ContainerPtrToValuePtr(Container, I), Visit);
            }
        });
}

template <typename FVisit>
void VisitReferences(const FProperty& Property, void* ValuePtr, FVisit& Visit)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Object:
        Visit(ValuePtr);
        break;
    case EPropertyKind::Struct:
        VisitReferencesInStruct(*static_cast<const FStructProperty&>(Property).GetStruct(), ValuePtr, Visit);
        break;
    case EPropertyKind::Array:
    {
        const auto& ArrayProp = static_cast<const FArrayProperty&>(Property);
        const EPropertyKind InnerKind = ArrayProp.GetInner()->GetKind();
        if (InnerKind == EPropertyKind::Object || InnerKind == EPropertyKind::Struct)
        {
            FScriptArrayHelper Helper(ArrayProp, ValuePtr);
            for (int32 I = 0; I < Helper.Num(); ++I)
            {
                VisitReferences(*ArrayProp.GetInner(), Helper.GetRawPtr(I), Visit);
            }
        }
        break;
    }
    default:
        break;
    }
}

void ClearReferencesInStruct(const UStruct& Struct, void* Container)
{
    auto Clear = [](void* ValuePtr)
    {
        if (IsDoomed(FObjectProperty::GetObjectValue(ValuePtr)))
        {
            FObjectProperty::SetObjectValue(ValuePtr, nullptr);
        }
    };
    VisitReferencesInStruct(Struct, Container, Clear);
}
} // namespace

int32 CollectGarbage()
{
    if (GPendingKillCount == 0)
    {
        return 0;
    }
    FUObjectArray& Array = FUObjectArray::Get();
    std::vector<UObject*> Doomed;
    // BeginDestroy may mark more objects (an actor its components): repeat while a pass marked
    // any, since those may sit before where it found them. A pass that marked none is the last.
    for (bool bMore = true; bMore;)
    {
        const uint64 MarkedBefore = GMarkedCount;
        for (int32 I = 0; I < Array.Num(); ++I)
        {
            UObject* Object = Array.GetObject(I);
            if (Object && Object->IsPendingKill() && !Object->HasAnyFlags(RF_BeginDestroyed))
            {
                Object->SetFlags(RF_BeginDestroyed);
                Object->BeginDestroy();
                Doomed.push_back(Object);
            }
        }
        bMore = GMarkedCount != MarkedBefore;
    }
    // Objects inside a doomed object go with it.
    for (bool bMore = true; bMore;)
    {
        bMore = false;
        for (int32 I = 0; I < Array.Num(); ++I)
        {
            UObject* Object = Array.GetObject(I);
            if (Object && !Object->IsPendingKill() && IsDoomed(Object->GetOuter()))
            {
                Object->MarkPendingKill();
                Object->SetFlags(RF_BeginDestroyed);
                Object->BeginDestroy();
                Doomed.push_back(Object);
                bMore = true;
            }
        }
    }
    for (int32 I = 0; I < Array.Num(); ++I)
    {
        UObject* Object = Array.GetObject(I);
        if (Object && !Object->IsPendingKill())
        {
            ClearReferencesInStruct(*Object->GetClass(), Object);
        }
    }
    for (UObject* Object : Doomed)
    {
        delete Object;
    }
    GPendingKillCount = 0;
    return static_cast<int32>(Doomed.size());
}

std::vector<UObject*> FindUnreferenced(const std::vector<UObject*>& Candidates)
{
    std::unordered_map<const UObject*, bool> Reached; // candidate -> referenced
    for (UObject* Candidate : Candidates)
    {
        Reached.emplace(Candidate, false);
    }
    // Candidates referenced by any other live object, then those they reference in turn.
    std::vector<UObject*> Work;
    auto Mark = [&](void* ValuePtr)
    {
        UObject* Target = FObjectProperty::GetObjectValue(ValuePtr);
        const auto It = Reached.find(Target);
        if (It != Reached.end() && !It->second)
        {
            It->second = true;
            Work.push_back(Target);
        }
    };
    FUObjectArray& Array = FUObjectArray::Get();
    for (int32 I = 0; I < Array.Num(); ++I)
    {
        UObject* Object = Array.GetObject(I);
        // A candidate's own subobjects (its components) refer to it, and go with it.
        if (Object != nullptr && !Object->IsPendingKill() && !Reached.contains(Object) &&
            !Reached.contains(Object->GetOuter()))
        {
            VisitReferencesInStruct(*Object->GetClass(), Object, Mark);
        }
    }
    while (!Work.empty())
    {
        UObject* Object = Work.back();
        Work.pop_back();
        VisitReferencesInStruct(*Object->GetClass(), Object, Mark);
    }
    std::vector<UObject*> Unreferenced;
    for (UObject* Candidate : Candidates)
    {
        if (!Reached[Candidate])
        {
            Unreferenced.push_back(Candidate);
        }
    }
    return Unreferenced;
}
