/*
 * Moves values between memory laid out by reflected properties and any format behind IValueReader
 * or IValueWriter. Read goes through ReadValue, which handles a whole property, to ReadOne, which
 * handles one element; records, lists and arrays recurse back into ReadValue. A reading function
 * that refuses a value records the problem in the shared FReading and returns false, the callers
 * add their path steps while unwinding, and Finish turns the result into an error that
 * ExplainProblem can word. WriteValue and WriteOne mirror this without a failure path.
 * FScratchValue provides an initialized temporary value of a property.
 */
#include "Engine/Object/PropertyValue.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/Struct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace PropertyValue
{
namespace
{
// Upper limit for a byte, whether it arrives as a number or as the value of a named enum entry.
constexpr int64 ByteMax = 255;

// One read: the reader and, once something is refused, the problem. Reading functions return
// false on a refusal; the steps they were in add themselves to the path on the way out.
class FReading
{
public:
    explicit FReading(IValueReader& InReader) : Reader(InReader) {}

    IValueReader& Reader;
    // Number of lists and records currently entered. It goes up in Deeper and comes back down when
    // the list or record has been read; after a refusal it is left as it is, because the whole
    // read ends there.
    int32 Depth = 0;

    // The problem, made on the first refusal: a value read allocates and builds nothing else.
    FValueProblem& Problem()
    {
        // Later calls return the same object, so details such as Text or Min can be filled in
        // before or after Fail without losing one another.
        if (!Found)
        {
            Found = std::make_unique<FValueProblem>();
        }
        return *Found;
    }
    // Valid only after a refusal: without one there is no object to refer to. Finish keeps to this
    // by calling it only when the read returned false.
    FValueProblem& GetProblem() const { return *Found; }

    // Before entering an element or field: false (a refusal) when that would go too deep.
    bool Deeper(const FProperty& Property)
    {
        // The test comes before the increment, so exactly MaxDepth levels can be open at once.
        // With MaxDepth levels open, the next non-empty list or record is refused instead of
        // recursing further.
        if (Depth >= MaxDepth)
        {
            return Fail(EProblem::TooDeep, Property);
        }
        ++Depth;
        return true;
    }

    // Must run while the reader still stands on the refused value, since Describe is asked about
    // the current position. Always returning false lets callers write "return R.Fail(...)".
    bool Fail(EProblem What, const FProperty& Property)
    {
        Problem().Problem = What;
        Problem().Property = &Property;
        Problem().Got = Reader.Describe();
        return false;
    }
    // Turns a reader status other than Ok into a refusal. Malformed input carries the reader's own
    // syntax error; the rest become WrongType, where bWholeArray decides whether the message asks
    // for the full list of a fixed-size property or for a single value.
    bool FailStatus(EReadStatus Status, const FProperty& Property, bool bWholeArray = false)
    {
        if (Status == EReadStatus::Malformed)
        {
            Problem().Detail = Reader.GetSyntaxError();
            return Fail(EProblem::Malformed, Property);
        }
        Problem().bWholeArray = bWholeArray;
        return Fail(EProblem::WrongType, Property);
    }
    // Takes the number's text from the reader rather than from a converted integer, so a number
    // that did not fit can still be shown in the message.
    bool FailRange(const FProperty& Property, int64 Min, int64 Max)
    {
        Problem().Min = Min;
        Problem().Max = Max;
        Problem().ValueText = Reader.ValueText();
        return Fail(EProblem::OutOfRange, Property);
    }
    // bWholeArray separates the two uses: true for the elements of a fixed-size property, false
    // for the fields of a record given in order. ExplainProblem reads the struct from Property in
    // the second case, so it must then be a struct property.
    bool FailCount(const FProperty& Property, int64 Expected, int64 Actual, bool bWholeArray)
    {
        Problem().Expected = Expected;
        Problem().Actual = Actual;
        Problem().bWholeArray = bWholeArray;
        return Fail(EProblem::WrongCount, Property);
    }
    // Called while unwinding out of a list element or record field.
    void AddStep(FString Key, int32 Index)
    {
        // Unwinding runs from the inside out, so each step goes to the front. If element 3 of
        // field 'Items' is refused, element 3 is added first and 'Items' is then put before it,
        // which leaves the path in reading order.
        Problem().Path.insert(Problem().Path.begin(), FPathSegment{std::move(Key), Index});
    }

private:
    // Stays null for as long as nothing has been refused.
    std::unique_ptr<FValueProblem> Found;
};

// Declared ahead because the functions for lists, records and arrays call back into these two.
// Each such round trip passes through Deeper, which bounds the recursion.
bool ReadValue(FReading& R, const FProperty& Property, void* Value);
bool ReadOne(FReading& R, const FProperty& Property, void* Value);

// Reads an integer and holds it to Min..Max, both inclusive. Out is handed straight to the reader,
// so callers should use it only after true is returned; that is also what makes their narrowing
// casts lossless.
bool ReadIntegerIn(FReading& R, const FProperty& Property, int64 Min, int64 Max, int64& Out)
{
    bool bFits = true;
    const EReadStatus Status = R.Reader.ReadInteger(Out, bFits);
    if (Status != EReadStatus::Ok)
    {
        return R.FailStatus(Status, Property);
    }
    // bFits is tested first because Out cannot be relied on as the number that was given when the
    // reader clears it.
    if (!bFits || Out < Min || Out > Max)
    {
        return R.FailRange(Property, Min, Max);
    }
    return true;
}

bool ReadEnumByte(FReading& R, const FByteProperty& Property, const UEnum& Enum, uint8& Out)
{
    // A string is taken as an entry name; any other shape goes on to the integer path below, which
    // reports a wrong type itself.
    if (R.Reader.GetShape() == EValueShape::String)
    {
        std::string_view Name;
        if (const EReadStatus Status = R.Reader.ReadString(Name); Status != EReadStatus::Ok)
        {
            return R.FailStatus(Status, Property);
        }
        const std::optional<int64> Found = R.Reader.FindEnumEntry(Enum, Name);
        if (!Found)
        {
            // Name is only a view of the characters, so the problem gets an FString of its own to
            // keep until the message is built.
            R.Problem().Text = FString(Name);
            return R.Fail(EProblem::UnknownEntry, Property);
        }
        const int64 Value = *Found;
        // An entry can be known and still not fit in the byte. An entry with value 300 is refused
        // here, where a plain cast would have stored 44 (300 - 256). The name goes along in Text
        // so that the message can say which entry it was.
        if (Value < 0 || Value > ByteMax)
        {
            R.Problem().Text = FString(Name);
            R.Problem().Max = ByteMax;
            R.Problem().ValueText = std::to_string(Value);
            return R.Fail(EProblem::OutOfRange, Property);
        }
        Out = static_cast<uint8>(Value);
        return true;
    }
    // Any byte: the functions that take an enum decide what a value without an entry means.
    int64 Value = 0;
    if (!ReadIntegerIn(R, Property, 0, ByteMax, Value))
    {
        return false;
    }
    Out = static_cast<uint8>(Value);
    return true;
}

// Each element of a list, entered in turn, into Element's values at Data (Stride apart).
bool ReadElements(FReading& R, const FProperty& Element, uint8* Data, int32 Num, size_t Stride,
                  bool bWholeProperty)
{
    // One level covers the whole list, however many elements it has. Callers pass at least one
    // element: ReadArray returns early for an empty list.
    if (!R.Deeper(Element))
    {
        return false;
    }
    for (int32 I = 0; I < Num; ++I)
    {
        R.Reader.EnterElement(I);
        // Elements lie Stride bytes apart: with a stride of 12, element 2 starts at byte 24. The
        // cast keeps the multiplication in size_t, so a large index does not overflow int32.
        uint8* Item = Data + static_cast<size_t>(I) * Stride;
        // A dynamic array's inner property is read whole. A fixed-size property must use ReadOne
        // here, because ReadValue would see the same array dimension again and expect another list
        // inside each element.
        const bool bOk = bWholeProperty ? ReadValue(R, Element, Item) : ReadOne(R, Element, Item);
        // Done before bOk is looked at, so enter and leave stay paired on a refusal too.
        R.Reader.LeaveElement();
        if (!bOk)
        {
            R.AddStep(FString(), I);
            return false;
        }
    }
    --R.Depth;
    return true;
}

// Reads a record given as a plain list, matching entries to fields by position in the order of
// ForEachProperty. Positions carry no names, so a shorter or longer list is refused rather than
// guessed at.
bool ReadRecordInOrder(FReading& R, const FStructProperty& Property, const UScriptStruct& Struct, void* Value)
{
    int64 Num = 0;
    if (const EReadStatus Status = R.Reader.BeginList(Num); Status != EReadStatus::Ok)
    {
        return R.FailStatus(Status, Property);
    }
    int32 NumFields = 0;
    // Counts fields, not elements: a fixed-size field of four values takes up one entry, itself a
    // list of four. A struct with 3 fields given 2 entries is refused with Expected 3 and Actual
    // 2.
    Struct.ForEachProperty([&](const FProperty&) { ++NumFields; });
    if (Num != NumFields)
    {
        return R.FailCount(Property, NumFields, Num, false);
    }
    if (!R.Deeper(Property))
    {
        return false;
    }
    int32 Index = 0;
    bool bOk = true;
    Struct.ForEachProperty(
        [&](const FProperty& Field)
        {
            // ForEachProperty has no early exit here, so after a refusal the remaining fields are
            // visited and skipped. Reading on could record a second problem over the first.
            if (!bOk)
            {
                return;
            }
            R.Reader.EnterElement(Index);
            bOk = ReadValue(R, Field, Field.ContainerPtrToValuePtr(Value));
            R.Reader.LeaveElement();
            if (!bOk)
            {
                // Both name and position are stored, but DescribePath prints the name whenever
                // there is one.
                R.AddStep(Field.GetName(), Index);
            }
            ++Index;
        });
    --R.Depth;
    return bOk;
}

// Reads a record given by field names. The struct's fields are looked up in the input, not the
// other way round, so a field that is absent keeps what Value already held. Leftover entries are
// found by counting at the end.
bool ReadRecordByField(FReading& R, const FStructProperty& Property, const UScriptStruct& Struct, void* Value)
{
    int64 NumEntries = 0;
    if (const EReadStatus Status = R.Reader.BeginMap(NumEntries); Status != EReadStatus::Ok)
    {
        return R.FailStatus(Status, Property);
    }
    if (!R.Deeper(Property))
    {
        return false;
    }
    int64 Matched = 0;
    bool bOk = true;
    // Reads the field entered into Target (the whole field, or one element of it).
    const auto ReadEntered = [&](const FProperty& Field, int32 ArrayIndex)
    {
        // Counts entries used up, whole fields and single elements alike, for comparison with
        // NumEntries.
        ++Matched;
        bOk = ArrayIndex == INDEX_NONE ? ReadValue(R, Field, Field.ContainerPtrToValuePtr(Value))
                                       : ReadOne(R, Field, Field.ContainerPtrToValuePtr(Value, ArrayIndex));
        if (!bOk)
        {
            // The key is asked for before LeaveField, while the reader is still on the refused
            // field.
            R.AddStep(R.Reader.GetFieldKey(), INDEX_NONE);
        }
        R.Reader.LeaveField();
    };
    Struct.ForEachProperty(
        [&](const FProperty& Field)
        {
            // The whole field is tried before its single elements. If the input has both, the
            // elements are read later and replace those parts of the whole.
            if (bOk && R.Reader.EnterField(Field.GetName(), INDEX_NONE))
            {
                ReadEntered(Field, INDEX_NONE);
            }
            // Single elements are looked for only in fixed-size fields with more than one; a
            // dynamic array has a dimension of its own property and is read through the
            // whole-field entry.
            for (int32 I = 0; bOk && Field.GetArrayDim() > 1 && I < Field.GetArrayDim(); ++I)
            {
                if (R.Reader.EnterField(Field.GetName(), I))
                {
                    ReadEntered(Field, I);
                }
            }
        });
    --R.Depth;
    // On a refusal this must return before the code below, which would replace the recorded
    // problem with its own. Fewer matches than entries means something was not used: with 3
    // entries and 2 matches, one is left to explain.
    if (!bOk || Matched >= NumEntries)
    {
        return bOk;
    }
    // An empty result means that no unknown key was found, so the surplus entry must repeat a
    // field. Text is set first because the next line chooses the problem from it.
    R.Problem().Text = R.Reader.FirstUnknownKey(Struct);
    return R.Fail(R.Problem().Text.empty() ? EProblem::RepeatedField : EProblem::UnknownField, Property);
}

bool ReadRecord(FReading& R, const FStructProperty& Property, void* Value)
{
    // The struct is dereferenced without a test, so the property must have one.
    const UScriptStruct& Struct = *Property.GetStruct();
    // A text form takes precedence over the input's shape: such a struct is read from a string
    // only, never from a list or map of its fields.
    if (Struct.HasTextForm())
    {
        std::string_view Text;
        if (const EReadStatus Status = R.Reader.ReadString(Text); Status != EReadStatus::Ok)
        {
            return R.FailStatus(Status, Property);
        }
        if (!Struct.ImportText(Value, Text))
        {
            R.Problem().Text = FString(Text);
            return R.Fail(EProblem::BadText, Property);
        }
        return true;
    }
    switch (R.Reader.GetShape())
    {
    case EValueShape::List:
        return ReadRecordInOrder(R, Property, Struct, Value);
    case EValueShape::Map:
        return ReadRecordByField(R, Property, Struct, Value);
    default:
        return R.Fail(EProblem::WrongType, Property);
    }
}

bool ReadArray(FReading& R, const FArrayProperty& Property, void* Value)
{
    int64 Num = 0;
    if (const EReadStatus Status = R.Reader.BeginList(Num); Status != EReadStatus::Ok)
    {
        return R.FailStatus(Status, Property);
    }
    // The reader counts in int64 but engine arrays are sized in int32. A count of 2147483648 is
    // refused here, before the cast below could change it.
    if (Num < 0 || Num > std::numeric_limits<int32>::max())
    {
        return R.Fail(EProblem::TooLong, Property);
    }
    FScriptArrayHelper Array(Property, Value);
    // Resizing comes before GetRawPtr, since growing an array may move its storage. The elements
    // are then read in place, so the array already has its new length if one of them is refused.
    Array.Resize(static_cast<int32>(Num));
    const FProperty& Inner = *Property.GetInner();
    // An empty list finishes here: there is no element 0 to point at, and no depth level is used,
    // so it is accepted even at the deepest level.
    return Num == 0 ||
           ReadElements(R, Inner, static_cast<uint8*>(Array.GetRawPtr(0)), static_cast<int32>(Num),
                        static_cast<size_t>(Inner.GetElementSize()), true);
}

bool ReadObjectReference(FReading& R, const FProperty& Property, UClass* PropertyClass, UObject*& Out)
{
    // Asked before the value is looked at, so where objects are not held even a null reference is
    // refused.
    if (!R.Reader.HoldsObjects())
    {
        return R.Fail(EProblem::NotHeld, Property);
    }
    bool bDestroyed = false;
    if (const EReadStatus Status = R.Reader.ReadObject(Out, bDestroyed); Status != EReadStatus::Ok)
    {
        return R.FailStatus(Status, Property);
    }
    // Tested before IsA below, so a destroyed object is not asked for its class.
    if (bDestroyed)
    {
        return R.Fail(EProblem::Destroyed, Property);
    }
    // Null means no object and is accepted for any class.
    if (Out != nullptr && !Out->IsA(PropertyClass))
    {
        return R.Fail(EProblem::WrongClass, Property);
    }
    return true;
}

// One element of Property.
// A record read whole is held to the range of its property as a whole: every float in it (in
// the records inside it too) is within Range, or the first one that is not is refused by name.
bool CheckRecordRange(FReading& R, const UScriptStruct& Struct, const FValueRange& Range, const void* Value)
{
    bool bOk = true;
    Struct.ForEachProperty(
        [&](const FProperty& Field)
        {
            for (int32 I = 0; bOk && I < Field.GetArrayDim(); ++I)
            {
                const void* FieldValue = Field.ContainerPtrToValuePtr(Value, I);
                if (Field.GetKind() == EPropertyKind::Struct)
                {
                    bOk = CheckRecordRange(R, *static_cast<const FStructProperty&>(Field).GetStruct(), Range,
                                           FieldValue);
                }
                else if (Field.GetKind() == EPropertyKind::Float)
                {
                    // Works on the floats already stored in Value, not on the input, so it covers
                    // records imported from text as well as those read field by field.
                    const float Number = FFloatProperty::GetPropertyValue(FieldValue);
                    if (!Range.Contains(static_cast<double>(Number)))
                    {
                        char Text[32];
                        // The reader stands on the whole record by now, so the number's text is
                        // made from the stored float. Nine significant digits are enough to tell
                        // any two floats apart: 0.1f prints as 0.100000001.
                        std::snprintf(Text, sizeof(Text), "%.9g", static_cast<double>(Number));
                        R.Fail(EProblem::BeyondRange, Field);
                        R.Problem().ValueText = Text;
                        // Only the address is kept, so the range has to live until Finish has
                        // built the message.
                        R.Problem().Range = &Range;
                        bOk = false;
                    }
                }
                if (!bOk)
                {
                    R.AddStep(Field.GetName(), Field.GetArrayDim() > 1 ? I : INDEX_NONE);
                }
            }
        });
    return bOk;
}

// Reads a single element and ignores the array dimension; Value points at that element. Scalar
// cases read into a local first and store it only once it has been accepted, so a refused scalar
// leaves Value unchanged.
bool ReadOne(FReading& R, const FProperty& Property, void* Value)
{
    IValueReader& Reader = R.Reader;
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
    {
        bool bValue = false;
        if (const EReadStatus Status = Reader.ReadBool(bValue); Status != EReadStatus::Ok)
        {
            return R.FailStatus(Status, Property);
        }
        static_cast<const FBoolProperty&>(Property).SetPropertyValue(Value, bValue);
        return true;
    }
    case EPropertyKind::Byte:
    {
        const auto& ByteProperty = static_cast<const FByteProperty&>(Property);
        if (const UEnum* Enum = ByteProperty.GetEnum())
        {
            uint8 Byte = 0;
            if (!ReadEnumByte(R, ByteProperty, *Enum, Byte))
            {
                return false;
            }
            FByteProperty::SetPropertyValue(Value, Byte);
            return true;
        }
        int64 Byte = 0;
        if (!ReadIntegerIn(R, Property, 0, ByteMax, Byte))
        {
            return false;
        }
        FByteProperty::SetPropertyValue(Value, static_cast<uint8>(Byte));
        return true;
    }
    case EPropertyKind::Int:
    {
        int64 Int = 0;
        // The bounds are those of int32, so the cast below cannot change the number.
        if (!ReadIntegerIn(R, Property, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(),
                           Int))
        {
            return false;
        }
        FIntProperty::SetPropertyValue(Value, static_cast<int32>(Int));
        return true;
    }
    case EPropertyKind::Float:
    {
        double Number = 0.0;
        if (const EReadStatus Status = Reader.ReadNumber(Number); Status != EReadStatus::Ok)
        {
            return R.FailStatus(Status, Property);
        }
        // One rule for every format: NaN, infinities and numbers a float cannot hold are refused
        // rather than stored as something else.
        if (!IsFloatValue(Number))
        {
            R.Problem().ValueText = Reader.ValueText();
            return R.Fail(EProblem::NotFinite, Property);
        }
        // Tested on the double as it was read, before narrowing. A property without a range
        // accepts whatever passed the check above.
        if (const FValueRange* Range = Property.GetValueRange(); Range != nullptr && !Range->Contains(Number))
        {
            R.Problem().ValueText = Reader.ValueText();
            R.Problem().Range = Range;
            return R.Fail(EProblem::BeyondRange, Property);
        }
        FFloatProperty::SetPropertyValue(Value, Reader.NarrowToFloat(Number));
        return true;
    }
    case EPropertyKind::Name:
    {
        FName Name;
        if (const EReadStatus Status = Reader.ReadName(Name); Status != EReadStatus::Ok)
        {
            return R.FailStatus(Status, Property);
        }
        FNameProperty::SetPropertyValue(Value, Name);
        return true;
    }
    case EPropertyKind::Str:
    case EPropertyKind::Text:
    {
        std::string_view Text;
        if (const EReadStatus Status = Reader.ReadString(Text); Status != EReadStatus::Ok)
        {
            return R.FailStatus(Status, Property);
        }
        if (Property.GetKind() == EPropertyKind::Str)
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
        if (!ReadRecord(R, static_cast<const FStructProperty&>(Property), Value))
        {
            return false;
        }
        // The range can be checked only once the complete record is in Value, so a record refused
        // here has already been stored there.
        if (const FValueRange* Range = Property.GetValueRange())
        {
            return CheckRecordRange(R, *static_cast<const FStructProperty&>(Property).GetStruct(), *Range,
                                    Value);
        }
        return true;
    case EPropertyKind::Object:
    {
        UObject* Object = nullptr;
        if (!ReadObjectReference(R, Property,
                                 static_cast<const FObjectProperty&>(Property).GetPropertyClass(), Object))
        {
            return false;
        }
        FObjectProperty::SetObjectValue(Value, Object);
        return true;
    }
    case EPropertyKind::WeakObject:
    {
        UObject* Object = nullptr;
        if (!ReadObjectReference(
                R, Property, static_cast<const FWeakObjectProperty&>(Property).GetPropertyClass(), Object))
        {
            return false;
        }
        FWeakObjectProperty::SetObjectValue(Value, Object);
        return true;
    }
    case EPropertyKind::Array:
        return ReadArray(R, static_cast<const FArrayProperty&>(Property), Value);
    }
    // Reached by a kind that has no case above.
    return R.Fail(EProblem::WrongType, Property);
}

// Every element of Property.
bool ReadValue(FReading& R, const FProperty& Property, void* Value)
{
    // A dimension of 1 is read as a bare value, not as a list of one.
    if (Property.GetArrayDim() == 1)
    {
        return ReadOne(R, Property, Value);
    }
    int64 Num = 0;
    if (const EReadStatus Status = R.Reader.BeginList(Num); Status != EReadStatus::Ok)
    {
        // Passing true makes the message ask for the full list, such as "a list of 4 values",
        // instead of describing one element.
        return R.FailStatus(Status, Property, true);
    }
    // The count must match exactly: 3 values for a dimension of 4 give "expected 4 values, got 3",
    // and nothing has been stored at that point.
    if (Num != Property.GetArrayDim())
    {
        return R.FailCount(Property, Property.GetArrayDim(), Num, true);
    }
    return ReadElements(R, Property, static_cast<uint8*>(Value), Property.GetArrayDim(),
                        static_cast<size_t>(Property.GetElementSize()), false);
}

TResult<void> Finish(FReading& R, bool bOk)
{
    if (bOk)
    {
        return TResult<void>::Ok();
    }
    const FValueProblem& Problem = R.GetProblem();
    // The reader words the message, so it must still be alive here; KindOf gives callers a
    // category they can test without parsing that text.
    return TResult<void>::Error(KindOf(Problem.Problem), R.Reader.Explain(Problem));
}

void WriteOne(const FProperty& Property, const void* Value, IValueWriter& Writer);

// Counterpart of ReadValue: a dimension of 1 is written bare and anything larger as a list, which
// is the shape that reading expects back.
void WriteValue(const FProperty& Property, const void* Value, IValueWriter& Writer)
{
    if (Property.GetArrayDim() == 1)
    {
        WriteOne(Property, Value, Writer);
        return;
    }
    Writer.BeginList(Property.GetArrayDim());
    for (int32 I = 0; I < Property.GetArrayDim(); ++I)
    {
        Writer.BeginElement(I);
        WriteOne(Property,
                 static_cast<const uint8*>(Value) + static_cast<size_t>(I) * Property.GetElementSize(),
                 Writer);
        Writer.EndElement(I);
    }
    Writer.EndList();
}

void WriteRecord(const UScriptStruct& Struct, const void* Value, IValueWriter& Writer)
{
    if (Struct.HasTextForm())
    {
        Writer.WriteWord(Struct.ExportText(Value));
        return;
    }
    // Used both for the count and for the loop, so the two leave out the same fields. With 5
    // fields of which one is an object reference, a writer that holds no objects is told 4.
    const auto Holds = [&Writer](const FProperty& Field)
    { return Writer.HoldsObjects() || !IsObjectReference(Field); };
    int32 NumFields = 0;
    Struct.ForEachProperty([&](const FProperty& Field) { NumFields += Holds(Field) ? 1 : 0; });
    Writer.BeginRecord(NumFields);
    Struct.ForEachProperty(
        [&](const FProperty& Field)
        {
            if (!Holds(Field))
            {
                return;
            }
            // Some writers take each element of a fixed-size field as a field of its own, with its
            // index. ReadRecordByField accepts that form through EnterField(name, I).
            if (Field.GetArrayDim() > 1 && Writer.WritesFieldElements())
            {
                for (int32 I = 0; I < Field.GetArrayDim(); ++I)
                {
                    Writer.BeginField(Field.GetName(), I);
                    WriteOne(Field, Field.ContainerPtrToValuePtr(Value, I), Writer);
                    Writer.EndField(Field.GetName(), I);
                }
                return;
            }
            Writer.BeginField(Field.GetName(), INDEX_NONE);
            WriteValue(Field, Field.ContainerPtrToValuePtr(Value), Writer);
            Writer.EndField(Field.GetName(), INDEX_NONE);
        });
    Writer.EndRecord();
}

void WriteOne(const FProperty& Property, const void* Value, IValueWriter& Writer)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        Writer.WriteBool(static_cast<const FBoolProperty&>(Property).GetPropertyValue(Value));
        return;
    case EPropertyKind::Byte:
    {
        const uint8 Byte = FByteProperty::GetPropertyValue(Value);
        const UEnum* Enum = static_cast<const FByteProperty&>(Property).GetEnum();
        if (Enum != nullptr && Writer.WritesEnumNames())
        {
            // A byte that matches no entry falls through to WriteInteger, so it is not lost;
            // ReadEnumByte accepts such a number again.
            if (const int32 Index = Enum->GetIndexByValue(Byte); Index != INDEX_NONE)
            {
                Writer.WriteWord(Enum->GetNameStringByIndex(Index));
                return;
            }
        }
        Writer.WriteInteger(Byte);
        return;
    }
    case EPropertyKind::Int:
        Writer.WriteInteger(FIntProperty::GetPropertyValue(Value));
        return;
    case EPropertyKind::Float:
        Writer.WriteFloat(FFloatProperty::GetPropertyValue(Value));
        return;
    case EPropertyKind::Name:
        Writer.WriteName(FNameProperty::GetPropertyValue(Value));
        return;
    case EPropertyKind::Str:
        Writer.WriteString(FStrProperty::GetPropertyValue(Value));
        return;
    case EPropertyKind::Text:
        Writer.WriteString(FTextProperty::GetPropertyValue(Value).ToString());
        return;
    case EPropertyKind::Struct:
        WriteRecord(*static_cast<const FStructProperty&>(Property).GetStruct(), Value, Writer);
        return;
    case EPropertyKind::Object:
        Writer.WriteObject(FObjectProperty::GetObjectValue(Value));
        return;
    case EPropertyKind::WeakObject:
        Writer.WriteObject(FWeakObjectProperty::GetObjectValue(Value));
        return;
    case EPropertyKind::Array:
    {
        const auto& ArrayProperty = static_cast<const FArrayProperty&>(Property);
        // The helper only reads here; it takes a mutable pointer because it can also resize.
        FScriptArrayHelper Array(ArrayProperty, const_cast<void*>(Value));
        const int32 Num = Array.Num();
        Writer.BeginList(Num);
        for (int32 I = 0; I < Num; ++I)
        {
            Writer.BeginElement(I);
            // Inner values are written whole, as ReadArray reads them whole through ReadElements.
            WriteValue(*ArrayProperty.GetInner(), Array.GetRawPtr(I), Writer);
            Writer.EndElement(I);
        }
        Writer.EndList();
        return;
    }
    }
}

