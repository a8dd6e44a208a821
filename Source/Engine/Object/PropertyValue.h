#pragma once

// Property values in and out of every outside form (level JSON, ini text, Lua values, JSON
// dumps), by one set of rules. The rules of each kind live here once; a format implements a
// small reader or writer that only knows its own syntax:
//
//   bool, one-bit field   a boolean
//   uint8                 an integer from 0 to 255
//   int32                 an integer from -2147483648 to 2147483647
//   enum byte             any value from 0 to 255 (entries or not: functions decide what an
//                         unknown value means), or an entry's name (UEnum::FindIndexByAnyName)
//   float                 a number, finite and within the float range
//   name, string, text    a string
//   record with a text    its text (a key: "SpaceBar")
//   form
//   other record          by field name (fields left out keep their value), or every field in
//                         declaration order where the format can tell a list from a map
//   dynamic array         a list of element values (replacing the whole array)
//   fixed array [N]       a list of exactly N element values
//   object reference      an object of the property's class, or none, where the format holds
//                         references; refused elsewhere
//
// A refusal is a FValueProblem: what was wrong, for which property and where inside the value.
// The reader words it (IValueReader::Explain; ExplainProblem is the common wording) and Read
// returns it as a TResult error whose kind says what happened.

#include "Engine/Core/Result.h"
#include "Engine/Object/Property.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

class UObject;
class UScriptStruct;

namespace PropertyValue
{
// Values nested deeper than this are refused rather than read by unbounded recursion.
inline constexpr int32 MaxDepth = 64;

// The accepting half of the number rules. Read applies them; a format's fast path for values of
// the exact type may test them too, leaving everything else (and every refusal) to Read.
inline bool IsFloatValue(double Number)
{
    return std::isfinite(Number) &&
           std::fabs(Number) <= static_cast<double>(std::numeric_limits<float>::max());
}
inline bool IsInt32Value(int64 Value)
{
    return Value >= std::numeric_limits<int32>::min() && Value <= std::numeric_limits<int32>::max();
}
// uint8 and enum bytes alike: any byte.
inline bool IsByteValue(int64 Value)
{
    return Value >= 0 && Value <= 255;
}

enum class EProblem : uint8
{
    WrongType,     // a value of another type
    OutOfRange,    // an integer outside [Min, Max]
    NotFinite,     // a float that is not finite or is beyond the float range
    BeyondRange,   // a finite float outside its property's value range (Range)
    UnknownEntry,  // a name that is no entry of the enum
    BadText,       // a text the record's text form does not read
    UnknownField,  // a key that is no field of the record (Text)
    RepeatedField, // a field given twice (formats that match names ignoring case)
    WrongCount,    // a fixed array or a record in order with another number of values
    WrongClass,    // an object that is not of the property's class
    Destroyed,     // an object that was destroyed
    NotHeld,       // object references, in a format that holds none
    TooLong,       // a list longer than an array can be
    TooDeep,       // values nested deeper than MaxDepth (a record holding arrays of itself)
    Malformed,     // the format's own syntax is broken (Detail says how)
};

// One step into a value: a record's field (Key, as the value wrote it) or a list element
// (Index, from 0). A field read in order has both.
struct FPathSegment
{
    FString Key;
    int32 Index = INDEX_NONE;
};

struct FValueProblem
{
    EProblem Problem = EProblem::WrongType;
    // The property the value was for: an element's property, or the fixed array itself when
    // bWholeArray (a wrong type or count for all N elements).
    const FProperty* Property = nullptr;
    bool bWholeArray = false;
    // Where inside the value, outermost step first; empty for the value itself.
    std::vector<FPathSegment> Path;
    FString Got;       // the reader's description of the value: "string", "number 1.5"
    FString ValueText; // the value as the format writes it: "256", "1e+39"
    FString Text;      // a name, key or text the problem is about
    FString Detail;    // Malformed: the format's own message
    int64 Min = 0;     // OutOfRange: the range
    int64 Max = 0;
    int64 Expected = 0;                 // WrongCount: how many values were wanted
    int64 Actual = 0;                   // and how many were given
    const FValueRange* Range = nullptr; // BeyondRange: the range (ValueText: the number)

