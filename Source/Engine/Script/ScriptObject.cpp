#include "Engine/Script/ScriptObject.h"

#include "Engine/Core/NameSuggestion.h"
#include "Engine/Object/Registry.h"
#include "Engine/Object/ScriptClass.h"
#include "Engine/Script/ScriptEntry.h"
#include "Engine/Script/ScriptExtension.h"
#include "Engine/Script/ScriptFunction.h"
#include "Engine/Script/ScriptValue.h"

#include <algorithm>
#include <type_traits>

namespace ScriptObject
{
namespace
{
using Script::EntryFailed;
using Script::Fail;
using Script::LuaEntry;

constexpr const char* ObjectMetatable = "umbrix.Object";
constexpr const char* ClassMetatable = "umbrix.Class";

// Registry keys (their addresses) of the binding's tables.
char ObjectsKey;         // object address -> userdata (weak values): one userdata per live object
char ClassesKey;         // class -> userdata
char MembersKey;         // class -> {name -> member of its objects}
char StaticsKey;         // class -> {name -> static function}
char MethodsKey;         // class -> {name -> method added by the state}
char OwnedKey;           // userdata of an owned object -> its release sentinel (weak keys)
char ObjectMetatableKey; // the object and class metatables, found without a lookup by string
char ClassMetatableKey;

constexpr const char* SentinelMetatable = "umbrix.Release";

// luaL_testudata with the metatable under a light userdata key: the userdata at Index if its
// metatable is that one, else null.
void* TestUserdata(lua_State* L, int Index, const void* MetatableKey)
{
    void* Block = lua_touserdata(L, Index);
    if (Block == nullptr || !lua_getmetatable(L, Index))
    {
        return nullptr;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, MetatableKey);
    const bool bSame = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return bSame ? Block : nullptr;
}

// An object as a script holds it. The class is kept for messages once the object is gone.
struct FObjectHandle
{
    FWeakObjectPtr Object;
    UClass* Class;
};
// Lua frees userdata without running destructors (the handle has no __gc).
static_assert(std::is_trivially_destructible_v<FObjectHandle>);

struct FClassHandle
{
    UClass* Class;
};

FString Destroyed(const UClass* Class)
{
    return "object of class '" + Class->GetName() + "' was destroyed (only IsValid() can be used on it)";
}

// Pushes registry[Key][Class], creating the table on first use.
void PushPerClassTable(lua_State* L, const void* Key, const UClass* Class)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, Key);
    if (lua_rawgetp(L, -1, Class) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, Class);
    }
    lua_remove(L, -2);
}

// Stores Resolve's entry for Name in the table at TableIndex, unless it has one. Resolve(Key)
// pushes the entry of the name at stack index Key.
template <typename F>
void BindEntry(lua_State* L, int TableIndex, std::string_view Name, F&& Resolve)
{
    lua_pushlstring(L, Name.data(), Name.size());
    const int Key = lua_gettop(L);
    lua_pushvalue(L, Key);
    if (lua_rawget(L, TableIndex) != LUA_TNIL)
    {
        lua_pop(L, 2);
        return;
    }
    lua_pop(L, 1);
    Resolve(Key);
    lua_rawset(L, TableIndex);
}

// Looks Key up in Cache (at CacheIndex); on a miss pushes Resolve's entry and stores it.
template <typename F>
void PushCachedMember(lua_State* L, int CacheIndex, int KeyIndex, F&& Resolve)
{
    lua_pushvalue(L, KeyIndex);
    if (lua_rawget(L, CacheIndex) != LUA_TNIL)
    {
        return;
    }
    lua_pop(L, 1);
    Resolve();
    lua_pushvalue(L, KeyIndex);
    lua_pushvalue(L, -2);
    lua_rawset(L, CacheIndex);
}

// --- Methods every object has --------------------------------------------------------------

int GetClassImpl(lua_State* L)
{
    const FObjectArg Self = ToObject(L, 1);
    if (!Self.bIsObject)
    {
        return Fail(L, "GetClass: call it on an object, as obj:GetClass()");
    }
    if (Self.Object == nullptr)
    {
        return Fail(L, Destroyed(Self.Class));
    }
    PushClass(L, Self.Object->GetClass());
    return 1;
}

int IsValidImpl(lua_State* L)
{
    const FObjectArg Self = ToObject(L, 1);
    if (!Self.bIsObject)
    {
        return Fail(L, "IsValid: call it on an object, as obj:IsValid()");
    }
    lua_pushboolean(L, Self.Object != nullptr);
    return 1;
}

