#include "Engine/Script/ScriptOptions.h"

#include "Engine/Core/NameSuggestion.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptValue.h"

#include <lua.hpp>

#include <algorithm>

TResult<void> FScriptOptions::ReadOption(lua_State* L, int ValueIndex, const FOption& Option,
                                         void* Record) const
{
    if (Option.Property)
    {
        return ScriptValue::Read(L, ValueIndex, *Option.Property, Option.Target(Record));
    }
    const TResult<UClass*> Class = ScriptObject::ResolveClass(L, ValueIndex);
    if (!Class)
    {
        return Class.GetError();
    }
    if (!Class.GetValue()->IsChildOf(Option.BaseClass))
    {
        return TResult<void>::Error(EErrorKind::Invalid, "class '" + Class.GetValue()->GetName() +
                                                             "' is not a " + Option.BaseClass->GetName());
    }
    *static_cast<UClass**>(Option.Target(Record)) = Class.GetValue();
    return TResult<void>::Ok();
}

TResult<void> FScriptOptions::ReadInto(lua_State* L, int Index, void* Record,
                                       std::vector<FString>* Others) const
{
    Index = lua_absindex(L, Index);
    const bool bHasTable = lua_type(L, Index) == LUA_TTABLE;
    if (!bHasTable && !lua_isnoneornil(L, Index))
    {
        return TResult<void>::Error(EErrorKind::Invalid, Call + ": expects a table of options, got " +
                                                             ScriptValue::Describe(L, Index));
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
                return TResult<void>::Error(EErrorKind::Invalid,
                                            Call + ": option '" + Name + "' is required");
            }
            continue;
        }
        ++Given;
        const TResult<void> Read = ReadOption(L, lua_gettop(L), Option, Record);
        lua_pop(L, 1);
        if (!Read)
        {
            return Prefixed(Call + ": option '" + Name + "': ", Read.GetError());
        }
    }
    if (!bHasTable || ScriptValue::CountEntries(L, Index) == Given)
    {
        return TResult<void>::Ok();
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
        const FString Unknown = ScriptValue::FirstUnknownKey(L, Index, IsOption);
        FString Suggestion = Suggest(Unknown);
        if (!Suggestion.empty())
        {
            // " (did you mean 'Center'?)" after the list: "; did you mean 'Center'?"
            Suggestion = "; " + Suggestion.substr(2, Suggestion.size() - 3);
        }
        return TResult<void>::Error(EErrorKind::NotFound, Call + ": unknown option '" + Unknown +
                                                              "' (it takes " + Known + ")" + Suggestion);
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
            return TResult<void>::Error(EErrorKind::Invalid, Call + ": option names are strings, got " + Key);
        }
        if (FString Why = ScriptValue::WhyNotName(L, -1, Call + ": option name"); !Why.empty())
        {
            lua_pop(L, 1);
            return TResult<void>::Error(EErrorKind::Invalid, std::move(Why));
        }
        FString Key = lua_tostring(L, -1);
        if (!IsOption(Key))
        {
            Others->push_back(std::move(Key));
        }
    }
    std::sort(Others->begin(), Others->end());
    return TResult<void>::Ok();
}

FString FScriptOptions::Suggest(std::string_view Key) const
{
    std::vector<FString> Names;
    for (const FOption& Option : Options)
    {
        Names.push_back(Option.Name);
    }
    return SuggestName(Key, Names);
}
