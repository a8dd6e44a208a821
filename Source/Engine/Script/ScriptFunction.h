#pragma once

// FScriptFunction: how scripts call one reflected function. A call passes one table of
// parameters by name and gets back one table holding every output (out, by-reference in/out and
// "ReturnValue"). Parameters left out take their declared default ("CPP_Default_<Param>") or
// their zero value; a name the function does not take is refused. The same shape carries a
// script body's parameters in and its outputs back.
//
// Built once per function and state: the declared defaults are parsed into Lua values then, so
// a call looks up nothing by string.

#include "Engine/Object/Function.h"

#include <vector>

struct lua_State;

class FScriptFunction
{
public:
    FScriptFunction(lua_State* L, UFunction* InFunction);
    FScriptFunction(const FScriptFunction&) = delete;
    FScriptFunction& operator=(const FScriptFunction&) = delete;

    UFunction* GetFunction() const { return Function; }
    bool HasOutputs() const { return NumOutputs > 0; }
    // Scripts may call it (FUNC_BlueprintCallable or FUNC_BlueprintPure).
    bool IsCallable() const;

    // Fills a parameter block from the table at ArgsIndex (nil or none: no parameters). Through
    // is the class the script reached the function through, named in errors.
    bool ReadArguments(lua_State* L, int ArgsIndex, void* Parms, const UClass* Through, FString& Error) const;
    // Pushes a table of every output of the block.
    void PushOutputs(lua_State* L, const void* Parms) const;

    // A body's side: pushes a table of every input; writes the outputs a body returned (the
    // table at Index) into the block.
    void PushInputs(lua_State* L, const void* Parms) const;
    bool ReadOutputs(lua_State* L, int Index, void* Parms, FString& Error) const;

    // "class 'TestThing', function 'Split'".
    FString Describe(const UClass* Through) const;

private:
    struct FParam
    {
        const FProperty* Property;
        // The name table never moves its strings: this stays valid, and costs no lookup.
        const char* Name;
        bool bInput;
        bool bOutput;
        int DefaultRef; // Lua registry reference of the declared default, or LUA_NOREF
    };
    UFunction* Function;
    std::vector<FParam> Params;
    int32 NumInputs = 0;
    int32 NumOutputs = 0;
};
