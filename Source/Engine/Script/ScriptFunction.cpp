/*
 * Moves a call's values between the Lua stack and the parameter block of a reflected function. The
 * constructor turns the parameter list into records and flat input and output slots, which later
 * reads and pushes walk in declaration order. Arguments come in by name, with an inline reading
 * tried before a checked one that words the error, or by position; outputs leave as one table or
 * as separate values. Inputs that are neither given nor defaulted are not written, so the block
 * must arrive holding its zero values. ReadPositional has to succeed before PushResults, which
 * relies on its check of the output tables.
 */
#include "Engine/Script/ScriptFunction.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Struct.h"
#include "Engine/Script/ScriptValue.h"

#include <lua.hpp>

#include <bit>
#include <cstring>

FScriptFunction::FScriptFunction(lua_State* L, UFunction* InFunction) : Function(InFunction)
{
    for (const auto& Param : Function->GetParams())
    {
        FParam P{Param.get(),
                 Param->GetName().c_str(),
                 Param->IsInputParm(),
                 Param->IsOutputParm(),
                 ScriptValue::IsTableValued(*Param),
                 LUA_NOREF,
                 LUA_NOREF,
                 nullptr,
                 0};
        // The pointer returned is to Lua's own copy of the text, taken while the string is on the
        // stack; luaL_ref then pops the string and keeps it alive.
        P.LuaName = lua_pushlstring(L, Param->GetName().data(), Param->GetName().size());
        P.NameLength = Param->GetName().size();
        P.NameRef = luaL_ref(L, LUA_REGISTRYINDEX);
        if (P.bInput)
        {
            // Only inputs look for a default: an input named Count uses the text under
            // CPP_Default_Count, parsed here once instead of at each call.
            if (const FString* Default = Function->FindMetaData("CPP_Default_" + Param->GetName()))
            {
                ScriptValue::PushDefault(L, *Param, *Default);
                P.DefaultRef = luaL_ref(L, LUA_REGISTRYINDEX);
            }
        }
        bHasTableOutput = bHasTableOutput || (P.bOutput && P.bTableValued);
        Params.push_back(P);
    }
    // Slots are built in a second pass because they point into Params, whose elements could still
    // move while push_back was growing it.
    for (const FParam& Param : Params)
    {
        const FSlot Slot{&Param, Param.Property->GetOffset(), ScriptValue::ScalarOf(*Param.Property)};
        if (Param.bInput)
        {
            if (InputSlots.empty())
            {
                bFirstInputIsTable = Param.bTableValued;
            }
            // Inputs past the 64th get no bit, since the shift would leave the mask's range; a
            // function that large never takes the direct reading that uses the mask. If only the
            // third input has a default, the mask is 1 << 2 = 4.
            if (Param.DefaultRef != LUA_NOREF && InputSlots.size() < MaxDirectInputs)
            {
                DefaultedInputs |= uint64{1} << InputSlots.size();
            }
            InputSlots.push_back(Slot);
            lua_rawgeti(L, LUA_REGISTRYINDEX, Param.NameRef);
            // The address outlives the pop below because the registry reference in NameRef keeps
            // the string alive.
            InputKeys.push_back(lua_topointer(L, -1));
            lua_pop(L, 1);
        }
        // Not an else: a by-reference in/out parameter belongs to both lists, so the two counts
        // may add up to more than the number of parameters.
        if (Param.bOutput)
        {
            OutputSlots.push_back(Slot);
        }
    }
    NumInputs = static_cast<int32>(InputSlots.size());
    NumOutputs = static_cast<int32>(OutputSlots.size());
}

bool FScriptFunction::IsCallable() const
{
    return Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure);
}

FString FScriptFunction::Describe(const UClass* Through) const
{
    // The class the script went through is preferred, so an inherited function is reported under
    // the class the caller used; the declaring class is the fallback.
    const UClass* Class = Through ? Through : Function->GetOuterClass();
    return "class '" + (Class ? Class->GetName() : FString("?")) + "', function '" + Function->GetName() +
           "'";
}

// Counts inputs only, to match the order of InputSlots: with A an input, B an output and C an
// input, the key "C" gives 1. The value at Index must already be a string, because lua_tolstring
// would convert a number in place.
int32 FScriptFunction::FindInput(lua_State* L, int Index) const
{
    size_t Length = 0;
    const char* Key = lua_tolstring(L, Index, &Length);
    int32 Input = 0;
    for (const FParam& Param : Params)
    {
        if (!Param.bInput)
        {
            continue;
        }
        // Equal lengths are required first, which keeps memcmp inside both texts. The comparison
        // is needed for long names, where equal strings may be separate Lua objects.
        if (Param.NameLength == Length &&
            (Param.LuaName == Key || std::memcmp(Param.LuaName, Key, Length) == 0))
        {
            return Input;
        }
        ++Input;
    }
    return -1;
}

