// The level's JSON document against the JSON library it stands in for: the same texts accepted,
// the same values read, the same places named, the same words for a text refused.

#include "Runner/Level/LevelJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using LevelJson::FJsonDocument;

// What the level parser accepted before the document: the library's grammar, with no key twice
// in an object and at most 64 containers deep (the checker of LevelJson.cpp). Empty when the
// library refuses the text, else its compact dump.
std::string LibraryDump(const std::string& Text)
{
    try
    {
        return nlohmann::ordered_json::parse(Text).dump();
    }
    catch (const nlohmann::ordered_json::exception&)
    {
        return {};
    }
}

TEST(JsonDocument, ReadsWhatTheJsonLibraryReadsAndRefusesWhatItRefuses)
{
    // Text, and whether the level parser refuses it although the library reads it (a repeated
    // key, nesting too deep).
    const std::pair<std::string, bool> Cases[] = {
        {R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}})", false},
        {"\xEF\xBB\xBF {\"bom\": 1}", false},
        {"\xEF\xBB {}", false},
        {R"([0, -0, 1.5, -2.25e3, 1E+2, 1e-2, 18446744073709551615, 18446744073709551616, -9223372036854775808,
            -9223372036854775809, 1e-400, -1e-400, 3e-324, 0.000000000000000000001e-310])",
         false},
        {"[1e400]", false},
        {"[-1e999]", false},
        {"[1000000000000000000000000000000e-340]", false},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[+1]", false},
        {"[1e]", false},
        {"[-]", false},
        {"[1x]", false},
        {R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u4e2d\ud83d\ude00", "\u0000", "é中😀"])", false},
        {R"(["\ud83d"])", false},
        {R"(["\ude00"])", false},
        {R"(["\ud83dx"])", false},
        {R"(["\ud83d\u0041"])", false},
        {R"(["\x"])", false},
        {R"(["\u12"])", false},
        {"[\"tab\there\"]", false},
        {"[\"\xC3\x28\"]", false},
        {"[\"\xED\xA0\x80\"]", false},
        {"[\xC3\xA9]", false},
        {"{\"a\" 1}", false},
        {"{\"a\": 1,}", false},
        {"[1,]", false},
        {"[1 2]", false},
        {"{1: 2}", false},
        {"", false},
        {"   ", false},
        {"{} {}", false},
        {"{}  \r\n\t", false},
        {"tru", false},
        {"truex", false},
        {"nul", false},
        {"\"just a string\"", false},
        {"42", false},
        {"[\f]", false},
        {"{\"a\": 1, \"a\": 2}", true},
        {"{\"a\": 1, \"\\u0061\": 2}", true},
        {"{\"k0\": 0, \"k1\": 1, \"k2\": 2, \"k3\": 3, \"k4\": 4, \"k5\": 5, \"k6\": 6, \"k7\": 7, \"k8\": "
         "8, "
         "\"k9\": 9, \"k10\": 10, \"k11\": 11, \"k12\": 12, \"k13\": 13, \"k14\": 14, \"k15\": 15, \"k16\": "
         "16, "
         "\"k3\": 17}",
         true},
        {std::string(64, '[') + std::string(64, ']'), false},
        {std::string(65, '[') + std::string(65, ']'), true},
        {std::string(65, '[') + std::string(64, ']'), false},
    };
    for (const auto& [Text, bCheckerRefuses] : Cases)
    {
        FJsonDocument Document;
        const bool bRead = Document.Parse(Text);
        const std::string Expected = LibraryDump(Text);
        EXPECT_EQ(bRead, !Expected.empty() && !bCheckerRefuses) << Text;
        if (bRead && !Expected.empty())
        {
            EXPECT_EQ(Document.Root().Dump(), Expected) << Text;
        }
    }
}

TEST(JsonDocument, NumbersKeepTheLibrarysKinds)
{
    // Text, type, and the value read as double.
    const std::tuple<const char*, LevelJson::EJsonType, double> Cases[] = {
        {"7", LevelJson::EJsonType::Unsigned, 7.},
        {"-0", LevelJson::EJsonType::Integer, 0.},
        {"-7", LevelJson::EJsonType::Integer, -7.},
        {"7.0", LevelJson::EJsonType::Float, 7.},
        {"18446744073709551616", LevelJson::EJsonType::Float, 18446744073709551616.},
        {"-9223372036854775809", LevelJson::EJsonType::Float, -9223372036854775809.},
    };
    for (const auto& [Text, Type, Value] : Cases)
    {
        FJsonDocument Document;
        ASSERT_TRUE(Document.Parse(Text)) << Text;
        EXPECT_EQ(Document.Root().GetType(), Type) << Text;
        EXPECT_EQ(Document.Root().GetDouble(), Value) << Text;
    }
}

