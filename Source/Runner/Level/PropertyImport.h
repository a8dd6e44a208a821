#pragma once

// Property values from level files written into objects, generically over the reflection
// registry: any property a class registers as writable can be set from a level with no code
// per class. A value's JSON form follows its registered type (the same forms as the content
// scripts' values):
//
//   bool (also one-bit fields)  true / false
//   int32                       an integer in range
//   uint8                       an integer from 0 to 255
//   enum byte                   an entry's value, or its name, short ("SFX") or full, any case
//   float                       a number in the float range
//   name, string, text          a string
//   record with a text form     its text: a key is its name, "SpaceBar"
//   other record                an object by field name (fields left out keep their value), or
//                               an array of every field in declaration order: [x, y, z]
//   array                       an array of element values (it replaces the whole array)
//   fixed array [N]             an array of exactly N element values
//   object reference            refused: level files place objects, they do not link them
//
// A property may be set when it is shown in the editor or to scripts (CPF_Edit or
// CPF_BlueprintVisible) and is not read-only there (neither CPF_EditConst nor
// CPF_BlueprintReadOnly). Names match ignoring case, as the registry's names do.

#include "Engine/Core/Result.h"
#include "Runner/Level/LevelDescription.h"

class FProperty;
class UObject;

// Checks that every value names a writable property of Class, once, and holds a value of its
// type. The error is the first problem, "<Source>: message" ("<Source>/X: message" inside a
// record), of the kind NotFound (no such property or field) or Invalid (anything else).
TResult<void> CheckPropertyValues(const UClass& Class, const FPropertyValues& Values);

// Writes Values into Object. All or nothing: when any value is refused, the error is the one
// CheckPropertyValues gives and the object is left as it was.
TResult<void> ApplyProperties(UObject* Object, const FPropertyValues& Values);

// Whether a level file may set Property (see above).
bool IsWritableFromLevel(const FProperty& Property);
