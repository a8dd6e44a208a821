#include "Runner/Level/PropertyJson.h"

#include "Engine/Core/NameSuggestion.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/PropertyValue.h"
#include "Engine/Object/Struct.h"
#include "Runner/Level/JsonPointer.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace PropertyJson
{
namespace
{
using namespace PropertyValue;
using FJson = nlohmann::ordered_json;

// The reader walks the JSON tree; Stack holds the value it is on and the ones it entered.
class FJsonReader final : public IValueReader
{
public:
    explicit FJsonReader(const FJson& Root) { Stack.push_back({&Root, nullptr}); }

    EValueShape GetShape() override
    {
        switch (Current().type())
        {
        case FJson::value_t::null:
            return EValueShape::Null;
        case FJson::value_t::boolean:
            return EValueShape::Bool;
        case FJson::value_t::number_integer:
        case FJson::value_t::number_unsigned:
            return EValueShape::Integer;
        case FJson::value_t::number_float:
            return EValueShape::Number;
        case FJson::value_t::string:
            return EValueShape::String;
        case FJson::value_t::array:
            return EValueShape::List;
        case FJson::value_t::object:
            return EValueShape::Map;
        default:
            return EValueShape::Other;
        }
    }
    EReadStatus ReadBool(bool& Out) override
    {
        if (!Current().is_boolean())
        {
            return EReadStatus::WrongType;
        }
        Out = Current().get<bool>();
        return EReadStatus::Ok;
    }
    EReadStatus ReadInteger(int64& Out, bool& bFits) override
    {
        const FJson& Json = Current();
        if (!Json.is_number_integer())
        {
            return EReadStatus::WrongType;
        }
        bFits = !Json.is_number_unsigned() ||
                Json.get<uint64>() <= static_cast<uint64>(std::numeric_limits<int64>::max());
        Out = bFits ? Json.get<int64>() : 0;
        return EReadStatus::Ok;
    }
    EReadStatus ReadNumber(double& Out) override
    {
        if (!Current().is_number())
        {
            return EReadStatus::WrongType;
        }
        Out = Current().get<double>();
        return EReadStatus::Ok;
    }
    EReadStatus ReadString(std::string_view& Out) override
    {
        if (!Current().is_string())
        {
            return EReadStatus::WrongType;
        }
        Out = Current().get_ref<const std::string&>();
        return EReadStatus::Ok;
    }
    EReadStatus BeginList(int64& Num) override
    {
        if (!Current().is_array())
        {
            return EReadStatus::WrongType;
        }
        Num = static_cast<int64>(std::min<size_t>(Current().size(), std::numeric_limits<int64>::max()));
        return EReadStatus::Ok;
    }
    void EnterElement(int32 Index) override
    {
        Stack.push_back({&Current()[static_cast<size_t>(Index)], nullptr});
    }
    void LeaveElement() override { Stack.pop_back(); }
    EReadStatus BeginMap(int64& NumEntries) override
    {
        if (!Current().is_object())
        {
            return EReadStatus::WrongType;
        }
        NumEntries = static_cast<int64>(Current().size());
        return EReadStatus::Ok;
    }
    bool EnterField(const FString& Name, int32 ArrayIndex) override
    {
        if (ArrayIndex != INDEX_NONE)
        {
            return false;
        }
        for (const auto& [Key, Value] : Current().items())
        {
            if (StringUtil::EqualsIgnoreCase(Key, Name))
            {
                Stack.push_back({&Value, &Key});
                return true;
            }
        }
        return false;
    }
    FString GetFieldKey() override { return Stack.back().Key ? *Stack.back().Key : FString(); }
    void LeaveField() override { Stack.pop_back(); }
    FString FirstUnknownKey(const UScriptStruct& Struct) override
    {
        for (const auto& Item : Current().items())
        {
            const FName Name = FName::Find(Item.key());
            if (Name.IsNone() || Struct.FindPropertyByName(Name) == nullptr)
            {
                return Item.key();
            }
        }
        return {};
    }
    FString Describe() override { return Current().type_name(); }
    FString ValueText() override { return Current().dump(); }
    FString Explain(const FValueProblem& Problem) override;

private:
    struct FPlace
    {
        const FJson* Value;
        const std::string* Key; // the key it was found under, for a record's field
    };
    const FJson& Current() const { return *Stack.back().Value; }
    std::vector<FPlace> Stack;
};

FString Expected(const FValueProblem& P)
{
    const FProperty& Property = *P.Property;
    if (P.bWholeArray)
    {
        return "an array of " + std::to_string(Property.GetArrayDim()) + " values";
    }
    if (const UEnum* Enum = P.GetEnum())
    {
        return "an entry of " + Enum->GetName() + ", by name or value";
    }
    if (const UScriptStruct* Struct = P.GetStruct())
    {
        return Struct->HasTextForm()
                   ? "a " + Struct->GetName() + " written as a string"
                   : "a " + Struct->GetName() + ": an object by field name or an array of its fields" +
                         ListFields(*Struct);
    }
    if (const FArrayProperty* Array = CastField<FArrayProperty>(&Property))
    {
        return "an array of " + Array->GetInner()->GetTypeName();
    }
    return DescribeExpected(Property, false);
}

FString FieldNameSuggestion(const UScriptStruct& Struct, std::string_view Key)
{
    std::vector<FString> Names;
    Struct.ForEachProperty([&](const FProperty& Field) { Names.push_back(Field.GetName()); });
    return SuggestName(Key, Names);
}

// The wording level files have always used.
FString FJsonReader::Explain(const FValueProblem& P)
{
    FString Path;
    for (const FPathSegment& Step : P.Path)
    {
        Path += Step.Index != INDEX_NONE ? "/" + std::to_string(Step.Index) : PointerSegment(Step.Key);
    }
    FString Message;
    switch (P.Problem)
    {
    case EProblem::WrongType:
        Message = "expected " + Expected(P) + " (got " + P.Got + ")";
        break;
    case EProblem::OutOfRange:
        Message = !P.Text.empty()
                      ? "entry '" + P.Text + "' of " + P.GetEnum()->GetName() + " does not fit in a byte"
                      : "integer " + P.ValueText + " is out of range: expected an integer from " +
                            std::to_string(P.Min) + " to " + std::to_string(P.Max);
        break;
    case EProblem::NotFinite:
        Message = "number " + P.ValueText + " is out of range for a float";
        break;
    case EProblem::BeyondRange:
        Message = "number " + P.ValueText + " is out of range: expected " + DescribeRange(*P.Range);
        break;
    case EProblem::UnknownEntry:
        Message = "'" + P.Text + "' is not an entry of " + P.GetEnum()->GetName() + ListEntries(*P.GetEnum());
        break;
    case EProblem::BadText:
        Message = "'" + P.Text + "' is not a valid " + P.GetStruct()->GetName();
        break;
    case EProblem::UnknownField:
        Path += PointerSegment(P.Text);
        Message = "unknown field '" + P.Text + "' of " + P.GetStruct()->GetName() +
                  FieldNameSuggestion(*P.GetStruct(), P.Text) + ListFields(*P.GetStruct());
        break;
    case EProblem::RepeatedField:
        Message = "a field of " + P.GetStruct()->GetName() + " is given twice (names ignore case)";
        break;
    case EProblem::WrongCount:
        Message = (P.bWholeArray ? "expected an array of " + std::to_string(P.Expected) + " values"
                                 : "expected an array of the " + std::to_string(P.Expected) + " fields of " +
                                       P.GetStruct()->GetName() + ListFields(*P.GetStruct())) +
                  " (got " + std::to_string(P.Actual) + ")";
        break;
    case EProblem::NotHeld:
        Message = "object references (" + P.Property->GetTypeName() + ") cannot be set from a level file";
        break;
    case EProblem::TooLong:
        Message = "the array is too long";
        break;
    default:
    {
        FValueProblem Here = P;
        Here.Path.clear();
        Message = ExplainProblem(Here);
        break;
    }
    }
    return Path.empty() ? Message : Path + ": " + Message;
}

// Builds the JSON tree of a value: each value goes into the innermost open array or object.
class FJsonWriter final : public IValueWriter
{
public:
    nlohmann::json Take() { return std::move(Root); }

    void WriteBool(bool Value) override { Put(Value); }
    void WriteInteger(int64 Value) override { Put(Value); }
    void WriteFloat(float Value) override { Put(Value); }
    void WriteString(std::string_view Value) override { Put(std::string(Value)); }
    void WriteObject(const UObject* Object) override
    {
        Put(Object ? nlohmann::json(Object->GetPathName()) : nlohmann::json(nullptr));
    }
    void BeginList(int32) override { Open.push_back(&Put(nlohmann::json::array())); }
    void EndList() override { Open.pop_back(); }
    void BeginRecord(int32) override { Open.push_back(&Put(nlohmann::json::object())); }
    void BeginField(const FString& Name, int32) override { Key = Name; }
    void EndRecord() override { Open.pop_back(); }

private:
    nlohmann::json& Put(nlohmann::json Value)
    {
        if (Open.empty())
        {
            Root = std::move(Value);
            return Root;
        }
        nlohmann::json& Container = *Open.back();
        if (Container.is_array())
        {
            Container.push_back(std::move(Value));
            return Container.back();
        }
        nlohmann::json& Slot = Container[Key];
        Slot = std::move(Value);
        return Slot;
    }

    nlohmann::json Root;
    std::vector<nlohmann::json*> Open;
    FString Key;
};
} // namespace

TResult<void> Read(const FProperty& Property, void* ValuePtr, const nlohmann::ordered_json& Json)
{
    FJsonReader Reader(Json);
    return PropertyValue::Read(Property, ValuePtr, Reader);
}

nlohmann::json Write(const FProperty& Property, const void* ValuePtr)
{
    FJsonWriter Writer;
    PropertyValue::Write(Property, ValuePtr, Writer);
    return Writer.Take();
}
} // namespace PropertyJson
