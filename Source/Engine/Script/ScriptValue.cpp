/*
 * Moves property values between engine memory and the Lua stack, both ways. Read and Push try the
 * scalar path first, then the delegate case, and only then hand the value to PropertyValue::Read
 * or Write with a reader or writer that turns its callbacks into stack operations. Fill writes
 * into a table that exists already, and Assign puts a scratch value between Read and the
 * destination of a struct or array. The reader and the writers find their place by stack position,
 * so begin and end, or enter and leave, must nest strictly. The caches and the marks of output
 * tables live in the Lua registry under the addresses of static chars, so states do not share
 * them.
 */
#include "Engine/Script/ScriptValue.h"

#include "Engine/Object/Enum.h"
#include "Engine/Object/PropertyValue.h"
#include "Engine/Object/ScriptDelegate.h"
#include "Engine/Object/Struct.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptState.h"

#include <lua.hpp>

#include <charconv>
#include <limits>

namespace ScriptValue
{
namespace
{
// Entries found by name, per state: registry[EnumNamesKey][enum][string] = value. A name a
// script passes once is found again without comparing names.
char EnumNamesKey;

// Names and their Lua strings, both ways, in one registry table per state: [string] = name
// index and [name index] = string. A name read or pushed once costs no name-table lookup (and
// no allocation) again, and a pushed name's string stays interned while the state lives.
char NamesKey;

// Pushes the registry table at Key, made on first use.
void PushCache(lua_State* L, const void* Key)
{
    // Whichever branch runs, exactly one value, the table, is left on the stack. The new table is
    // duplicated because lua_rawsetp consumes the copy it stores.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, Key) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, Key);
    }
}

// The name of the string at Index (made, and cached, on first use).
FName ToName(lua_State* L, int Index)
{
    // Index has to be absolute: the cache table is pushed before the string is read, so a negative
    // index would then name another slot.
    PushCache(L, &NamesKey);
    lua_pushvalue(L, Index);
    // Raw access keeps the two directions apart in one table: the string "5" and the integer 5 are
    // different keys.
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
    // Only string to index is stored here; PushName adds the opposite direction when the name is
    // first pushed.
    lua_pushvalue(L, Index);
    lua_pushinteger(L, static_cast<lua_Integer>(Name.GetIndex()));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return Name;
}

void PushName(lua_State* L, FName Name)
{
    PushCache(L, &NamesKey);
    const auto Key = static_cast<lua_Integer>(Name.GetIndex());
    if (lua_rawgeti(L, -1, Key) != LUA_TSTRING)
    {
        lua_pop(L, 1);
        const FString& Text = Name.ToString();
        lua_pushlstring(L, Text.data(), Text.size());
        lua_pushvalue(L, -1);
        // The stack is cache, string, copy: the copy is stored in the cache at -3 and the string
        // stays as the result.
        lua_rawseti(L, -3, Key);
    }
    // Takes the cache table out from under the string, so the caller finds one new value.
    lua_remove(L, -2);
}

using namespace PropertyValue;

// A Lua value on the stack and the values inside it: entering an element or field pushes it,
// leaving pops it again, so the value read is always Current and its container the slot below.
class FLuaReader final : public IValueReader
{
public:
    // The index is made absolute because entering fields and elements pushes values, which would
    // shift what a relative index means.
    FLuaReader(lua_State* InL, int Index) : L(InL), Root(lua_absindex(InL, Index)), Current(Root) {}