TResult<void> FScriptFunction::ReadArguments(lua_State* L, int ArgsIndex, void* Parms,
                                             const UClass* Through) const
{
    // Made absolute because the readings below push values, which would shift what a negative
    // index refers to.
    ArgsIndex = lua_absindex(L, ArgsIndex);
    if (lua_type(L, ArgsIndex) == LUA_TTABLE && ReadArgumentTableQuickly(L, ArgsIndex, Parms))
    {
        return TResult<void>::Ok();
    }
    // Also the path for nil or no argument, which is handled like an empty table: each input takes
    // its default or stays zero.
    return ReadArgumentsChecked(L, ArgsIndex, Parms, Through);
}

TResult<void> FScriptFunction::ReadArgumentsChecked(lua_State* L, int ArgsIndex, void* Parms,
                                                    const UClass* Through) const
{
    const bool bHasTable = lua_type(L, ArgsIndex) == LUA_TTABLE;
    if (!bHasTable && !lua_isnoneornil(L, ArgsIndex))
    {
        return TResult<void>::Error(EErrorKind::Invalid, Describe(Through) +
                                                             ": expects a table of named parameters, got " +
                                                             ScriptValue::Describe(L, ArgsIndex));
    }
    // Room for one slot per input, plus the key and value of the table walk or a pushed default.
    if (!lua_checkstack(L, NumInputs + 4))
    {
        return TResult<void>::Error(EErrorKind::Limit,
                                    Describe(Through) + ": too many parameters for the Lua stack");
    }
    // One pass over the table puts each entry's value in the slot of the input its key names
    // (one slot per input, above Base); keys that name no input are only counted here, and
    // named after the inputs were read, so a wrong value is reported before an unknown name,
    // in declaration order, as a reader going parameter by parameter would.
    const int Base = lua_gettop(L);
    // Raising the top fills the new slots with nil, so an input the table does not name later
    // reads as absent. With Base 3 and two inputs, the slots are 4 and 5.
    lua_settop(L, Base + NumInputs);
    bool bUnknown = false;
    if (bHasTable)
    {
        lua_pushnil(L);
        while (lua_next(L, ArgsIndex) != 0)
        {
            // The type is tested before FindInput because converting a numeric key to a string in
            // place would confuse lua_next.
            const int32 Input = lua_type(L, -2) == LUA_TSTRING ? FindInput(L, -2) : -1;
            if (Input >= 0)
            {
                // lua_copy overwrites the slot without moving the stack, so the key stays just
                // below its value for the pop and the next step.
                lua_copy(L, -1, Base + 1 + Input);
            }
            else
            {
                bUnknown = true;
            }
            lua_pop(L, 1);
        }
    }
    int Slot = Base;
    for (const FParam& Param : Params)
    {
        if (!Param.bInput)
        {
            continue;
        }
        ++Slot;
        bool bFromDefault = false;
        // bAbsent is false because each input has a real stack slot here; a nil in it is what
        // selects the default.
        const TResult<void> Read = ReadInput(L, Slot, false, Param, Parms, bFromDefault);
        if (!Read)
        {
            lua_settop(L, Base);
            return Prefixed(Describe(Through) + ", parameter '" + Param.Property->GetName() + "'" +
                                (bFromDefault ? " (declared default)" : "") + ": ",
                            Read.GetError());
        }
    }
    lua_settop(L, Base);
    if (!bUnknown)
    {
        return TResult<void>::Ok();
    }
    // The predicate accepts inputs spelled exactly, so the name of a pure output also comes back
    // as unknown and is told apart below.
    const FString Unknown = ScriptValue::FirstUnknownKey(
        L, ArgsIndex,
        [this](std::string_view Key)
        {
            const FProperty* Param = Function->FindParam(FName::Find(Key));
            return ScriptValue::IsNamedExactly(Param, Key) && Param->IsInputParm();
        });
    const FProperty* Named = Function->FindParam(FName::Find(Unknown));
    // An exact match here was rejected above only for not being an input. A parameter found under
    // a different spelling becomes the suggestion in the last message.
    if (ScriptValue::IsNamedExactly(Named, Unknown))
    {
        return TResult<void>::Error(EErrorKind::Invalid, Describe(Through) + ": parameter '" + Unknown +
                                                             "' is an output and cannot be passed in");
    }
    return TResult<void>::Error(EErrorKind::NotFound,
                                Describe(Through) + ": unknown parameter '" + Unknown + "'" +
                                    (Named ? " (did you mean '" + Named->GetName() + "'?)" : ""));
}