// The library's refusal of a text: the offset of the byte it stopped at (npos for a number too
// large, which it does not place) and its message without its "[json.exception.parse_error.101]
// parse error at line 1, column 4: " prefix; nothing when it reads the text.
std::optional<std::pair<size_t, std::string>> LibraryRefusal(const std::string& Text)
{
    try
    {
        const nlohmann::ordered_json Read = nlohmann::ordered_json::parse(Text);
        static_cast<void>(Read);
        return std::nullopt;
    }
    catch (const nlohmann::ordered_json::parse_error& Error)
    {
        const std::string What = Error.what();
        const size_t Colon = What.find(": ", What.find(", column "));
        return std::pair(Error.byte == 0 ? 0 : static_cast<size_t>(Error.byte - 1), What.substr(Colon + 2));
    }
    catch (const nlohmann::ordered_json::out_of_range& Error)
    {
        const std::string What = Error.what();
        return std::pair(std::string::npos, What.substr(What.find("] ") + 2));
    }
}

// Where the library refuses a text, the document refuses it too, stopping at the same byte with
// the same words; where the library reads it, the document refuses it only for a key twice or
// nesting too deep.
void ExpectExplainedAsTheLibrary(const std::string& Text)
{
    SCOPED_TRACE(testing::Message() << "text: " << Text);
    FJsonDocument Document;
    const bool bRead = Document.Parse(Text);
    const std::optional<LevelJson::FJsonRefusal> Refusal = FJsonDocument::Explain(Text);
    EXPECT_EQ(bRead, !Refusal.has_value());
    const auto Library = LibraryRefusal(Text);
    if (!Library)
    {
        EXPECT_TRUE(!Refusal || Refusal->Offset == std::string::npos) << Refusal->Message;
        return;
    }
    ASSERT_TRUE(Refusal.has_value());
    if (Refusal->Offset == std::string::npos)
    {
        // A key twice or nesting too deep came first: the library has no such check.
        EXPECT_FALSE(Refusal->Pointer.empty()) << Refusal->Message;
        return;
    }
    EXPECT_EQ(Refusal->Message, Library->second);
    if (Library->first != std::string::npos)
    {
        EXPECT_EQ(Refusal->Offset, Library->first) << Refusal->Message;
    }
}