FString Quoted(std::string_view Text)
{
    return "'" + FString(Text) + "'";
}
} // namespace

// Null when the property is not a byte or has no enum. ExplainProblem uses the result untested for
// UnknownEntry, which is raised only by ReadEnumByte, where an enum is present.
const UEnum* FValueProblem::GetEnum() const
{
    const FByteProperty* Byte = CastField<FByteProperty>(Property);
    return Byte ? Byte->GetEnum() : nullptr;
}

// Null unless the property is a struct. The problems whose messages use it untested are raised
// with a struct property.
const UScriptStruct* FValueProblem::GetStruct() const
{
    const FStructProperty* Struct = CastField<FStructProperty>(Property);
    return Struct ? Struct->GetStruct() : nullptr;
}

// Groups problems by what a caller can do about them. A new EProblem value counts as Invalid until
// it gets a case here.
EErrorKind KindOf(EProblem Problem)
{
    switch (Problem)
    {
    case EProblem::UnknownEntry:
    case EProblem::UnknownField:
        return EErrorKind::NotFound;
    case EProblem::NotHeld:
        return EErrorKind::Unsupported;
    case EProblem::TooLong:
    case EProblem::TooDeep:
        return EErrorKind::Limit;
    default:
        return EErrorKind::Invalid;
    }
}

