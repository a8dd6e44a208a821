#include "Runner/Level/PropertyImport.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/PropertyValue.h"
#include "Runner/Level/NameSuggestion.h"
#include "Runner/Level/PropertyJson.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace
{
using FJson = nlohmann::ordered_json;
using PropertyValue::FScratchValue;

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
        if (const TResult<void> Read = PropertyJson::Read(*Property, Copy->Get(), Json); !Read)
        {
            // A message about a part of the value continues the value's pointer: "<Source>/X: ...".
            const FString& Message = Read.GetError().Message;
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
