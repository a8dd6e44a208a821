#include "Engine/Script/ScriptFunction.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Struct.h"
#include "Engine/Script/ScriptValue.h"

#include <lua.hpp>

FScriptFunction::FScriptFunction(lua_State* L, UFunction* InFunction) : Function(InFunction)
{
    for (const auto& Param : Function->GetParams())
    {
        FParam P{
            Param.get(), Param->GetName().c_str(), Param->IsInputParm(), Param->IsOutputParm(), LUA_NOREF,
            LUA_NOREF};
        lua_pushlstring(L, Param->GetName().data(), Param->GetName().size());
        P.NameRef = luaL_ref(L, LUA_REGISTRYINDEX);
        if (P.bInput)
        {
            if (NumInputs == 0)
            {
                const auto* Struct = CastField<FStructProperty>(Param.get());
                bFirstInputIsTable = Param->GetArrayDim() > 1 || CastField<FArrayProperty>(Param.get()) ||
                                     (Struct && !Struct->GetStruct()->HasTextForm());
            }
            ++NumInputs;
            if (const FString* Default = Function->FindMetaData("CPP_Default_" + Param->GetName()))
            {
                ScriptValue::PushDefault(L, *Param, *Default);
                P.DefaultRef = luaL_ref(L, LUA_REGISTRYINDEX);
            }
        }
        NumOutputs += P.bOutput ? 1 : 0;
        Params.push_back(P);
    }
}

void FScriptFunction::PushName(lua_State* L, const FParam& Param)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, Param.NameRef);
}

bool FScriptFunction::IsCallable() const
{
    return Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure);
}

FString FScriptFunction::Describe(const UClass* Through) const
{
    const UClass* Class = Through ? Through : Function->GetOuterClass();
    return "class '" + (Class ? Class->GetName() : FString("?")) + "', function '" + Function->GetName() +
           "'";
}

bool FScriptFunction::ReadArguments(lua_State* L, int ArgsIndex, void* Parms, const UClass* Through,
                                    FString& Error) const
{
    ArgsIndex = lua_absindex(L, ArgsIndex);
    const bool bHasTable = lua_type(L, ArgsIndex) == LUA_TTABLE;
    if (!bHasTable && !lua_isnoneornil(L, ArgsIndex))
    {
        Error = Describe(Through) + ": expects a table of named parameters, got " +
                ScriptValue::Describe(L, ArgsIndex);
        return false;
    }
    int32 Given = 0;
    for (const FParam& Param : Params)
    {
        if (!Param.bInput)
        {
            continue;
        }
        bool bFromDefault = false;
        int Type = LUA_TNIL;
        if (bHasTable)
        {
            PushName(L, Param);
            Type = lua_rawget(L, ArgsIndex);
            Given += Type != LUA_TNIL ? 1 : 0;
        }
        if (Type == LUA_TNIL && Param.DefaultRef != LUA_NOREF)
        {
            lua_pop(L, bHasTable ? 1 : 0);
            Type = lua_rawgeti(L, LUA_REGISTRYINDEX, Param.DefaultRef);
            bFromDefault = true;
        }
        else if (!bHasTable)
        {
            continue;
        }
        const bool bOk =
            Type == LUA_TNIL ||
            ScriptValue::Read(L, -1, *Param.Property, Param.Property->ContainerPtrToValuePtr(Parms), Error);
        lua_pop(L, 1);
        if (!bOk)
        {
            Error = Describe(Through) + ", parameter '" + Param.Property->GetName() + "'" +
                    (bFromDefault ? " (declared default)" : "") + ": " + Error;
            return false;
        }
    }
    if (!bHasTable)
    {
        return true;
    }
    if (ScriptValue::CountEntries(L, ArgsIndex) == Given)
    {
        return true;
    }
    const FString Unknown = ScriptValue::FirstUnknownKey(
        L, ArgsIndex,
        [this](std::string_view Key)
        {
            const FProperty* Param = Function->FindParam(FName::Find(Key));
            return ScriptValue::IsNamedExactly(Param, Key) && Param->IsInputParm();
        });
    const FProperty* Named = Function->FindParam(FName::Find(Unknown));
    if (ScriptValue::IsNamedExactly(Named, Unknown))
    {
        Error = Describe(Through) + ": parameter '" + Unknown + "' is an output and cannot be passed in";
    }
    else
    {
        Error = Describe(Through) + ": unknown parameter '" + Unknown + "'" +
                (Named ? " (did you mean '" + Named->GetName() + "'?)" : "");
    }
    return false;
}

