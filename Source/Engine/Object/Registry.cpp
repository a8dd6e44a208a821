/*
 * Holds the tables of reflected classes, records and enums, and builds the native ones. Static
 * initialisers queue construct functions for classes and records; the next lookup or listing
 * drains both queues before it searches. The Create functions make a type and hand it to its
 * table, which owns it from then on, so the raw pointers given out stay good. Enums have no queue
 * and can be found once AddEnum has run.
 */
#include "Engine/Object/Registry.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ClassBuilder.h"

#include <unordered_map>

namespace
{
// Owned keeps the types alive; the other members hold raw pointers to the same objects. Both maps
// are keyed in lower case, which makes lookups ignore case.
template <typename T>
struct TTypeTable
{
    std::vector<std::unique_ptr<T>> Owned;
    std::vector<T*> All;
    std::unordered_map<FString, T*> ByPath;
    std::unordered_map<FString, T*> ByShortName;

    void Add(std::unique_ptr<T> Type, const char* KindName)
    {
        const FString Path = StringUtil::ToLowerCopy(Type->GetPathName());
        const FString Short = StringUtil::ToLowerCopy(Type->GetName());
        // The keys are taken now, so a type's name and package must be final when it is added.
        // Short names must be unique within a kind even when the packages differ, or Find could
        // not tell the two apart.
        UMBRIX_CHECK(ByPath.find(Path) == ByPath.end(),
                     FString("the ") + KindName + " '" + Type->GetPathName() + "' is registered twice");
        UMBRIX_CHECK(ByShortName.find(Short) == ByShortName.end(), FString("two ") + KindName +
                                                                       "s are registered under the name '" +
                                                                       Type->GetName() + "'");
        T* Raw = Type.get();
        ByPath.emplace(Path, Raw);
        ByShortName.emplace(Short, Raw);
        All.push_back(Raw);
        Owned.push_back(std::move(Type));
    }

    T* Find(std::string_view NameOrPath) const
    {
        const FString Key = StringUtil::ToLowerCopy(NameOrPath);
        // A '/' or '.' marks a full path: "/Script/UmbrixGame.LiftBase" goes to ByPath, "LiftBase"
        // to ByShortName. A miss in one map is not retried in the other.
        const auto& Map =
            Key.find('/') != FString::npos || Key.find('.') != FString::npos ? ByPath : ByShortName;
        const auto It = Map.find(Key);
        return It == Map.end() ? nullptr : It->second;
    }
};

struct FRegistryState
{
    TTypeTable<UClass> Classes;
    TTypeTable<UScriptStruct> Structs;
    TTypeTable<UEnum> Enums;
    std::vector<Registry::FDeferredEntry> DeferredClasses;
    std::vector<Registry::FDeferredEntry> DeferredStructs;
    std::vector<FName> DeferredNames;
    size_t ProcessedClasses = 0;
    size_t ProcessedStructs = 0;
    bool bProcessing = false;
};

// A function-local static, so registrations from static initialisers work whatever order the
// source files are initialised in.
FRegistryState& State()
{
    // Never destroyed: class objects are used until the process ends.
    static FRegistryState* Instance = new FRegistryState;
    return *Instance;
}
} // namespace