// The object and event name of obj:Super(name, params) and obj:Raise(name, params).
bool ReadSelfAndName(lua_State* L, const char* Method, FObjectArg& Self, FName& Name)
{
    Self = ToObject(L, 1);
    if (!Self.bIsObject)
    {
        Fail(L, FString(Method) + ": call it on an object, as obj:" + Method + "(name, params)");
        return false;
    }
    if (Self.Object == nullptr)
    {
        Fail(L, Destroyed(Self.Class));
        return false;
    }
    if (lua_type(L, 2) != LUA_TSTRING)
    {
        Fail(L, FString(Method) + ": expects the name of an event or function, got " +
                    ScriptValue::Describe(L, 2));
        return false;
    }
    if (const FString Why = ScriptValue::WhyNotName(L, 2, FString(Method) + ": the name"); !Why.empty())
    {
        Fail(L, Why);
        return false;
    }
    Name = FName::Find(lua_tostring(L, 2));
    return true;
}

int SuperImpl(lua_State* L)
{
    FObjectArg Self;
    FName Name;
    if (!ReadSelfAndName(L, "Super", Self, Name))
    {
        return EntryFailed;
    }
    FScriptState& State = FScriptState::Get(L);
    UFunction* Override = Name.IsNone() ? nullptr : State.FindRunningBody(Self.Object, Name);
    if (Override == nullptr)
    {
        return Fail(L, "Super('" + FString(lua_tostring(L, 2)) +
                           "'): no script body of that name is running on this " + "object of class '" +
                           Self.Class->GetName() + "'");
    }
    FScriptFunction& Function = State.GetScriptFunction(Override);
    if (Override->GetSuperFunction() == nullptr)
    {
        return Fail(L,
                    Function.Describe(Override->GetOuterClass()) + ": the parent class has no such function");
    }
    {
        FParamBlock Parms(Override);
        const TResult<void> Read = Function.ReadArguments(L, 3, Parms.GetData(), Override->GetOuterClass());
        if (!Read)
        {
            return Fail(L, Read.GetError().Message);
        }
        ScriptClass::CallSuper(Self.Object, Override, Parms.GetData());
        Function.PushOutputs(L, Parms.GetData());
    }
    return 1;
}

int RaiseImpl(lua_State* L)
{
    FObjectArg Self;
    FName Name;
    if (!ReadSelfAndName(L, "Raise", Self, Name))
    {
        return EntryFailed;
    }
    UFunction* Event = Name.IsNone() ? nullptr : Self.Object->FindFunction(Name);
    if (Event == nullptr)
    {
        return Fail(L, "class '" + Self.Class->GetName() + "' has no event '" + lua_tostring(L, 2) + "'");
    }
    FScriptFunction& Function = FScriptState::Get(L).GetScriptFunction(Event);
    if (!Event->HasAnyFunctionFlags(FUNC_Event | FUNC_BlueprintEvent))
    {
        return Fail(L, Function.Describe(Self.Class) +
                           " is not an event: call it as obj:" + Event->GetName() + "{...}");
    }
    {
        FParamBlock Parms(Event);
        const TResult<void> Read = Function.ReadArguments(L, 3, Parms.GetData(), Self.Class);
        if (!Read)
        {
            return Fail(L, Read.GetError().Message);
        }
        // Through the engine's dispatch by name: the script override if there is one, else the
        // native default body.
        Self.Object->CallFunctionByName(Name, Parms.GetData());
        Function.PushOutputs(L, Parms.GetData());
    }
    return 1;
}

// A call closure's upvalues: its target (a userdata of FCallTarget, one read per call), then the
// outputs' names when PushOutputNames gave them.
constexpr int TargetUpvalue = 1;
constexpr int FirstOutputNameUpvalue = 2;

struct FCallTarget
{
    FScriptFunction* Function;
    // The class it was found on, named in errors.
    const UClass* Through;
    // Found on an object: argument 1 is always the object it is called on.
    bool bThroughObject;
    // The upvalue holding the first output's name (PushOutputNames), or 0: the names are read
    // from the registry.
    int8 FirstNameUpvalue;
};
static_assert(std::is_trivially_destructible_v<FCallTarget>, "a userdata runs no destructor");

// The refusal of a member function's target (Self is not a live object of its class), worded
// out of the call's way.
[[gnu::cold, gnu::noinline]] int FailTarget(lua_State* L, const FCallTarget& Call, const FObjectArg& Self)
{
    const UFunction* Native = Call.Function->GetFunction();
    if (!Self.bIsObject)
    {
        return Fail(L, Call.Function->Describe(Call.Through) +
                           ": call it on an object, as obj:" + Native->GetName() + "{...}");
    }
    if (Self.Object == nullptr)
    {
        return Fail(L, Destroyed(Self.Class));
    }
    return Fail(L, Call.Function->Describe(Call.Through) + ": called on an object of class '" +
                       Self.Class->GetName() + "', which does not have it");
}

