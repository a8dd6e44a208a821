#pragma once

// The text form of one reflected value in a configuration file:
//
//   bool            True / False (reads also true, 1, yes, false, 0, no, any case)
//   int32, uint8    decimal ("-12"); out-of-range numbers are rejected
//   enum byte       the entry's short name ("SFX"); reads also the full name or the number
//   float           the shortest text that reads back to the same float, always with a
//                   decimal point or exponent ("105.0", "0.1", "1e-07"); NaN and infinity
//                   are rejected
//   name, string,   the text as it is; quoted with "..." (escapes \" \\ \n \r \t, and \xNN for
//   text            every other control byte) when it would not read back otherwise, and always
//                   inside a record
//   record          (Field=Value,Field=Value), fields in declaration order; a record with a
//                   text form of its own (a key: SpaceBar) as that text, quoted like a string
//                   when a record's reader would take it apart ("Odd)Key", a comma, a quote,
//                   '=', a backslash, control bytes, spaces at either end)
//   array in a      (Value,Value,...)
//   record
//
// Reading never half-changes a value: the text is read into a scratch value first and copied
// over the destination only when all of it was understood.

#include "Engine/Object/Property.h"

#include <string_view>

namespace PropertyText
{
// One element of Property (not the whole fixed array) at ValuePtr, as text.
FString Export(const FProperty& Property, const void* ValuePtr);

// Reads Text into the element at ValuePtr. On failure returns false, leaves the value as it was
// and sets OutError to a sentence naming what was wrong.
bool Import(const FProperty& Property, void* ValuePtr, std::string_view Text, FString& OutError);

// Whether Text would be read by Import (nothing is written).
bool CanImport(const FProperty& Property, std::string_view Text);

// Whether config files can hold values of this property (object references cannot).
bool IsSupported(const FProperty& Property);
} // namespace PropertyText