FString DescribeRange(const FValueRange& Range)
{
    char Text[96];
    // What is joined on outside the buffer, so its length does not matter; two numbers of nine
    // digits fit easily. A range of 0 to 1 ends in " from 0 to 1".
    std::snprintf(Text, sizeof(Text), " from %.9g to %.9g", static_cast<double>(Range.Min),
                  static_cast<double>(Range.Max));
    return FString(Range.What) + Text;
}

// Starts with a space so it can be appended directly to a sentence: fields A and B give " (fields:
// A, B)", and a struct without fields gives " (fields:)".
FString ListFields(const UScriptStruct& Struct)
{
    FString List = " (fields:";
    bool bFirst = true;
    Struct.ForEachProperty(
        [&](const FProperty& Field)
        {
            List += (bFirst ? " " : ", ") + Field.GetName();
            bFirst = false;
        });
    return List + ")";
}

FString ListEntries(const UEnum& Enum)
{
    FString List = " (entries:";
    for (int32 I = 0; I < Enum.NumEnums(); ++I)
    {
        // Gives the value as well as the name, since either is accepted on reading: " (entries:
        // Red = 0, Blue = 4)".
        List += (I == 0 ? " " : ", ") + Enum.GetNameStringByIndex(I) + " = " +
                std::to_string(Enum.GetValueByIndex(I));
    }
    return List + ")";
}

