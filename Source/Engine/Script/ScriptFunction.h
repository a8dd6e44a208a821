#pragma once

// FScriptFunction: how scripts call one reflected function, in one of two forms.
//
// Named: one table of parameters by name in, one table holding every output (out, by-reference
// in/out and "ReturnValue") back. A name the function does not take is refused. The same shape
// carries a script body's parameters in and its outputs back.
//
// Positional: the inputs as values in declaration order, the outputs back as multiple values
// (the by-reference outputs in declaration order, then "ReturnValue"). Numbers, booleans, enums,
// names and objects go through the Lua stack only: no table, no allocation.
//
// Output tables: in the positional form, tables marked by umbrix.out may follow the inputs, one
// per output in order (nil: that output as a new value). A record or array output is written
// into its table (ScriptValue::Fill) and the call returns that table: content that reads a
// location every frame keeps one table for it and allocates nothing.
//
// Either way, parameters left out (or nil) take their declared default ("CPP_Default_<Param>")
// or their zero value. Built once per function and state: the declared defaults are parsed into
// Lua values then, so a call looks up nothing by string.

#include "Engine/Core/Result.h"
#include "Engine/Object/Function.h"
#include "Engine/Script/ScriptValue.h"

#include <lua.hpp>

#include <bit>
#include <vector>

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

    // Errors name the function (and the parameter) and carry the kind of the failure: NotFound
    // for a name the function does not have, Invalid for a value it cannot take, Limit for the
    // Lua stack. A success allocates nothing.

    // Fills a parameter block from the table at ArgsIndex (nil or none: no parameters). Through
    // is the class the script reached the function through, named in errors.
    TResult<void> ReadArguments(lua_State* L, int ArgsIndex, void* Parms, const UClass* Through) const;
    // The common case of ReadArguments for a table at the absolute TableIndex (IsNamedCall said
    // it is the named form), without building a result: true when every key of the table names
    // an input and every value was taken. False leaves the block partly written;
    // ReadArgumentsChecked then reads it again and words the refusal.
    [[gnu::always_inline]] bool ReadArgumentTableQuickly(lua_State* L, int TableIndex, void* Parms) const
    {
        return NumInputs <= MaxDirectInputs && ReadTableDirect(L, TableIndex, Parms);
    }
    // ReadArguments input by input, in declaration order, every refusal worded (ArgsIndex
    // absolute): what a table the quick reading refused takes.
    TResult<void> ReadArgumentsChecked(lua_State* L, int ArgsIndex, void* Parms, const UClass* Through) const;
    // Pushes a table of every output of the block. FirstNameUpvalue, when not 0, is the upvalue
    // of the running C closure that holds the first output's name, the others following it in
    // order (what PushOutputNames pushed when the closure was made): each key is then read from
    // the closure instead of the registry.
    void PushOutputs(lua_State* L, const void* Parms, int FirstNameUpvalue = 0) const;
    // Pushes every output's name in order, for a call closure to keep as upvalues; returns how
    // many it pushed (none when there are more than MaxNameUpvalues).
    int PushOutputNames(lua_State* L) const;
    static constexpr int32 MaxNameUpvalues = 32;

    // Whether the call's arguments, Count values from First, are the named form: exactly one
    // table, unless it is an output table, or the first input is itself a table (a record or an
    // array) and none of the table's keys names an input, in which case the table is that first
    // input. FirstType is lua_type of the value at First (the caller has read it).
    bool IsNamedCall(lua_State* L, int First, int Count, int FirstType) const
    {
        if (Count != 1 || FirstType != LUA_TTABLE)
        {
            return false;
        }
        return (!bHasTableOutput && !bFirstInputIsTable) || IsNamedTable(L, First);
    }
    // Positional form: fills the block from Count values at First, one per input in order; the
    // values after the inputs must be output tables (or nil), one per output at most.
    TResult<void> ReadPositional(lua_State* L, int First, int Count, void* Parms,
                                 const UClass* Through) const;
    // Pushes every output as its own value, into the output tables given after the inputs (the
    // call's Count values from First); returns how many (a Limit error when the Lua stack cannot
    // take them).
    TResult<int> PushResults(lua_State* L, const void* Parms, int First, int Count) const;

    // A body's side: pushes a table of every input; writes the outputs a body returned (the
    // table at Index) into the block.
    void PushInputs(lua_State* L, const void* Parms) const;
    TResult<void> ReadOutputs(lua_State* L, int Index, void* Parms) const;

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
        bool bTableValued; // ScriptValue::IsTableValued
        int DefaultRef;    // Lua registry reference of the declared default, or LUA_NOREF
        int NameRef;       // Lua registry reference of the name as a Lua string
        // The text of that Lua string. The registry keeps the string, so the pointer stays
        // valid; a table key naming the parameter is the same (interned) string, so a key is
        // matched by this address, its text compared only when the address differs.
        const char* LuaName;
        size_t NameLength;
    };
    // A parameter as a call reads or pushes it: its storage in the block, and which scalar it
    // is (a scalar is read and pushed inline, anything else through ScriptValue). Params does not
    // change once the constructor built it, so Param stays valid.
    struct FSlot
    {
        const FParam* Param;
        int32 Offset;
        ScriptValue::EScalar Scalar;
    };
    // Reads the value at Index into Slot's storage in Parms (ScriptValue::ReadQuickly), and
    // pushes the value there (ScriptValue::Push).
    static bool ReadSlot(lua_State* L, int Index, const FSlot& Slot, void* Parms);
    static void PushSlot(lua_State* L, const FSlot& Slot, const void* Parms);
    // The values after the inputs are output tables or nil, one per output at most, each for a
    // table-valued output.
    TResult<void> CheckOutTables(lua_State* L, int First, int Count, const UClass* Through) const;
    // IsNamedCall for one table at TableIndex when the function has a table-valued first input
    // or a table-valued output.
    bool IsNamedTable(lua_State* L, int TableIndex) const;
    // The input (its index among the inputs) that the string at Index names exactly, or -1.
    int32 FindInput(lua_State* L, int Index) const;
    // The common named call: reads the table at ArgsIndex in one pass, every key matched to an
    // input by the identity of its (interned) Lua string and every value stored as it comes,
    // then the declared defaults of the inputs not given. False when a key is not such a name
    // or a value is refused: the block is then partly written, and ReadArguments reads it again
    // in declaration order for the error. Builds no message and no Lua value.
    bool ReadTableDirect(lua_State* L, int ArgsIndex, void* Parms) const;
    // Reads the value at Index into Param's slot of Parms; a value that is nil or absent
    // (bAbsent) takes the parameter's declared default, or leaves the block's zero when it has
    // none. bOutFromDefault says whether the default was read (for the message).
    static TResult<void> ReadInput(lua_State* L, int Index, bool bAbsent, const FParam& Param, void* Parms,
                                   bool& bOutFromDefault);
    // The parameter's name as a Lua string, without hashing or comparing text.
    static void PushName(lua_State* L, const FParam& Param);
    // Pushes a table of the parameters of Slots, by name (FirstNameUpvalue: as for PushOutputs).
    static void PushTable(lua_State* L, const void* Parms, const std::vector<FSlot>& Slots,
                          int FirstNameUpvalue);
    UFunction* Function;
    std::vector<FParam> Params;
    // The inputs and the outputs, each in declaration order.
    std::vector<FSlot> InputSlots;
    std::vector<FSlot> OutputSlots;
    // The sizes of InputSlots and OutputSlots, kept for the call path.
    int32 NumInputs = 0;
    int32 NumOutputs = 0;
    // lua_topointer of each input's name as a Lua string, in the order of InputSlots: one object
    // per text for names Lua interns (up to 40 bytes), so a table key is that input exactly when
    // it is this pointer. Longer names never match, and take the reading by text.
    std::vector<const void*> InputKeys;
    // ReadTableDirect tracks the inputs given in one 64-bit mask.
    static constexpr int32 MaxDirectInputs = 64;
    // Bit I: input I declares a default (for the first MaxDirectInputs inputs).
    uint64 DefaultedInputs = 0;
    // The first input's value is a Lua table (a record without a text form, or an array).
    bool bFirstInputIsTable = false;
    // Some output can be written into an output table.
    bool bHasTableOutput = false;
};

