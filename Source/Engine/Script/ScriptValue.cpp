#include "Engine/Script/ScriptValue.h"

#include "Engine/Object/Enum.h"
#include "Engine/Object/Struct.h"
#include "Engine/Script/ScriptObject.h"

#include <lua.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ScriptValue
{
namespace
{
bool Expected(lua_State* L, int Index, const char* What, FString& Error)
{
    Error = FString("expects ") + What + ", got " + Describe(L, Index);
    return false;
}

bool ReadInteger(lua_State* L, int Index, lua_Integer Min, lua_Integer Max, lua_Integer& Out, FString& Error)
{
    if (lua_type(L, Index) != LUA_TNUMBER)
    {
        return Expected(L, Index, "an integer", Error);
    }
    int bIsInteger = 0;
    const lua_Integer Value = lua_tointegerx(L, Index, &bIsInteger);
    if (!bIsInteger)
    {
        Error = "expects an integer, got " + Describe(L, Index);
        return false;
    }
    if (Value < Min || Value > Max)
    {
        Error = "expects an integer from " + std::to_string(Min) + " to " + std::to_string(Max) + ", got " +
                std::to_string(Value);
        return false;
    }
    Out = Value;
    return true;
}

// The prefix that every entry of a plain enum starts with ("MOVE_" of MOVE_Walking, "IE_" of
// IE_Pressed), or empty when the entries share none.
std::string_view SharedEntryPrefix(const UEnum& Enum)
{
    if (Enum.NumEnums() == 0)
    {
        return {};
    }
    const FString& First = Enum.GetNameByIndex(0).ToString();
    const size_t Underscore = First.find('_');
    if (Underscore == FString::npos || First.find("::") != FString::npos)
    {
        return {};
    }
    const std::string_view Prefix = std::string_view(First).substr(0, Underscore + 1);
    for (int32 I = 1; I < Enum.NumEnums(); ++I)
    {
        if (!Enum.GetNameByIndex(I).ToString().starts_with(Prefix))
        {
            return {};
        }
    }
    return Prefix;
}

// An entry by its full name, its short name, or its name without the prefix the entries share
// ("Pressed" for IE_Pressed); INDEX_NONE when none fits.
int64 FindEnumValue(const UEnum& Enum, std::string_view Text)
{
    const int64 Found = Enum.GetValueByNameString(Text);
    if (Found != INDEX_NONE)
    {
        return Found;
    }
    const std::string_view Prefix = SharedEntryPrefix(Enum);
    return Prefix.empty() ? INDEX_NONE : Enum.GetValueByNameString(FString(Prefix) + FString(Text));
}

// Entries found by name, per state: registry[EnumNamesKey][enum][string] = value. A name a
// script passes once is found again without comparing names.
char EnumNamesKey;

// FindEnumValue through the cache (the stack is left as it was).
int64 FindEnumValueCached(lua_State* L, int Index, const UEnum& Enum)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &EnumNamesKey) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &EnumNamesKey);
    }
    if (lua_rawgetp(L, -1, &Enum) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, &Enum);
    }
    lua_pushvalue(L, Index);
    if (lua_rawget(L, -2) == LUA_TNUMBER)
    {
        const int64 Found = lua_tointeger(L, -1);
        lua_pop(L, 3);
        return Found;
    }
    lua_pop(L, 1);
    size_t Length = 0;
    const char* Text = lua_tolstring(L, Index, &Length);
    const int64 Found = FindEnumValue(Enum, std::string_view(Text, Length));
    if (Found != INDEX_NONE)
    {
        lua_pushvalue(L, Index);
        lua_pushinteger(L, Found);
        lua_rawset(L, -3);
    }
    lua_pop(L, 2);
    return Found;
}

