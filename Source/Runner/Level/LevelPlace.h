#pragma once

// FLevelPlace: where in a level file something was written, as messages name it:
// "level.json:12:5: /actors/2/class" (line and column of the value, then its JSON pointer). A
// level of 100k actors has hundreds of thousands of places and almost never reports one, so a
// place read from a file is a line, a column and a span of its file's pointer text (FLevelPlaces),
// and its text is made only when a message asks for it.

#include "Engine/Core/CoreTypes.h"

#include <deque>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

// The places of one level file: its name, and every place's line, column and JSON pointer. A
// pointer is kept as its first part (the entry's own, "/actors/12") and the rest ("/class"), and
// a part the same as a recent one is kept once: a level of 100k actors repeats its tails and
// gives an entry's places one after another.
class FLevelPlaces
{
public:
    explicit FLevelPlaces(FString InFileName) : FileName(std::move(InFileName)) {}
    // Places of their own text, made in code rather than read from a file.
    static std::shared_ptr<const FLevelPlaces> Literal(FString Text);

    // Adds a place whose pointer is the concatenation of Parts; returns its index.
    uint32 Add(size_t Line, size_t Column, std::initializer_list<std::string_view> Parts);
    // "FileName:line:column: /pointer" (a literal's text).
    FString Text(uint32 Index) const;

private:
    struct FSpan
    {
        uint32 Start = 0; // in Pointers: the block << BlockShift | the offset in it
        uint32 Size = 0;
    };
    struct FEntry
    {
        uint32 Line;
        uint32 Column;
        FSpan Head;
        FSpan Tail;
    };
    // A span of Pointers holding Part: a recent one that holds it, else Part appended.
    FSpan Keep(std::string_view Part);
    std::string_view View(FSpan Span) const;

    FString FileName;
    // Both grow in blocks, never copied as they grow: a vector's or a string's doubling would
    // hold the old and the new storage at once, at the read's peak of memory. A part is kept
    // whole in one block of Pointers (a part longer than a block has a block of its own).
    static constexpr uint32 BlockShift = 16;
    std::deque<FEntry> Entries;
    std::vector<FString> Pointers;
    // The spans of recent parts, by a hash of their text (empty until the first Add).
    std::vector<FSpan> Recent;
    FString Scratch; // a tail of several parts, joined
    bool bLiteral = false;
};

class FLevelPlace
{
public:
    FLevelPlace() = default;
    // A place given as its text (made in code, not read from a file).
    FLevelPlace(FString InText) : Places(FLevelPlaces::Literal(std::move(InText))) {}
    FLevelPlace(const char* InText) : FLevelPlace(FString(InText)) {}
    FLevelPlace(std::shared_ptr<const FLevelPlaces> InPlaces, uint32 InIndex)
        : Places(std::move(InPlaces)), Index(InIndex)
    {
    }

    FString ToString() const { return Places ? Places->Text(Index) : FString(); }

    // The place, then more of a message: Place + ": unknown class".
    friend FString operator+(const FLevelPlace& Place, std::string_view More)
    {
        FString Text = Place.ToString();
        Text += More;
        return Text;
    }
    friend bool operator==(const FLevelPlace& Place, std::string_view Text)
    {
        return Place.ToString() == Text;
    }
    friend std::ostream& operator<<(std::ostream& Out, const FLevelPlace& Place);

private:
    // A place is this small (24 bytes) because a big level has hundreds of thousands.
    std::shared_ptr<const FLevelPlaces> Places;
    uint32 Index = 0;
};
