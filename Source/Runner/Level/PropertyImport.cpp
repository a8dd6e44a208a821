#include "Runner/Level/PropertyImport.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/Struct.h"
#include "Runner/Level/NameSuggestion.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace
{
using FJson = nlohmann::ordered_json;

FString Got(const FJson& Json)
{
    return FString(" (got ") + Json.type_name() + ")";
}

// One JSON pointer segment (RFC 6901: '~' is written "~0", '/' is written "~1").
FString PointerSegment(std::string_view Key)
{
    FString Segment = "/";
    for (const char C : Key)
    {
        if (C == '~')
        {
            Segment += "~0";
        }
        else if (C == '/')
        {
            Segment += "~1";
        }
        else
        {
            Segment += C;
        }
    }
    return Segment;
}

// The import of one JSON value into one property value. Path is the JSON pointer of the value
// being read, relative to the property ("" for the property itself, "/X" for a record's field);
// the first failure records where it happened and why.
class FJsonImporter
{
public:
    const FString& GetErrorPath() const { return ErrorPath; }
    const FString& GetErrorMessage() const { return ErrorMessage; }

    // Every element of Property (one, or N for a fixed array).
    bool ImportValue(const FProperty& Property, void* ValuePtr, const FJson& Json)
    {
        if (Property.GetArrayDim() == 1)
        {
            return ImportElement(Property, ValuePtr, Json);
        }
        const auto Dim = static_cast<size_t>(Property.GetArrayDim());
        if (!Json.is_array() || Json.size() != Dim)
        {
            return Fail("expected an array of " + std::to_string(Dim) + " values" + GotCount(Json));
        }
        for (size_t I = 0; I < Dim; ++I)
        {
            if (!ImportIndexed(Property,
                               static_cast<uint8*>(ValuePtr) +
                                   I * static_cast<size_t>(Property.GetElementSize()),
                               Json[I], I))
            {
                return false;
            }
        }
        return true;
    }

private:
    bool Fail(FString Message)
    {
        ErrorPath = Path;
        ErrorMessage = std::move(Message);
        return false;
    }

    static FString GotCount(const FJson& Json)
    {
        return Json.is_array() ? " (got " + std::to_string(Json.size()) + ")" : Got(Json);
    }

    bool ImportIndexed(const FProperty& Element, void* ValuePtr, const FJson& Json, size_t Index)
    {
        const size_t Mark = Path.size();
        Path += "/" + std::to_string(Index);
        const bool bOk = ImportElement(Element, ValuePtr, Json);
        Path.resize(Mark);
        return bOk;
    }

    // An integer of the JSON value within [Min, Max], or a failure naming the range.
    bool ReadInteger(const FJson& Json, int64 Min, int64 Max, int64& Out)
    {
        const FString Range = " from " + std::to_string(Min) + " to " + std::to_string(Max);
        if (!Json.is_number_integer())
        {
            return Fail("expected an integer" + Range + Got(Json));
        }
        if (Json.is_number_unsigned() && Json.get<uint64>() > static_cast<uint64>(Max))
        {
            return Fail("integer " + Json.dump() + " is out of range: expected an integer" + Range);
        }
        Out = Json.get<int64>();
        if (Out < Min || Out > Max)
        {
            return Fail("integer " + Json.dump() + " is out of range: expected an integer" + Range);
        }
        return true;
    }

    bool ImportElement(const FProperty& Property, void* ValuePtr, const FJson& Json)
    {
        switch (Property.GetKind())
        {
        case EPropertyKind::Bool:
            if (!Json.is_boolean())
            {
                return Fail("expected true or false" + Got(Json));
            }
            static_cast<const FBoolProperty&>(Property).SetPropertyValue(ValuePtr, Json.get<bool>());
            return true;
        case EPropertyKind::Byte:
            return ImportByte(static_cast<const FByteProperty&>(Property), ValuePtr, Json);
        case EPropertyKind::Int:
        {
            int64 Value = 0;
            if (!ReadInteger(Json, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(),
                             Value))
            {
                return false;
            }
            FIntProperty::SetPropertyValue(ValuePtr, static_cast<int32>(Value));
            return true;
        }
        case EPropertyKind::Float:
        {
            if (!Json.is_number())
            {
                return Fail("expected a number" + Got(Json));
            }
            const double Value = Json.get<double>();
            if (!std::isfinite(Value) ||
                std::fabs(Value) > static_cast<double>(std::numeric_limits<float>::max()))
            {
                return Fail("number " + Json.dump() + " is out of range for a float");
            }
            FFloatProperty::SetPropertyValue(ValuePtr, static_cast<float>(Value));
            return true;
        }
        case EPropertyKind::Name:
        case EPropertyKind::Str:
        case EPropertyKind::Text:
        {
            if (!Json.is_string())
            {
                return Fail("expected a string" + Got(Json));
            }
            const auto& Text = Json.get_ref<const std::string&>();
            if (Property.GetKind() == EPropertyKind::Name)
            {
                FNameProperty::SetPropertyValue(ValuePtr, FName(Text));
            }
            else if (Property.GetKind() == EPropertyKind::Str)
            {
                FStrProperty::SetPropertyValue(ValuePtr, Text);
            }
            else
            {
                FTextProperty::SetPropertyValue(ValuePtr, FText::FromString(Text));
            }
            return true;
        }
        case EPropertyKind::Struct:
            return ImportStruct(*static_cast<const FStructProperty&>(Property).GetStruct(), ValuePtr, Json);
        case EPropertyKind::Object:
        case EPropertyKind::WeakObject:
            return Fail("object references (" + Property.GetTypeName() + ") cannot be set from a level file");
        case EPropertyKind::Array:
            return ImportArray(static_cast<const FArrayProperty&>(Property), ValuePtr, Json);
        }
        return Fail("properties of type " + Property.GetTypeName() + " cannot be set from a level file");
    }

    bool ImportByte(const FByteProperty& Property, void* ValuePtr, const FJson& Json)
    {
        const UEnum* Enum = Property.GetEnum();
        if (Enum && Json.is_string())
        {
            const auto& EntryName = Json.get_ref<const std::string&>();
            const int32 Index = Enum->GetIndexByNameString(EntryName);
            if (Index == INDEX_NONE)
            {
                return Fail("'" + EntryName + "' is not an entry of " + Enum->GetName() + EnumEntries(*Enum));
            }
            const int64 Value = Enum->GetValueByIndex(Index);
            if (Value < 0 || Value > 255)
            {
                return Fail("entry '" + EntryName + "' of " + Enum->GetName() + " does not fit in a byte");
            }
            FByteProperty::SetPropertyValue(ValuePtr, static_cast<uint8>(Value));
            return true;
        }
        if (Enum && !Json.is_number_integer())
        {
            return Fail("expected an entry of " + Enum->GetName() + ", by name or value" + Got(Json));
        }
        int64 Value = 0;
        if (!ReadInteger(Json, 0, 255, Value))
        {
            return false;
        }
        if (Enum && Enum->GetIndexByValue(Value) == INDEX_NONE)
        {
            return Fail(std::to_string(Value) + " is not a value of " + Enum->GetName() + EnumEntries(*Enum));
        }
        FByteProperty::SetPropertyValue(ValuePtr, static_cast<uint8>(Value));
        return true;
    }

    static FString EnumEntries(const UEnum& Enum)
    {
        FString List = " (entries:";
        for (int32 I = 0; I < Enum.NumEnums(); ++I)
        {
            List += (I == 0 ? " " : ", ") + Enum.GetNameStringByIndex(I) + " = " +
                    std::to_string(Enum.GetValueByIndex(I));
        }
        return List + ")";
    }

    bool ImportStruct(const UScriptStruct& Struct, void* ValuePtr, const FJson& Json)
    {
        if (Struct.HasTextForm())
        {
            if (!Json.is_string())
            {
                return Fail("expected a " + Struct.GetName() + " written as a string" + Got(Json));
            }
            const auto& Text = Json.get_ref<const std::string&>();
            if (!Struct.ImportText(ValuePtr, Text))
            {
                return Fail("'" + Text + "' is not a valid " + Struct.GetName());
            }
            return true;
        }
        std::vector<const FProperty*> Fields;
        Struct.ForEachProperty([&](const FProperty& Field) { Fields.push_back(&Field); });
        if (Json.is_array())
        {
            if (Json.size() != Fields.size())
            {
                return Fail("expected an array of the " + std::to_string(Fields.size()) + " fields of " +
                            Struct.GetName() + FieldList(Fields) + GotCount(Json));
            }
            for (size_t I = 0; I < Fields.size(); ++I)
            {
                const size_t Mark = Path.size();
                Path += "/" + std::to_string(I);
                if (!ImportValue(*Fields[I], Fields[I]->ContainerPtrToValuePtr(ValuePtr), Json[I]))
                {
                    return false;
                }
                Path.resize(Mark);
            }
            return true;
        }
        if (!Json.is_object())
        {
            return Fail("expected a " + Struct.GetName() +
                        ": an object by field name or an array of its fields" + FieldList(Fields) +
                        Got(Json));
        }
        for (const auto& [Key, FieldJson] : Json.items())
        {
            const FName FieldName = FName::Find(Key);
            const FProperty* Field = FieldName.IsNone() ? nullptr : Struct.FindPropertyByName(FieldName);
            const size_t Mark = Path.size();
            Path += PointerSegment(Key);
            if (Field == nullptr)
            {
                std::vector<FString> Names;
                for (const FProperty* F : Fields)
                {
                    Names.push_back(F->GetName());
                }
                return Fail("unknown field '" + Key + "' of " + Struct.GetName() + SuggestName(Key, Names) +
                            FieldList(Fields));
            }
            if (!ImportValue(*Field, Field->ContainerPtrToValuePtr(ValuePtr), FieldJson))
            {
                return false;
            }
            Path.resize(Mark);
        }
        return true;
    }

    static FString FieldList(const std::vector<const FProperty*>& Fields)
    {
        FString List = " (fields:";
        for (size_t I = 0; I < Fields.size(); ++I)
        {
            List += (I == 0 ? " " : ", ") + Fields[I]->GetName();
        }
        return List + ")";
    }

    bool ImportArray(const FArrayProperty& Property, void* ValuePtr, const FJson& Json)
    {
        if (!Json.is_array())
        {
            return Fail("expected an array of " + Property.GetInner()->GetTypeName() + Got(Json));
        }
        if (Json.size() > static_cast<size_t>(std::numeric_limits<int32>::max()))
        {
            return Fail("the array is too long");
        }
        FScriptArrayHelper Array(Property, ValuePtr);
        Array.Resize(static_cast<int32>(Json.size()));
        for (size_t I = 0; I < Json.size(); ++I)
        {
            if (!ImportIndexed(*Property.GetInner(), Array.GetRawPtr(static_cast<int32>(I)), Json[I], I))
            {
                return false;
            }
        }
        return true;
    }

    FString Path;
    FString ErrorPath;
    FString ErrorMessage;
};

// Imports every element of Property from Json into ValuePtr. On failure Error holds the message,
// preceded by the JSON pointer of the part of the value it is about when that is not the whole
// value ("expected a number (got string)", "/X: expected a number (got string)"), and the value
// may be partly written: import into a scratch copy (FScratchValue).
bool ImportJsonValue(const FProperty& Property, void* ValuePtr, const FJson& Json, std::string& Error)
{
    FJsonImporter Importer;
    if (Importer.ImportValue(Property, ValuePtr, Json))
    {
        return true;
    }
    Error = Importer.GetErrorPath().empty() ? Importer.GetErrorMessage()
                                            : Importer.GetErrorPath() + ": " + Importer.GetErrorMessage();
    return false;
}

// A value of one property in storage of its own, constructed and destroyed as the property says.
class FScratchValue
{
public:
    explicit FScratchValue(const FProperty& InProperty)
        : Property(InProperty),
          Data(::operator new(static_cast<size_t>(InProperty.GetSize()), Alignment(InProperty)))
    {
        Property.InitializeValue(Data);
    }
    ~FScratchValue()
    {
        Property.DestroyValue(Data);
        ::operator delete(Data, Alignment(Property));
    }
    FScratchValue(const FScratchValue&) = delete;
    FScratchValue& operator=(const FScratchValue&) = delete;

    const FProperty& GetProperty() const { return Property; }
    void* Get() const { return Data; }

private:
    static std::align_val_t Alignment(const FProperty& P)
    {
        return std::align_val_t(static_cast<size_t>(std::max(P.GetMinAlignment(), 1)));
    }
    const FProperty& Property;
    void* Data;
};

// The property a value names, checked to be writable from a level; null with Error set when not.
const FProperty* FindWritableProperty(const UClass& Class, const FPropertyValue& Value, FString& Error)
{
    const FName Name = FName::Find(Value.Name);
    const FProperty* Property = Name.IsNone() ? nullptr : Class.FindPropertyByName(Name);
    if (Property == nullptr)
    {
        std::vector<FString> Writable;
        Class.ForEachProperty(
            [&](const FProperty& P)
            {
                if (IsWritableFromLevel(P))
                {
                    Writable.push_back(P.GetName());
                }
            });
        Error = Value.Source + ": class '" + Class.GetName() + "' has no property '" + Value.Name + "'" +
                SuggestName(Value.Name, Writable);
        return nullptr;
    }
    if (!Property->HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible))
    {
        Error = Value.Source + ": property '" + Property->GetName() + "' of '" + Class.GetName() +
                "' is not editable (neither CPF_Edit nor CPF_BlueprintVisible)";
        return nullptr;
    }
    if (!IsWritableFromLevel(*Property))
    {
        Error = Value.Source + ": property '" + Property->GetName() + "' of '" + Class.GetName() +
                "' is read-only";
        return nullptr;
    }
    return Property;
}