    EValueShape GetShape() override
    {
        switch (lua_type(L, Current))
        {
        case LUA_TNONE:
        case LUA_TNIL:
            return EValueShape::Null;
        case LUA_TBOOLEAN:
            return EValueShape::Bool;
        case LUA_TNUMBER:
            // Follows Lua's number subtypes: 3 is an Integer and 3.0 a Number, although
            // ReadInteger accepts both.
            return lua_isinteger(L, Current) ? EValueShape::Integer : EValueShape::Number;
        case LUA_TSTRING:
            return EValueShape::String;
        case LUA_TTABLE:
        {
            // {x, y, z} is a list; anything else, {} included, is read by key.
            const lua_Unsigned Length = lua_rawlen(L, Current);
            // Compares the raw length with the number of entries: {5, 6, 7} has 3 and 3 and is a
            // list, {5, 6, x = 7} has 2 and 3 and is a map. The count walks the whole table.
            return Length > 0 && static_cast<lua_Unsigned>(CountEntries(L, Current)) == Length
                       ? EValueShape::List
                       : EValueShape::Map;
        }
        case LUA_TUSERDATA:
            return ScriptObject::ToObject(L, Current).bIsObject ? EValueShape::Object : EValueShape::Other;
        default:
            return EValueShape::Other;
        }
    }
    EReadStatus ReadBool(bool& Out) override
    {
        // Lua's truthiness is not applied: 0, "true" and nil are the wrong type, not true or
        // false.
        if (!lua_isboolean(L, Current))
        {
            return EReadStatus::WrongType;
        }
        Out = lua_toboolean(L, Current) != 0;
        return EReadStatus::Ok;
    }
    EReadStatus ReadInteger(int64& Out, bool& bFits) override
    {
        int bIsInteger = 0;
        // The type is tested first because lua_tointegerx would also convert a string such as
        // "10". A float with an exact integer value passes (4.0 reads as 4), while 4.5 leaves
        // bIsInteger at 0 and is the wrong type.
        const lua_Integer Value =
            lua_type(L, Current) == LUA_TNUMBER ? lua_tointegerx(L, Current, &bIsInteger) : 0;
        if (!bIsInteger)
        {
            return EReadStatus::WrongType;
        }
        Out = Value;
        bFits = true;
        return EReadStatus::Ok;
    }
    EReadStatus ReadNumber(double& Out) override
    {
        // Without this test lua_tonumber would accept numeric strings as well.
        if (lua_type(L, Current) != LUA_TNUMBER)
        {
            return EReadStatus::WrongType;
        }
        Out = lua_tonumber(L, Current);
        return EReadStatus::Ok;
    }
    EReadStatus ReadString(std::string_view& Out) override
    {
        if (lua_type(L, Current) != LUA_TSTRING)
        {
            return EReadStatus::WrongType;
        }
        size_t Length = 0;
        const char* Text = lua_tolstring(L, Current, &Length);
        // The view points into Lua's own string, so it holds only while that string stays
        // reachable, for instance in its stack slot.
        Out = std::string_view(Text, Length);
        return EReadStatus::Ok;
    }
    EReadStatus ReadName(FName& Out) override
    {
        if (lua_type(L, Current) != LUA_TSTRING)
        {
            return EReadStatus::WrongType;
        }
        Out = ToName(L, Current);
        return EReadStatus::Ok;
    }
    // Name must be the text of the string at Current: the cache is searched with the Lua string,
    // and a hit returns without looking at Name.
    std::optional<int64> FindEnumEntry(const UEnum& Enum, std::string_view Name) override
    {
        // registry[EnumNamesKey][Enum][string], the string at Current; the stack is left as it was.
        PushCache(L, &EnumNamesKey);
        if (lua_rawgetp(L, -1, &Enum) != LUA_TTABLE)
        {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            // The new inner table goes into the outer one at -3, under the enum's address, and a
            // second reference stays on top for the lookup below.
            lua_rawsetp(L, -3, &Enum);
        }
        lua_pushvalue(L, Current);
        if (lua_rawget(L, -2) == LUA_TNUMBER)
        {
            const int64 Found = lua_tointeger(L, -1);
            // Three values are on the stack here: the outer table, the enum's table and the number
            // found.
            lua_pop(L, 3);
            return Found;
        }
        lua_pop(L, 1);
        const std::optional<int64> Found = IValueReader::FindEnumEntry(Enum, Name);
        // A miss is not stored, so unknown strings do not make the table grow; they are compared
        // with the enum's names again the next time.
        if (Found)
        {
            lua_pushvalue(L, Current);
            lua_pushinteger(L, static_cast<lua_Integer>(*Found));
            lua_rawset(L, -3);
        }
        lua_pop(L, 2);
        return Found;
    }
    bool HoldsObjects() const override { return true; }
    EReadStatus ReadObject(UObject*& Out, bool& bDestroyed) override
    {
        Out = nullptr;
        if (lua_isnil(L, Current))
        {
            return EReadStatus::Ok;
        }
        const ScriptObject::FObjectArg Arg = ScriptObject::ToObject(L, Current);
        if (!Arg.bIsObject)
        {
            return EReadStatus::WrongType;
        }
        // A userdata that is an object but has a null pointer stands for a destroyed one. The
        // status is still Ok, so the caller has to look at bDestroyed to tell this from nil, which
        // gives a null Out too.
        bDestroyed = Arg.Object == nullptr;
        Out = Arg.Object;
        return EReadStatus::Ok;
    }
    EReadStatus BeginList(int64& Num) override
    {
        if (lua_type(L, Current) != LUA_TTABLE)
        {
            return EReadStatus::WrongType;
        }
        const lua_Unsigned Length = lua_rawlen(L, Current);
        // An empty table passes with 0 elements, although GetShape calls it a map. {1, 2, x = 3}
        // has length 2 but 3 entries and is malformed. The upper limit is there because
        // EnterElement takes an int32 index.
        if (static_cast<lua_Unsigned>(CountEntries(L, Current)) != Length ||
            Length > static_cast<lua_Unsigned>(std::numeric_limits<int32>::max()))
        {
            return EReadStatus::Malformed;
        }
        Num = static_cast<int64>(Length);
        return EReadStatus::Ok;
    }
    void EnterElement(int32 Index) override
    {
        // Engine indexes start at 0 and Lua's at 1, so element 0 is t[1]. A hole is entered as
        // nil, which keeps the LeaveElement that follows balanced.
        lua_rawgeti(L, Current, static_cast<lua_Integer>(Index) + 1);
        Enter(nullptr);
    }
    void LeaveElement() override { Leave(); }
    EReadStatus BeginMap(int64& NumEntries) override
    {
        if (lua_type(L, Current) != LUA_TTABLE)
        {
            return EReadStatus::WrongType;
        }
        NumEntries = CountEntries(L, Current);
        return EReadStatus::Ok;
    }
    bool EnterField(const FString& Name, int32 ArrayIndex) override
    {
        // This reader has no key for a single element of a fixed array, so such a request counts
        // as absent before anything is pushed.
        if (ArrayIndex != INDEX_NONE)
        {
            return false;
        }
        lua_pushlstring(L, Name.data(), Name.size());
        if (lua_rawget(L, Current) == LUA_TNIL)
        {
            // When the answer is false the stack is as before and Depth has not changed, so
            // LeaveField must not follow.
            lua_pop(L, 1);
            return false;
        }
        // Only the address of Name is kept, so the string has to live until the matching
        // LeaveField.
        Enter(&Name);
        return true;
    }
    FString GetFieldKey() override
    {
        // To be called only inside a field or element, since Depth - 1 is the index. The key is
        // empty for a list element, which stores a null name, and for anything deeper than
        // MaxNamedDepth.
        const FString* Name = Depth <= MaxNamedDepth ? FieldNames[Depth - 1] : nullptr;
        return Name ? *Name : FString();
    }
    void LeaveField() override { Leave(); }
    FString FirstUnknownKey(const UScriptStruct& Struct) override
    {
        return ScriptValue::FirstUnknownKey(
            L, Current,
            [&Struct](std::string_view Key)
            { return IsNamedExactly(Struct.FindPropertyByName(FName::Find(Key)), Key); });
    }
    FString Describe() override { return ScriptValue::Describe(L, Current); }
    FString ValueText() override
    {
        // Formatted from a copy: lua_tostring turns a number slot itself into a string.
        lua_pushvalue(L, Current);
        const char* Text = lua_tostring(L, -1);
        // lua_tostring gives null for values that are neither strings nor numbers, and those show
        // their type name instead.
        FString Out = Text ? Text : luaL_typename(L, -1);
        lua_pop(L, 1);
        return Out;
    }
    FString GetSyntaxError() override
    {
        return "expects a sequence table (keys 1 to n), got a table with other keys";
    }
    FString Explain(const FValueProblem& Problem) override;

private:
    // Field names are kept for messages this deep; the property types, not the values, decide
    // how deep a read goes.
    static constexpr int32 MaxNamedDepth = 32;

