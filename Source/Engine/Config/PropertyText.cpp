#include "Engine/Config/PropertyText.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/Struct.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Deeper records than this are refused rather than read by unbounded recursion.
constexpr int32 MaxNesting = 16;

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

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
    {
        return C - '0';
    }
    if (C >= 'a' && C <= 'f')
    {
        return C - 'a' + 10;
    }
    if (C >= 'A' && C <= 'F')
    {
        return C - 'A' + 10;
    }
    return -1;
}

// Reads a plain or quoted text. A quoted text must end with its closing quote.
bool ImportString(std::string_view Text, FString& Out, FString& Error)
{
    if (Text.empty() || Text.front() != '"')
    {
        Out = FString(Text);
        return true;
    }
    FString Value;
    for (size_t I = 1; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (C == '"')
        {
            if (!StringUtil::Trim(Text.substr(I + 1)).empty())
            {
                Error = "text after the closing quote";
                return false;
            }
            Out = std::move(Value);
            return true;
        }
        if (C == '\\' && I + 1 < Text.size())
        {
            const char E = Text[++I];
            if (E == 'x' && I + 2 < Text.size() && HexDigit(Text[I + 1]) >= 0 && HexDigit(Text[I + 2]) >= 0)
            {
                Value += static_cast<char>(HexDigit(Text[I + 1]) * 16 + HexDigit(Text[I + 2]));
                I += 2;
                continue;
            }
            Value += E == 'n' ? '\n' : E == 'r' ? '\r' : E == 't' ? '\t' : E;
            continue;
        }
        Value += C;
    }
    Error = "quoted text has no closing quote";
    return false;
}

// Splits the inside of "(...)" at the commas that are not inside quotes or nested parentheses.
bool SplitItems(std::string_view Inner, std::vector<std::string_view>& Items, FString& Error)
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
                Error = "')' without a matching '('";
                return false;
            }
        }
        else if (C == ',' && Depth == 0)
        {
            Items.push_back(StringUtil::Trim(Inner.substr(Start, I - Start)));
            Start = I + 1;
        }
    }
    if (bQuoted)
    {
        Error = "quoted text has no closing quote";
        return false;
    }
    if (Depth != 0)
    {
        Error = "record is not closed: missing ')'";
        return false;
    }
    const std::string_view Last = StringUtil::Trim(Inner.substr(Start));
    if (!Last.empty() || !Items.empty())
    {
        Items.push_back(Last);
    }
    return true;
}

// The inside of "(...)", or false when Text is not parenthesised.
bool Unparenthesise(std::string_view Text, std::string_view& Inner, FString& Error)
{
    if (Text.empty() || Text.front() != '(')
    {
        Error = "expected a record in parentheses, got '" + FString(Text) + "'";
        return false;
    }
    if (Text.back() != ')')
    {
        Error = "record is not closed: missing ')'";
        return false;
    }
    Inner = Text.substr(1, Text.size() - 2);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Numbers

template <typename T>
bool ParseInteger(std::string_view Text, T& Out, FString& Error)
{
    if (Text.starts_with('+'))
    {
        Text.remove_prefix(1);
    }
    int64 Value = 0;
    const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Ec != std::errc() || End != Text.data() + Text.size())
    {
        Error = "'" + FString(Text) + "' is not a whole number";
        return false;
    }
    if (Value < std::numeric_limits<T>::min() || Value > std::numeric_limits<T>::max())
    {
        Error = FString(Text) + " is out of range (" + std::to_string(std::numeric_limits<T>::min()) +
                " to " + std::to_string(std::numeric_limits<T>::max()) + ")";
        return false;
    }
    Out = static_cast<T>(Value);
    return true;
}

bool ParseFloat(std::string_view Text, float& Out, FString& Error)
{
    if (Text.starts_with('+'))
    {
        Text.remove_prefix(1);
    }
    // Engine files sometimes end floats with 'f' ("0.5f"); after a digit or point only, so
    // that "inf" stays itself.
    const auto IsDigitOrPoint = [](char C) { return (C >= '0' && C <= '9') || C == '.'; };
    if (Text.size() > 1 && (Text.back() == 'f' || Text.back() == 'F') &&
        IsDigitOrPoint(Text[Text.size() - 2]))
    {
        Text.remove_suffix(1);
    }
    float Value = 0.f;
    const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Ec != std::errc() || End != Text.data() + Text.size())
    {
        Error = "'" + FString(Text) + "' is not a number";
        return false;
    }
    if (!std::isfinite(Value))
    {
        Error = "'" + FString(Text) + "' is not a finite number";
        return false;
    }
    Out = Value;
    return true;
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

