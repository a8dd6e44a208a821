#pragma once

// A parsed JSON text held flat: every value is one or two 8-byte slots of one node array, in
// document order (a container is followed by its members, an object's members as key, value,
// key, value), with the byte offset where the value starts in the text. Strings without escapes
// are views into the text itself, so the text must outlive the document. Reading a 16 MiB level
// builds one array instead of millions of small heap objects, and a value's place in the text is
// known without walking the text again. The array is kept in chunks, so it grows without moving
// and a reader that goes through a long array once can free what it has read (Release).
//
// The reader accepts exactly the JSON the level parser always accepted (RFC 8259 as nlohmann-json
// reads it: a UTF-8 byte order mark skipped, integers beyond 64 bits read as doubles, at most 64
// nested containers, no key twice in an object) and gives the same values. A text it refuses is
// explained by FJsonDocument::Explain (JsonDocumentErrors.cpp), in the words and at the places
// of that library's messages, which level messages have always used.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LevelJson
{
enum class EJsonType : uint8
{
    Null,
    Boolean,
    Integer,  // a negative integer (int64)
    Unsigned, // a non-negative integer (uint64)
    Float,
    String,
    Array,
    Object,
};

class FJsonDocument;

// Why a text is not JSON the document reads: the first mistake in it, in the text's order.
struct FJsonRefusal
{
    EErrorKind Kind = EErrorKind::Invalid; // Limit: values nested too deep
    // Where the mistake is: the byte the reader stopped at (a syntax error), or the first byte of
    // a number too large for a double; npos for a mistake named by its Pointer instead.
    size_t Offset = std::string_view::npos;
    // The JSON pointer of a key that appears twice or of a container nested too deep.
    FString Pointer;
    // "syntax error while parsing value - invalid literal; last read: 'tru'", "the key 'a'
    // appears twice", "number overflow parsing '1e999'": the token quoted whole, control bytes as
    // <U+XXXX>.
    FString Message;
    bool bNumberOverflow = false;
};

// Whether a JSON number's text (well-formed) is too large for a double.
bool JsonNumberOverflows(std::string_view Token);

// One value of a document (a cheap handle; valid while the document lives). A handle made by
// default, or returned by Find for a missing key, is invalid (IsValid() false).
class FJsonValue
{
public:
    FJsonValue() = default;

    bool IsValid() const { return Document != nullptr; }
    // An invalid handle reads as null: no elements, no members.
    explicit operator bool() const { return IsValid(); }
    EJsonType GetType() const;
    bool IsNull() const { return GetType() == EJsonType::Null; }
    bool IsBoolean() const { return GetType() == EJsonType::Boolean; }
    bool IsNumber() const { return GetType() >= EJsonType::Integer && GetType() <= EJsonType::Float; }
    bool IsNumberInteger() const
    {
        return GetType() == EJsonType::Integer || GetType() == EJsonType::Unsigned;
    }
    bool IsNumberUnsigned() const { return GetType() == EJsonType::Unsigned; }
    bool IsString() const { return GetType() == EJsonType::String; }
    bool IsArray() const { return GetType() == EJsonType::Array; }
    bool IsObject() const { return GetType() == EJsonType::Object; }
    // "null", "boolean", "number", "string", "array", "object": the names messages have used.
    const char* TypeName() const;

    // Numbers convert as C++ converts them (a double truncated to an integer, an integer to the
    // nearest double); asking a value that is not a number gives 0.
    bool GetBool() const;
    int64 GetInt64() const;
    uint64 GetUInt64() const;
    double GetDouble() const;
    std::string_view GetString() const;

    // Elements of an array, members of an object; 0 for any other value.
    size_t Size() const;
    // Offset in the text of the value's first byte.
    size_t GetOffset() const;

    // The member Key of an object (invalid when there is none or this is not an object).
    FJsonValue Find(std::string_view Key) const;

    // The first element of an array or the first member's value of an object (invalid when
    // empty), and the value after this one in its container (invalid after the last).
    FJsonValue First() const;
    FJsonValue Next() const;
    // The key of an object member's value (a value reached from an object by First/Next/Find),
    // the offset of the key's opening quote, and whether the key is written with escapes.
    std::string_view GetKey() const;
    size_t GetKeyOffset() const;
    bool IsKeyEscaped() const;

    // The value as the JSON library holds it, for printing (dump) and for the property readers.
    nlohmann::ordered_json ToJson() const;
    // The value printed as the JSON library prints it, compact: "1.5", "[1,2]", "{\"X\":1}".
    FString Dump() const;

private:
    friend class FJsonDocument;

    FJsonValue(const FJsonDocument* InDocument, uint32 InIndex, uint32 InParentEnd, bool bInMember)
        : Document(InDocument), Index(InIndex), ParentEnd(InParentEnd), bMember(bInMember)
    {
    }

    const FJsonDocument* Document = nullptr;
    uint32 Index = 0;
    uint32 ParentEnd = 0; // the container's End: Next stops there
    bool bMember = false; // an object member's value (its key is the slot before it)
};

class FJsonDocument
{
public:
    // The largest text a document holds (bytes): a value's offset is kept in 28 bits.
    static constexpr size_t MaxTextSize = (size_t(1) << 28) - 1;

    // Parses Text (which must outlive the document); false when the text is not JSON the level
    // parser accepts (or is longer than MaxTextSize), the document then empty.
    bool Parse(std::string_view Text);

    // The first mistake of a text Parse refused (nothing when the text is JSON the document
    // reads). Runs the text again, slowly, checking a key twice as soon as it is read, so the
    // mistake named is the first in the text even where Parse found a later one first.
    static std::optional<FJsonRefusal> Explain(std::string_view Text);

    // The top-level value (invalid before a successful Parse).
    FJsonValue Root() const { return NodeCount == 0 ? FJsonValue() : FJsonValue(this, 0, NodeCount, false); }

    // Frees what the values of Container (an array or object of this document) up to and
    // including its member Through hold, for a reader that goes through a long list once, in
    // order: a level's 100k actors need not stay in memory once read. Those values, and every
    // handle on them or inside them, must not be used again; Container itself, the members after
    // Through and everything outside Container stay as they were. Memory is freed in whole
    // chunks, so the last few values read may stay.
    void Release(const FJsonValue& Container, const FJsonValue& Through);
    // Whether Release has freed any value: walking the document from its root may then reach one.
    bool HasReleased() const { return bReleased; }

private:
    friend class FJsonValue;
    friend class FJsonParser;

    // What a slot holds. A value takes one slot, or two: a number that does not fit 32 bits
    // keeps its 8 bytes in the second, a container its member count.
    enum class EKind : uint8
    {
        Null,
        False,
        True,
        Unsigned32, // Payload: the value
        Negative32, // Payload: the magnitude (-0 to -(2^32 - 1))
        String,     // Payload: its length; its bytes follow the opening quote in the text
        Escaped,    // a string with escapes; Payload: its span in Escapes
        Unsigned64, // wide: the value in the second slot
        Integer64,  // wide: a negative int64
        Float,      // wide: the double
        Array,      // Payload: the index after its last slot; the second slot's Head: its count
        Object,
    };
    struct FNode
    {
        uint32 Head;    // the value's offset in the text << KindBits | its EKind
        uint32 Payload; // see EKind
    };
    static_assert(sizeof(FNode) == 8);
    static constexpr uint32 KindBits = 4;
    // Slots per chunk: 128 KiB chunks, few enough for a small level, many enough for a big one.
    static constexpr uint32 ChunkShift = 14;
    static constexpr uint32 ChunkMask = (uint32(1) << ChunkShift) - 1;
    struct FSpan
    {
        uint32 Begin;  // in Unescaped
        uint32 Length; // bytes
    };

    const FNode& Node(uint32 Index) const { return Chunks[Index >> ChunkShift][Index & ChunkMask]; }
    static EKind KindOf(const FNode& N) { return static_cast<EKind>(N.Head & ((1u << KindBits) - 1)); }
    static bool IsContainer(EKind Kind) { return Kind == EKind::Array || Kind == EKind::Object; }
    uint32 After(uint32 Index) const;
    std::string_view StringOf(uint32 Index) const;
    // The 8 bytes in the second slot of a wide number.
    uint64 WideOf(uint32 Index) const;

    std::string_view Text;
    std::vector<std::unique_ptr<FNode[]>> Chunks; // a released chunk is null
    uint32 NodeCount = 0;
    std::vector<FSpan> Escapes;
    std::string Unescaped;
    bool bReleased = false;
};

// The accessors the reader calls for every value, inline.

inline uint32 FJsonDocument::After(uint32 Index) const
{
    const FNode& N = Node(Index);
    const EKind Kind = KindOf(N);
    if (IsContainer(Kind))
    {
        return N.Payload;
    }
    return Kind >= EKind::Unsigned64 ? Index + 2 : Index + 1;
}

inline std::string_view FJsonDocument::StringOf(uint32 Index) const
{
    const FNode& N = Node(Index);
    if (KindOf(N) == EKind::Escaped)
    {
        const FSpan& Span = Escapes[N.Payload];
        return std::string_view(Unescaped).substr(Span.Begin, Span.Length);
    }
    return Text.substr((N.Head >> KindBits) + 1, N.Payload);
}

inline EJsonType FJsonValue::GetType() const
{
    using EKind = FJsonDocument::EKind;
    if (Document == nullptr)
    {
        return EJsonType::Null;
    }
    static constexpr EJsonType Types[] = {
        EJsonType::Null,    EJsonType::Boolean, EJsonType::Boolean, EJsonType::Unsigned,
        EJsonType::Integer, EJsonType::String,  EJsonType::String,  EJsonType::Unsigned,
        EJsonType::Integer, EJsonType::Float,   EJsonType::Array,   EJsonType::Object,
    };
    static_assert(std::size(Types) == static_cast<size_t>(EKind::Object) + 1);
    return Types[static_cast<size_t>(FJsonDocument::KindOf(Document->Node(Index)))];
}

inline size_t FJsonValue::Size() const
{
    return IsArray() || IsObject() ? Document->Node(Index + 1).Head : 0;
}

inline FJsonValue FJsonValue::First() const
{
    if (Size() == 0)
    {
        return {};
    }
    // After the container's two slots: an element, or a member's key and then its value.
    const uint32 End = Document->Node(Index).Payload;
    return IsObject() ? FJsonValue(Document, Index + 3, End, true)
                      : FJsonValue(Document, Index + 2, End, false);
}

inline FJsonValue FJsonValue::Next() const
{
    if (Document == nullptr)
    {
        return {};
    }
    const uint32 Following = Document->After(Index);
    if (Following >= ParentEnd)
    {
        return {};
    }
    return FJsonValue(Document, bMember ? Following + 1 : Following, ParentEnd, bMember);
}

inline std::string_view FJsonValue::GetKey() const
{
    // A key is a string, always one slot.
    return bMember ? Document->StringOf(Index - 1) : std::string_view();
}
} // namespace LevelJson