// A named table the quick reading refused, read again with every refusal worded. Pushes the
// error and returns false on a refusal.
[[gnu::cold, gnu::noinline]] bool ReadNamedInFull(lua_State* L, const FCallTarget& Call, int First,
                                                  void* Parms)
{
    const TResult<void> Read = Call.Function->ReadArgumentsChecked(L, First, Parms, Call.Through);
    if (!Read)
    {
        Fail(L, Read.GetError().Message);
        return false;
    }
    return true;
}

// Whether a script may call Function on Template, a class default object; pushes the refusal
// when it may not.
[[gnu::cold, gnu::noinline]] bool MayCallOnDefault(lua_State* L, const UObject& Template,
                                                   const UFunction& Function)
{
    const FString Why = ScriptExtensions::WhyCallOnDefaultIsRefused(Template, Function);
    if (Why.empty())
    {
        return true;
    }
    Fail(L, Why);
    return false;
}

[[gnu::cold, gnu::noinline]] int FailWith(lua_State* L, const FError& Error)
{
    return Fail(L, Error.Message);
}

// A reflected function as scripts hold it: obj:Fn(...), Class.Fn(...), and the same with one
// table of named parameters. The closure is made once per class and name and cached, so
// `local f = Class.Fn` is a resolved handle: calling it looks up nothing by name. Inlined into
// its entry, with the named form's reading and pushing: this is the path content takes most,
// and every refusal is worded out of line, so that its code stays small.
[[gnu::always_inline]] inline int CallImpl(lua_State* L)
{
    const auto& Call = *static_cast<const FCallTarget*>(lua_touserdata(L, lua_upvalueindex(TargetUpvalue)));
    FScriptFunction* const Function = Call.Function;
    UFunction* const Native = Function->GetFunction();
    UObject* Target = nullptr;
    int First = 1;
    const int FirstType = lua_type(L, 1);
    if (Native->HasAnyFunctionFlags(FUNC_Static))
    {
        // Class.Fn(...), Class:Fn(...) and obj:Fn(...) all reach a static function; an object
        // given to Class.Fn is an argument.
        if (FirstType == LUA_TUSERDATA)
        {
            First = ToClass(L, 1) != nullptr || (Call.bThroughObject && ToObject(L, 1).bIsObject) ? 2 : 1;
        }
    }
    else
    {
        const FObjectArg Self = ToObject(L, 1);
        if (Self.Object == nullptr || !Self.Object->IsA(Native->GetOuterClass())) [[unlikely]]
        {
            return FailTarget(L, Call, Self);
        }
        if (Self.Object->HasAnyFlags(RF_ClassDefaultObject) && !MayCallOnDefault(L, *Self.Object, *Native))
            [[unlikely]]
        {
            return EntryFailed;
        }
        Target = Self.Object;
        First = 2;
    }
    const int Count = std::max(0, lua_gettop(L) - First + 1);
    const bool bNamed = Function->IsNamedCall(L, First, Count, First == 1 ? FirstType : lua_type(L, First));
    int Results = 1;
    {
        FParamBlock Parms(Native);
        if (!bNamed)
        {
            const TResult<void> Read =
                Function->ReadPositional(L, First, Count, Parms.GetData(), Call.Through);
            if (!Read) [[unlikely]]
            {
                return FailWith(L, Read.GetError());
            }
        }
        else if (!Function->ReadArgumentTableQuickly(L, First, Parms.GetData())) [[unlikely]]
        {
            if (!ReadNamedInFull(L, Call, First, Parms.GetData()))
            {
                return EntryFailed;
            }
        }
        if (Target)
        {
            Target->ProcessEvent(Native, Parms.GetData());
        }
        else
        {
            Native->Invoke(nullptr, Parms.GetData());
        }
        if (bNamed)
        {
            Function->PushOutputs(L, Parms.GetData(), Call.FirstNameUpvalue);
        }
        else
        {
            const TResult<int> Pushed = Function->PushResults(L, Parms.GetData(), First, Count);
            if (!Pushed) [[unlikely]]
            {
                return FailWith(L, Pushed.GetError());
            }
            Results = Pushed.GetValue();
        }
    }
    return Results;
}

void PushCall(lua_State* L, UFunction* Native, UClass* Through, bool bThroughObject)
{
    FScriptFunction& Function = FScriptState::Get(L).GetScriptFunction(Native);
    auto* Call = static_cast<FCallTarget*>(lua_newuserdatauv(L, sizeof(FCallTarget), 0));
    const int Names = Function.PushOutputNames(L);
    *Call = {&Function, Through, bThroughObject, static_cast<int8>(Names > 0 ? FirstOutputNameUpvalue : 0)};
    lua_pushcclosure(L, &LuaEntry<CallImpl>, TargetUpvalue + Names);
}

