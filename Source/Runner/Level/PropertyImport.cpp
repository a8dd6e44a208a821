/*
 * Sets properties of an object from named JSON values, or just checks that they could be set on
 * its class. Both entry points go through ImportAll, which finds each property, parses its text
 * and reads it into a scratch value. ApplyProperties copies the scratch values into the object
 * once all of them have been read, so a mistake in the last value leaves the object as it was.
 * Each error starts with the Source of the value that caused it, and the first one ends the work.
 */
#include "Runner/Level/PropertyImport.h"

#include "Engine/Core/NameSuggestion.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/PropertyValue.h"
#include "Runner/Level/PropertyJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <memory>

namespace
{
using FJson = nlohmann::ordered_json;
using PropertyValue::FScratchValue;

// The JSON of a value's text. The literals most values are (true, false, small whole numbers)
// are made directly, as the parser would make them; anything else is parsed.
FJson ParseValueText(const FString& Text)
{
    // The comparison is exact, so " true" with a space goes on to the parser.
    if (Text == "true" || Text == "false")
    {
        return FJson(Text == "true");
    }
    // 18 digits are at most 999999999999999999, which fits in a uint64 with room to spare. A text
    // such as "007" is kept out because JSON forbids leading zeros, so the parser gets to refuse
    // it. Negative numbers and fractions are left to the parser too.
    const bool bDigits = !Text.empty() && Text.size() <= 18 && (Text == "0" || Text.front() != '0') &&
                         std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
    if (bDigits)
    {
        uint64 Value = 0;
        // The result needs no check: the text is known to hold 1 to 18 digits and nothing else.
        std::from_chars(Text.data(), Text.data() + Text.size(), Value);
        return FJson(Value);
    }
    // Throws on malformed or empty text; ImportAll catches it and adds the value's source.
    return FJson::parse(Text);
}

// The property a value names (never null), checked to be writable from a level.
TResult<const FProperty*> FindWritableProperty(const UClass& Class, const FPropertyValue& Value)
{
    using FResult = TResult<const FProperty*>;
    // A None name can't belong to a property, so the class is searched only for a real one.
    const FName Name = FName::Find(Value.Name);
    const FProperty* Property = Name.IsNone() ? nullptr : Class.FindPropertyByName(Name);
    if (Property == nullptr)
    {
        // Collected just for the error message, and limited to writable properties so that the
        // suggestion isn't one that would be refused next.
        std::vector<FString> Writable;
        Class.ForEachProperty(
            [&](const FProperty& P)
            {
                if (IsWritableFromLevel(P))
                {
                    Writable.push_back(P.GetName());
                }
            });
        return FResult::Error(EErrorKind::NotFound, Value.Source + ": class '" + Class.GetName() +
                                                        "' has no property '" + Value.Name + "'" +
                                                        SuggestName(Value.Name, Writable));
    }
    // IsWritableFromLevel covers this test too. It is made separately so that the message can tell
    // a property that isn't exposed from one that is read-only.
    if (!Property->HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible))
    {
        return FResult::Error(EErrorKind::Invalid,
                              Value.Source + ": property '" + Property->GetName() + "' of '" +
                                  Class.GetName() +
                                  "' is not editable (neither CPF_Edit nor CPF_BlueprintVisible)");
    }
    // One of the two exposing flags is known to be set by now, so a failure here comes from
    // CPF_EditConst or CPF_BlueprintReadOnly.
    if (!IsWritableFromLevel(*Property))
    {
        return FResult::Error(EErrorKind::Invalid, Value.Source + ": property '" + Property->GetName() +
                                                       "' of '" + Class.GetName() + "' is read-only");
    }
    return Property;
}

// Reads every value into a scratch copy of its property: a copy of Object's current value when
// Object is given (so that a record's fields left out keep their value), else a default value.
// Fills Scratch in the order of Values; stops at the first problem.
TResult<void> ImportAll(const UClass& Class, UObject* Object, const FPropertyValues& Values,
                        std::vector<std::unique_ptr<FScratchValue>>& Scratch)
{
    for (const FPropertyValue& Value : Values)
    {
        const TResult<const FProperty*> Found = FindWritableProperty(Class, Value);
        if (!Found)
        {
            return Found.GetError();
        }
        const FProperty* Property = Found.GetValue();
        // Compares the properties found, not the names as written, so two names that lead to the
        // same property count as a repeat. Without this check the later value would silently win.
        for (const auto& Earlier : Scratch)
        {
            if (&Earlier->GetProperty() == Property)
            {
                return TResult<void>::Error(EErrorKind::Invalid, Value.Source + ": property '" +
                                                                     Property->GetName() +
                                                                     "' is given twice");
            }
        }
        FJson Json;
        try
        {
            Json = ParseValueText(Value.JsonText);
        }
        catch (const FJson::exception& Exception)
        {
            return TResult<void>::Error(EErrorKind::Invalid,
                                        Value.Source + ": the value is not valid JSON: " + Exception.what());
        }
        // The scratch value belongs to Copy until it is moved into Scratch, so an early return
        // frees it.
        auto Copy = std::make_unique<FScratchValue>(*Property);
        if (Object != nullptr)
        {
            // Has to come before the read. If a record has fields X and Y and the JSON gives just
            // X, Y keeps the object's current value instead of going back to a default.
            Property->CopyCompleteValue(Copy->Get(), Property->ContainerPtrToValuePtr(Object));
        }
        // Writes to the scratch copy alone, so a value that fails halfway through doesn't reach
        // the object.
        if (const TResult<void> Read = PropertyJson::Read(*Property, Copy->Get(), Json); !Read)
        {
            // A message about a part of the value continues the value's pointer: "<Source>/X: ...".
            return Prefixed(Value.Source + (Read.GetError().Message.starts_with('/') ? "" : ": "),
                            Read.GetError());
        }
        Scratch.push_back(std::move(Copy));
    }
    return TResult<void>::Ok();
}
} // namespace

// Needs at least one of the exposing flags and neither of the read-only ones: CPF_Edit together
// with CPF_EditConst is not writable.
bool IsWritableFromLevel(const FProperty& Property)
{
    return Property.HasAnyPropertyFlags(CPF_Edit | CPF_BlueprintVisible) &&
           !Property.HasAnyPropertyFlags(CPF_EditConst | CPF_BlueprintReadOnly);
}

// Needs just the class, so values can be checked before an object exists. Records start from
// default values here, and the scratch values are dropped on return.
TResult<void> CheckPropertyValues(const UClass& Class, const FPropertyValues& Values)
{
    std::vector<std::unique_ptr<FScratchValue>> Scratch;
    return ImportAll(Class, nullptr, Values, Scratch);
}

TResult<void> ApplyProperties(UObject* Object, const FPropertyValues& Values)
{
    if (Object == nullptr)
    {
        return TResult<void>::Error(EErrorKind::Invalid, "no object to set properties on");
    }
    std::vector<std::unique_ptr<FScratchValue>> Scratch;
    // Looks properties up on the object's own class, which may be more derived than the type the
    // caller knows.
    if (TResult<void> Imported = ImportAll(*Object->GetClass(), Object, Values, Scratch); !Imported)
    {
        return Imported;
    }
    // The object is first changed here, after each value has passed. Nothing in this loop reports
    // an error, so the values are applied together or not at all.
    for (const auto& Value : Scratch)
    {
        const FProperty& Property = Value->GetProperty();
        Property.CopyCompleteValue(Property.ContainerPtrToValuePtr(Object), Value->Get());
    }
    return TResult<void>::Ok();
}