bool ParseBool(std::string_view Text, bool& Out, FString& Error)
{
    using StringUtil::EqualsIgnoreCase;
    if (EqualsIgnoreCase(Text, "True") || EqualsIgnoreCase(Text, "Yes") || Text == "1")
    {
        Out = true;
        return true;
    }
    if (EqualsIgnoreCase(Text, "False") || EqualsIgnoreCase(Text, "No") || Text == "0")
    {
        Out = false;
        return true;
    }
    Error = "'" + FString(Text) + "' is not True or False";
    return false;
}

// ---------------------------------------------------------------------------------------------
// Scratch values: one element of a property in storage of its own.

class FScratch
{
public:
    // Storage for the whole property (every element of a fixed array, as InitializeValue
    // constructs them all); the first element is the scratch value.
    explicit FScratch(const FProperty& InProperty) : Property(InProperty)
    {
        const size_t Align = static_cast<size_t>(std::max(Property.GetMinAlignment(), 16));
        const size_t Size = static_cast<size_t>(std::max(Property.GetSize(), 1));
        Storage = static_cast<uint8*>(std::aligned_alloc(Align, (Size + Align - 1) / Align * Align));
        std::fill(Storage, Storage + Size, uint8{0});
        Property.InitializeValue(Storage);
    }
    ~FScratch()
    {
        Property.DestroyValue(Storage);
        std::free(Storage);
    }
    FScratch(const FScratch&) = delete;
    FScratch& operator=(const FScratch&) = delete;
    void* Get() { return Storage; }

private:
    const FProperty& Property;
    uint8* Storage;
};

bool ImportInto(const FProperty& Property, void* Dest, std::string_view Text, FString& Error, int32 Depth);

// Reads "Field=Value" or "Field[i]=Value" items into the record at Dest.
bool ImportRecordFields(const UScriptStruct& Struct, void* Dest, std::string_view Inner, FString& Error,
                        int32 Depth)
{
    std::vector<std::string_view> Items;
    if (!SplitItems(Inner, Items, Error))
    {
        return false;
    }
    for (const std::string_view Item : Items)
    {
        const size_t Equals = Item.find('=');
        if (Equals == std::string_view::npos)
        {
            Error = "record field '" + FString(Item) + "' has no '='";
            return false;
        }
        std::string_view FieldName = StringUtil::Trim(Item.substr(0, Equals));
        int32 Index = 0;
        if (const size_t Bracket = FieldName.find('[');
            Bracket != std::string_view::npos && FieldName.ends_with(']'))
        {
            FString IndexError;
            if (!ParseInteger(FieldName.substr(Bracket + 1, FieldName.size() - Bracket - 2), Index,
                              IndexError))
            {
                Error = "field '" + FString(FieldName) + "': bad index";
                return false;
            }
            FieldName = StringUtil::Trim(FieldName.substr(0, Bracket));
        }
        const FProperty* Field =
            FName::Find(FieldName).IsNone() ? nullptr : Struct.FindPropertyByName(FName(FieldName));
        if (Field == nullptr)
        {
            Error = "record " + Struct.GetName() + " has no field '" + FString(FieldName) + "'";
            return false;
        }
        if (Index < 0 || Index >= Field->GetArrayDim())
        {
            Error = "field " + Field->GetName() + " has no element " + std::to_string(Index);
            return false;
        }
        FString FieldError;
        if (!ImportInto(*Field, Field->ContainerPtrToValuePtr(Dest, Index),
                        StringUtil::Trim(Item.substr(Equals + 1)), FieldError, Depth + 1))
        {
            Error = "field " + Field->GetName() + ": " + FieldError;
            return false;
        }
    }
    return true;
}