bool ReadEnum(lua_State* L, int Index, const UEnum& Enum, uint8& Out, FString& Error)
{
    lua_Integer Value = 0;
    if (lua_type(L, Index) == LUA_TSTRING)
    {
        const int64 Found = FindEnumValueCached(L, Index, Enum);
        if (Found == INDEX_NONE)
        {
            size_t Length = 0;
            const char* Text = lua_tolstring(L, Index, &Length);
            Error = "'" + FString(Text, Length) + "' is not an entry of enum '" + Enum.GetName() + "'";
            return false;
        }
        Value = Found;
    }
    else if (!ReadInteger(L, Index, 0, 255, Value, Error))
    {
        Error = "expects an entry of enum '" + Enum.GetName() + "' (its name or value), got " +
                Describe(L, Index);
        return false;
    }
    else if (Enum.GetIndexByValue(Value) == INDEX_NONE)
    {
        Error = std::to_string(Value) + " is not a value of enum '" + Enum.GetName() + "'";
        return false;
    }
    Out = static_cast<uint8>(Value);
    return true;
}

bool ReadString(lua_State* L, int Index, std::string_view& Out, FString& Error)
{
    if (lua_type(L, Index) != LUA_TSTRING)
    {
        return Expected(L, Index, "a string", Error);
    }
    size_t Length = 0;
    const char* Text = lua_tolstring(L, Index, &Length);
    Out = std::string_view(Text, Length);
    return true;
}

// Names and their Lua strings, both ways, in one registry table per state: [string] = name
// index and [name index] = string. A name read or pushed once costs no name-table lookup (and
// no allocation) again, and a pushed name's string stays interned while the state lives.
char NamesKey;

void PushNameCache(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &NamesKey) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &NamesKey);
    }
}

// The name of the string at Index (made, and cached, on first use).
FName ToName(lua_State* L, int Index)
{
    PushNameCache(L);
    lua_pushvalue(L, Index);
    if (lua_rawget(L, -2) == LUA_TNUMBER)
    {
        const auto Found = FName::FromIndex(static_cast<uint32>(lua_tointeger(L, -1)));
        lua_pop(L, 2);
        return Found;
    }
    lua_pop(L, 1);
    size_t Length = 0;
    const char* Text = lua_tolstring(L, Index, &Length);
    const FName Name(std::string_view(Text, Length));
    lua_pushvalue(L, Index);
    lua_pushinteger(L, static_cast<lua_Integer>(Name.GetIndex()));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return Name;
}

void PushName(lua_State* L, FName Name)
{
    PushNameCache(L);
    const auto Key = static_cast<lua_Integer>(Name.GetIndex());
    if (lua_rawgeti(L, -1, Key) != LUA_TSTRING)
    {
        lua_pop(L, 1);
        const FString& Text = Name.ToString();
        lua_pushlstring(L, Text.data(), Text.size());
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, Key);
    }
    lua_remove(L, -2);
}

bool ReadObject(lua_State* L, int Index, UClass* PropertyClass, UObject*& Out, FString& Error)
{
    if (lua_isnil(L, Index))
    {
        Out = nullptr;
        return true;
    }
    const ScriptObject::FObjectArg Arg = ScriptObject::ToObject(L, Index);
    if (!Arg.bIsObject)
    {
        return Expected(L, Index, ("an object of class '" + PropertyClass->GetName() + "' or nil").c_str(),
                        Error);
    }
    if (Arg.Object == nullptr)
    {
        Error = "got an object of class '" + Arg.Class->GetName() + "' that was destroyed";
        return false;
    }
    if (!Arg.Object->IsA(PropertyClass))
    {
        return Expected(L, Index, ("an object of class '" + PropertyClass->GetName() + "'").c_str(), Error);
    }
    Out = Arg.Object;
    return true;
}

struct FRecordField
{
    const FProperty* Property;
    const char* Name;
};

// The fields of a record with their names. Records do not change after registration and the
// name table never moves its strings, so one list per record serves the process; it is built on
// first use and read by the thread that runs scripts.
const std::vector<FRecordField>& FieldsOf(const UScriptStruct& Struct)
{
    static std::unordered_map<const UScriptStruct*, std::vector<FRecordField>> Cache;
    auto [It, bNew] = Cache.try_emplace(&Struct);
    if (bNew)
    {
        std::vector<FRecordField>& Fields = It->second;
        Struct.ForEachProperty(
            [&](const FProperty& Field) {
                Fields.push_back({&Field, Field.GetName().c_str()});
            });
    }
    return It->second;
}