FString NotCallable(const UFunction& Native, const UClass& Class)
{
    FString Message =
        "class '" + Class.GetName() + "', function '" + Native.GetName() + "' cannot be called from scripts";
    if (Native.HasAnyFunctionFlags(FUNC_Event | FUNC_BlueprintEvent))
    {
        Message += "; raise the event with obj:Raise(\"" + Native.GetName() + "\", params)";
    }
    return Message;
}

// The members every object has, whatever its class.
constexpr std::pair<std::string_view, lua_CFunction> Builtins[] = {
    {"GetClass", &LuaEntry<GetClassImpl>},
    {"IsValid", &LuaEntry<IsValidImpl>},
    {"Super", &LuaEntry<SuperImpl>},
    {"Raise", &LuaEntry<RaiseImpl>},
};

// " (did you mean 'Jump'?)" for a member name the class lacks: the closest of the members every
// object has, the methods of the class and its parents, and the functions and properties scripts
// can reach.
FString SuggestMember(lua_State* L, const UClass& Class, std::string_view Key)
{
    std::vector<FString> Names;
    for (const auto& [Name, Function] : Builtins)
    {
        Names.emplace_back(Name);
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, &MethodsKey);
    for (const UClass* C = &Class; C != nullptr; C = C->GetSuperClass())
    {
        if (lua_rawgetp(L, -1, C) == LUA_TTABLE)
        {
            lua_pushnil(L);
            while (lua_next(L, -2) != 0)
            {
                lua_pop(L, 1);
                if (lua_type(L, -1) == LUA_TSTRING)
                {
                    Names.emplace_back(lua_tostring(L, -1));
                }
            }
        }
        lua_pop(L, 1);
        for (const std::unique_ptr<UFunction>& Function : C->GetOwnFunctions())
        {
            if (Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure))
            {
                Names.push_back(Function->GetName());
            }
        }
    }
    lua_pop(L, 1);
    Class.ForEachProperty(
        [&Names](const FProperty& Property)
        {
            if (Property.HasAnyPropertyFlags(CPF_BlueprintVisible))
            {
                Names.push_back(Property.GetName());
            }
        });
    return SuggestName(Key, Names);
}

