/*
 * Builds the global table scripts use to reach the class registry. Each script function checks its
 * Lua arguments, turns them into engine objects and leaves one result on the stack; a bad argument
 * ends in Fail, whose return value goes back to the LuaEntry wrapper. The subclass path is the
 * longest: body names are checked and sorted, each function becomes a handle held by the script
 * state, and the new class reaches it through a closure. Install must run first, because
 * AddFunctions and SetCurrentWorld find the table through the registry entry it stores.
 */
#include "Engine/Script/ScriptLibrary.h"

#include "Engine/Object/Enum.h"
#include "Engine/Object/Package.h"
#include "Engine/Object/Registry.h"
#include "Engine/Object/ScriptClass.h"
#include "Engine/Script/ScriptEntry.h"
#include "Engine/Script/ScriptExtension.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptValue.h"

#include <algorithm>

namespace ScriptLibrary
{
namespace
{
using Script::EntryFailed;
using Script::Fail;
using Script::LuaEntry;

// Only the address matters, as a registry key no script string can equal; the value is never read.
char UmbrixTableKey;

// On null the error has already been given to Fail, so callers return EntryFailed and must not
// report again. Function is the bare name: "new" gives a message starting "umbrix.new: ".
UClass* ResolveClassArg(lua_State* L, int Index, const char* Function)
{
    const TResult<UClass*> Class = ScriptObject::ResolveClass(L, Index);
    if (!Class)
    {
        Fail(L, FString("umbrix.") + Function + ": " + Class.GetError().Message);
        return nullptr;
    }
    return Class.GetValue();
}

int ClassImpl(lua_State* L)
{
    UClass* Class = ResolveClassArg(L, 1, "class");
    if (Class == nullptr)
    {
        return EntryFailed;
    }
    ScriptObject::PushClass(L, Class);
    return 1;
}

int EnumImpl(lua_State* L)
{
    // The exact type is tested because lua_isstring would also accept a number.
    if (lua_type(L, 1) != LUA_TSTRING)
    {
        return Fail(L, "umbrix.enum: expects an enum name, got " + ScriptValue::Describe(L, 1));
    }
    if (const FString Why = ScriptValue::WhyNotName(L, 1, "umbrix.enum: enum name"); !Why.empty())
    {
        return Fail(L, Why);
    }
    const UEnum* Enum = Registry::FindEnum(lua_tostring(L, 1));
    if (Enum == nullptr)
    {
        return Fail(L, "umbrix.enum: no enum is registered as '" + FString(lua_tostring(L, 1)) + "'");
    }
    // A fresh table per call, sized for its named entries, so a script that changes it affects no
    // later call. Names sharing a value each keep their own entry.
    lua_createtable(L, 0, Enum->NumEnums());
    for (int32 I = 0; I < Enum->NumEnums(); ++I)
    {
        const FString Name = Enum->GetNameStringByIndex(I);
        lua_pushinteger(L, static_cast<lua_Integer>(Enum->GetValueByIndex(I)));
        lua_setfield(L, -2, Name.c_str());
    }
    return 1;
}

int NewImpl(lua_State* L)
{
    UClass* Class = ResolveClassArg(L, 1, "new");
    if (Class == nullptr)
    {
        return EntryFailed;
    }
    FScriptState& State = FScriptState::Get(L);
    const FString Name = Class->GetName();
    // Asked before the abstract check, so an extension's own reason wins when both apply.
    if (const FString Refused = ScriptExtensions::WhyNewIsRefused(*Class); !Refused.empty())
    {
        return Fail(L, "umbrix.new: " + Refused);
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract) || Class->GetClassConstructor() == nullptr)
    {
        return Fail(L, "umbrix.new: class '" + Name + "' is abstract and cannot be instantiated");
    }
    UPackage* Outer = GetTransientPackage();
    // The new object goes into the transient package, so a class that requires another kind of
    // outer is refused before anything is constructed.
    if (Class->GetClassWithin() != nullptr && !Outer->IsA(Class->GetClassWithin()))
    {
        return Fail(L, "umbrix.new: objects of class '" + Name + "' must live in a '" +
                           Class->GetClassWithin()->GetName() + "'");
    }
    // Runs while the new object does not exist yet; once constructed, it goes straight into
    // PushOwnedObject with no step in between that could leave it unowned.
    State.BeforeNewOwnedObject(L);
    ScriptObject::PushOwnedObject(L, StaticConstructObject(Class, Outer, NAME_None));
    return 1;
}

int DefaultImpl(lua_State* L)
{
    UClass* Class = ResolveClassArg(L, 1, "default");
    if (Class == nullptr)
    {
        return EntryFailed;
    }
    UObject* Default = Class->GetDefaultObject();
    if (Default == nullptr)
    {
        return Fail(L,
                    "umbrix.default: class '" + Class->GetName() + "' is abstract and has no default object");
    }
    // Unlike in NewImpl, the object comes from the class, so it is not pushed as owned.
    ScriptObject::PushObject(L, Default);
    return 1;
}

// "Door_2" passes; "2Door" and "" fail. Plain ASCII ranges keep the answer independent of the
// locale, and an embedded zero byte is rejected too.
bool IsIdentifier(std::string_view Text)
{
    const auto IsAlpha = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
    return !Text.empty() && IsAlpha(Text[0]) &&
           std::all_of(Text.begin(), Text.end(),
                       [&](char C) { return IsAlpha(C) || (C >= '0' && C <= '9'); });
}

// The names of the bodies table at Index, sorted (the order functions are added in does not
// depend on hash order); fails when an entry is not a name and a function, or names a parent
// function that cannot be overridden.
bool ReadBodyNames(lua_State* L, int Index, const UClass& Parent, std::vector<FString>& Names)
{
    // Index must be absolute, since the key pushed here shifts relative ones.
    lua_pushnil(L);
    while (lua_next(L, Index) != 0)
    {
        // A numeric key must be turned away before lua_tostring sees it: that call converts the
        // key in place, which confuses lua_next.
        if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TFUNCTION)
        {
            const FString What = lua_type(L, -2) == LUA_TSTRING ? "'" + FString(lua_tostring(L, -2)) + "'"
                                                                : "[" + ScriptValue::Describe(L, -2) + "]";
            // Built before the pop, because it describes the key and value still on the stack.
            const FString Message = "umbrix.subclass: bodies map names to functions; " + What + " is " +
                                    ScriptValue::Describe(L, -1);
            lua_pop(L, 2);
            Fail(L, Message);
            return false;
        }
        // Drops the value but leaves the key, which the next lua_next needs; the failures below
        // pop that key as well.
        lua_pop(L, 1);
        if (const FString Why = ScriptValue::WhyNotName(L, -1, "umbrix.subclass: body name"); !Why.empty())
        {
            lua_pop(L, 1);
            Fail(L, Why);
            return false;
        }
        Names.emplace_back(lua_tostring(L, -1));
        // A name the parent does not have is accepted; only a final function is refused.
        const UFunction* Overridden = Parent.FindFunctionByName(FName::Find(Names.back()));
        if (Overridden != nullptr && Overridden->HasAnyFunctionFlags(FUNC_Final))
        {
            lua_pop(L, 1);
            Fail(L, "umbrix.subclass: class '" + Parent.GetName() + "', function '" + Names.back() +
                        "' is final and cannot be overridden (only events can)");
            return false;
        }
    }
    std::sort(Names.begin(), Names.end());
    return true;
}

