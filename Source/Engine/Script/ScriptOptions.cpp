#include "Engine/Script/ScriptOptions.h"

#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptValue.h"

#include <lua.hpp>

#include <algorithm>

bool FScriptOptions::ReadOption(lua_State* L, int ValueIndex, const FOption& Option, void* Record,
                                FString& Error) const
{
    if (Option.Property)
    {
        return ScriptValue::Read(L, ValueIndex, *Option.Property, Option.Target(Record), Error);
    }
    UClass* Class = ScriptObject::ResolveClass(L, ValueIndex, Error);
    if (Class == nullptr)
    {
        return false;
    }
    if (!Class->IsChildOf(Option.BaseClass))
    {
        Error = "class '" + Class->GetName() + "' is not a " + Option.BaseClass->GetName();
        return false;
    }
    *static_cast<UClass**>(Option.Target(Record)) = Class;
    return true;
}

bool FScriptOptions::ReadInto(lua_State* L, int Index, void* Record, FString& Error,
                              std::vector<FString>* Others) const
{
    Index = lua_absindex(L, Index);
    const bool bHasTable = lua_type(L, Index) == LUA_TTABLE;
    if (!bHasTable && !lua_isnoneornil(L, Index))
    {
        Error = Call + ": expects a table of options, got " + ScriptValue::Describe(L, Index);
        return false;
    }
    int32 Given = 0;
    for (const FOption& Option : Options)
    {
        const FString& Name = Option.Name;
        const bool bPresent =
            bHasTable && (lua_pushlstring(L, Name.data(), Name.size()), lua_rawget(L, Index) != LUA_TNIL);
        if (!bPresent)
        {
            lua_pop(L, bHasTable ? 1 : 0);
            if (Option.bRequired)
            {
                Error = Call + ": option '" + Name + "' is required";
                return false;
            }
            continue;
        }
        ++Given;
        const bool bOk = ReadOption(L, lua_gettop(L), Option, Record, Error);
        lua_pop(L, 1);
        if (!bOk)
        {
            Error = Call + ": option '" + Name + "': " + Error;
            return false;
        }
    }
    if (!bHasTable || ScriptValue::CountEntries(L, Index) == Given)
    {
        return true;
    }
    const auto IsOption = [this](std::string_view Key)
    {
        return std::any_of(Options.begin(), Options.end(),
                           [Key](const FOption& Option) { return Option.Name == Key; });
    };
    if (Others == nullptr)
    {
        FString Known;
        for (const FOption& Option : Options)
        {
            Known += (Known.empty() ? "" : ", ") + Option.Name;
        }
        Error = Call + ": unknown option '" + ScriptValue::FirstUnknownKey(L, Index, IsOption) +
                "' (it takes " + Known + ")";
        return false;
    }
    lua_pushnil(L);
    while (lua_next(L, Index) != 0)
    {
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TSTRING)
        {
            // A key that is no name: FirstUnknownKey shows it as the script wrote it ("[1]").
            const FString Key = ScriptValue::FirstUnknownKey(L, Index, [](std::string_view) { return true; });
            lua_pop(L, 1);
            Error = Call + ": option names are strings, got " + Key;
            return false;
        }
        FString Key = lua_tostring(L, -1);
        if (!IsOption(Key))
        {
            Others->push_back(std::move(Key));
        }
    }
    std::sort(Others->begin(), Others->end());
    return true;
}