// Pushes what an object's member Key (at KeyIndex) is: a function (builtin, method or reflected
// function), a property (light userdata) or the error message of using it (a string).
void ResolveObjectMember(lua_State* L, UClass* Class, int KeyIndex)
{
    if (const FString Why = ScriptValue::WhyNotName(
            L, KeyIndex, [Class] { return "class '" + Class->GetName() + "': member name"; });
        !Why.empty())
    {
        lua_pushlstring(L, Why.data(), Why.size());
        return;
    }
    const std::string_view Key = lua_tostring(L, KeyIndex);
    for (const auto& [Name, Function] : Builtins)
    {
        if (Key == Name)
        {
            lua_pushcfunction(L, Function);
            return;
        }
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, &MethodsKey);
    for (const UClass* C = Class; C != nullptr; C = C->GetSuperClass())
    {
        if (lua_rawgetp(L, -1, C) == LUA_TTABLE)
        {
            lua_pushvalue(L, KeyIndex);
            if (lua_rawget(L, -2) != LUA_TNIL)
            {
                lua_replace(L, -3);
                lua_pop(L, 1);
                return;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    const FName Name = FName::Find(Key);
    if (UFunction* Native = Name.IsNone() ? nullptr : Class->FindFunctionByName(Name))
    {
        if (Native->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure))
        {
            PushCall(L, Native, Class, true);
        }
        else
        {
            const FString Message = NotCallable(*Native, *Class);
            lua_pushlstring(L, Message.data(), Message.size());
        }
        return;
    }
    if (FProperty* Property = Name.IsNone() ? nullptr : Class->FindPropertyByName(Name))
    {
        if (Property->HasAnyPropertyFlags(CPF_BlueprintVisible))
        {
            lua_pushlightuserdata(L, Property);
        }
        else
        {
            const FString Message = "class '" + Class->GetName() + "', property '" + Property->GetName() +
                                    "' is not visible to scripts";
            lua_pushlstring(L, Message.data(), Message.size());
        }
        return;
    }
    const FString Message = "class '" + Class->GetName() + "' has no property or function '" + FString(Key) +
                            "'" + SuggestMember(L, *Class, Key);
    lua_pushlstring(L, Message.data(), Message.size());
}

// Stores in the member table at TableIndex the entry of every member scripts can reach on
// objects of Class that it lacks: the members every object has, the state's methods, the
// callable functions and the visible properties of Class and its parents. Run when the table is
// made (the class is bound to the state) and after a method is added, so that a member's first
// use in a frame finds its entry (a function's closure) ready and allocates nothing. A name
// scripts cannot use (a misspelling, a function scripts cannot call) is still resolved, and its
// message stored, at its first use.
void BindMembers(lua_State* L, UClass* Class, int TableIndex)
{
    const auto Bind = [L, Class, TableIndex](std::string_view Name)
    { BindEntry(L, TableIndex, Name, [L, Class](int Key) { ResolveObjectMember(L, Class, Key); }); };
    for (const auto& [Name, Function] : Builtins)
    {
        Bind(Name);
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, &MethodsKey);
    for (const UClass* C = Class; C != nullptr; C = C->GetSuperClass())
    {
        if (lua_rawgetp(L, -1, C) == LUA_TTABLE)
        {
            lua_pushnil(L);
            while (lua_next(L, -2) != 0)
            {
                lua_pop(L, 1);
                if (lua_type(L, -1) == LUA_TSTRING)
                {
                    Bind(ScriptValue::ToText(L, -1));
                }
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    for (const UClass* C = Class; C != nullptr; C = C->GetSuperClass())
    {
        for (const std::unique_ptr<UFunction>& Function : C->GetOwnFunctions())
        {
            if (Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure))
            {
                Bind(Function->GetName());
            }
        }
    }
    Class->ForEachProperty(
        [&Bind](const FProperty& Property)
        {
            if (Property.HasAnyPropertyFlags(CPF_BlueprintVisible))
            {
                Bind(Property.GetName());
            }
        });
}

// Pushes the member table of Class's objects, made and bound on first use.
void PushMemberTable(lua_State* L, UClass* Class)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &MembersKey);
    if (lua_rawgetp(L, -1, Class) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        BindMembers(L, Class, lua_gettop(L));
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, Class);
    }
    lua_remove(L, -2);
}

// Pushes the member entry of the key at KeyIndex for the object handle (below it, the per-class
// table it was found in). SelfIndex: the object's userdata, whose user value is that table (one
// lookup instead of two), or 0.
bool PushObjectMember(lua_State* L, const FObjectHandle& Handle, int KeyIndex = 2, int SelfIndex = 0)
{
    if (lua_type(L, KeyIndex) != LUA_TSTRING)
    {
        Fail(L, "object of class '" + Handle.Class->GetName() + "': member names are strings, got " +
                    ScriptValue::Describe(L, KeyIndex));
        return false;
    }
    const bool bFromSelf = SelfIndex != 0 && lua_getiuservalue(L, SelfIndex, 1) == LUA_TTABLE;
    if (!bFromSelf)
    {
        lua_pop(L, SelfIndex != 0 ? 1 : 0);
        PushMemberTable(L, Handle.Class);
    }
    PushCachedMember(L, lua_gettop(L), KeyIndex, [&] { ResolveObjectMember(L, Handle.Class, KeyIndex); });
    return true;
}

int ObjectIndexImpl(lua_State* L)
{
    const auto& Handle = *static_cast<const FObjectHandle*>(lua_touserdata(L, 1));
    if (!PushObjectMember(L, Handle, 2, 1))
    {
        return EntryFailed;
    }
    UObject* Object = Handle.Object.Get();
    switch (lua_type(L, -1))
    {
    case LUA_TFUNCTION:
        if (Object == nullptr && lua_tocfunction(L, -1) != &LuaEntry<IsValidImpl>)
        {
            return Fail(L, Destroyed(Handle.Class));
        }
        return 1;
    case LUA_TLIGHTUSERDATA:
    {
        if (Object == nullptr)
        {
            return Fail(L, Destroyed(Handle.Class));
        }
        const auto& Property = *static_cast<const FProperty*>(lua_touserdata(L, -1));
        ScriptValue::Push(L, Property, Property.ContainerPtrToValuePtr(static_cast<const void*>(Object)));
        return 1;
    }
    default:
        return EntryFailed; // the entry is the message
    }
}

// obj.Key = value for the key at KeyIndex and the value at ValueIndex (absolute indices); on an
// error the stored value is left as it was. Leaves the stack as it found it.
TResult<void> AssignMember(lua_State* L, const FObjectHandle& Handle, int KeyIndex, int ValueIndex)
{
    const int Top = lua_gettop(L);
    TResult<void> Result;
    UObject* Object = Handle.Object.Get();
    // Looked up for a message only: a name lookup takes the name table's lock.
    const auto ClassName = [&Handle]() -> const FString& { return Handle.Class->GetName(); };
    if (!PushObjectMember(L, Handle, KeyIndex))
    {
        Result = TResult<void>::Error(EErrorKind::Invalid, lua_tostring(L, -1));
    }
    else if (Object == nullptr)
    {
        Result = TResult<void>::Error(EErrorKind::NotFound, Destroyed(Handle.Class));
    }
    else if (lua_type(L, -1) == LUA_TFUNCTION)
    {
        Result = TResult<void>::Error(EErrorKind::Invalid, "class '" + ClassName() + "': '" +
                                                               lua_tostring(L, KeyIndex) +
                                                               "' is a function and cannot be assigned");
    }
    else if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
    {
        const auto& Property = *static_cast<const FProperty*>(lua_touserdata(L, -1));
        if (Property.HasAnyPropertyFlags(CPF_BlueprintReadOnly | CPF_EditConst))
        {
            Result = TResult<void>::Error(EErrorKind::Invalid, "class '" + ClassName() + "', property '" +
                                                                   Property.GetName() + "' is read-only");
        }
        else if (TResult<void> Assigned = ScriptValue::Assign(
                     L, ValueIndex, Property, Property.ContainerPtrToValuePtr(static_cast<void*>(Object)));
                 !Assigned)
        {
            // The value's own kind: a wrong form is Invalid, an enum or class name that does not
            // exist NotFound.
            Result = Prefixed("class '" + ClassName() + "', property '" + Property.GetName() + "': ",
                              Assigned.GetError());
        }
    }
    else
    {
        // The entry is the message: no such member, or one scripts cannot reach.
        Result = TResult<void>::Error(EErrorKind::NotFound, lua_tostring(L, -1));
    }
    lua_settop(L, Top);
    return Result;
}

int ObjectNewIndexImpl(lua_State* L)
{
    const auto& Handle = *static_cast<const FObjectHandle*>(lua_touserdata(L, 1));
    const TResult<void> Assigned = AssignMember(L, Handle, 2, 3);
    return Assigned ? 0 : Fail(L, Assigned.GetError().Message);
}

int ObjectToStringImpl(lua_State* L)
{
    const auto& Handle = *static_cast<const FObjectHandle*>(lua_touserdata(L, 1));
    const UObject* Object = Handle.Object.Get();
    const FString Text = Object ? Handle.Class->GetName() + " " + Object->GetPathName()
                                : Handle.Class->GetName() + " (destroyed)";
    lua_pushlstring(L, Text.data(), Text.size());
    return 1;
}

// --- Classes -----------------------------------------------------------------------------------

int IsChildOfImpl(lua_State* L)
{
    const UClass* Class = ToClass(L, 1);
    if (Class == nullptr)
    {
        return Fail(L, "IsChildOf: call it on a class, as Class:IsChildOf(other)");
    }
    const TResult<UClass*> Other = ResolveClass(L, 2);
    if (!Other)
    {
        return Fail(L, "IsChildOf: " + Other.GetError().Message);
    }
    lua_pushboolean(L, Class->IsChildOf(Other.GetValue()));
    return 1;
}

void ResolveStaticMember(lua_State* L, UClass* Class, int KeyIndex)
{
    if (const FString Why = ScriptValue::WhyNotName(
            L, KeyIndex, [Class] { return "class '" + Class->GetName() + "': member name"; });
        !Why.empty())
    {
        lua_pushlstring(L, Why.data(), Why.size());
        return;
    }
    const std::string_view Key = lua_tostring(L, KeyIndex);
    const FName Name = FName::Find(Key);
    FString Message;
    if (UFunction* Native = Name.IsNone() ? nullptr : Class->FindFunctionByName(Name))
    {
        if (!Native->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure))
        {
            Message = NotCallable(*Native, *Class);
        }
        else if (!Native->HasAnyFunctionFlags(FUNC_Static))
        {
            Message = "class '" + Class->GetName() + "', function '" + Native->GetName() +
                      "' is not static: call it on an object, as obj:" + Native->GetName() + "{...}";
        }
        else
        {
            PushCall(L, Native, Class, false);
            return;
        }
    }
    else
    {
        Message = "class '" + Class->GetName() + "' has no static function '" + FString(Key) + "'";
    }
    lua_pushlstring(L, Message.data(), Message.size());
}