// The named call's reading and pushing, inline: a call of the named form runs in one function.

inline void FScriptFunction::PushName(lua_State* L, const FParam& Param)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, Param.NameRef);
}

[[gnu::always_inline]] inline bool FScriptFunction::ReadSlot(lua_State* L, int Index, const FSlot& Slot,
                                                             void* Parms)
{
    void* const Value = static_cast<uint8*>(Parms) + Slot.Offset;
    return ScriptValue::ReadScalar(L, Index, Slot.Scalar, *Slot.Param->Property, Value) ||
           ScriptValue::ReadQuickly(L, Index, *Slot.Param->Property, Value);
}

[[gnu::always_inline]] inline void FScriptFunction::PushSlot(lua_State* L, const FSlot& Slot,
                                                             const void* Parms)
{
    const void* const Value = static_cast<const uint8*>(Parms) + Slot.Offset;
    if (Slot.Scalar != ScriptValue::EScalar::None)
    {
        ScriptValue::PushScalar(L, Slot.Scalar, *Slot.Param->Property, Value);
    }
    else
    {
        ScriptValue::Push(L, *Slot.Param->Property, Value);
    }
}

[[gnu::always_inline]] inline bool FScriptFunction::ReadTableDirect(lua_State* L, int ArgsIndex,
                                                                    void* Parms) const
{
    uint64 Given = 0;
    const size_t Count = InputKeys.size();
    const void* const* const Keys = InputKeys.data();
    lua_pushnil(L);
    while (lua_next(L, ArgsIndex) != 0)
    {
        const void* Key = lua_topointer(L, -2); // null for a number or boolean key
        size_t Input = 0;
        while (Input < Count && Keys[Input] != Key)
        {
            ++Input;
        }
        if (Input == Count || !ReadSlot(L, -1, InputSlots[Input], Parms))
        {
            lua_pop(L, 2);
            return false;
        }
        Given |= uint64{1} << Input;
        lua_pop(L, 1);
    }
    // The inputs not given that declare a default (the others keep the block's zero).
    for (uint64 Missing = DefaultedInputs & ~Given; Missing != 0; Missing &= Missing - 1)
    {
        const FSlot& Slot = InputSlots[static_cast<size_t>(std::countr_zero(Missing))];
        lua_rawgeti(L, LUA_REGISTRYINDEX, Slot.Param->DefaultRef);
        const bool bRead = ReadSlot(L, -1, Slot, Parms);
        lua_pop(L, 1);
        if (!bRead)
        {
            return false;
        }
    }
    return true;
}

// A new table, sized for its fields, of the parameters of Slots. Each key is the name's interned
// Lua string, taken from the call closure or the registry: no hashing, no text compared. The
// table is new and has no metatable, so setting a field runs no script code.
[[gnu::always_inline]] inline void FScriptFunction::PushTable(lua_State* L, const void* Parms,
                                                              const std::vector<FSlot>& Slots,
                                                              int FirstNameUpvalue)
{
    lua_createtable(L, 0, static_cast<int>(Slots.size()));
    int Upvalue = FirstNameUpvalue;
    for (const FSlot& Slot : Slots)
    {
        if (Upvalue != 0)
        {
            lua_pushvalue(L, lua_upvalueindex(Upvalue++));
        }
        else
        {
            PushName(L, *Slot.Param);
        }
        PushSlot(L, Slot, Parms);
        lua_rawset(L, -3);
    }
}

inline void FScriptFunction::PushOutputs(lua_State* L, const void* Parms, int FirstNameUpvalue) const
{
    PushTable(L, Parms, OutputSlots, FirstNameUpvalue);
}
