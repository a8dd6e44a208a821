#include "Engine/Config/PropertyText.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Utf8.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/PropertyValue.h"
#include "Engine/Object/Struct.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------
// Quoting

bool IsControl(char C)
{
    return static_cast<unsigned char>(C) < 0x20 || C == 0x7F;
}

bool NeedsQuotes(std::string_view S, bool bInRecord)
{
    if (bInRecord)
    {
        return true;
    }
    if (S.empty())
    {
        return false;
    }
    if (S.front() == '"' || StringUtil::Trim(S).size() != S.size())
    {
        return true;
    }
    return std::any_of(S.begin(), S.end(), IsControl);
}

// The text form of a record (a key name) is written bare where it reads back as it is, so plain
// names stay plain ("Key=SpaceBar"); anything a record's reader would take apart is quoted.
bool NeedsQuotesAsRecordText(std::string_view S, bool bInRecord)
{
    if (!bInRecord)
    {
        return NeedsQuotes(S, false);
    }
    if (S.empty())
    {
        return false;
    }
    return StringUtil::Trim(S).size() != S.size() || std::any_of(S.begin(), S.end(),
                                                                 [](char C) {
                                                                     return IsControl(C) || C == '(' ||
                                                                            C == ')' || C == ',' ||
                                                                            C == '"' || C == '=' || C == '\\';
                                                                 });
}

FString Quote(std::string_view S)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    FString Out = "\"";
    for (const char C : S)
    {
        switch (C)
        {
        case '"':
            Out += "\\\"";
            break;
        case '\\':
            Out += "\\\\";
            break;
        case '\n':
            Out += "\\n";
            break;
        case '\r':
            Out += "\\r";
            break;
        case '\t':
            Out += "\\t";
            break;
        default:
            if (IsControl(C))
            {
                // Every other control character as \xNN: a file holds no raw control bytes (a NUL
                // would make the whole file unreadable).
                const auto Byte = static_cast<unsigned char>(C);
                Out += "\\x";
                Out += Hex[Byte >> 4];
                Out += Hex[Byte & 0xF];
            }
            else
            {
                Out += C;
            }
            break;
        }
    }
    Out += '"';
    return Out;
}

FString ExportString(std::string_view S, bool bInRecord)
{
    return NeedsQuotes(S, bInRecord) ? Quote(S) : FString(S);
}

// Every malformed text of a value is this kind of error.
FError Malformed(FString Message)
{
    return {EErrorKind::Invalid, std::move(Message)};
}

// Reads a plain or quoted text. A quoted text must end with its closing quote.
TResult<FString> ImportString(std::string_view Text)
{
    if (Text.empty() || Text.front() != '"')
    {
        return FString(Text);
    }
    FString Value;
    for (size_t I = 1; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (C == '"')
        {
            if (!StringUtil::Trim(Text.substr(I + 1)).empty())
            {
                return Malformed("text after the closing quote");
            }
            return Value;
        }
        if (C == '\\' && I + 1 < Text.size())
        {
            const char E = Text[++I];
            if (E == 'x' && I + 2 < Text.size() && HexDigitValue(Text[I + 1]) >= 0 &&
                HexDigitValue(Text[I + 2]) >= 0)
            {
                Value += static_cast<char>(HexDigitValue(Text[I + 1]) * 16 + HexDigitValue(Text[I + 2]));
                I += 2;
                continue;
            }
            Value += E == 'n' ? '\n' : E == 'r' ? '\r' : E == 't' ? '\t' : E;
            continue;
        }
        Value += C;
    }
    return Malformed("quoted text has no closing quote");
}