// Pushes the table of Class's static functions, made on first use with an entry for every one
// scripts can call (as BindMembers does for objects).
void PushStaticsTable(lua_State* L, UClass* Class)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &StaticsKey);
    if (lua_rawgetp(L, -1, Class) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        const int Table = lua_gettop(L);
        for (const UClass* C = Class; C != nullptr; C = C->GetSuperClass())
        {
            for (const std::unique_ptr<UFunction>& Function : C->GetOwnFunctions())
            {
                if (Function->HasAnyFunctionFlags(FUNC_Static) &&
                    Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure))
                {
                    BindEntry(L, Table, Function->GetName(),
                              [L, Class](int Key) { ResolveStaticMember(L, Class, Key); });
                }
            }
        }
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, Class);
    }
    lua_remove(L, -2);
}

int ClassIndexImpl(lua_State* L)
{
    UClass* Class = static_cast<const FClassHandle*>(lua_touserdata(L, 1))->Class;
    if (lua_type(L, 2) != LUA_TSTRING)
    {
        return Fail(L, "class '" + Class->GetName() + "': member names are strings, got " +
                           ScriptValue::Describe(L, 2));
    }
    const std::string_view Key = lua_tostring(L, 2);
    if (Key == "Name")
    {
        lua_pushlstring(L, Class->GetName().data(), Class->GetName().size());
        return 1;
    }
    if (Key == "Path")
    {
        const FString Path = Class->GetPathName();
        lua_pushlstring(L, Path.data(), Path.size());
        return 1;
    }
    if (Key == "Super")
    {
        PushClass(L, Class->GetSuperClass());
        return 1;
    }
    if (Key == "IsChildOf")
    {
        lua_pushcfunction(L, &LuaEntry<IsChildOfImpl>);
        return 1;
    }
    PushStaticsTable(L, Class);
    PushCachedMember(L, lua_gettop(L), 2, [&] { ResolveStaticMember(L, Class, 2); });
    return lua_type(L, -1) == LUA_TFUNCTION ? 1 : EntryFailed;
}