    // Expects the value on top of the stack already. Depth goes on counting past MaxNamedDepth,
    // where the name is no longer stored, so that Leave stays in step.
    void Enter(const FString* FieldName)
    {
        ++Depth;
        if (Depth <= MaxNamedDepth)
        {
            FieldNames[Depth - 1] = FieldName;
        }
        Current = lua_gettop(L);
    }
    // Whatever was pushed since the matching Enter must be gone, as one pop has to remove exactly
    // the current value. The slot then on top is the container entered before it, except at depth
    // 0: Root is an argument with possibly other values above it, so its saved index is used.
    void Leave()
    {
        lua_pop(L, 1);
        --Depth;
        Current = Depth == 0 ? Root : lua_gettop(L);
    }

    lua_State* L;
    int Root;
    int Current;
    int32 Depth = 0;
    const FString* FieldNames[MaxNamedDepth]; // written on entering, read only inside
};

// Gives the words that follow "expects" in a message, in Lua's terms: a sequence or table where
// the engine has an array or struct. Kinds without wording of their own use DescribeExpected.
FString LuaExpected(const FValueProblem& P)
{
    const FProperty& Property = *P.Property;
    if (P.bWholeArray)
    {
        return "a sequence of " + std::to_string(Property.GetArrayDim()) + " values";
    }
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        return "a boolean";
    case EPropertyKind::Byte:
        return P.GetEnum() ? "an entry of enum '" + P.GetEnum()->GetName() + "' (its name or value)"
                           : "an integer";
    case EPropertyKind::Int:
        return "an integer";
    case EPropertyKind::Struct:
        return P.GetStruct()->HasTextForm() ? "a " + P.GetStruct()->GetName() + " name (a string)"
                                            : "a " + P.GetStruct()->GetName() + " table";
    case EPropertyKind::Array:
        return "a sequence table";
    case EPropertyKind::Object:
    case EPropertyKind::WeakObject:
    {
        const UClass* Class = Property.GetKind() == EPropertyKind::Object
                                  ? static_cast<const FObjectProperty&>(Property).GetPropertyClass()
                                  : static_cast<const FWeakObjectProperty&>(Property).GetPropertyClass();
        // Nil is mentioned only when the value was no object at all; for an object of the wrong
        // class the class is what matters.
        return "an object of class '" + Class->GetName() + "'" +
               (P.Problem == EProblem::WrongType ? " or nil" : "");
    }
    default:
        return DescribeExpected(Property, false);
    }
}