TEST(JsonDocument, RefusalsAreWordedAsTheJsonLibraryWordsThem)
{
    const std::string Broken[] = {
        "",
        "   ",
        "{",
        "[",
        "{\"a\"",
        "{\"a\":",
        "{\"a\": 1",
        "[1",
        "[1,",
        "{} {}",
        "{}x",
        "tru",
        "truex",
        "nul",
        "fals",
        "[+1]",
        "[.5]",
        "[1.]",
        "[1e]",
        "[1e+]",
        "[-]",
        "[-x]",
        "[01]",
        "[1x]",
        "{1: 2}",
        "{\"a\" 1}",
        "{\"a\": 1,}",
        "[1,]",
        "[1 2]",
        "{\"a\": 1 \"b\": 2}",
        "]",
        "}",
        ":",
        ",",
        "[\f]",
        "\"abc",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\\u12G4\"]",
        "[\"\\ud83d\"]",
        "[\"\\ud83dx\"]",
        "[\"\\ud83d\\u0041\"]",
        "[\"\\ud83d\\u12\"]",
        "[\"\\ude00\"]",
        "[\"tab\there\"]",
        "[\"\x01\"]",
        "[\"\x1F\"]",
        "[\"\x7F\"]",
        "[\"\xC3\x28\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xE0\x80\x80\"]",
        "[\"\xC3\"]",
        "[\xC3\xA9]",
        "\xEF\xBB {}",
        "\xEF\xBC\x81",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF[",
        "[1e999]",
        "[-1e999]",
        "[1" + std::string(400, '0') + "]",
        "{\"name\": \"Caf\xC3\xA9\" x}",
        "{\"name\": 'x'}",
        "{\n  \"boxes\": [\n    {\"center\": [0, 0, 0]\n    {\"extent\": [1, 1, 1]}\n  ]\n}",
        "[\"" + std::string(300, 'a') + "\\q\"]",
        std::string(64, '[') + std::string(63, ']'),
    };
    for (const std::string& Text : Broken)
    {
        ExpectExplainedAsTheLibrary(Text);
    }
    // Every byte of a small level broken in the ways a hand-edited file breaks: cut short there,
    // or the byte replaced by another.
    const std::string Level =
        "\xEF\xBB\xBF{\"name\": \"Caf\xC3\xA9 \\u00e9\\n\", \"boxes\": [{\"extent\": [1.5, -2e3, 0]}],\r\n"
        " \"ok\": true, \"no\": false, \"none\": null, \"n\": -0.25E+1}";
    const char Replacements[] = {'x', '"', ',', ':', '{', '}',  '[',  ']',    '\\',   '0',    '1',    '.',
                                 '-', '+', 'e', 'u', ' ', '\t', '\n', '\x01', '\x7F', '\xC3', '\xA9', '\xFF'};
    for (size_t I = 0; I <= Level.size(); ++I)
    {
        ExpectExplainedAsTheLibrary(Level.substr(0, I));
        for (size_t R = 0; I < Level.size() && R < sizeof(Replacements); ++R)
        {
            std::string Text = Level;
            Text[I] = Replacements[R];
            ExpectExplainedAsTheLibrary(Text);
        }
    }
}

TEST(JsonDocument, RefusedTextsAreExplainedWithTheirPlace)
{
    FJsonDocument Document;
    const TResult<void> Twice = LevelJson::Parse("{\"a\": 1,\n \"a\": 2}", "level.json", Document);
    ASSERT_FALSE(Twice);
    EXPECT_EQ(Twice.GetError().Message, "level.json: /a: the key 'a' appears twice");
    EXPECT_EQ(Twice.GetError().Kind, EErrorKind::Invalid);
    const TResult<void> Syntax = LevelJson::Parse("{\"a\": }", "level.json", Document);
    ASSERT_FALSE(Syntax);
    const FString& Error = Syntax.GetError().Message;
    EXPECT_EQ(Error.rfind("level.json:1:7: syntax error while parsing value", 0), 0u) << Error;
    EXPECT_EQ(Syntax.GetError().Kind, EErrorKind::Invalid);
}

TEST(JsonDocument, RefusalsHaveTheirKind)
{
    struct FCase
    {
        std::string Text;
        EErrorKind Kind;
    };
    const FCase Cases[] = {
        {"{\"a\": [1, 2,]}", EErrorKind::Invalid},
        {"[1e999]", EErrorKind::Invalid},
        {"{\"a\": {\"b\": 1, \"b\": 2}}", EErrorKind::Invalid},
        {std::string(65, '[') + std::string(65, ']'), EErrorKind::Limit},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        FJsonDocument Document;
        const TResult<void> Parsed = LevelJson::Parse(Case.Text, "level.json", Document);
        ASSERT_FALSE(Parsed);
        EXPECT_EQ(Parsed.GetError().Kind, Case.Kind) << Parsed.GetError().Message;
    }
    FJsonDocument Document;
    EXPECT_TRUE(LevelJson::Parse("{\"a\": [1, 2]}", "level.json", Document));
    EXPECT_EQ(Document.Root().Find("a").Size(), 2u);
}

TEST(JsonDocument, PlacesAreTheOnesTheTextWalkFinds)
{
    // Keys with escapes (the walk of the text undoes only \", \\ and \/), a BOM, characters of
    // several bytes before the value, arrays entered in and out of order, missing keys.
    const std::string Text = "\xEF\xBB\xBF{\"a\\/b\": [10, {\"x\": 1}, [\"\xC3\xA9\", 2]],\n"
                             " \"t\\tab\": {\"in\": 3}, \"\\u0041\": 4, \"q\\\"\": 5,\n"
                             "  \"list\": [[0, 1], [2, 3], [4, 5]]}";
    const char* const Pointers[] = {
        "",        "/a~1b",     "/a~1b/0",  "/a~1b/1/x", "/a~1b/2/1", "/a~1b/2/0", "/a~1b/1/missing",
        "/a~1b/9", "/t\tab/in", "/A",       "/q\"",      "/list/2/1", "/list/0/1", "/list/1/0",
        "/list/2", "/list/x",   "/nothing", "/list/0/5",
    };
    FJsonDocument Document;
    ASSERT_TRUE(Document.Parse(Text));
    LevelJson::FPointerFinder Finder(Document, Text);
    LevelJson::FTextPositions Positions(Text);
    for (const char* Pointer : Pointers)
    {
        EXPECT_EQ(Positions.At("f", Finder.Find(Pointer)) + Pointer, LevelJson::AtPointer("f", Text, Pointer))
            << Pointer;
    }
}

TEST(JsonDocument, ReleasingALongListsEntriesKeepsTheRestReadable)
{
    // Enough entries for several chunks of slots, wide numbers and escapes among them, then
    // values after the list.
    std::string Text = "{\"before\": 1, \"list\": [";
    constexpr int Entries = 6000;
    for (int I = 0; I < Entries; ++I)
    {
        Text += (I == 0 ? "" : ", ") + std::string("{\"n\": ") + std::to_string(I) + ", \"big\": 1e300, " +
                "\"s\\u0041\": \"x\\ny\", \"v\": [1, 2, 3]}";
    }
    Text += "], \"after\": {\"k\": [\"end\", 4294967296]}}";
    FJsonDocument Document;
    ASSERT_TRUE(Document.Parse(Text));
    const LevelJson::FJsonValue List = Document.Root().Find("list");
    ASSERT_EQ(List.Size(), size_t(Entries));
    int Read = 0;
    for (LevelJson::FJsonValue Entry = List.First(); Entry;)
    {
        ASSERT_EQ(Entry.Find("n").GetInt64(), Read);
        ASSERT_EQ(Entry.Find("sA").GetString(), "x\ny");
        ASSERT_EQ(Entry.Find("v").Size(), 3u);
        const LevelJson::FJsonValue Following = Entry.Next();
        Document.Release(List, Entry);
        Entry = Following;
        ++Read;
    }
    EXPECT_EQ(Read, Entries);
    EXPECT_TRUE(Document.HasReleased());
    // The list's own slots and everything outside it stay.
    EXPECT_EQ(List.Size(), size_t(Entries));
    EXPECT_EQ(Document.Root().Find("before").GetInt64(), 1);
    const LevelJson::FJsonValue After = Document.Root().Find("after").Find("k");
    EXPECT_EQ(After.First().GetString(), "end");
    EXPECT_EQ(After.First().Next().GetUInt64(), 4294967296u);
    // Places are found by walking the text once values are released.
    LevelJson::FPointerFinder Finder(Document, Text);
    LevelJson::FTextPositions Positions(Text);
    for (const char* Pointer : {"/after/k/1", "/list/5999/v/2", "/list/0/n"})
    {
        EXPECT_EQ(Positions.At("f", Finder.Find(Pointer)) + Pointer, LevelJson::AtPointer("f", Text, Pointer))
            << Pointer;
    }
    // A value that is not a member of the container releases nothing.
    FJsonDocument Small;
    ASSERT_TRUE(Small.Parse(R"({"a": [1, 2], "b": [3]})"));
    Small.Release(Small.Root().Find("a"), Small.Root().Find("b").First());
    EXPECT_FALSE(Small.HasReleased());
}

TEST(JsonDocument, LineAndColumnLookupsInAnyOrderMatchCountingFromTheStart)
{
    // Long enough for several checkpoints, with lines, characters of several bytes and a BOM.
    std::string Text = "\xEF\xBB\xBF";
    for (int I = 0; I < 300; ++I)
    {
        Text += I % 7 == 0 ? "\n" : I % 3 == 0 ? "\xC3\xA9\xE4\xB8\xAD" : "abcdefgh";
    }
    LevelJson::FTextPositions Positions(Text);
    const size_t Offsets[] = {0, 1, 3, 4, 2000, 1023, 1027, 1028, 5, 2500, 2499, Text.size(), Text.size() + 9,
                              7};
    for (const size_t Offset : Offsets)
    {
        EXPECT_EQ(Positions.At("f", Offset), LevelJson::AtPosition("f", Text, Offset)) << Offset;
    }
}
} // namespace

TEST(JsonDocument, ScalarsPrintAsTheLibraryPrintsThem)
{
    const std::string Text = R"([null, true, false, 0, -0, 7, -5, 18446744073709551615, 18446744073709551616,
        -9223372036854775808, -9223372036854775809, 1.5, 1E+2, "a\"b"])";
    FJsonDocument Document;
    ASSERT_TRUE(Document.Parse(Text));
    const nlohmann::ordered_json Library = nlohmann::ordered_json::parse(Text);
    size_t I = 0;
    for (LevelJson::FJsonValue Element = Document.Root().First(); Element; Element = Element.Next(), ++I)
    {
        ASSERT_LT(I, Library.size());
        EXPECT_EQ(Element.Dump(), Library[I].dump()) << "element " << I;
    }
    EXPECT_EQ(I, Library.size());
}