FString DescribeExpected(const FProperty& Property, bool bWholeArray)
{
    // Comes before the switch because a fixed-size property of any kind is first of all a list;
    // its kind matters only for one element.
    if (bWholeArray)
    {
        return "a list of " + std::to_string(Property.GetArrayDim()) + " values";
    }
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        return "true or false";
    case EPropertyKind::Byte:
        if (const UEnum* Enum = static_cast<const FByteProperty&>(Property).GetEnum())
        {
            return "an entry of enum '" + Enum->GetName() + "' (its name, or a value from 0 to 255)";
        }
        return "an integer from 0 to 255";
    case EPropertyKind::Int:
        return "an integer from -2147483648 to 2147483647";
    case EPropertyKind::Float:
        return "a number";
    case EPropertyKind::Name:
    case EPropertyKind::Str:
    case EPropertyKind::Text:
        return "a string";
    case EPropertyKind::Struct:
    {
        const UScriptStruct& Struct = *static_cast<const FStructProperty&>(Property).GetStruct();
        if (Struct.HasTextForm())
        {
            return "a " + Struct.GetName() + " written as text";
        }
        int32 NumFields = 0;
        // Counted the same way as in ReadRecordInOrder, so the number quoted is the one that a
        // list must have.
        Struct.ForEachProperty([&](const FProperty&) { ++NumFields; });
        return "a " + Struct.GetName() + " record: its fields by name or all " + std::to_string(NumFields) +
               " in order" + ListFields(Struct);
    }
    case EPropertyKind::Object:
        return "an object of class '" +
               static_cast<const FObjectProperty&>(Property).GetPropertyClass()->GetName() + "' or none";
    case EPropertyKind::WeakObject:
        return "an object of class '" +
               static_cast<const FWeakObjectProperty&>(Property).GetPropertyClass()->GetName() + "' or none";
    case EPropertyKind::Array:
        return "a list of " + static_cast<const FArrayProperty&>(Property).GetInner()->GetTypeName();
    }
    return "a value of type " + Property.GetTypeName();
}