void PushRecord(lua_State* L, const UScriptStruct& Struct, const void* Value)
{
    if (Struct.HasTextForm())
    {
        const FString Text = Struct.ExportText(Value);
        lua_pushlstring(L, Text.data(), Text.size());
        return;
    }
    const std::vector<FRecordField>& Fields = FieldsOf(Struct);
    lua_createtable(L, 0, static_cast<int>(Fields.size()));
    for (const FRecordField& Field : Fields)
    {
        Push(L, *Field.Property, Field.Property->ContainerPtrToValuePtr(Value));
        lua_setfield(L, -2, Field.Name);
    }
}

bool ReadRecord(lua_State* L, int Index, const UScriptStruct& Struct, void* Value, FString& Error)
{
    if (Struct.HasTextForm())
    {
        std::string_view Text;
        if (!ReadString(L, Index, Text, Error))
        {
            Error = "expects a " + Struct.GetName() + " name (a string), got " + Describe(L, Index);
            return false;
        }
        if (!Struct.ImportText(Value, Text))
        {
            Error = "'" + FString(Text) + "' is not a valid " + Struct.GetName();
            return false;
        }
        return true;
    }
    if (lua_type(L, Index) != LUA_TTABLE)
    {
        return Expected(L, Index, ("a " + Struct.GetName() + " table").c_str(), Error);
    }
    int32 Matched = 0;
    for (const FRecordField& Field : FieldsOf(Struct))
    {
        lua_pushstring(L, Field.Name);
        if (lua_rawget(L, Index) == LUA_TNIL)
        {
            lua_pop(L, 1);
            continue;
        }
        ++Matched;
        const bool bOk =
            Read(L, lua_gettop(L), *Field.Property, Field.Property->ContainerPtrToValuePtr(Value), Error);
        lua_pop(L, 1);
        if (!bOk)
        {
            Error = "field '" + FString(Field.Name) + "': " + Error;
            return false;
        }
    }
    if (Matched == CountEntries(L, Index))
    {
        return true;
    }
    const FString Unknown =
        FirstUnknownKey(L, Index,
                        [&Struct](std::string_view Key)
                        { return IsNamedExactly(Struct.FindPropertyByName(FName::Find(Key)), Key); });
    Error = "record '" + Struct.GetName() + "' has no field '" + Unknown + "'";
    return false;
}

bool ReadArray(lua_State* L, int Index, const FArrayProperty& Property, void* Value, FString& Error)
{
    if (lua_type(L, Index) != LUA_TTABLE)
    {
        return Expected(L, Index, "a sequence table", Error);
    }
    const lua_Unsigned Length = lua_rawlen(L, Index);
    if (static_cast<lua_Unsigned>(CountEntries(L, Index)) != Length ||
        Length > static_cast<lua_Unsigned>(std::numeric_limits<int32>::max()))
    {
        Error = "expects a sequence table (keys 1 to n), got a table with other keys";
        return false;
    }
    FScriptArrayHelper Array(Property, Value);
    Array.Resize(static_cast<int32>(Length));
    const FProperty& Inner = *Property.GetInner();
    for (int32 I = 0; I < static_cast<int32>(Length); ++I)
    {
        lua_rawgeti(L, Index, I + 1);
        const bool bOk = Read(L, lua_gettop(L), Inner, Array.GetRawPtr(I), Error);
        lua_pop(L, 1);
        if (!bOk)
        {
            Error = "element " + std::to_string(I + 1) + ": " + Error;
            return false;
        }
    }
    return true;
}