// The wording scripts have always seen; the caller names the class, function and parameter.
FString FLuaReader::Explain(const FValueProblem& P)
{
    FString Path;
    for (const FPathSegment& Step : P.Path)
    {
        // Steps are joined from the outside in, with element numbers as Lua counts them: field
        // Items, then index 2, gives "field 'Items': element 3: ".
        Path += Step.Key.empty() ? "element " + std::to_string(Step.Index + 1) + ": "
                                 : "field '" + Step.Key + "': ";
    }
    switch (P.Problem)
    {
    case EProblem::WrongType:
    case EProblem::WrongClass:
        return Path + "expects " + LuaExpected(P) + ", got " + P.Got;
    case EProblem::OutOfRange:
        // An enum can fail in two ways: a number outside the byte range has no Text and is shown
        // by value, while an entry given by name whose own value is too large is shown by that
        // name. A property without an enum goes on to the plain integer message below.
        if (const UEnum* Enum = P.GetEnum())
        {
            return Path + (P.Text.empty() ? "expects an entry of enum '" + Enum->GetName() +
                                                "' (its name or a value from 0 to 255), got " + P.ValueText
                                          : "entry '" + P.Text + "' of enum '" + Enum->GetName() +
                                                "' does not fit in a byte");
        }
        return Path + "expects an integer from " + std::to_string(P.Min) + " to " + std::to_string(P.Max) +
               ", got " + P.ValueText;
    case EProblem::NotFinite:
        return Path + "expects a finite number in the range of a float, got " + P.Got;
    case EProblem::BeyondRange:
        return Path + "expects " + PropertyValue::DescribeRange(*P.Range) + ", got " + P.ValueText;
    case EProblem::WrongCount:
        // Either a fixed array got the wrong number of values, or a struct was given as a sequence
        // that does not cover its fields.
        return Path + (P.bWholeArray ? "expects " + LuaExpected(P) + ", got " + P.Got
                                     : "expects a " + P.GetStruct()->GetName() +
                                           " table: its fields by name or all " + std::to_string(P.Expected) +
                                           " in order, got a sequence of " + std::to_string(P.Actual));
    case EProblem::Destroyed:
        return Path + "got an " + P.Got + " that was destroyed";
    default:
        return ExplainProblem(P);
    }
}