void FScriptFunction::PushOutputs(lua_State* L, const void* Parms) const
{
    lua_createtable(L, 0, NumOutputs);
    for (const FParam& Param : Params)
    {
        if (Param.bOutput)
        {
            PushName(L, Param);
            ScriptValue::Push(L, *Param.Property, Param.Property->ContainerPtrToValuePtr(Parms));
            lua_rawset(L, -3);
        }
    }
}

void FScriptFunction::PushInputs(lua_State* L, const void* Parms) const
{
    lua_createtable(L, 0, NumInputs);
    for (const FParam& Param : Params)
    {
        if (Param.bInput)
        {
            PushName(L, Param);
            ScriptValue::Push(L, *Param.Property, Param.Property->ContainerPtrToValuePtr(Parms));
            lua_rawset(L, -3);
        }
    }
}

bool FScriptFunction::ReadOutputs(lua_State* L, int Index, void* Parms, FString& Error) const
{
    Index = lua_absindex(L, Index);
    int32 Found = 0;
    for (const FParam& Param : Params)
    {
        if (!Param.bOutput)
        {
            continue;
        }
        PushName(L, Param);
        bool bOk = true;
        if (lua_rawget(L, Index) != LUA_TNIL)
        {
            ++Found;
            bOk = ScriptValue::Read(L, -1, *Param.Property, Param.Property->ContainerPtrToValuePtr(Parms),
                                    Error);
        }
        lua_pop(L, 1);
        if (!bOk)
        {
            Error = "output '" + Param.Property->GetName() + "': " + Error;
            return false;
        }
    }
    if (ScriptValue::CountEntries(L, Index) == Found)
    {
        return true;
    }
    const FString Unknown = ScriptValue::FirstUnknownKey(
        L, Index,
        [this](std::string_view Key)
        {
            const FProperty* Param = Function->FindParam(FName::Find(Key));
            return ScriptValue::IsNamedExactly(Param, Key) && Param->IsOutputParm();
        });
    Error = "returned '" + Unknown + "', which is not an output";
    return false;
}

bool FScriptFunction::IsNamedCall(lua_State* L, int First, int Count) const
{
    if (Count != 1 || lua_type(L, First) != LUA_TTABLE)
    {
        return false;
    }
    if (!bFirstInputIsTable)
    {
        return true;
    }
    for (const FParam& Param : Params)
    {
        if (!Param.bInput)
        {
            continue;
        }
        PushName(L, Param);
        const bool bNamed = lua_rawget(L, First) != LUA_TNIL;
        lua_pop(L, 1);
        if (bNamed)
        {
            return true;
        }
    }
    return false;
}

bool FScriptFunction::ReadPositional(lua_State* L, int First, int Count, void* Parms, const UClass* Through,
                                     FString& Error) const
{
    if (Count > NumInputs)
    {
        Error = Describe(Through) + ": takes " + std::to_string(NumInputs) +
                (NumInputs == 1 ? " input" : " inputs") + ", got " + std::to_string(Count);
        return false;
    }
    int Position = 0;
    for (const FParam& Param : Params)
    {
        if (!Param.bInput)
        {
            continue;
        }
        const int Index = First + Position++;
        bool bFromDefault = false;
        int ValueIndex = Index;
        if (Position > Count || lua_isnil(L, Index))
        {
            if (Param.DefaultRef == LUA_NOREF)
            {
                continue; // the zero value the block holds
            }
            lua_rawgeti(L, LUA_REGISTRYINDEX, Param.DefaultRef);
            ValueIndex = lua_gettop(L);
            bFromDefault = true;
        }
        const bool bOk = ScriptValue::Read(L, ValueIndex, *Param.Property,
                                           Param.Property->ContainerPtrToValuePtr(Parms), Error);
        if (bFromDefault)
        {
            lua_pop(L, 1);
        }
        if (!bOk)
        {
            Error = Describe(Through) + ", parameter " + std::to_string(Position) + " '" +
                    Param.Property->GetName() + "'" + (bFromDefault ? " (declared default)" : "") + ": " +
                    Error;
            return false;
        }
    }
    return true;
}

int FScriptFunction::PushResults(lua_State* L, const void* Parms, FString& Error) const
{
    if (!lua_checkstack(L, NumOutputs))
    {
        Error = Describe(nullptr) + ": too many results for the Lua stack";
        return 0;
    }
    for (const FParam& Param : Params)
    {
        if (Param.bOutput)
        {
            ScriptValue::Push(L, *Param.Property, Param.Property->ContainerPtrToValuePtr(Parms));
        }
    }
    return NumOutputs;
}