void PushElement(lua_State* L, const FProperty& Property, const void* Value)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        lua_pushboolean(L, static_cast<const FBoolProperty&>(Property).GetPropertyValue(Value));
        return;
    case EPropertyKind::Byte:
        lua_pushinteger(L, FByteProperty::GetPropertyValue(Value));
        return;
    case EPropertyKind::Int:
        lua_pushinteger(L, FIntProperty::GetPropertyValue(Value));
        return;
    case EPropertyKind::Float:
        lua_pushnumber(L, static_cast<lua_Number>(FFloatProperty::GetPropertyValue(Value)));
        return;
    case EPropertyKind::Name:
        PushName(L, FNameProperty::GetPropertyValue(Value));
        return;
    case EPropertyKind::Str:
    {
        const FString& Text = FStrProperty::GetPropertyValue(Value);
        lua_pushlstring(L, Text.data(), Text.size());
        return;
    }
    case EPropertyKind::Text:
    {
        const FString& Text = FTextProperty::GetPropertyValue(Value).ToString();
        lua_pushlstring(L, Text.data(), Text.size());
        return;
    }
    case EPropertyKind::Struct:
        PushRecord(L, *static_cast<const FStructProperty&>(Property).GetStruct(), Value);
        return;
    case EPropertyKind::Object:
        ScriptObject::PushObject(L, FObjectProperty::GetObjectValue(Value));
        return;
    case EPropertyKind::WeakObject:
        ScriptObject::PushObject(L, FWeakObjectProperty::GetObjectValue(Value));
        return;
    case EPropertyKind::Array:
    {
        const auto& ArrayProperty = static_cast<const FArrayProperty&>(Property);
        // The helper only reads here; it takes a mutable pointer because it can also resize.
        FScriptArrayHelper Array(ArrayProperty, const_cast<void*>(Value));
        const int32 Num = Array.Num();
        lua_createtable(L, Num, 0);
        for (int32 I = 0; I < Num; ++I)
        {
            PushElement(L, *ArrayProperty.GetInner(), Array.GetRawPtr(I));
            lua_rawseti(L, -2, I + 1);
        }
        return;
    }
    }
    lua_pushnil(L);
}

bool ReadElement(lua_State* L, int Index, const FProperty& Property, void* Value, FString& Error)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        if (!lua_isboolean(L, Index))
        {
            return Expected(L, Index, "a boolean", Error);
        }
        static_cast<const FBoolProperty&>(Property).SetPropertyValue(Value, lua_toboolean(L, Index) != 0);
        return true;
    case EPropertyKind::Byte:
    {
        if (const UEnum* Enum = static_cast<const FByteProperty&>(Property).GetEnum())
        {
            uint8 Entry = 0;
            if (!ReadEnum(L, Index, *Enum, Entry, Error))
            {
                return false;
            }
            FByteProperty::SetPropertyValue(Value, Entry);
            return true;
        }
        lua_Integer Byte = 0;
        if (!ReadInteger(L, Index, 0, 255, Byte, Error))
        {
            return false;
        }
        FByteProperty::SetPropertyValue(Value, static_cast<uint8>(Byte));
        return true;
    }
    case EPropertyKind::Int:
    {
        lua_Integer Int = 0;
        if (!ReadInteger(L, Index, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(), Int,
                         Error))
        {
            return false;
        }
        FIntProperty::SetPropertyValue(Value, static_cast<int32>(Int));
        return true;
    }
    case EPropertyKind::Float:
    {
        if (lua_type(L, Index) != LUA_TNUMBER)
        {
            return Expected(L, Index, "a number", Error);
        }
        const lua_Number Number = lua_tonumber(L, Index);
        if (!std::isfinite(Number) ||
            std::fabs(Number) > static_cast<lua_Number>(std::numeric_limits<float>::max()))
        {
            Error = "expects a finite number in the range of a float, got " + Describe(L, Index);
            return false;
        }
        FFloatProperty::SetPropertyValue(Value, static_cast<float>(Number));
        return true;
    }
    case EPropertyKind::Name:
    case EPropertyKind::Str:
    case EPropertyKind::Text:
    {
        std::string_view Text;
        if (!ReadString(L, Index, Text, Error))
        {
            return false;
        }
        if (Property.GetKind() == EPropertyKind::Name)
        {
            FNameProperty::SetPropertyValue(Value, ToName(L, Index));
        }
        else if (Property.GetKind() == EPropertyKind::Str)
        {
            FStrProperty::SetPropertyValue(Value, FString(Text));
        }
        else
        {
            FTextProperty::SetPropertyValue(Value, FText::FromString(FString(Text)));
        }
        return true;
    }
    case EPropertyKind::Struct:
        return ReadRecord(L, Index, *static_cast<const FStructProperty&>(Property).GetStruct(), Value, Error);
    case EPropertyKind::Object:
    case EPropertyKind::WeakObject:
    {
        UClass* PropertyClass = Property.GetKind() == EPropertyKind::Object
                                    ? static_cast<const FObjectProperty&>(Property).GetPropertyClass()
                                    : static_cast<const FWeakObjectProperty&>(Property).GetPropertyClass();
        UObject* Object = nullptr;
        if (!ReadObject(L, Index, PropertyClass, Object, Error))
        {
            return false;
        }
        if (Property.GetKind() == EPropertyKind::Object)
        {
            FObjectProperty::SetObjectValue(Value, Object);
        }
        else
        {
            FWeakObjectProperty::SetObjectValue(Value, Object);
        }
        return true;
    }
    case EPropertyKind::Array:
        return ReadArray(L, Index, static_cast<const FArrayProperty&>(Property), Value, Error);
    }
    Error = "has a type scripts cannot write";
    return false;
}

