#pragma once

// The text form of one reflected value in a configuration file:
//
//   bool            True / False (reads also true, 1, yes, false, 0, no, any case)
//   int32, uint8    decimal ("-12"); out-of-range numbers are rejected
//   enum byte       the entry's short name ("SFX"), or the number when no entry has it; reads
//                   also the full name, the name without a shared prefix, any number 0-255
//   float           the shortest text that reads back to the same float, always with a
//                   decimal point or exponent ("105.0", "0.1", "1e-07"); NaN and infinity
//                   are rejected
//   name, string,   the text as it is; quoted with "..." (escapes \" \\ \n \r \t, and \xNN for
//   text            every other control byte) when it would not read back otherwise, and always
//                   inside a record
//   record          (Field=Value,Field=Value), fields in declaration order (reads also every
//                   field in order: (1,2,3)); a record with a text form of its own (a key:
//                   SpaceBar) as that text, quoted like a string when a record's reader would
//                   take it apart ("Odd)Key", a comma, a quote, '=', a backslash, control bytes,
//                   spaces at either end)
//   array in a      (Value,Value,...)
//   record
//
// Reading never half-changes a value: the text is read into a scratch value first and copied
// over the destination only when all of it was understood.

#include "Engine/Core/Result.h"
#include "Engine/Object/Property.h"

#include <string_view>

namespace PropertyText
{
// One element of Property (not the whole fixed array) at ValuePtr, as text.
FString Export(const FProperty& Property, const void* ValuePtr);

// Reads Text into the element at ValuePtr. A refusal leaves the value as it was; its message
// names what was wrong and where inside the value ("field 'Scale': expected a number, got 'x'"),
// its kind whether the text was malformed (Invalid), named something unknown (NotFound) or
// is of a type files do not keep (Unsupported).
TResult<void> Read(const FProperty& Property, void* ValuePtr, std::string_view Text);

// Whether Text would be read by Read (nothing is written).
bool CanImport(const FProperty& Property, std::string_view Text);

// Whether config files can hold values of this property (object references cannot).
bool IsSupported(const FProperty& Property);
} // namespace PropertyText