int SubclassImpl(lua_State* L)
{
    UClass* Parent = ResolveClassArg(L, 1, "subclass");
    if (Parent == nullptr)
    {
        return EntryFailed;
    }
    if (lua_type(L, 2) != LUA_TSTRING || !IsIdentifier(ScriptValue::ToText(L, 2)))
    {
        return Fail(L, "umbrix.subclass: the class name must be a name of letters, digits and '_', got " +
                           ScriptValue::Describe(L, 2));
    }
    if (!lua_isnoneornil(L, 3) && lua_type(L, 3) != LUA_TTABLE)
    {
        return Fail(L, "umbrix.subclass: expects a table of bodies, got " + ScriptValue::Describe(L, 3));
    }
    // IsIdentifier has ruled out zero bytes, so the C string holds the whole name.
    const FName Name(lua_tostring(L, 2));
    std::vector<FString> Names;
    if (lua_type(L, 3) == LUA_TTABLE && !ReadBodyNames(L, 3, *Parent, Names))
    {
        return EntryFailed;
    }
    FScriptState& State = FScriptState::Get(L);
    // Kept apart from Bodies, which is moved into CreateScriptClass, so the handles can still be
    // removed if that fails.
    std::vector<std::shared_ptr<FScriptBodyHandle>> Handles;
    std::vector<ScriptClass::FBody> Bodies;
    for (const FString& BodyName : Names)
    {
        lua_pushlstring(L, BodyName.data(), BodyName.size());
        // Raw, like the lua_next walk that gathered the names, so no metamethod can supply a
        // different value.
        lua_rawget(L, 3);
        std::shared_ptr<FScriptBodyHandle> Handle = State.AddBody(L);
        Handles.push_back(Handle);
        // The closure shares ownership of the handle, which therefore lives as long as the body
        // does. Once the handle's State is null, a call does nothing.
        Bodies.push_back({FName(BodyName), [Handle](UObject* Self, UFunction* Function, void* Parms)
                          {
                              if (FScriptState* Owner = Handle->State)
                              {
                                  Owner->InvokeBody(*Handle, Self, Function, Parms);
                              }
                          }});
    }
    ScriptClass::FResult Result = ScriptClass::CreateScriptClass(Parent, Name, std::move(Bodies));
    if (!Result)
    {
        for (const auto& Handle : Handles)
        {
            State.RemoveBody(Handle);
        }
        return Fail(L, "umbrix.subclass: " + Result.GetError().Message);
    }
    ScriptObject::PushClass(L, Result.GetValue());
    return 1;
}