    const UEnum* GetEnum() const;
    const UScriptStruct* GetStruct() const;
};

// What kind of error a problem is, for TResult.
EErrorKind KindOf(EProblem Problem);

// The common wording: "<path><reason>", the path as "field 'X': element 2: ".
FString ExplainProblem(const FValueProblem& Problem);
FString DescribePath(const FValueProblem& Problem);
// What the value should have been, for a wrong type: "an integer from 0 to 255", "a Vector
// record: its fields by name or all 3 in order".
FString DescribeExpected(const FProperty& Property, bool bWholeArray);
// What a value range takes: "a speed in cm/s from -1048576 to 1048576".
FString DescribeRange(const FValueRange& Range);
// " (fields: X, Y, Z)" / " (entries: Red = 0, Green = 1)": lists for messages.
FString ListFields(const UScriptStruct& Struct);
FString ListEntries(const UEnum& Enum);

enum class EReadStatus : uint8
{
    Ok,
    WrongType, // the value is not of the shape asked for
    Malformed, // the format's syntax is broken: GetSyntaxError says how
};

// What the value under a reader looks like, where a kind takes more than one form.
enum class EValueShape : uint8
{
    Null,
    Bool,
    Integer,
    Number,
    String,
    List,
    Map,
    Object,
    Other,
};

// A format's view of one value and the values inside it. The core enters a list element or a
// record field, reads it and leaves it again (also on failure), so a reader keeps a stack of
// where it is.
class IValueReader
{
public:
    virtual ~IValueReader() = default;

    virtual EValueShape GetShape() = 0;
    virtual EReadStatus ReadBool(bool& Out) = 0;
    // An integer. bFits is false for an integer beyond int64 (Out is then meaningless).
    virtual EReadStatus ReadInteger(int64& Out, bool& bFits) = 0;
    // Any number, integers too.
    virtual EReadStatus ReadNumber(double& Out) = 0;
    // A finite number within the float range, read by ReadNumber, as a float. A format whose
    // numbers are text reads the text as a float directly, so it reads back bit for bit.
    virtual float NarrowToFloat(double Value) { return static_cast<float>(Value); }
    // Text, valid until the next read.
    virtual EReadStatus ReadString(std::string_view& Out) = 0;
    // A name: ReadString's text as an FName. A format that reads many names can cache them.
    virtual EReadStatus ReadName(FName& Out);
    // The value of Enum's entry named Name (UEnum::FindIndexByAnyName), or none. Called just
    // after ReadString read Name; a format can cache what it found per string.
    virtual std::optional<int64> FindEnumEntry(const UEnum& Enum, std::string_view Name);

    // Whether the format can hold object references at all.
    virtual bool HoldsObjects() const { return false; }
    // An object or none. bDestroyed when the value is an object that was destroyed.
    virtual EReadStatus ReadObject(UObject*& Out, bool& bDestroyed);

    // A list: its length, then each element entered and left in turn.
    virtual EReadStatus BeginList(int64& Num) = 0;
    virtual void EnterElement(int32 Index) = 0;
    virtual void LeaveElement() = 0;

    // A map of a record's fields: its number of entries, then each field looked up by name
    // (ArrayIndex picks one element of a fixed-array field in formats that write them one by
    // one, INDEX_NONE is the whole field); a field found is entered and must be left.
    virtual EReadStatus BeginMap(int64& NumEntries) = 0;
    virtual bool EnterField(const FString& Name, int32 ArrayIndex) = 0;
    // The key of the field entered, as the value writes it.
    virtual FString GetFieldKey() = 0;
    virtual void LeaveField() = 0;
    // The first key of the map no field of Struct takes; empty when every key names a field.
    virtual FString FirstUnknownKey(const UScriptStruct& Struct) = 0;

