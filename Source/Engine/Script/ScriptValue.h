#pragma once

// Lua values of reflected properties: the Lua syntax of the property value core
// (Engine/Object/PropertyValue.h, whose rules every format shares):
//
//   bool (also one-bit fields)        boolean
//   uint8, int32                      integer (a float with an integral value is that integer)
//   enum byte                         integer 0-255, or an entry's name, ignoring case: full,
//                                     short, or without the prefix every entry of a plain enum
//                                     shares ("Walking" for MOVE_Walking); pushed as an integer
//   float                             number (finite, within the float range)
//   name, string, text                string
//   record                            table by field name ({X = 1, Y = 2, Z = 3}) or a sequence
//                                     of every field in order ({1, 2, 3}); a record with a text
//                                     form (Key) is its text: "SpaceBar"
//   object, weak object reference     object or nil
//   dynamic array, fixed array        sequence table
//
// Reading is strict: a value of another type is refused (no number-to-string conversion), with
// the reason in the error ("expects a number, got string"; inner values add "field 'X': " or
// "element 3: "). The caller adds which class, function and parameter it was.

#include "Engine/Core/Result.h"
#include "Engine/Object/Property.h"
#include "Engine/Object/PropertyValue.h"

#include <lua.hpp>

#include <concepts>
#include <functional>
#include <string_view>

namespace ScriptValue
{
// Pushes the value at ValuePtr (every element of a fixed array, as a sequence).
void Push(lua_State* L, const FProperty& Property, const void* ValuePtr);

// Whether values of Property are Lua tables: a record without a text form, an array, a fixed
// array.
bool IsTableValued(const FProperty& Property);
// Writes the value at ValuePtr (of a table-valued Property) into the table at TableIndex and
// pushes that table: a record sets its fields (other keys stay), a list its elements 1 to n
// (the elements after n are cleared); a record or list inside reuses the table under its field
// or element when there is one. A table filled again with the same fields allocates nothing.
void Fill(lua_State* L, int TableIndex, const FProperty& Property, const void* ValuePtr);

// Output tables (umbrix.out): tables a script marked to receive a call's outputs. The marks
// are weak: marking keeps no table alive.
void MarkOutTable(lua_State* L, int Index);
bool IsOutTable(lua_State* L, int Index);

// Reads the Lua value at Index into ValuePtr, which holds a constructed value of Property. A
// table for a record sets the fields it names and leaves the others as they are. On failure
// ValuePtr may be partly written (parameter blocks are thrown away); the error's kind says
// whether the value was of the wrong form (Invalid) or named something unknown (NotFound).
TResult<void> Read(lua_State* L, int Index, const FProperty& Property, void* ValuePtr);
// Read for a caller that has another way to word a refusal: true when the value was read,
// false (without a message) when Read would refuse it. A single number or boolean of exactly
// the property's type costs no more than its type test and store.
bool ReadQuickly(lua_State* L, int Index, const FProperty& Property, void* ValuePtr);

// Read for stored data (an object's property): the value is built apart and copied in only when
// the whole of it was read, so a refused value leaves the stored one as it was. A record table
// gives the whole record: fields it leaves out take the record's default values. The error is
// Read's.
TResult<void> Assign(lua_State* L, int Index, const FProperty& Property, void* ValuePtr);

// Pushes the Lua value of a declared parameter default ("0.2", "true", "SpaceBar",
// "X=1,Y=0,Z=0"); text that does not fit the type is pushed as a string, so reading it reports
// the mismatch.
void PushDefault(lua_State* L, const FProperty& Property, const FString& Text);

// Table helpers (raw access). The number of entries of the table at Index, any keys.
int32 CountEntries(lua_State* L, int Index);
// The first key of the table at Index, in name order (so a message does not depend on hash
// order), that IsKnown refuses; keys that are not strings are never known and show as "[1]",
// "[table]".
FString FirstUnknownKey(lua_State* L, int Index, const std::function<bool(std::string_view)>& IsKnown);
// Whether Field is named exactly Key. Registered names are found ignoring case, but a script's
// table key must match the name exactly to be read, so "center" is not the option "Center".
inline bool IsNamedExactly(const FProperty* Field, std::string_view Key)
{
    return Field != nullptr && Field->GetName() == Key;
}

// What the value at Index is, for messages: "nil", "number 1.5", "object of class 'Actor'".
FString Describe(lua_State* L, int Index);

// The whole text of the string at Index: a Lua string may hold NUL bytes, where the C string
// lua_tostring gives ends.
std::string_view ToText(lua_State* L, int Index);

// Empty when the string at Index can be a name; else why not, naming it as What: "class name
// 'Actor\0evil' holds a NUL byte (names have none)". A name is looked up and registered by its
// whole text, never by the part before a NUL.
FString WhyNotName(lua_State* L, int Index, std::string_view What);
// The same, with What worded only for a refusal (a name that is fine builds no text).
template <typename FWhat>
requires std::invocable<FWhat> FString WhyNotName(lua_State* L, int Index, FWhat&& What)
{
    return ToText(L, Index).find('\0') == std::string_view::npos ? FString() : WhyNotName(L, Index, What());
}

// Scalars: the single values calls carry most, read and pushed without the core's walk. A call
// notes once which scalar each parameter is (ScalarOf), so that a call tests nothing else;
// Push, Read and ReadQuickly take the same paths for the same values.
enum class EScalar : uint8
{
    None, // anything else: a fixed array, a name, a record, an object...
    Bool,
    Byte, // uint8 and enum bytes
    Int,
    Float,
};

inline EScalar ScalarOf(const FProperty& Property)
{
    if (Property.GetArrayDim() != 1)
    {
        return EScalar::None;
    }
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        return EScalar::Bool;
    case EPropertyKind::Byte:
        return EScalar::Byte;
    case EPropertyKind::Int:
        return EScalar::Int;
    case EPropertyKind::Float:
        return EScalar::Float;
    default:
        return EScalar::None;
    }
}

