#pragma once

// Property values as JSON, over the property value core (Engine/Object/PropertyValue.h): the
// JSON syntax of each kind and the wording of level file messages. Records read by field match
// field names ignoring case; object references are not read (level files place objects, they
// do not link them) but are written, as the object's path name or null.

#include "Engine/Core/Result.h"
#include "Engine/Object/Property.h"

#include <nlohmann/json_fwd.hpp>

namespace PropertyJson
{
// Reads Json into every element of Property at ValuePtr (see PropertyValue::Read). The message of
// a refusal is about the value ("expected a number (got string)"), preceded by the JSON pointer
// of the part it is about when that is not the whole value ("/X: expected a number (got
// string)"). On failure ValuePtr may be partly written.
TResult<void> Read(const FProperty& Property, void* ValuePtr, const nlohmann::ordered_json& Json);

// The value of every element of Property at ValuePtr: numbers (enum bytes too), strings,
// objects by field name, arrays; a record with a text form as its text.
nlohmann::json Write(const FProperty& Property, const void* ValuePtr);
} // namespace PropertyJson