// Splits the inside of "(...)" at the commas that are not inside quotes or nested parentheses.
// With bFirstOnly it stops at the first such comma: Items gets the first item only, and the rest
// of the text is not checked.
TResult<void> SplitItems(std::string_view Inner, std::vector<std::string_view>& Items,
                         bool bFirstOnly = false)
{
    int32 Depth = 0;
    bool bQuoted = false;
    size_t Start = 0;
    for (size_t I = 0; I < Inner.size(); ++I)
    {
        const char C = Inner[I];
        if (bQuoted)
        {
            if (C == '\\')
            {
                ++I;
            }
            else if (C == '"')
            {
                bQuoted = false;
            }
            continue;
        }
        if (C == '"')
        {
            bQuoted = true;
        }
        else if (C == '(')
        {
            ++Depth;
        }
        else if (C == ')')
        {
            if (--Depth < 0)
            {
                return Malformed("')' without a matching '('");
            }
        }
        else if (C == ',' && Depth == 0)
        {
            Items.push_back(StringUtil::Trim(Inner.substr(Start, I - Start)));
            if (bFirstOnly)
            {
                return TResult<void>::Ok();
            }
            Start = I + 1;
        }
    }
    if (bQuoted)
    {
        return Malformed("quoted text has no closing quote");
    }
    if (Depth != 0)
    {
        return Malformed("record is not closed: missing ')'");
    }
    const std::string_view Last = StringUtil::Trim(Inner.substr(Start));
    if (!Last.empty() || !Items.empty())
    {
        Items.push_back(Last);
    }
    return TResult<void>::Ok();
}

// The inside of "(...)"; an error when Text is not parenthesised.
TResult<std::string_view> Unparenthesise(std::string_view Text)
{
    if (Text.empty() || Text.front() != '(')
    {
        return Malformed("expected a record in parentheses, got '" + FString(Text) + "'");
    }
    if (Text.back() != ')')
    {
        return Malformed("record is not closed: missing ')'");
    }
    return Text.substr(1, Text.size() - 2);
}

// ---------------------------------------------------------------------------------------------
// Numbers

// The whole number Text holds when it fits T.
template <typename T>
std::optional<T> ParseInteger(std::string_view Text)
{
    if (Text.starts_with('+'))
    {
        Text.remove_prefix(1);
    }
    int64 Value = 0;
    const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Ec != std::errc() || End != Text.data() + Text.size() ||
        Value < std::numeric_limits<T>::min() || Value > std::numeric_limits<T>::max())
    {
        return std::nullopt;
    }
    return static_cast<T>(Value);
}

// The text of a number without the signs files add: a leading '+', and the 'f' engine files
// sometimes end floats with ("0.5f").
std::string_view NumberText(std::string_view Text)
{
    if (Text.starts_with('+'))
    {
        Text.remove_prefix(1);
    }
    // After a digit or point only, so that "inf" stays itself.
    const auto IsDigitOrPoint = [](char C) { return (C >= '0' && C <= '9') || C == '.'; };
    if (Text.size() > 1 && (Text.back() == 'f' || Text.back() == 'F') &&
        IsDigitOrPoint(Text[Text.size() - 2]))
    {
        Text.remove_suffix(1);
    }
    return Text;
}

FString ExportFloat(float Value)
{
    char Buffer[64];
    const auto [End, Ec] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    FString Out(Buffer, Ec == std::errc() ? End : Buffer);
    if (Out.find_first_of(".eEn") == FString::npos)
    {
        Out += ".0";
    }
    return Out;
}