// Reads the value at Index into ValuePtr when it is exactly of the scalar's type and within its
// rules (an integer for uint8 and int32, a float with an integral value counting as one). False
// writes nothing: the value is then Read's, to take in another form (an enum entry's name) or
// to refuse with the reason. Property is the scalar's (ScalarOf(Property) == Kind).
[[gnu::always_inline]] inline bool ReadScalar(lua_State* L, int Index, EScalar Kind,
                                              const FProperty& Property, void* ValuePtr)
{
    switch (Kind)
    {
    case EScalar::Bool:
        if (lua_type(L, Index) != LUA_TBOOLEAN)
        {
            return false;
        }
        static_cast<const FBoolProperty&>(Property).SetPropertyValue(ValuePtr, lua_toboolean(L, Index) != 0);
        return true;
    case EScalar::Byte:
    case EScalar::Int:
    {
        int bIsInteger = 0;
        const lua_Integer Value =
            lua_type(L, Index) == LUA_TNUMBER ? lua_tointegerx(L, Index, &bIsInteger) : 0;
        if (!bIsInteger)
        {
            return false;
        }
        if (Kind == EScalar::Byte && PropertyValue::IsByteValue(Value))
        {
            FByteProperty::SetPropertyValue(ValuePtr, static_cast<uint8>(Value));
            return true;
        }
        if (Kind == EScalar::Int && PropertyValue::IsInt32Value(Value))
        {
            FIntProperty::SetPropertyValue(ValuePtr, static_cast<int32>(Value));
            return true;
        }
        return false;
    }
    case EScalar::Float:
    {
        if (lua_type(L, Index) != LUA_TNUMBER)
        {
            return false;
        }
        const lua_Number Number = lua_tonumber(L, Index);
        if (!PropertyValue::IsFloatValue(Number))
        {
            return false;
        }
        if (const FValueRange* Range = Property.GetValueRange(); Range != nullptr && !Range->Contains(Number))
        {
            return false; // Read refuses it, naming the range
        }
        FFloatProperty::SetPropertyValue(ValuePtr, static_cast<float>(Number));
        return true;
    }
    case EScalar::None:
        break;
    }
    return false;
}

// Pushes the scalar at ValuePtr (Kind is not None; Property as for ReadScalar).
[[gnu::always_inline]] inline void PushScalar(lua_State* L, EScalar Kind, const FProperty& Property,
                                              const void* ValuePtr)
{
    switch (Kind)
    {
    case EScalar::Bool:
        lua_pushboolean(L, static_cast<const FBoolProperty&>(Property).GetPropertyValue(ValuePtr));
        return;
    case EScalar::Byte:
        lua_pushinteger(L, FByteProperty::GetPropertyValue(ValuePtr));
        return;
    case EScalar::Int:
        lua_pushinteger(L, FIntProperty::GetPropertyValue(ValuePtr));
        return;
    case EScalar::Float:
        lua_pushnumber(L, static_cast<lua_Number>(FFloatProperty::GetPropertyValue(ValuePtr)));
        return;
    case EScalar::None:
        break;
    }
}
} // namespace ScriptValue