// Pushes values: a record as a table by field name (or its text), a list as a sequence.
class FLuaWriter : public IValueWriter
{
public:
    // A write leaves one value on top of the stack. EndElement and EndField then store it in the
    // container just below, so after the last end call only the finished outermost value remains.
    explicit FLuaWriter(lua_State* InL) : L(InL) {}

    void WriteBool(bool Value) override { lua_pushboolean(L, Value); }
    void WriteInteger(int64 Value) override { lua_pushinteger(L, static_cast<lua_Integer>(Value)); }
    void WriteFloat(float Value) override { lua_pushnumber(L, static_cast<lua_Number>(Value)); }
    void WriteString(std::string_view Value) override { lua_pushlstring(L, Value.data(), Value.size()); }
    void WriteName(FName Value) override { PushName(L, Value); }
    void WriteObject(const UObject* Object) override
    {
        ScriptObject::PushObject(L, const_cast<UObject*>(Object));
    }
    void BeginList(int32 Num) override { lua_createtable(L, Num, 0); }
    void EndElement(int32 Index) override { lua_rawseti(L, -2, static_cast<lua_Integer>(Index) + 1); }
    void EndList() override {}
    void BeginRecord(int32 NumFields) override { lua_createtable(L, 0, NumFields); }
    // The table was made by BeginRecord and has no metatable, so lua_setfield stores directly,
    // without a metamethod.
    void EndField(const FString& Name, int32) override { lua_setfield(L, -2, Name.c_str()); }
    void EndRecord() override {}

protected:
    lua_State* L;
};

// The same into tables that are there already: the root container is the table at Target, a
// container inside it the table under its field or element (a new one where there is none).
class FLuaFillWriter final : public FLuaWriter
{
public:
    FLuaFillWriter(lua_State* InL, int InTarget) : FLuaWriter(InL), Target(lua_absindex(InL, InTarget)) {}

    // Remembers the new length for EndList to trim by. Lists nested deeper than MaxDepth are still
    // written, but their lengths are not recorded and EndList leaves their old tail alone.
    void BeginList(int32 Num) override
    {
        PushContainer(Num, 0);
        if (Depth < MaxDepth)
        {
            ListLengths[Depth] = Num;
        }
        ++Depth;
    }
    void BeginElement(int32 Index) override
    {
        // BeginElement and BeginField each clear the other's mark, so PushContainer sees only the
        // latest one. One of them has to come before a nested container.
        PendingField = nullptr;
        PendingElement = Index;
    }
    void EndList() override
    {
        // Lowered first, so that Depth is again the slot in which BeginList recorded this list's
        // length.
        --Depth;
        // What is left of a longer sequence the table held before.
        if (Depth < MaxDepth)
        {
            // If the table held 5 elements and 3 were written, the loop starts at 4, clears 4 and
            // 5, and stops at 6, which reads as nil. Without it the script would see old elements
            // after the new ones.
            for (lua_Integer I = static_cast<lua_Integer>(ListLengths[Depth]) + 1;
                 lua_rawgeti(L, -1, I) != LUA_TNIL; ++I)
            {
                lua_pop(L, 1);
                lua_pushnil(L);
                lua_rawseti(L, -2, I);
            }
            // Removes the nil that ended the loop, so the list is on top again for the enclosing
            // EndField or EndElement.
            lua_pop(L, 1);
        }
    }
    void BeginRecord(int32 NumFields) override
    {
        PushContainer(0, NumFields);
        ++Depth;
    }
    void BeginField(const FString& Name, int32) override
    {
        // Kept as a pointer and read by PushContainer, so Name must outlive the start of the
        // field's value.
        PendingField = &Name;
        PendingElement = INDEX_NONE;
    }
    void EndField(const FString& Name, int32) override
    {
        // lua_pushstring finds the key in Lua's cache of C strings by address: no hashing.
        lua_pushstring(L, Name.c_str());
        // lua_rawset wants the key below the value. The raw store also means that a metatable on
        // the script's table is not consulted.
        lua_insert(L, -2);
        lua_rawset(L, -3);
    }
    void EndRecord() override { --Depth; }

private:
    static constexpr int32 MaxDepth = 32;