namespace Registry
{
UClass* FindClass(std::string_view NameOrPath)
{
    ProcessNewlyLoadedObjects();
    return State().Classes.Find(NameOrPath);
}

UScriptStruct* FindStruct(std::string_view NameOrPath)
{
    ProcessNewlyLoadedObjects();
    return State().Structs.Find(NameOrPath);
}

UEnum* FindEnum(std::string_view NameOrPath)
{
    ProcessNewlyLoadedObjects();
    return State().Enums.Find(NameOrPath);
}

// The reference is to the live list: a later registration can reallocate it, so hold no iterator
// across a call that may add a class.
const std::vector<UClass*>& GetAllClasses()
{
    ProcessNewlyLoadedObjects();
    return State().Classes.All;
}

const std::vector<UScriptStruct*>& GetAllStructs()
{
    ProcessNewlyLoadedObjects();
    return State().Structs.All;
}

const std::vector<UEnum*>& GetAllEnums()
{
    ProcessNewlyLoadedObjects();
    return State().Enums.All;
}

void AddClass(std::unique_ptr<UClass> Class)
{
    State().Classes.Add(std::move(Class), "class");
}

void AddStruct(std::unique_ptr<UScriptStruct> Struct)
{
    State().Structs.Add(std::move(Struct), "record");
}

void AddEnum(std::unique_ptr<UEnum> Enum)
{
    State().Enums.Add(std::move(Enum), "enum");
}

bool IsNameTaken(std::string_view ShortName)
{
    const FRegistryState& S = State();
    const FString Key = StringUtil::ToLowerCopy(ShortName);
    return S.Classes.ByShortName.count(Key) || S.Structs.ByShortName.count(Key) ||
           S.Enums.ByShortName.count(Key);
}

// Keeps the NativeName pointer, not a copy of the text, so it must stay valid until the queue is
// processed; a string literal does.
void DeferClassRegistration(const char* NativeName, void (*Construct)())
{
    State().DeferredClasses.push_back({NativeName, Construct});
}

void DeferStructRegistration(const char* NativeName, void (*Construct)())
{
    State().DeferredStructs.push_back({NativeName, Construct});
}

void DeferNameRegistration(const char* Name)
{
    State().DeferredNames.emplace_back(Name);
}

void ProcessNewlyLoadedObjects()
{
    FRegistryState& S = State();
    // A lookup made while a type is being constructed comes back here. It returns at once and sees
    // just the types added so far; the outer call carries on with the queues.
    if (S.bProcessing)
    {
        return;
    }
    S.bProcessing = true;
    // Where this run's classes start: with 10 done before and 3 newly queued, the default-object
    // loop covers indices 10 to 12.
    const size_t FirstNewClass = S.ProcessedClasses;
    // A construct function may queue more types, so this repeats until both queues are drained,
    // records first in each round.
    while (S.ProcessedClasses < S.DeferredClasses.size() || S.ProcessedStructs < S.DeferredStructs.size())
    {
        while (S.ProcessedStructs < S.DeferredStructs.size())
        {
            // The index moves on before the call, so the entry already counts as done while its
            // function runs. Indexing also survives the queue growing during the call, which an
            // iterator would not.
            S.DeferredStructs[S.ProcessedStructs++].Construct();
        }
        while (S.ProcessedClasses < S.DeferredClasses.size())
        {
            S.DeferredClasses[S.ProcessedClasses++].Construct();
        }
    }
    // Every queued class now exists: build the default objects, parents first as queued.
    for (size_t I = FirstNewClass; I < S.DeferredClasses.size(); ++I)
    {
        const FString Native = S.DeferredClasses[I].NativeName;
        for (UClass* Class : S.Classes.All)
        {
            // The queued name must equal the one given to SetNativeName, prefix included; without
            // a match no default object is built here.
            if (Class->GetNativeName() == Native)
            {
                Class->GetDefaultObject();
                break;
            }
        }
    }
    S.bProcessing = false;
}
} // namespace Registry

// ---------------------------------------------------------------------------------------------