// Names go out in the same order as OutputSlots, which PushTable depends on when it steps through
// the upvalues. After a 0 the closure holds no names, so PushOutputs must be left to take them
// from the registry.
int FScriptFunction::PushOutputNames(lua_State* L) const
{
    if (NumOutputs > MaxNameUpvalues || !lua_checkstack(L, NumOutputs))
    {
        return 0;
    }
    for (const FParam& Param : Params)
    {
        if (Param.bOutput)
        {
            PushName(L, Param);
        }
    }
    return NumOutputs;
}

void FScriptFunction::PushInputs(lua_State* L, const void* Parms) const
{
    PushTable(L, Parms, InputSlots, 0);
}

// The value at Index must be a table, as it is read raw. An output that is missing leaves its
// storage in the block untouched, and an error leaves the outputs before it already written.
TResult<void> FScriptFunction::ReadOutputs(lua_State* L, int Index, void* Parms) const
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
        TResult<void> Read;
        if (lua_rawget(L, Index) != LUA_TNIL)
        {
            ++Found;
            Read = ScriptValue::Read(L, -1, *Param.Property, Param.Property->ContainerPtrToValuePtr(Parms));
        }
        lua_pop(L, 1);
        if (!Read)
        {
            return Prefixed("output '" + Param.Property->GetName() + "': ", Read.GetError());
        }
    }
    // Found counts the entries that matched an output, so a difference means a stray key: two
    // outputs found in a table of three entries leaves one to name. The costlier search runs only
    // then.
    if (ScriptValue::CountEntries(L, Index) == Found)
    {
        return TResult<void>::Ok();
    }
    const FString Unknown = ScriptValue::FirstUnknownKey(
        L, Index,
        [this](std::string_view Key)
        {
            const FProperty* Param = Function->FindParam(FName::Find(Key));
            return ScriptValue::IsNamedExactly(Param, Key) && Param->IsOutputParm();
        });
    return TResult<void>::Error(EErrorKind::NotFound, "returned '" + Unknown + "', which is not an output");
}

bool FScriptFunction::IsNamedTable(lua_State* L, int First) const
{
    // A marked output table is a positional argument even when it is the only one.
    if (bHasTableOutput && ScriptValue::IsOutTable(L, First))
    {
        return false;
    }
    if (!bFirstInputIsTable)
    {
        return true;
    }
    // One input name with a non-nil value settles it, so a record passed alone as the first input
    // is taken as named parameters if it has a key equal to an input's name.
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
    // An empty table ends here too, and is therefore the first input's value.
    return false;
}

[[gnu::always_inline]] inline TResult<void> FScriptFunction::ReadInput(lua_State* L, int Index, bool bAbsent,
                                                                       const FParam& Param, void* Parms,
                                                                       bool& bOutFromDefault)
{
    bOutFromDefault = false;
    // bAbsent is tested first because an index past the given arguments need not hold an argument
    // at all.
    if (bAbsent || lua_isnil(L, Index))
    {
        if (Param.DefaultRef == LUA_NOREF)
        {
            return TResult<void>::Ok(); // the zero value the block holds
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, Param.DefaultRef);
        // The default now on top replaces the argument as the value to read, and is popped again
        // below whether or not the read succeeds.
        Index = lua_gettop(L);
        bOutFromDefault = true;
    }
    TResult<void> Read =
        ScriptValue::Read(L, Index, *Param.Property, Param.Property->ContainerPtrToValuePtr(Parms));
    if (bOutFromDefault)
    {
        lua_pop(L, 1);
    }
    return Read;
}