    // Leaves the container to be filled on top of the stack. The first call gives the target
    // itself; later ones look in the parent, which is on top at that moment, under the pending
    // field or element.
    void PushContainer(int32 NumArray, int32 NumRecord)
    {
        if (!bRootPushed)
        {
            bRootPushed = true;
            lua_pushvalue(L, Target);
            return;
        }
        if (PendingField != nullptr)
        {
            lua_pushstring(L, PendingField->c_str());
            lua_rawget(L, -2);
        }
        else if (PendingElement != INDEX_NONE)
        {
            lua_rawgeti(L, -1, static_cast<lua_Integer>(PendingElement) + 1);
        }
        else
        {
            lua_pushnil(L);
        }
        // A table found there is reused, so references the script holds to it see the new values.
        // Anything else, nil included, gives way to a new table, which joins its parent only when
        // EndField or EndElement stores it.
        if (lua_type(L, -1) != LUA_TTABLE)
        {
            lua_pop(L, 1);
            lua_createtable(L, NumArray, NumRecord);
        }
    }

    int Target;
    bool bRootPushed = false;
    const FString* PendingField = nullptr;
    int32 PendingElement = INDEX_NONE;
    int32 Depth = 0;
    int32 ListLengths[MaxDepth] = {};
};

// Output tables marked by umbrix.out: registry[OutTablesKey][table] = true, weak keys.
char OutTablesKey;

// Splits "X=1,Y=2" (optionally in parentheses) into a table of numbers, booleans and strings.
void PushRecordDefault(lua_State* L, std::string_view Text)
{
    // "(X=1,Y=true)" loses its parentheses and becomes {X = 1.0, Y = true}. Nothing is trimmed, so
    // spaces around a key or an item become part of it.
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
        // A piece without an equals sign names no field and is skipped, as is the empty piece
        // between two commas.
        if (Equals == std::string_view::npos)
        {
            continue;
        }
        const std::string_view Key = Pair.substr(0, Equals);
        const std::string_view Item = Pair.substr(Equals + 1);
        double Number = 0.0;
        const auto [End, Status] = std::from_chars(Item.data(), Item.data() + Item.size(), Number);
        // The number must use up the whole item: "1.5" is a number, while "1.5m" stops early and
        // is kept as a string.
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
    // The key is formatted from a copy: FirstUnknownKey calls this in the middle of lua_next,
    // which needs the original key unchanged in its slot.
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
    // A relative index would shift once the iteration key is pushed.
    Index = lua_absindex(L, Index);
    int32 Count = 0;
    lua_pushnil(L);
    while (lua_next(L, Index) != 0)
    {
        // Pops the value but keeps the key, from which lua_next continues. The last lua_next
        // removes the key as well, so the stack ends as it began.
        lua_pop(L, 1);
        ++Count;
    }
    return Count;
}

FString FirstUnknownKey(lua_State* L, int Index, const std::function<bool(std::string_view)>& IsKnown)
{
    Index = lua_absindex(L, Index);
    FString First;
    // Kept apart from First because the empty string can itself be an unknown key, and would
    // otherwise look like nothing found.
    bool bFound = false;
    lua_pushnil(L);
    while (lua_next(L, Index) != 0)
    {
        lua_pop(L, 1);
        // lua_tostring only on string keys: converting a number key in place would break lua_next.
        const bool bString = lua_type(L, -1) == LUA_TSTRING;
        FString Key = bString ? FString(lua_tostring(L, -1)) : DescribeKey(L, -1);
        // Keeps the smallest unknown key in string order, since lua_next has no defined order:
        // with "b" and "a" both unknown the result is "a" every time. A key that is not a string
        // is unknown without asking IsKnown.
        if ((!bString || !IsKnown(Key)) && (!bFound || Key < First))
        {
            First = std::move(Key);
            bFound = true;
        }
    }
    return First;
}