namespace ObjectRegistration
{
// Drops one leading A, U, F, E or S when a capital follows: "FScriptDelegate" becomes
// "ScriptDelegate", while "Actor" keeps its A because 't' is lower case. The size test guards N[1]
// for very short names.
FString StripNativePrefix(const char* NativeName)
{
    const std::string_view N(NativeName);
    const bool bPrefixed =
        N.size() > 1 && FString("AUFES").find(N[0]) != FString::npos && N[1] >= 'A' && N[1] <= 'Z';
    return FString(bPrefixed ? N.substr(1) : N);
}

UClass* CreateNativeClass(UClass*& Cache, const FNativeClassParams& Params)
{
    uint32 Flags = Params.ClassFlags | CLASS_Native;
    FName ConfigName = Params.ConfigName ? FName(Params.ConfigName) : FName();
    if (Params.SuperClass)
    {
        Flags |= Params.SuperClass->GetClassFlags() & CLASS_Inherit;
        if (!Params.ConfigName)
        {
            ConfigName = Params.SuperClass->GetConfigName();
        }
    }
    auto Owned = std::make_unique<UClass>(FName(StripNativePrefix(Params.NativeName)), nullptr,
                                          Params.SuperClass, Flags, ConfigName, Params.Constructor);
    UClass* Class = Owned.get();
    Class->SetNativeName(Params.NativeName);
    // Cached before the package exists: the package is itself an object whose class needs this
    // one (the engine's bootstrap of Object and Package).
    Cache = Class;
    Class->SetPackage(FindOrCreateCompiledInPackage(Params.PackagePath));
    if (Class->GetClassWithin() == nullptr)
    {
        Class->SetClassWithin(UObject::StaticClass());
    }
    Registry::AddClass(std::move(Owned));
    return Class;
}

UScriptStruct* CreateNativeStruct(UScriptStruct*& Cache, const char* NativeName, const char* PackagePath,
                                  int32 Size, int32 Alignment, const FPropertyTypeOps* Ops)
{
    auto Owned =
        std::make_unique<UScriptStruct>(FName(StripNativePrefix(NativeName)),
                                        FindOrCreateCompiledInPackage(PackagePath), Size, Alignment, Ops);
    Cache = Owned.get();
    Registry::AddStruct(std::move(Owned));
    return Cache;
}

// Numbers the entries from 0 and adds a closing one equal to their count: EMode with Walk and Fly
// gives EMode::Walk = 0, EMode::Fly = 1 and EMode::EMode_MAX = 2.
UEnum* CreateNamespacedEnum(const char* EnumName, const char* PackagePath,
                            std::initializer_list<const char*> Entries)
{
    std::vector<std::pair<FName, int64>> Pairs;
    int64 Value = 0;
    for (const char* Entry : Entries)
    {
        Pairs.emplace_back(FName(FString(EnumName) + "::" + Entry), Value++);
    }
    Pairs.emplace_back(FName(FString(EnumName) + "::" + EnumName + "_MAX"), Value);
    auto Owned = std::make_unique<UEnum>(FName(EnumName), FindOrCreateCompiledInPackage(PackagePath),
                                         std::move(Pairs));
    UEnum* Raw = Owned.get();
    Registry::AddEnum(std::move(Owned));
    return Raw;
}

// Takes names and values as given: no "EnumName::" prefix and no added _MAX entry.
UEnum* CreatePlainEnum(const char* EnumName, const char* PackagePath,
                       std::initializer_list<std::pair<const char*, int64>> Entries)
{
    std::vector<std::pair<FName, int64>> Pairs;
    for (const auto& [Name, Value] : Entries)
    {
        Pairs.emplace_back(FName(Name), Value);
    }
    auto Owned = std::make_unique<UEnum>(FName(EnumName), FindOrCreateCompiledInPackage(PackagePath),
                                         std::move(Pairs));
    UEnum* Raw = Owned.get();
    Registry::AddEnum(std::move(Owned));
    return Raw;
}

// Adds the flags that the given ones imply: a function marked only FUNC_BlueprintPure ends up
// public, callable and final as well. An event does not get FUNC_Final here.
void FinishFunction(UFunction& Function)
{
    if (!Function.HasAnyFunctionFlags(FUNC_Public | FUNC_Protected | FUNC_Private))
    {
        Function.AddFunctionFlags(FUNC_Public);
    }
    if (Function.HasAnyFunctionFlags(FUNC_BlueprintPure))
    {
        Function.AddFunctionFlags(FUNC_BlueprintCallable);
    }
    if (!Function.HasAnyFunctionFlags(FUNC_Event))
    {
        Function.AddFunctionFlags(FUNC_Final);
    }
}
} // namespace ObjectRegistration