// Joins the steps from the outside in, each ending in a colon and a space so that the message can
// follow: "field 'Items': element 3: ". A step with a key prints the key alone, and an empty path
// gives an empty string.
FString DescribePath(const FValueProblem& P)
{
    FString Out;
    for (const FPathSegment& Step : P.Path)
    {
        Out +=
            Step.Key.empty() ? "element " + std::to_string(Step.Index) + ": " : "field '" + Step.Key + "': ";
    }
    return Out;
}

// Each case relies on the details that its refusal filled in, such as Range for BeyondRange or
// Detail for Malformed. A new place that raises a problem must set the same ones.
FString ExplainProblem(const FValueProblem& P)
{
    const FString Out = DescribePath(P);
    const FProperty& Property = *P.Property;
    switch (P.Problem)
    {
    case EProblem::WrongType:
        return Out + "expected " + DescribeExpected(Property, P.bWholeArray) + ", got " + P.Got;
    case EProblem::OutOfRange:
        // Text is set when the number came from a named entry, and the message then starts with
        // that name.
        return Out + (P.Text.empty() ? "" : "entry " + Quoted(P.Text) + ": ") + "expected an integer from " +
               std::to_string(P.Min) + " to " + std::to_string(P.Max) + ", got " + P.ValueText;
    case EProblem::NotFinite:
        return Out + "expected a finite number in the range of a float, got " + P.ValueText;
    case EProblem::BeyondRange:
        return Out + "expected " + DescribeRange(*P.Range) + ", got " + P.ValueText;
    case EProblem::UnknownEntry:
        return Out + Quoted(P.Text) + " is not an entry of enum '" + P.GetEnum()->GetName() + "'";
    case EProblem::BadText:
        return Out + Quoted(P.Text) + " is not a valid " + P.GetStruct()->GetName();
    case EProblem::UnknownField:
        return Out + "record '" + P.GetStruct()->GetName() + "' has no field " + Quoted(P.Text);
    case EProblem::RepeatedField:
        return Out + "a field of record '" + P.GetStruct()->GetName() + "' is given more than once";
    case EProblem::WrongCount:
        return Out + "expected " +
               (P.bWholeArray
                    ? std::to_string(P.Expected) + " values"
                    : "all " + std::to_string(P.Expected) + " fields of " + P.GetStruct()->GetName()) +
               ", got " + std::to_string(P.Actual);
    case EProblem::WrongClass:
        return Out + "expected " + DescribeExpected(Property, false) + ", got " + P.Got;
    case EProblem::Destroyed:
        return Out + "got " + P.Got + " that was destroyed";
    case EProblem::NotHeld:
        return Out + "object references (" + Property.GetTypeName() + ") cannot be kept here";
    case EProblem::TooLong:
        return Out + "the list is too long";
    case EProblem::TooDeep:
        return Out + "values nested deeper than " + std::to_string(MaxDepth) + " are refused";
    case EProblem::Malformed:
        return Out + P.Detail;
    }
    return Out + "the value was refused";
}

