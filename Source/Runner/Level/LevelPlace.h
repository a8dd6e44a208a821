#pragma once

// FLevelPlace: where in a level file something was written, as messages name it:
// "level.json:12:5: /actors/2/class" (line and column of the value, then its JSON pointer). A
// level of 100k actors has hundreds of thousands of places and almost never reports one, so a
// place read from a file is a line, a column and a span of its file's pointer text (FLevelPlaces),
// and its text is made only when a message asks for it.

#include "Engine/Core/CoreTypes.h"

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

// The places of one level file: its name, and every place's line, column and JSON pointer, the
// pointers kept end to end in one string.
class FLevelPlaces
{
public:
    explicit FLevelPlaces(FString InFileName) : FileName(std::move(InFileName)) {}

    // Adds a place whose pointer is the concatenation of Parts; returns its index.
    uint32 Add(size_t Line, size_t Column, std::initializer_list<std::string_view> Parts);
    // "FileName:line:column: /pointer".
    FString Text(uint32 Index) const;

private:
    struct FEntry
    {
        uint32 Line;
        uint32 Column;
        uint32 PointerStart; // in Pointers
        uint32 PointerSize;
    };
    FString FileName;
    std::vector<FEntry> Entries;
    FString Pointers;
};

class FLevelPlace
{
public:
    FLevelPlace() = default;
    // A place given as its text (made in code, not read from a file).
    FLevelPlace(FString InText) : Literal(std::move(InText)) {}
    FLevelPlace(const char* InText) : Literal(InText) {}
    FLevelPlace(std::shared_ptr<const FLevelPlaces> InPlaces, uint32 InIndex)
        : Places(std::move(InPlaces)), Index(InIndex)
    {
    }

    FString ToString() const { return Places ? Places->Text(Index) : Literal; }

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
    std::shared_ptr<const FLevelPlaces> Places;
    uint32 Index = 0;
    FString Literal;
};