    // For messages: what the value is ("string", "number 1.5"), and the value as written.
    virtual FString Describe() = 0;
    virtual FString ValueText() = 0;
    // The message of the last Malformed status.
    virtual FString GetSyntaxError() { return "malformed value"; }

    // The message for a refusal; formats with wording of their own override it.
    virtual FString Explain(const FValueProblem& Problem) { return ExplainProblem(Problem); }
};

// A format's sink for values. Lists and records are bracketed; each element and field is
// announced before its value is written and closed after.
class IValueWriter
{
public:
    virtual ~IValueWriter() = default;

    virtual void WriteBool(bool Value) = 0;
    virtual void WriteInteger(int64 Value) = 0;
    virtual void WriteFloat(float Value) = 0;
    virtual void WriteString(std::string_view Value) = 0;
    virtual void WriteName(FName Value) { WriteString(Value.ToString()); }
    // A word of the value's own vocabulary rather than free text: an enum entry's name, a
    // record's text form ("SpaceBar"). Formats that quote text inside records write it bare.
    virtual void WriteWord(std::string_view Word) { WriteString(Word); }
    // Objects (null for none); only called when HoldsObjects.
    virtual void WriteObject(const UObject* Object) = 0;
    virtual bool HoldsObjects() const { return true; }
    // Whether an enum byte is written as its entry's short name (a value that is no entry is
    // written as its number all the same).
    virtual bool WritesEnumNames() const { return false; }
    // Whether a record's fixed-array field is written element by element ("Levels[1]=...")
    // rather than as one list.
    virtual bool WritesFieldElements() const { return false; }

    virtual void BeginList(int32 Num) = 0;
    virtual void BeginElement(int32 /*Index*/) {}
    virtual void EndElement(int32 /*Index*/) {}
    virtual void EndList() = 0;

    virtual void BeginRecord(int32 NumFields) = 0;
    // ArrayIndex: the element of a fixed-array field, or INDEX_NONE.
    virtual void BeginField(const FString& /*Name*/, int32 /*ArrayIndex*/) {}
    virtual void EndField(const FString& /*Name*/, int32 /*ArrayIndex*/) {}
    virtual void EndRecord() = 0;
};

// Reads every element of Property (one, or N for a fixed array) at ValuePtr, which holds a
// constructed value. A record read by field sets the fields given and leaves the others. On
// failure ValuePtr may be partly written: read stored data into an FScratchValue first.
TResult<void> Read(const FProperty& Property, void* ValuePtr, IValueReader& Reader);
// One element of Property (formats that keep each element of a fixed array apart).
TResult<void> ReadElement(const FProperty& Property, void* ValuePtr, IValueReader& Reader);

// Writes every element of Property at ValuePtr (a list for a fixed array).
void Write(const FProperty& Property, const void* ValuePtr, IValueWriter& Writer);
void WriteElement(const FProperty& Property, const void* ValuePtr, IValueWriter& Writer);

// Whether values of Property are object references (or arrays of them), which formats without
// references cannot hold.
bool IsObjectReference(const FProperty& Property);

// A value of one property in storage of its own, constructed and destroyed as the property
// says: read into one, then copy it over stored data, so that a refused value changes nothing.
// A small value (a vector, a rotator) is stored inside the scratch value itself, so a script
// that assigns one every frame allocates nothing.
class FScratchValue
{
public:
    explicit FScratchValue(const FProperty& InProperty);
    ~FScratchValue();
    FScratchValue(const FScratchValue&) = delete;
    FScratchValue& operator=(const FScratchValue&) = delete;

    const FProperty& GetProperty() const { return Property; }
    void* Get() const { return Data; }

private:
    static constexpr size_t InlineSize = 64;
    static constexpr size_t InlineAlignment = 16;
    bool IsInline() const { return Data == static_cast<const void*>(Inline); }

    const FProperty& Property;
    void* Data;
    alignas(InlineAlignment) unsigned char Inline[InlineSize];
};
} // namespace PropertyValue