// The truth value Text names, if any (the value core explains a refusal).
std::optional<bool> ParseBool(std::string_view Text)
{
    using StringUtil::EqualsIgnoreCase;
    if (EqualsIgnoreCase(Text, "True") || EqualsIgnoreCase(Text, "Yes") || Text == "1")
    {
        return true;
    }
    if (EqualsIgnoreCase(Text, "False") || EqualsIgnoreCase(Text, "No") || Text == "0")
    {
        return false;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The reader and writer of the value core

using namespace PropertyValue;

// An item of a record's text: "Name=Value" or "Name[Index]=Value".
struct FRecordItem
{
    std::string_view Name;
    int32 Index = INDEX_NONE;
    std::string_view Value;
    std::string_view Key; // the item's name as written, index and all
};

// Reads "Name=Value" items into Out; an error for an item that is not one.
TResult<void> SplitRecordItems(std::string_view Inner, std::vector<FRecordItem>& Out)
{
    // The items of one record at a time, in storage kept for the next record.
    thread_local std::vector<std::string_view> Items;
    Items.clear();
    if (TResult<void> Split = SplitItems(Inner, Items); !Split)
    {
        return Split;
    }
    for (const std::string_view Item : Items)
    {
        const size_t Equals = Item.find('=');
        if (Equals == std::string_view::npos)
        {
            return Malformed("record field '" + FString(Item) + "' has no '='");
        }
        FRecordItem Record;
        Record.Key = StringUtil::Trim(Item.substr(0, Equals));
        Record.Name = Record.Key;
        Record.Value = StringUtil::Trim(Item.substr(Equals + 1));
        if (const size_t Bracket = Record.Name.find('[');
            Bracket != std::string_view::npos && Record.Name.ends_with(']'))
        {
            const std::optional<int32> Index =
                ParseInteger<int32>(Record.Name.substr(Bracket + 1, Record.Name.size() - Bracket - 2));
            if (!Index || *Index < 0)
            {
                return Malformed("field '" + FString(Record.Key) + "': bad index");
            }
            Record.Index = *Index;
            Record.Name = StringUtil::Trim(Record.Name.substr(0, Bracket));
        }
        Out.push_back(Record);
    }
    return TResult<void>::Ok();
}

// Whether the items of "(...)" name their fields: "(X=1,Y=2)" rather than "(1,2)". A quoted or
// parenthesised '=' is part of a value.
bool ItemNamesAField(std::string_view Item)
{
    const size_t Equals = Item.find('=');
    return Equals != std::string_view::npos &&
           Item.substr(0, Equals).find_first_of("\"(") == std::string_view::npos;
}

class FIniReader final : public IValueReader
{
public:
    explicit FIniReader(std::string_view Text) { Stack.push_back({StringUtil::Trim(Text), {}, {}, {}}); }

    EValueShape GetShape() override
    {
        const std::string_view Text = Current().Text;
        if (Text.starts_with('('))
        {
            TResult<std::string_view> Inner = Unparenthesise(Text);
            // A record is known by its first item, so a record's text is split only once, when it
            // is read; reading it reports anything wrong further on.
            std::vector<std::string_view>& Items = ShapeItems;
            Items.clear();
            if (!Keep(Inner) || !Keep(SplitItems(Inner.GetValue(), Items, /*bFirstOnly=*/true)) ||
                Items.empty() || ItemNamesAField(Items.front()))
            {
                return EValueShape::Map; // reading it as a record reports what is wrong
            }
            Items.clear();
            if (!Keep(SplitItems(Inner.GetValue(), Items)))
            {
                return EValueShape::Map;
            }
            return EValueShape::List;
        }
        if (Text.starts_with('"'))
        {
            return EValueShape::String;
        }
        int64 Integer = 0;
        const std::string_view Number = NumberText(Text);
        if (const auto [End, Ec] = std::from_chars(Number.data(), Number.data() + Number.size(), Integer);
            !Number.empty() && Ec == std::errc() && End == Number.data() + Number.size())
        {
            return EValueShape::Integer;
        }
        return EValueShape::String;
    }
    EReadStatus ReadBool(bool& Out) override
    {
        const std::optional<bool> Value = ParseBool(Current().Text);
        if (!Value)
        {
            return EReadStatus::WrongType;
        }
        Out = *Value;
        return EReadStatus::Ok;
    }
    EReadStatus ReadInteger(int64& Out, bool& bFits) override
    {
        std::string_view Text = Current().Text;
        if (Text.starts_with('+'))
        {
            Text.remove_prefix(1);
        }
        const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
        if (Text.empty() || End != Text.data() + Text.size() ||
            (Ec != std::errc() && Ec != std::errc::result_out_of_range))
        {
            return EReadStatus::WrongType;
        }
        bFits = Ec == std::errc();
        return EReadStatus::Ok;
    }
    EReadStatus ReadNumber(double& Out) override
    {
        const std::string_view Text = NumberText(Current().Text);
        const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
        if (Text.empty() || End != Text.data() + Text.size() ||
            (Ec != std::errc() && Ec != std::errc::result_out_of_range))
        {
            return EReadStatus::WrongType;
        }
        if (Ec == std::errc::result_out_of_range)
        {
            Out = HUGE_VAL; // beyond a double either way: no float holds it
        }
        return EReadStatus::Ok;
    }
    float NarrowToFloat(double Value) override
    {
        // Read as a float from the text itself, so that the shortest text of a float reads back
        // to exactly that float (rounding through a double could be one step off).
        const std::string_view Text = NumberText(Current().Text);
        float Exact = 0.f;
        const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Exact);
        return Ec == std::errc() && End == Text.data() + Text.size() ? Exact : static_cast<float>(Value);
    }
    EReadStatus ReadString(std::string_view& Out) override
    {
        TResult<FString> Read = ImportString(Current().Text);
        if (!Keep(Read))
        {
            return EReadStatus::Malformed;
        }
        StringValue = std::move(Read.GetValue());
        Out = StringValue;
        return EReadStatus::Ok;
    }
    EReadStatus BeginList(int64& Num) override
    {
        FFrame& Frame = Current();
        if (!Frame.Text.starts_with('('))
        {
            return EReadStatus::WrongType;
        }
        Frame.Items.clear();
        TResult<std::string_view> Inner = Unparenthesise(Frame.Text);
        if (!Keep(Inner) || !Keep(SplitItems(Inner.GetValue(), Frame.Items)))
        {
            return EReadStatus::Malformed;
        }
        Num = static_cast<int64>(Frame.Items.size());
        return EReadStatus::Ok;
    }
    void EnterElement(int32 Index) override
    {
        const std::string_view Item = Current().Items[static_cast<size_t>(Index)];
        Stack.push_back({Item, {}, {}, {}});
    }
    void LeaveElement() override { Stack.pop_back(); }
    EReadStatus BeginMap(int64& NumEntries) override
    {
        FFrame& Frame = Current();
        if (!Frame.Text.starts_with('('))
        {
            return EReadStatus::WrongType;
        }
        Frame.Fields.clear();
        TResult<std::string_view> Inner = Unparenthesise(Frame.Text);
        if (!Keep(Inner) || !Keep(SplitRecordItems(Inner.GetValue(), Frame.Fields)))
        {
            return EReadStatus::Malformed;
        }
        NumEntries = static_cast<int64>(Frame.Fields.size());
        return EReadStatus::Ok;
    }
    bool EnterField(const FString& Name, int32 ArrayIndex) override
    {
        for (const FRecordItem& Item : Current().Fields)
        {
            if (Item.Index == ArrayIndex && StringUtil::EqualsIgnoreCase(Item.Name, Name))
            {
                Stack.push_back({Item.Value, {}, {}, Item.Key});
                return true;
            }
        }
        return false;
    }
    FString GetFieldKey() override { return FString(Current().Key); }
    void LeaveField() override { Stack.pop_back(); }
    FString FirstUnknownKey(const UScriptStruct& Struct) override
    {
        for (const FRecordItem& Item : Current().Fields)
        {
            const FName Name = FName::Find(Item.Name);
            const FProperty* Field = Name.IsNone() ? nullptr : Struct.FindPropertyByName(Name);
            if (Field == nullptr || Item.Index >= Field->GetArrayDim() ||
                (Item.Index != INDEX_NONE && Field->GetArrayDim() == 1))
            {
                return FString(Item.Key);
            }
        }
        return {};
    }
    FString Describe() override { return "'" + FString(Current().Text) + "'"; }
    FString ValueText() override { return FString(Current().Text); }
    FString GetSyntaxError() override { return SyntaxError; }
    FString Explain(const FValueProblem& Problem) override
    {
        if (Problem.Problem == EProblem::NotFinite)
        {
            // Named as written: "'inf' is not a finite number".
            return DescribePath(Problem) + "'" + Problem.ValueText + "' is not a finite number";
        }
        return ExplainProblem(Problem);
    }

private:
    struct FFrame
    {
        std::string_view Text;
        std::vector<std::string_view> Items; // of a list
        std::vector<FRecordItem> Fields;     // of a record
        std::string_view Key;                // the item this value was found under
    };
    FFrame& Current() { return Stack.back(); }
    // Whether a step of reading the text went well; a malformed text's message moves into
    // SyntaxError for GetSyntaxError (the step's value, if any, stays).
    template <typename TStep>
    bool Keep(TStep&& Step)
    {
        if (!Step)
        {
            SyntaxError = std::move(Step.GetError().Message);
            return false;
        }
        return true;
    }

    std::vector<FFrame> Stack;
    // GetShape's scratch, kept for the next value.
    std::vector<std::string_view> ShapeItems;
    FString StringValue;
    FString SyntaxError;
};

// Builds the text of one value. Text inside a record or list is always quoted, so that its
// commas and parentheses stay its own.
class FIniWriter final : public IValueWriter
{
public:
    FString Take() { return std::move(Out); }

    void WriteBool(bool Value) override { Out += Value ? "True" : "False"; }
    void WriteInteger(int64 Value) override { Out += std::to_string(Value); }
    void WriteFloat(float Value) override { Out += ExportFloat(Value); }
    void WriteString(std::string_view Value) override { Out += ExportString(Value, !First.empty()); }
    // Bare where it reads back as it is, so plain names stay plain ("Key=SpaceBar").
    void WriteWord(std::string_view Word) override
    {
        Out += NeedsQuotesAsRecordText(Word, !First.empty()) ? Quote(Word) : FString(Word);
    }
    void WriteObject(const UObject*) override {}
    bool HoldsObjects() const override { return false; }
    bool WritesEnumNames() const override { return true; }
    bool WritesFieldElements() const override { return true; }

    void BeginList(int32) override { Open(); }
    void BeginElement(int32) override { Separate(); }
    void EndList() override { Close(); }
    void BeginRecord(int32) override { Open(); }
    void BeginField(const FString& Name, int32 ArrayIndex) override
    {
        Separate();
        Out += Name;
        if (ArrayIndex != INDEX_NONE)
        {
            Out += "[" + std::to_string(ArrayIndex) + "]";
        }
        Out += '=';
    }
    void EndRecord() override { Close(); }

private:
    void Open()
    {
        Out += '(';
        First.push_back(true);
    }
    void Separate()
    {
        if (!First.back())
        {
            Out += ',';
        }
        First.back() = false;
    }
    void Close()
    {
        Out += ')';
        First.pop_back();
    }

    FString Out;
    std::vector<bool> First; // per open list or record: nothing written in it yet
};
} // namespace