// Reads the name as a string. Out is assigned only on success; any other status is passed on
// unchanged.
EReadStatus IValueReader::ReadName(FName& Out)
{
    std::string_view Text;
    const EReadStatus Status = ReadString(Text);
    if (Status == EReadStatus::Ok)
    {
        Out = FName(Text);
    }
    return Status;
}

std::optional<int64> IValueReader::FindEnumEntry(const UEnum& Enum, std::string_view Name)
{
    const int32 Index = Enum.FindIndexByAnyName(Name);
    // Returns the entry's value, not its index: an entry at index 2 with value 10 gives 10.
    return Index == INDEX_NONE ? std::nullopt : std::optional<int64>(Enum.GetValueByIndex(Index));
}

// Clears both outputs and reports WrongType, so a reader using this version refuses object
// references of any kind. ReadObjectReference gets this far only if HoldsObjects is true.
EReadStatus IValueReader::ReadObject(UObject*& Out, bool& bDestroyed)
{
    Out = nullptr;
    bDestroyed = false;
    return EReadStatus::WrongType;
}

// ValuePtr is the start of the property's value, covering all elements of a fixed-size one. Parts
// read before a refusal stay stored there, so a caller that must keep the old value on failure
// should read into a temporary one.
TResult<void> Read(const FProperty& Property, void* ValuePtr, IValueReader& Reader)
{
    FReading R(Reader);
    const bool bOk = ReadValue(R, Property, ValuePtr);
    return Finish(R, bOk);
}