bool ImportInto(const FProperty& Property, void* Dest, std::string_view Text, FString& Error, int32 Depth)
{
    if (Depth > MaxNesting)
    {
        Error = "records nested deeper than " + std::to_string(MaxNesting);
        return false;
    }
    Text = StringUtil::Trim(Text);
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
    {
        bool Value = false;
        if (!ParseBool(Text, Value, Error))
        {
            return false;
        }
        static_cast<const FBoolProperty&>(Property).SetPropertyValue(Dest, Value);
        return true;
    }
    case EPropertyKind::Int:
        return ParseInteger(Text, *static_cast<int32*>(Dest), Error);
    case EPropertyKind::Float:
        return ParseFloat(Text, *static_cast<float*>(Dest), Error);
    case EPropertyKind::Byte:
    {
        const UEnum* Enum = static_cast<const FByteProperty&>(Property).GetEnum();
        if (Enum != nullptr && !Text.empty() && !(Text.front() >= '0' && Text.front() <= '9'))
        {
            const int64 Value = Enum->GetValueByNameString(Text);
            if (Value == INDEX_NONE || Value < 0 || Value > 255)
            {
                Error = "'" + FString(Text) + "' is not an entry of " + Enum->GetName();
                return false;
            }
            *static_cast<uint8*>(Dest) = static_cast<uint8>(Value);
            return true;
        }
        return ParseInteger(Text, *static_cast<uint8*>(Dest), Error);
    }
    case EPropertyKind::Name:
    case EPropertyKind::Str:
    case EPropertyKind::Text:
    {
        FString Value;
        if (!ImportString(Text, Value, Error))
        {
            return false;
        }
        if (Property.GetKind() == EPropertyKind::Name)
        {
            *static_cast<FName*>(Dest) = FName(Value);
        }
        else if (Property.GetKind() == EPropertyKind::Str)
        {
            *static_cast<FString*>(Dest) = std::move(Value);
        }
        else
        {
            *static_cast<FText*>(Dest) = FText::FromString(std::move(Value));
        }
        return true;
    }
    case EPropertyKind::Struct:
    {
        const UScriptStruct& Struct = *static_cast<const FStructProperty&>(Property).GetStruct();
        if (Struct.HasTextForm())
        {
            FString Value;
            if (!ImportString(Text, Value, Error))
            {
                return false;
            }
            if (!Struct.ImportText(Dest, Value))
            {
                Error = "'" + Value + "' is not a " + Struct.GetName();
                return false;
            }
            return true;
        }
        std::string_view Inner;
        return Unparenthesise(Text, Inner, Error) && ImportRecordFields(Struct, Dest, Inner, Error, Depth);
    }
    case EPropertyKind::Array:
    {
        const FArrayProperty& ArrayProperty = static_cast<const FArrayProperty&>(Property);
        const FProperty& Inner = *ArrayProperty.GetInner();
        std::string_view InnerText;
        std::vector<std::string_view> Items;
        if (!Unparenthesise(Text, InnerText, Error) || !SplitItems(InnerText, Items, Error))
        {
            return false;
        }
        FScriptArrayHelper Array(ArrayProperty, Dest);
        Array.Resize(0);
        Array.Resize(static_cast<int32>(Items.size()));
        for (size_t I = 0; I < Items.size(); ++I)
        {
            FString ItemError;
            if (!ImportInto(Inner, Array.GetRawPtr(static_cast<int32>(I)), Items[I], ItemError, Depth + 1))
            {
                Error = "element " + std::to_string(I) + ": " + ItemError;
                return false;
            }
        }
        return true;
    }
    case EPropertyKind::Object:
    case EPropertyKind::WeakObject:
        Error = "object references are not kept in configuration files";
        return false;
    }
    Error = "unsupported property type";
    return false;
}

FString ExportElement(const FProperty& Property, const void* ValuePtr, bool bInRecord);

