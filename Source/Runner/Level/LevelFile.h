#pragma once

// Reading level files: JSON text into an FLevelDescription, with every value checked. A level
// that is read without an error can be applied without surprises; a level with a mistake gives
// one message naming the file and where the mistake is, as a compiler does:
//
//   level.json:14:7: syntax error while parsing object - unexpected '}'; expected string literal
//   Default.json:52:20: /actors/2/class: unknown class 'Actr' (did you mean 'Actor'?)
//   Default.json:27:42: /boxes/0/extent: expected a 3-number array (got string)
//
// Malformed JSON is located by line and column (counted in characters, from 1); bad content by
// the line and column where its value starts and by its JSON pointer (RFC 6901). (A key that
// appears twice is named by its pointer only.) Reading stops at the first mistake it finds.
//
// Reading has two steps. The first checks the shape of the file: JSON syntax, known keys only,
// value types, finite numbers within sensible limits, unique names. The second, class
// resolution, looks every class up in the registry, checks that it derives from the base the
// entry needs and can be instantiated, and checks every property value against its class.
// LoadLevelFile and ParseLevel run both unless told to defer the second, which a level needs
// when it names script classes that its own script defines: run the script, then call
// ResolveLevelClasses.

#include "Engine/Core/Result.h"
#include "Runner/Level/LevelDescription.h"

#include <string_view>

// The largest level file read (bytes); anything bigger is refused before it is parsed.
inline constexpr size_t MaxLevelFileSize = 16u * 1024u * 1024u;

// Limits on numbers, so that a slip of the keyboard cannot put the world out of range:
// coordinates, extents, offsets and radii (engine units), angles (degrees), lift periods
// (seconds) and display mode sizes (pixels) and rates (Hz).
inline constexpr double MaxLevelCoordinate = 1048576.;
inline constexpr double MaxLevelAngle = 360.;
inline constexpr double MaxLevelPeriod = 3600.;
// Heaviest body a level may give (kg).
inline constexpr double MaxLevelMass = 100000.;
inline constexpr uint32 MaxDisplayModeSize = 16384;
inline constexpr uint32 MaxDisplayModeRate = 1000;

enum class ELevelClassCheck : uint8
{
    Now,      // resolve classes while reading
    Deferred, // leave FLevelClassRef::Class null; the caller runs ResolveLevelClasses later
};

// Either a level or the error saying why there is none (Invalid for a mistake in the file,
// NotFound for a missing level or script file, Limit for an oversized one, Io when it cannot be
// read).
using FLevelLoadResult = TResult<FLevelDescription>;

// Reads a level file. Missing, unreadable, empty, binary (a NUL byte or invalid UTF-8) and
// oversized files are refused with a message naming the file. Also checks that the level's
// script exists beside it.
FLevelLoadResult LoadLevelFile(const std::filesystem::path& Path,
                               ELevelClassCheck ClassCheck = ELevelClassCheck::Now);

// Reads a level from text. FileName names it in messages and is the base of the script's path
// (the script is not looked for on disk).
FLevelLoadResult ParseLevel(std::string_view Text, std::string_view FileName,
                            ELevelClassCheck ClassCheck = ELevelClassCheck::Now);

// Class resolution (see above) of a level read with ELevelClassCheck::Deferred. On an error the
// level is left as it was; its kind is NotFound for a class or property that does not exist,
// else Invalid. (A level read with ELevelClassCheck::Now reports every such error as Invalid.)
TResult<void> ResolveLevelClasses(FLevelDescription& Level);