namespace
{
// A delegate (Object/ScriptDelegate.h) is a Lua function: it has no other form.
bool IsDelegate(const FProperty& Property)
{
    // The kind is tested before the cast, which is valid only for struct properties. A fixed array
    // of delegates does not count as one.
    return Property.GetArrayDim() == 1 && Property.GetKind() == EPropertyKind::Struct &&
           static_cast<const FStructProperty&>(Property).GetStruct() == FScriptDelegate::StaticStruct();
}

} // namespace

bool IsTableValued(const FProperty& Property)
{
    if (IsDelegate(Property))
    {
        return false;
    }
    // A fixed array is a table whatever its element kind, so this comes before the struct test; a
    // struct with a text form travels as a string.
    if (Property.GetArrayDim() > 1 || Property.GetKind() == EPropertyKind::Array)
    {
        return true;
    }
    return Property.GetKind() == EPropertyKind::Struct &&
           !static_cast<const FStructProperty&>(Property).GetStruct()->HasTextForm();
}

void Fill(lua_State* L, int TableIndex, const FProperty& Property, const void* ValuePtr)
{
    // The writer pushes its own reference to the target as the root container and does not pop it,
    // so the filled table is also left on top of the stack, where Push would leave a new one.
    FLuaFillWriter Writer(L, TableIndex);
    PropertyValue::Write(Property, ValuePtr, Writer);
}

namespace
{
void PushOutTables(lua_State* L)
{
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &OutTablesKey) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        // With weak keys the mark does not keep a table alive, and its entry goes when the table
        // is collected.
        ScriptObject::PushWeakTable(L, "k");
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &OutTablesKey);
    }
}
} // namespace