// Reads every value into a scratch copy of its property: a copy of Object's current value when
// Object is given (so that a record's fields left out keep their value), else a default value.
// Fills Scratch in the order of Values; returns false with Error set at the first problem.
bool ImportAll(const UClass& Class, UObject* Object, const FPropertyValues& Values,
               std::vector<std::unique_ptr<FScratchValue>>& Scratch, FString& Error)
{
    for (const FPropertyValue& Value : Values)
    {
        const FProperty* Property = FindWritableProperty(Class, Value, Error);
        if (Property == nullptr)
        {
            return false;
        }
        for (const auto& Earlier : Scratch)
        {
            if (&Earlier->GetProperty() == Property)
            {
                Error = Value.Source + ": property '" + Property->GetName() + "' is given twice";
                return false;
            }
        }
        FJson Json;
        try
        {
            Json = FJson::parse(Value.JsonText);
        }
        catch (const FJson::exception& Exception)
        {
            Error = Value.Source + ": the value is not valid JSON: " + Exception.what();
            return false;
        }
        auto Copy = std::make_unique<FScratchValue>(*Property);
        if (Object != nullptr)
        {
            Property->CopyCompleteValue(Copy->Get(), Property->ContainerPtrToValuePtr(Object));
        }
        FString Message;
        if (!ImportJsonValue(*Property, Copy->Get(), Json, Message))
        {
            // A message about a part of the value continues the value's pointer: "<Source>/X: ...".
            Error = Value.Source + (Message.starts_with('/') ? "" : ": ") + Message;
            return false;
        }
        Scratch.push_back(std::move(Copy));
    }
    return true;
}
} // namespace

bool IsWritableFromLevel(const FProperty& Property)
{
    return Property.HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible) &&
           !Property.HasAnyPropertyFlags(CPF_EditConst | CPF_BlueprintReadOnly);
}

FString CheckPropertyValues(const UClass& Class, const FPropertyValues& Values)
{
    std::vector<std::unique_ptr<FScratchValue>> Scratch;
    FString Error;
    ImportAll(Class, nullptr, Values, Scratch, Error);
    return Error;
}

bool ApplyProperties(UObject* Object, const FPropertyValues& Values, FString& Error)
{
    if (Object == nullptr)
    {
        Error = "no object to set properties on";
        return false;
    }
    std::vector<std::unique_ptr<FScratchValue>> Scratch;
    if (!ImportAll(*Object->GetClass(), Object, Values, Scratch, Error))
    {
        return false;
    }
    for (const auto& Value : Scratch)
    {
        const FProperty& Property = Value->GetProperty();
        Property.CopyCompleteValue(Property.ContainerPtrToValuePtr(Object), Value->Get());
    }
    return true;
}