// Splits "X=1,Y=2" (optionally in parentheses) into a table of numbers, booleans and strings.
void PushRecordDefault(lua_State* L, std::string_view Text)
{
    if (Text.size() >= 2 && Text.front() == '(' && Text.back() == ')')
    {
        Text = Text.substr(1, Text.size() - 2);
    }
    lua_newtable(L);
    while (!Text.empty())
    {
        const size_t Comma = Text.find(',');
        const std::string_view Pair = Text.substr(0, Comma);
        Text = Comma == std::string_view::npos ? std::string_view() : Text.substr(Comma + 1);
        const size_t Equals = Pair.find('=');
        if (Equals == std::string_view::npos)
        {
            continue;
        }
        const std::string_view Key = Pair.substr(0, Equals);
        const std::string_view Item = Pair.substr(Equals + 1);
        double Number = 0.0;
        const auto [End, Status] = std::from_chars(Item.data(), Item.data() + Item.size(), Number);
        if (Status == std::errc() && End == Item.data() + Item.size())
        {
            lua_pushnumber(L, Number);
        }
        else if (Item == "true" || Item == "false")
        {
            lua_pushboolean(L, Item == "true");
        }
        else
        {
            lua_pushlstring(L, Item.data(), Item.size());
        }
        lua_pushlstring(L, Key.data(), Key.size());
        lua_insert(L, -2);
        lua_rawset(L, -3);
    }
}
// A key that is not a string, as a script writes it: "[1]", "[table]".
FString DescribeKey(lua_State* L, int Index)
{
    if (lua_type(L, Index) == LUA_TNUMBER)
    {
        lua_pushvalue(L, Index);
        FString Text = "[" + FString(lua_tostring(L, -1)) + "]";
        lua_pop(L, 1);
        return Text;
    }
    return "[" + FString(luaL_typename(L, Index)) + "]";
}
} // namespace

int32 CountEntries(lua_State* L, int Index)
{
    Index = lua_absindex(L, Index);
    int32 Count = 0;
    lua_pushnil(L);
    while (lua_next(L, Index) != 0)
    {
        lua_pop(L, 1);
        ++Count;
    }
    return Count;
}

FString FirstUnknownKey(lua_State* L, int Index, const std::function<bool(std::string_view)>& IsKnown)
{
    Index = lua_absindex(L, Index);
    FString First;
    bool bFound = false;
    lua_pushnil(L);
    while (lua_next(L, Index) != 0)
    {
        lua_pop(L, 1);
        // lua_tostring only on string keys: converting a number key in place would break lua_next.
        const bool bString = lua_type(L, -1) == LUA_TSTRING;
        FString Key = bString ? FString(lua_tostring(L, -1)) : DescribeKey(L, -1);
        if ((!bString || !IsKnown(Key)) && (!bFound || Key < First))
        {
            First = std::move(Key);
            bFound = true;
        }
    }
    return First;
}

void Push(lua_State* L, const FProperty& Property, const void* ValuePtr)
{
    if (Property.GetArrayDim() == 1)
    {
        PushElement(L, Property, ValuePtr);
        return;
    }
    lua_createtable(L, Property.GetArrayDim(), 0);
    for (int32 I = 0; I < Property.GetArrayDim(); ++I)
    {
        PushElement(L, Property, static_cast<const uint8*>(ValuePtr) + I * Property.GetElementSize());
        lua_rawseti(L, -2, I + 1);
    }
}