int ClassNewIndexImpl(lua_State* L)
{
    const UClass* Class = static_cast<const FClassHandle*>(lua_touserdata(L, 1))->Class;
    return Fail(L, "class '" + Class->GetName() + "' cannot be changed from scripts");
}

int ClassToStringImpl(lua_State* L)
{
    const FString Text =
        "class " + static_cast<const FClassHandle*>(lua_touserdata(L, 1))->Class->GetPathName();
    lua_pushlstring(L, Text.data(), Text.size());
    return 1;
}

void NewMetatable(lua_State* L, const char* Name, const void* Key, lua_CFunction Index,
                  lua_CFunction NewIndex, lua_CFunction ToString)
{
    luaL_newmetatable(L, Name);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, Key);
    lua_pushcfunction(L, Index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, NewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, ToString);
    lua_setfield(L, -2, "__tostring");
    // getmetatable(obj) gives false: scripts cannot reach or change the binding's metatables.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
}

void NewRegistryTable(lua_State* L, const void* Key)
{
    lua_newtable(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, Key);
}

// __gc of the sentinel of an owned object's userdata: the script holds the object no more.
int ReleaseSentinel(lua_State* L)
{
    const auto* Object = static_cast<const FWeakObjectPtr*>(lua_touserdata(L, 1));
    FScriptState::Get(L).OnOwnedObjectDropped(*Object);
    return 0;
}

// Ties a sentinel to the owned object's userdata on top of the stack.
void AttachSentinel(lua_State* L, UObject* Object)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &OwnedKey);
    lua_pushvalue(L, -2);
    new (lua_newuserdatauv(L, sizeof(FWeakObjectPtr), 0)) FWeakObjectPtr(Object);
    luaL_setmetatable(L, SentinelMetatable);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
} // namespace

void Install(lua_State* L)
{
    luaL_newmetatable(L, SentinelMetatable);
    lua_pushcfunction(L, &ReleaseSentinel);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    // Weak keys: the sentinel lives as long as the userdata it is tied to.
    PushWeakTable(L, "k");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &OwnedKey);
    NewMetatable(L, ObjectMetatable, &ObjectMetatableKey, &LuaEntry<ObjectIndexImpl>,
                 &LuaEntry<ObjectNewIndexImpl>, &LuaEntry<ObjectToStringImpl>);
    NewMetatable(L, ClassMetatable, &ClassMetatableKey, &LuaEntry<ClassIndexImpl>,
                 &LuaEntry<ClassNewIndexImpl>, &LuaEntry<ClassToStringImpl>);
    // Weak values: a userdata the script no longer holds can be collected; the next push of the
    // object makes a new one.
    PushWeakTable(L, "v");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &ObjectsKey);
    NewRegistryTable(L, &ClassesKey);
    NewRegistryTable(L, &MembersKey);
    NewRegistryTable(L, &StaticsKey);
    NewRegistryTable(L, &MethodsKey);
}

