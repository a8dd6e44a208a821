// Lua value marshalling: any Lua value (built from the input: numbers, strings, booleans,
// nested tables) read into any reflected property is refused with a message or, when read,
// pushed back and read again to the same value.

#include "Engine/Script/ScriptValue.h"
#include "FuzzLuaValue.h"
#include "FuzzSupport.h"

#include <lua.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto& Properties = Fuzz::AllProperties();
    static lua_State* L = luaL_newstate();
    if (Size < 2 || Properties.empty())
    {
        return 0;
    }
    const FProperty& Property = *Properties[(size_t{Data[0]} << 8 | Data[1]) % Properties.size()];
    Fuzz::FBytes In{Data + 2, Size - 2};
    lua_settop(L, 0);
    Fuzz::PushValue(L, In, 4);

    Fuzz::FValue Value(Property);
    const TResult<void> Assigned = ScriptValue::Assign(L, 1, Property, Value.Get());
    const bool bAssigned = Assigned.IsOk();
    Fuzz::Check(bAssigned || !Assigned.GetError().Message.empty(), "a refused value says why");
    (void)ScriptValue::Describe(L, 1);
    if (bAssigned && Property.GetArrayDim() == 1)
    {
        ScriptValue::Push(L, Property, Value.Get());
        Fuzz::FValue Back(Property);
        Fuzz::Check(ScriptValue::Assign(L, -1, Property, Back.Get()).IsOk(), "a pushed value reads back");
        Fuzz::Check(Property.Identical(Value.Get(), Back.Get()), "a pushed value reads back the same");
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