FString ExportRecord(const UScriptStruct& Struct, const void* ValuePtr, bool bInRecord)
{
    if (Struct.HasTextForm())
    {
        const FString Text = Struct.ExportText(ValuePtr);
        return NeedsQuotesAsRecordText(Text, bInRecord) ? Quote(Text) : Text;
    }
    FString Out = "(";
    bool bFirst = true;
    Struct.ForEachProperty(
        [&](const FProperty& Field)
        {
            if (!PropertyText::IsSupported(Field))
            {
                return;
            }
            for (int32 I = 0; I < Field.GetArrayDim(); ++I)
            {
                if (!bFirst)
                {
                    Out += ',';
                }
                bFirst = false;
                Out += Field.GetName();
                if (Field.GetArrayDim() > 1)
                {
                    Out += "[" + std::to_string(I) + "]";
                }
                Out += '=';
                Out += ExportElement(Field, Field.ContainerPtrToValuePtr(ValuePtr, I), true);
            }
        });
    Out += ')';
    return Out;
}

FString ExportElement(const FProperty& Property, const void* ValuePtr, bool bInRecord)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Bool:
        return static_cast<const FBoolProperty&>(Property).GetPropertyValue(ValuePtr) ? "True" : "False";
    case EPropertyKind::Int:
        return std::to_string(*static_cast<const int32*>(ValuePtr));
    case EPropertyKind::Float:
        return ExportFloat(*static_cast<const float*>(ValuePtr));
    case EPropertyKind::Byte:
    {
        const uint8 Value = *static_cast<const uint8*>(ValuePtr);
        if (const UEnum* Enum = static_cast<const FByteProperty&>(Property).GetEnum())
        {
            const int32 Index = Enum->GetIndexByValue(Value);
            if (Index != INDEX_NONE)
            {
                return Enum->GetNameStringByIndex(Index);
            }
        }
        return std::to_string(Value);
    }
    case EPropertyKind::Name:
        return ExportString(static_cast<const FName*>(ValuePtr)->ToString(), bInRecord);
    case EPropertyKind::Str:
        return ExportString(*static_cast<const FString*>(ValuePtr), bInRecord);
    case EPropertyKind::Text:
        return ExportString(static_cast<const FText*>(ValuePtr)->ToString(), bInRecord);
    case EPropertyKind::Struct:
        return ExportRecord(*static_cast<const FStructProperty&>(Property).GetStruct(), ValuePtr, bInRecord);
    case EPropertyKind::Array:
    {
        const FArrayProperty& ArrayProperty = static_cast<const FArrayProperty&>(Property);
        FScriptArrayHelper Array(ArrayProperty, const_cast<void*>(ValuePtr));
        FString Out = "(";
        for (int32 I = 0; I < Array.Num(); ++I)
        {
            if (I > 0)
            {
                Out += ',';
            }
            Out += ExportElement(*ArrayProperty.GetInner(), Array.GetRawPtr(I), true);
        }
        Out += ')';
        return Out;
    }
    case EPropertyKind::Object:
    case EPropertyKind::WeakObject:
        break;
    }
    return FString();
}
} // namespace

namespace PropertyText
{
FString Export(const FProperty& Property, const void* ValuePtr)
{
    return ExportElement(Property, ValuePtr, false);
}

bool Import(const FProperty& Property, void* ValuePtr, std::string_view Text, FString& OutError)
{
    if (!IsSupported(Property))
    {
        OutError = "values of type " + Property.GetTypeName() + " are not kept in configuration files";
        return false;
    }
    FScratch Scratch(Property);
    Property.CopySingleValue(Scratch.Get(), ValuePtr);
    if (!ImportInto(Property, Scratch.Get(), Text, OutError, 0))
    {
        return false;
    }
    Property.CopySingleValue(ValuePtr, Scratch.Get());
    return true;
}

bool CanImport(const FProperty& Property, std::string_view Text)
{
    if (!IsSupported(Property))
    {
        return false;
    }
    FScratch Scratch(Property);
    FString Error;
    return ImportInto(Property, Scratch.Get(), Text, Error, 0);
}

bool IsSupported(const FProperty& Property)
{
    switch (Property.GetKind())
    {
    case EPropertyKind::Object:
    case EPropertyKind::WeakObject:
        return false;
    case EPropertyKind::Array:
        return IsSupported(*static_cast<const FArrayProperty&>(Property).GetInner());
    default:
        return true;
    }
}
} // namespace PropertyText