namespace PropertyText
{
FString Export(const FProperty& Property, const void* ValuePtr)
{
    FIniWriter Writer;
    PropertyValue::WriteElement(Property, ValuePtr, Writer);
    return Writer.Take();
}

TResult<void> Read(const FProperty& Property, void* ValuePtr, std::string_view Text)
{
    if (!IsSupported(Property))
    {
        return TResult<void>::Error(EErrorKind::Unsupported, "values of type " + Property.GetTypeName() +
                                                                 " are not kept in configuration files");
    }
    FScratchValue Scratch(Property);
    Property.CopySingleValue(Scratch.Get(), ValuePtr);
    FIniReader Reader(Text);
    TResult<void> Result = PropertyValue::ReadElement(Property, Scratch.Get(), Reader);
    if (Result)
    {
        Property.CopySingleValue(ValuePtr, Scratch.Get());
    }
    return Result;
}

bool CanImport(const FProperty& Property, std::string_view Text)
{
    if (!IsSupported(Property))
    {
        return false;
    }
    FScratchValue Scratch(Property);
    FIniReader Reader(Text);
    return PropertyValue::ReadElement(Property, Scratch.Get(), Reader).IsOk();
}

bool IsSupported(const FProperty& Property)
{
    return !PropertyValue::IsObjectReference(Property);
}
} // namespace PropertyText