bool Read(lua_State* L, int Index, const FProperty& Property, void* ValuePtr, FString& Error)
{
    Index = lua_absindex(L, Index);
    if (Property.GetArrayDim() == 1)
    {
        return ReadElement(L, Index, Property, ValuePtr, Error);
    }
    const int32 Dim = Property.GetArrayDim();
    if (lua_type(L, Index) != LUA_TTABLE || lua_rawlen(L, Index) != static_cast<lua_Unsigned>(Dim) ||
        CountEntries(L, Index) != Dim)
    {
        Error = "expects a sequence of " + std::to_string(Dim) + " values, got " + Describe(L, Index);
        return false;
    }
    for (int32 I = 0; I < Dim; ++I)
    {
        lua_rawgeti(L, Index, I + 1);
        const bool bOk = ReadElement(L, lua_gettop(L), Property,
                                     static_cast<uint8*>(ValuePtr) + I * Property.GetElementSize(), Error);
        lua_pop(L, 1);
        if (!bOk)
        {
            Error = "element " + std::to_string(I + 1) + ": " + Error;
            return false;
        }
    }
    return true;
}

bool Assign(lua_State* L, int Index, const FProperty& Property, void* ValuePtr, FString& Error)
{
    const EPropertyKind Kind = Property.GetKind();
    if (Property.GetArrayDim() == 1 && Kind != EPropertyKind::Struct && Kind != EPropertyKind::Array)
    {
        // Single values are checked whole before they are written.
        return Read(L, Index, Property, ValuePtr, Error);
    }
    // operator new[] aligns to the fundamental alignment, enough for every reflected type.
    std::unique_ptr<uint8[]> Scratch(new uint8[static_cast<size_t>(Property.GetSize())]);
    Property.InitializeValue(Scratch.get());
    const bool bOk = Read(L, Index, Property, Scratch.get(), Error);
    if (bOk)
    {
        Property.CopyCompleteValue(ValuePtr, Scratch.get());
    }
    Property.DestroyValue(Scratch.get());
    return bOk;
}

void PushDefault(lua_State* L, const FProperty& Property, const FString& Text)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        if (Text == "true" || Text == "True" || Text == "false" || Text == "False")
        {
            lua_pushboolean(L, Text[0] == 't' || Text[0] == 'T');
            return;
        }
        break;
    case EPropertyKind::Byte:
    case EPropertyKind::Int:
    {
        long long Integer = 0;
        const auto [End, Status] = std::from_chars(Text.data(), Text.data() + Text.size(), Integer);
        if (Status == std::errc() && End == Text.data() + Text.size())
        {
            lua_pushinteger(L, static_cast<lua_Integer>(Integer));
            return;
        }
        break;
    }
    case EPropertyKind::Float:
    {
        double Number = 0.0;
        const auto [End, Status] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
        if (Status == std::errc() && End == Text.data() + Text.size())
        {
            lua_pushnumber(L, Number);
            return;
        }
        break;
    }
    case EPropertyKind::Struct:
        if (!static_cast<const FStructProperty&>(Property).GetStruct()->HasTextForm())
        {
            PushRecordDefault(L, Text);
            return;
        }
        break;
    case EPropertyKind::Object:
    case EPropertyKind::WeakObject:
        if (Text.empty() || Text == "None" || Text == "nullptr")
        {
            lua_pushnil(L);
            return;
        }
        break;
    default:
        break;
    }
    lua_pushlstring(L, Text.data(), Text.size());
}

FString Describe(lua_State* L, int Index)
{
    if (lua_type(L, Index) == LUA_TUSERDATA)
    {
        const ScriptObject::FObjectArg Arg = ScriptObject::ToObject(L, Index);
        if (Arg.bIsObject)
        {
            return "object of class '" + Arg.Class->GetName() + "'";
        }
        if (const UClass* Class = ScriptObject::ToClass(L, Index))
        {
            return "class '" + Class->GetName() + "'";
        }
    }
    if (lua_type(L, Index) == LUA_TNUMBER)
    {
        // Formatted from a copy: lua_tostring turns the slot itself into a string.
        lua_pushvalue(L, Index);
        FString Text = FString("number ") + lua_tostring(L, -1);
        lua_pop(L, 1);
        return Text;
    }
    return luaL_typename(L, Index);
}
} // namespace ScriptValue