TResult<void> FScriptFunction::ReadPositional(lua_State* L, int First, int Count, void* Parms,
                                              const UClass* Through) const
{
    // Extra values are checked before anything is written to the block. Fewer values than inputs
    // is allowed, and the rest count as absent.
    if (Count > NumInputs)
    {
        TResult<void> Checked = CheckOutTables(L, First, Count, Through);
        if (!Checked)
        {
            return Checked;
        }
    }
    int Position = 0;
    for (const FSlot& Slot : InputSlots)
    {
        const FParam& Param = *Slot.Param;
        // Position is 1-based from here on, for the test against Count and for the message. With
        // three inputs and two values, the third has Position 3 > 2 and is read as absent.
        const int Index = First + Position++;
        if (Position <= Count && ScriptValue::ReadScalar(L, Index, Slot.Scalar, *Param.Property,
                                                         static_cast<uint8*>(Parms) + Slot.Offset))
        {
            continue;
        }
        bool bFromDefault = false;
        // Reached for absent or nil values, for types that are not scalars, and for scalars the
        // inline read refused; this either stores a value or words the error.
        const TResult<void> Read = ReadInput(L, Index, Position > Count, Param, Parms, bFromDefault);
        if (!Read)
        {
            return Prefixed(Describe(Through) + ", parameter " + std::to_string(Position) + " '" +
                                Param.Property->GetName() + "'" +
                                (bFromDefault ? " (declared default)" : "") + ": ",
                            Read.GetError());
        }
    }
    return TResult<void>::Ok();
}

TResult<void> FScriptFunction::CheckOutTables(lua_State* L, int First, int Count, const UClass* Through) const
{
    // Messages are only built for a refusal: a call with output tables allocates nothing.
    const auto TakesInputs = [&]
    {
        return Describe(Through) + ": takes " + std::to_string(NumInputs) +
               (NumInputs == 1 ? " input" : " inputs") + ", got " + std::to_string(Count);
    };
    if (!bHasTableOutput)
    {
        return TResult<void>::Error(EErrorKind::Invalid, TakesInputs());
    }
    // Runs before the count check, so an unmarked table gets the hint about umbrix.out. With First
    // 2, three inputs and five values, it looks at indices 5 and 6.
    for (int I = First + NumInputs; I < First + Count; ++I)
    {
        if (!lua_isnil(L, I) && !ScriptValue::IsOutTable(L, I))
        {
            return TResult<void>::Error(
                EErrorKind::Invalid,
                TakesInputs() + (lua_type(L, I) == LUA_TTABLE
                                     ? " (a table to be filled with an output is marked by umbrix.out)"
                                     : ""));
        }
    }
    // With two inputs and one output, four values leave 4 - 2 = 2 extras, more than the single
    // output can take.
    if (Count - NumInputs > NumOutputs)
    {
        return TResult<void>::Error(EErrorKind::Invalid, TakesInputs() + " (the inputs, then at most " +
                                                             std::to_string(NumOutputs) + " output " +
                                                             (NumOutputs == 1 ? "table" : "tables") + ")");
    }
    int Output = 0;
    for (const FParam& Param : Params)
    {
        if (!Param.bOutput)
        {
            continue;
        }
        // Each extra value is paired with the output at the same place; nil skips one. The
        // increment makes Output 1-based for the message.
        const int Index = First + NumInputs + Output++;
        if (Index < First + Count && !lua_isnil(L, Index) && !Param.bTableValued)
        {
            return TResult<void>::Error(EErrorKind::Invalid,
                                        Describe(Through) + ", output " + std::to_string(Output) + " '" +
                                            Param.Property->GetName() +
                                            "': not a record or an array, so no output table can take it");
        }
    }
    return TResult<void>::Ok();
}

TResult<int> FScriptFunction::PushResults(lua_State* L, const void* Parms, int First, int Count) const
{
    if (!lua_checkstack(L, NumOutputs))
    {
        return TResult<int>::Error(EErrorKind::Limit,
                                   Describe(nullptr) + ": too many results for the Lua stack");
    }
    // The output tables given after the inputs (ReadPositional checked them).
    int OutTable = First + NumInputs;
    // One past the last argument. Results are pushed above the arguments, so without this bound a
    // table just pushed as a result could be taken for an output table. First must be a positive
    // index for the same reason: pushing moves the top.
    const int End = First + Count;
    for (const FSlot& Slot : OutputSlots)
    {
        // No output table takes a scalar.
        if (Slot.Scalar == ScriptValue::EScalar::None && OutTable < End && lua_istable(L, OutTable))
        {
            ScriptValue::Fill(L, OutTable, *Slot.Param->Property,
                              static_cast<const uint8*>(Parms) + Slot.Offset);
        }
        else
        {
            PushSlot(L, Slot, Parms);
        }
        // Advances for outputs pushed as new values too, so that a nil keeps its place and later
        // tables still meet their own outputs.
        ++OutTable;
    }
    // Holds because each output leaves exactly one value on the stack, whether filled or pushed.
    return NumOutputs;
}