void MarkOutTable(lua_State* L, int Index)
{
    Index = lua_absindex(L, Index);
    PushOutTables(L);
    lua_pushvalue(L, Index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool IsOutTable(lua_State* L, int Index)
{
    if (lua_type(L, Index) != LUA_TTABLE)
    {
        return false;
    }
    Index = lua_absindex(L, Index);
    // Reads the registry directly instead of through PushOutTables, so a mere question does not
    // create the table in a state that has marked nothing.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &OutTablesKey) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, Index);
    const bool bMarked = lua_rawget(L, -2) != LUA_TNIL;
    lua_pop(L, 2);
    return bMarked;
}

namespace
{
// ValuePtr must point to an FScriptDelegate. Nil unbinds it, a function replaces its callable, and
// anything else is an error that leaves the delegate as it was.
TResult<void> ReadDelegate(lua_State* L, int Index, void* ValuePtr)
{
    FScriptDelegate& Delegate = *static_cast<FScriptDelegate*>(ValuePtr);
    if (lua_isnil(L, Index))
    {
        Delegate.Unbind();
        return TResult<void>::Ok();
    }
    if (lua_type(L, Index) != LUA_TFUNCTION)
    {
        return TResult<void>::Error(EErrorKind::Invalid, "expects a function, got " + Describe(L, Index));
    }
    // MakeDelegateCallable is given no index, so the function is copied to the top of the stack
    // for it.
    lua_pushvalue(L, Index);
    Delegate.Callable =
        std::make_shared<const FScriptDelegate::FCallable>(FScriptState::Get(L).MakeDelegateCallable(L));
    return TResult<void>::Ok();
}
} // namespace

void Push(lua_State* L, const FProperty& Property, const void* ValuePtr)
{
    if (const EScalar Kind = ScalarOf(Property); Kind != EScalar::None)
    {
        PushScalar(L, Kind, Property, ValuePtr);
        return;
    }
    if (IsDelegate(Property))
    {
        // The nil does not survive a round trip: given back to Read, it unbinds the delegate.
        lua_pushnil(L); // the function stays the engine's
        return;
    }
    FLuaWriter Writer(L);
    PropertyValue::Write(Property, ValuePtr, Writer);
}

TResult<void> Read(lua_State* L, int Index, const FProperty& Property, void* ValuePtr)
{
    // False does not yet mean a bad value, only that the short path did not take it. The full
    // reader below tries again and supplies the error text.
    if (ReadScalar(L, Index, ScalarOf(Property), Property, ValuePtr))
    {
        return TResult<void>::Ok();
    }
    if (IsDelegate(Property))
    {
        return ReadDelegate(L, Index, ValuePtr);
    }
    FLuaReader Reader(L, Index);
    return PropertyValue::Read(Property, ValuePtr, Reader);
}

namespace
{
// Out of line, so that the exact scalar's path needs no frame for the result object.
[[gnu::noinline]] bool ReadAnyValue(lua_State* L, int Index, const FProperty& Property, void* ValuePtr)
{
    return Read(L, Index, Property, ValuePtr).IsOk();
}
} // namespace

// For callers that need only success or failure: the error text of the full read is dropped.
bool ReadQuickly(lua_State* L, int Index, const FProperty& Property, void* ValuePtr)
{
    return ReadScalar(L, Index, ScalarOf(Property), Property, ValuePtr) ||
           ReadAnyValue(L, Index, Property, ValuePtr);
}

TResult<void> Assign(lua_State* L, int Index, const FProperty& Property, void* ValuePtr)
{
    const EPropertyKind Kind = Property.GetKind();
    if (Property.GetArrayDim() == 1 && Kind != EPropertyKind::Struct && Kind != EPropertyKind::Array)
    {
        // Single values are checked whole before they are written.
        return Read(L, Index, Property, ValuePtr);
    }
    // A struct or array is written piece by piece, so a failure at its second field would leave
    // the first one changed. Reading into a scratch value and copying only on success keeps the
    // destination whole. Delegates are struct properties and take this way too.
    PropertyValue::FScratchValue Scratch(Property);
    TResult<void> Result = Read(L, Index, Property, Scratch.Get());
    if (Result)
    {
        Property.CopyCompleteValue(ValuePtr, Scratch.Get());
    }
    return Result;
}

// Pushes the value that the default's text stands for. Text that does not parse for its kind
// leaves the switch and is pushed as a string, so an enum default written as an entry name arrives
// as that name.
void PushDefault(lua_State* L, const FProperty& Property, const FString& Text)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        if (Text == "true" || Text == "True" || Text == "false" || Text == "False")
        {
            // The text is one of the four spellings tested above, so its first letter decides.
            lua_pushboolean(L, Text[0] == 't' || Text[0] == 'T');
            return;
        }
        break;
    case EPropertyKind::Byte:
    case EPropertyKind::Int:
    {
        long long Integer = 0;
        const auto [End, Status] = std::from_chars(Text.data(), Text.data() + Text.size(), Integer);
        // The whole text has to be used up: "12" becomes the integer 12, while "12x" stops after
        // two characters and stays a string.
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
        // Text that names some other object cannot be resolved here and falls through to the
        // string push.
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
            // The class is taken from Arg rather than from the object, whose pointer is null once
            // it is destroyed.
            return "object of class '" + Arg.Class->GetName() + "'";
        }
        // Asked only of userdata that is not an object; if it is no class either, the plain Lua
        // type name below is used.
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

// The view is into Lua's memory and lasts only as long as the string does. A number in the slot is
// turned into a string in place, so this must not be used on a key during lua_next. Other types
// give an empty view.
std::string_view ToText(lua_State* L, int Index)
{
    size_t Length = 0;
    const char* Text = lua_tolstring(L, Index, &Length);
    return {Text, Length};
}

// An empty result means there is nothing to object to. Otherwise the message quotes at most 64
// bytes of the text, with "..." when it is longer.
FString WhyNotName(lua_State* L, int Index, std::string_view What)
{
    const std::string_view Text = ToText(L, Index);
    if (Text.find('\0') == std::string_view::npos)
    {
        return {};
    }
    FString Shown;
    for (const char C : Text.substr(0, 64))
    {
        // A NUL is written as a backslash and a 0, since the raw byte would end the message early
        // wherever it is handled as a C string.
        Shown += C == '\0' ? FString("\\0") : FString(1, C);
    }
    return FString(What) + " '" + Shown + (Text.size() > 64 ? "...' " : "' ") +
           "holds a NUL byte (names have none)";
}
} // namespace ScriptValue