// Like Read, but ValuePtr is a single element of a fixed-size property and the input is that
// element alone, not a list.
TResult<void> ReadElement(const FProperty& Property, void* ValuePtr, IValueReader& Reader)
{
    FReading R(Reader);
    const bool bOk = ReadOne(R, Property, ValuePtr);
    return Finish(R, bOk);
}

void Write(const FProperty& Property, const void* ValuePtr, IValueWriter& Writer)
{
    WriteValue(Property, ValuePtr, Writer);
}

// Writes the single element at ValuePtr without a list around it, whatever the property's
// dimension.
void WriteElement(const FProperty& Property, const void* ValuePtr, IValueWriter& Writer)
{
    WriteOne(Property, ValuePtr, Writer);
}

bool IsObjectReference(const FProperty& Property)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Object:
    case EPropertyKind::WeakObject:
        return true;
    case EPropertyKind::Array:
        // Follows nested arrays down to their element type, so an array of references counts as
        // one too. A struct does not, even with reference fields inside: WriteRecord decides on
        // those one by one.
        return IsObjectReference(*static_cast<const FArrayProperty&>(Property).GetInner());
    default:
        return false;
    }
}

namespace
{
// Never less than the alignment of a pointer: a property that needs 4 gets 8 where pointers are 8
// bytes. The constructor and destructor both use it, because aligned delete must be given the same
// alignment as the matching new.
std::align_val_t AlignmentOf(const FProperty& Property)
{
    return std::align_val_t(static_cast<size_t>(std::max<int32>(Property.GetMinAlignment(), alignof(void*))));
}
} // namespace

FScratchValue::FScratchValue(const FProperty& InProperty) : Property(InProperty), Data(Inline)
{
    // At least one byte, so a property of size zero still has storage.
    const auto Size = static_cast<size_t>(std::max<int32>(Property.GetSize(), 1));
    // The inline buffer has to satisfy both size and alignment; failing either one moves the value
    // to the heap.
    if (Size > InlineSize || static_cast<size_t>(AlignmentOf(Property)) > InlineAlignment)
    {
        Data = ::operator new(Size, AlignmentOf(Property));
    }
    // Zeroing has to come before InitializeValue, or it would wipe out what that call set up.
    std::memset(Data, 0, Size);
    Property.InitializeValue(Data);
}

FScratchValue::~FScratchValue()
{
    // The value is destroyed while its storage still exists. This applies to inline storage as
    // well, since a value may own memory elsewhere.
    Property.DestroyValue(Data);
    // Inline storage is part of this object and must not be passed to delete.
    if (!IsInline())
    {
        ::operator delete(Data, AlignmentOf(Property));
    }
}
} // namespace PropertyValue