void PushObject(lua_State* L, UObject* Object)
{
    if (Object == nullptr || Object->IsPendingKill())
    {
        lua_pushnil(L);
        return;
    }
    const FWeakObjectPtr Weak(Object);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &ObjectsKey);
    if (lua_rawgetp(L, -1, Object) == LUA_TUSERDATA &&
        static_cast<const FObjectHandle*>(lua_touserdata(L, -1))->Object == Weak)
    {
        lua_remove(L, -2);
        return;
    }
    // None yet, or the userdata of a destroyed object that had the same address.
    lua_pop(L, 1);
    new (lua_newuserdatauv(L, sizeof(FObjectHandle), 1)) FObjectHandle{Weak, Object->GetClass()};
    luaL_setmetatable(L, ObjectMetatable);
    // The class's member table rides along, so obj.Name finds it in one step.
    PushMemberTable(L, Object->GetClass());
    lua_setiuservalue(L, -2, 1);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, Object);
    lua_remove(L, -2);
    if (FScriptState::Get(L).IsOwnedObject(Object))
    {
        AttachSentinel(L, Object);
    }
}

void PushOwnedObject(lua_State* L, UObject* Object)
{
    FScriptState::Get(L).AddOwnedObject(Object);
    PushObject(L, Object);
}

bool IsHeld(lua_State* L, const UObject* Object)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &ObjectsKey);
    const bool bHeld =
        lua_rawgetp(L, -1, Object) == LUA_TUSERDATA &&
        static_cast<const FObjectHandle*>(lua_touserdata(L, -1))->Object == FWeakObjectPtr(Object);
    lua_pop(L, 2);
    return bHeld;
}

void PushClass(lua_State* L, UClass* Class)
{
    if (Class == nullptr)
    {
        lua_pushnil(L);
        return;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, &ClassesKey);
    if (lua_rawgetp(L, -1, Class) != LUA_TUSERDATA)
    {
        lua_pop(L, 1);
        new (lua_newuserdatauv(L, sizeof(FClassHandle), 0)) FClassHandle{Class};
        luaL_setmetatable(L, ClassMetatable);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, Class);
    }
    lua_remove(L, -2);
}

FObjectArg ToObject(lua_State* L, int Index)
{
    const auto* Handle = static_cast<const FObjectHandle*>(TestUserdata(L, Index, &ObjectMetatableKey));
    if (Handle == nullptr)
    {
        return {};
    }
    return {true, Handle->Object.Get(), Handle->Class};
}

UClass* ToClass(lua_State* L, int Index)
{
    const auto* Handle = static_cast<const FClassHandle*>(TestUserdata(L, Index, &ClassMetatableKey));
    return Handle ? Handle->Class : nullptr;
}

namespace
{
// " (did you mean 'LiftBase'?)" for a class name nothing is registered as.
FString SuggestClass(std::string_view Name)
{
    std::vector<FString> Names;
    for (const UClass* Class : Registry::GetAllClasses())
    {
        Names.push_back(Class->GetName());
    }
    return SuggestName(Name, Names);
}
} // namespace

TResult<UClass*> ResolveClass(lua_State* L, int Index)
{
    if (UClass* Class = ToClass(L, Index))
    {
        return Class;
    }
    if (lua_type(L, Index) != LUA_TSTRING)
    {
        return TResult<UClass*>::Error(EErrorKind::Invalid, "expects a class or a class name, got " +
                                                                ScriptValue::Describe(L, Index));
    }
    if (FString Why = ScriptValue::WhyNotName(L, Index, "class name"); !Why.empty())
    {
        return TResult<UClass*>::Error(EErrorKind::Invalid, std::move(Why));
    }
    const char* Name = lua_tostring(L, Index);
    if (UClass* Class = Registry::FindClass(Name))
    {
        return Class;
    }
    return TResult<UClass*>::Error(EErrorKind::NotFound,
                                   "no class is registered as '" + FString(Name) + "'" + SuggestClass(Name));
}

TResult<void> SetProperty(lua_State* L, UObject* Object, int KeyIndex, int ValueIndex)
{
    if (Object == nullptr || Object->IsPendingKill())
    {
        return TResult<void>::Error(EErrorKind::NotFound, "the object was destroyed");
    }
    const FObjectHandle Handle{FWeakObjectPtr(Object), Object->GetClass()};
    return AssignMember(L, Handle, lua_absindex(L, KeyIndex), lua_absindex(L, ValueIndex));
}

void PushWeakTable(lua_State* L, const char* Mode)
{
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, Mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}

void AddMethod(lua_State* L, UClass* Class, const char* Name, lua_CFunction Function)
{
    PushPerClassTable(L, &MethodsKey, Class);
    lua_pushcfunction(L, Function);
    lua_setfield(L, -2, Name);
    lua_pop(L, 1);
    // Members resolved before may now be shadowed by the method. The per-class tables are
    // emptied in place (objects hold them as their user value) and bound again.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &MembersKey);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0)
        {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
        BindMembers(L, static_cast<UClass*>(const_cast<void*>(lua_topointer(L, -2))), lua_gettop(L));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}
} // namespace ScriptObject
