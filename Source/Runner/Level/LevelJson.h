#pragma once

// The JSON text of a level file: parsing with duplicate keys and nesting depth checked, syntax
// errors and content errors placed by line and column (counted in characters, from 1; a byte
// order mark takes no column), and the checks a text must pass before it is parsed. Used by
// the level reader (LevelFile.cpp); the JSON library's value type (FJson, for property values)
// stays behind this header.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"
#include "Runner/Level/JsonDocument.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace LevelJson
{
// Ordered, so that entries and properties keep the order of the file.
using FJson = nlohmann::ordered_json;

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// "FileName:line:column: ".
FString FormatPosition(std::string_view FileName, size_t Line, size_t Column);
// "FileName:line:column: " for the byte at Offset of Text.
FString AtPosition(std::string_view FileName, std::string_view Text, size_t Offset);
// "FileName:line:column: Pointer", placing the value a JSON pointer names (or, for a missing
// key, the deepest value on its way) in Text, which parsed as JSON.
FString AtPointer(std::string_view FileName, std::string_view Text, std::string_view Pointer);
// Offset of the first byte that is not well-formed UTF-8 (overlong forms, surrogates and code
// points above U+10FFFF included), or npos.
size_t FindInvalidUtf8(std::string_view Text);
// Parses Text into Out (Text must outlive it); a failure's message is the full one, placed in
// FileName (FJsonDocument::Explain's words). Kinds: Limit for values nested too deep, Unsupported
// should the document refuse a text its explanation finds nothing wrong with (they follow one
// grammar), Invalid for every other mistake (syntax, a key twice, a number
// too large for a double). A success allocates nothing beyond the document.
TResult<void> Parse(std::string_view Text, std::string_view FileName, FJsonDocument& Out);

// Finds the values JSON pointers name in a document (parsed from Text) where AtPointer places
// them, in the document instead of by walking the text (by walking the text once the document
// has released values). Array elements are counted on from the last one found in the same array,
// so a reader asking for the elements in order pays for each once.
class FPointerFinder
{
public:
    FPointerFinder(const FJsonDocument& InDocument, std::string_view InText)
        : Document(InDocument), Text(InText)
    {
    }
    // Offset in Text of the value Pointer names or, for a missing key, of the deepest value on
    // its way.
    size_t Find(std::string_view Pointer);

private:
    FJsonValue Element(FJsonValue Array, size_t Index, size_t Depth);

    struct FArrayCursor
    {
        size_t ArrayOffset = std::string_view::npos; // which array (its '[')
        size_t Index = 0;
        FJsonValue Element;
    };
    const FJsonDocument& Document;
    std::string_view Text;
    std::vector<FArrayCursor> Cursors; // one per depth of the pointer
};

// Lines and columns of one text's bytes for many lookups, as AtPosition counts them: a lookup
// counts on from the one before it or from the nearest of the checkpoints left every kilobyte,
// so a level's thousands of places cost about one pass over the text, not one each.
class FTextPositions
{
public:
    explicit FTextPositions(std::string_view InText);
    // "FileName:line:column: " for the byte at Offset.
    FString At(std::string_view FileName, size_t Offset);
    // The line and column of the byte at Offset.
    void LineColumn(size_t Offset, size_t& Line, size_t& Column);

private:
    struct FPosition
    {
        size_t Line;
        size_t Column;
    };
    static constexpr size_t Spacing = 1024;
    void Advance(FPosition& Position, size_t From, size_t To) const;

    std::string_view Text;
    size_t Start;                       // after a byte order mark, which takes no column
    std::vector<FPosition> Checkpoints; // [K]: the position of byte Start + K * Spacing
    size_t LastOffset = 0;              // the last lookup, where the next one may count on from
    FPosition LastPosition{1, 1};
};
} // namespace LevelJson