// umbrix.out([t]): marks t (a new table without one) as an output table and returns it.
int OutImpl(lua_State* L)
{
    if (lua_isnoneornil(L, 1))
    {
        // Clears an explicit nil, so that the new table lands at index 1, where the code below
        // expects it.
        lua_settop(L, 0);
        lua_newtable(L);
    }
    else if (lua_type(L, 1) != LUA_TTABLE)
    {
        return Fail(L, "umbrix.out: expects a table (or nothing, for a new one), got " +
                           ScriptValue::Describe(L, 1));
    }
    // Extra arguments go, since the top of the stack is what gets returned: out(t, 5) gives back t
    // itself.
    lua_settop(L, 1);
    ScriptValue::MarkOutTable(L, 1);
    return 1;
}

} // namespace

void Install(lua_State* L, UObject* World)
{
    static const luaL_Reg Functions[] = {
        {"class", &LuaEntry<ClassImpl>},
        {"enum", &LuaEntry<EnumImpl>},
        {"new", &LuaEntry<NewImpl>},
        {"default", &LuaEntry<DefaultImpl>},
        {"subclass", &LuaEntry<SubclassImpl>},
        {"out", &LuaEntry<OutImpl>},
        {nullptr, nullptr},
    };
    // The macro takes the table's size from the array, so Functions must not decay to a pointer
    // here.
    luaL_newlib(L, Functions);
    // Storing in the registry and setting the global each pop one value, hence the second
    // reference.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &UmbrixTableKey);
    lua_setglobal(L, "umbrix");
    SetCurrentWorld(L, World);
}

void AddFunctions(lua_State* L, const luaL_Reg* Functions)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &UmbrixTableKey);
    // Stops at the null entry, and replaces a function already present under the same name.
    luaL_setfuncs(L, Functions, 0);
    lua_pop(L, 1);
}

void SetCurrentWorld(lua_State* L, UObject* World)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &UmbrixTableKey);
    ScriptObject::PushObject(L, World);
    // For a null World the value is nil, which removes the field.
    lua_setfield(L, -2, "world");
    lua_pop(L, 1);
}
} // namespace ScriptLibrary
