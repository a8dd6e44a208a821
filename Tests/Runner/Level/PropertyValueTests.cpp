// The property value core under each format: every kind read from level JSON, ini text and Lua,
// what each accepts and the kind of each refusal, and every kind written by each writer and
// read back.

#include "Engine/Config/PropertyText.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/PropertyValue.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/Script/ScriptValue.h"
#include "LevelTestClasses.h"
#include "Runner/Level/PropertyJson.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <optional>

namespace
{
enum class EFormat
{
    Json,
    Ini,
    Lua,
};

const char* FormatName(EFormat Format)
{
    return Format == EFormat::Json ? "json" : Format == EFormat::Ini ? "ini" : "lua";
}

const FProperty& PropertyOf(const char* Name)
{
    const FProperty* Property = ULevelTestProps::StaticClass()->FindPropertyByName(Name);
    UMBRIX_CHECK(Property != nullptr, "test property missing");
    return *Property;
}

class PropertyValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Props = NewObject<ULevelTestProps>();
        State = std::make_unique<FScriptState>();
        L = State->GetLuaState();
        ScriptObject::PushObject(L, Props);
        lua_setglobal(L, "props");
    }
    void TearDown() override
    {
        State.reset();
        Props->MarkPendingKill();
        CollectGarbage();
    }

    // Reads Input in Format into Value (an element for ini, which keeps fixed arrays apart).
    TResult<void> ReadIn(EFormat Format, const FProperty& Property, void* Value, const std::string& Input)
    {
        switch (Format)
        {
        case EFormat::Json:
            return PropertyJson::Read(Property, Value, nlohmann::ordered_json::parse(Input));
        case EFormat::Ini:
            return PropertyText::Read(Property, Value, Input);
        case EFormat::Lua:
        {
            const int Top = lua_gettop(L);
            if (luaL_dostring(L, ("return " + Input).c_str()) != LUA_OK)
            {
                ADD_FAILURE() << lua_tostring(L, -1);
                lua_settop(L, Top);
                return TResult<void>::Error(EErrorKind::Invalid, "bad Lua");
            }
            TResult<void> Result = ScriptValue::Read(L, -1, Property, Value);
            EXPECT_EQ(lua_gettop(L), Top + 1) << "the reader leaves the stack as it found it";
            lua_settop(L, Top);
            return Result;
        }
        }
        return TResult<void>::Error(EErrorKind::Invalid, "no format");
    }

    ULevelTestProps* Props = nullptr;
    std::unique_ptr<FScriptState> State;
    lua_State* L = nullptr;
};

// One value read by one format: read, with the JSON of what was stored (null: not compared), or
// refused with the error kind.
struct FReadCase
{
    const char* Property;
    EFormat Format;
    const char* Input;
    std::optional<EErrorKind> Refusal;
    const char* Stored = nullptr;
};

constexpr auto Json = EFormat::Json;
constexpr auto Ini = EFormat::Ini;
constexpr auto Lua = EFormat::Lua;
constexpr std::optional<EErrorKind> Reads;
constexpr std::optional<EErrorKind> Invalid = EErrorKind::Invalid;
constexpr std::optional<EErrorKind> NotFound = EErrorKind::NotFound;
constexpr std::optional<EErrorKind> Unsupported = EErrorKind::Unsupported;

TEST_F(PropertyValueTest, EveryKindInEveryFormat)
{
    const FReadCase Cases[] = {
        // bool
        {"bFlag", Json, "true", Reads, "true"},
        {"bFlag", Json, "1", Invalid},
        {"bFlag", Ini, "yes", Reads, "true"},
        {"bFlag", Ini, "2", Invalid},
        {"bFlag", Lua, "true", Reads, "true"},
        {"bFlag", Lua, "1", Invalid},
        // uint8
        {"Small", Json, "255", Reads, "255"},
        {"Small", Json, "256", Invalid},
        {"Small", Ini, "+7", Reads, "7"},
        {"Small", Ini, "-1", Invalid},
        {"Small", Lua, "7.0", Reads, "7"},
        {"Small", Lua, "1.5", Invalid},
        // int32
        {"Count", Json, "-2147483648", Reads, "-2147483648"},
        {"Count", Json, "18446744073709551615", Invalid},
        {"Count", Ini, "2147483647", Reads, "2147483647"},
        {"Count", Ini, "99999999999999999999", Invalid},
        {"Count", Ini, "12abc", Invalid},
        {"Count", Lua, "-3", Reads, "-3"},
        {"Count", Lua, "2^31", Invalid},
        {"Count", Lua, "'3'", Invalid},
        // enum byte: any value 0-255 and the entries' names in every format
        {"Color", Json, R"("green")", Reads, "1"},
        {"Color", Json, R"("ELevelTestColor::Blue")", Reads, "2"},
        {"Color", Json, "200", Reads, "200"},
        {"Color", Json, R"("Purple")", NotFound},
        {"Color", Json, "256", Invalid},
        {"Color", Json, "1.5", Invalid},
        {"Color", Ini, "Blue", Reads, "2"},
        {"Color", Ini, "200", Reads, "200"},
        {"Color", Ini, "Purple", NotFound},
        {"Color", Ini, "300", Invalid},
        {"Color", Lua, "'Green'", Reads, "1"},
        {"Color", Lua, "200", Reads, "200"},
        {"Color", Lua, "'Purple'", NotFound},
        {"Color", Lua, "true", Invalid},
        // float: finite and within the float range everywhere
        {"Speed", Json, "337.5", Reads, "337.5"},
        {"Speed", Json, "3", Reads, "3.0"},
        {"Speed", Json, "1e39", Invalid},
        {"Speed", Ini, "0.5f", Reads, "0.5"},
        {"Speed", Ini, "inf", Invalid},
        {"Speed", Ini, "nan", Invalid},
        {"Speed", Ini, "1e39", Invalid},
        {"Speed", Ini, "1e400", Invalid},
        {"Speed", Lua, "-2.25", Reads, "-2.25"},
        {"Speed", Lua, "0/0", Invalid},
        {"Speed", Lua, "-math.huge", Invalid},
        {"Speed", Lua, "-1e39", Invalid},
        {"Speed", Lua, "'1'", Invalid},
        // name, string, text
        {"Tag", Json, R"("Lift_Top")", Reads, R"("Lift_Top")"},
        {"Tag", Json, "7", Invalid},
        {"Tag", Ini, "Lift_Top", Reads, R"("Lift_Top")"},
        {"Tag", Lua, "5", Invalid},
        {"Label", Ini, R"x("a, (b)")x", Reads, R"x("a, (b)")x"},
        {"Label", Ini, R"("unterminated)", Invalid},
        {"Label", Lua, "'x'", Reads, R"("x")"},
        {"Caption", Json, R"("Grüße")", Reads, R"("Grüße")"},
        {"Caption", Lua, "{}", Invalid},
        // records: by field or every field in order
        {"Where", Json, R"({"z": 50})", Reads, R"({"X":0.0,"Y":0.0,"Z":50.0})"},
        {"Where", Json, "[1, 2, 3]", Reads, R"({"X":1.0,"Y":2.0,"Z":3.0})"},
        {"Where", Json, "[1, 2]", Invalid},
        {"Where", Json, R"({"W": 1})", NotFound},
        {"Where", Json, R"({"x": 1, "X": 2})", Invalid},
        {"Where", Ini, "(X=1,Y=2,Z=3)", Reads, R"({"X":1.0,"Y":2.0,"Z":3.0})"},
        {"Where", Ini, "(1,2,3)", Reads, R"({"X":1.0,"Y":2.0,"Z":3.0})"},
        {"Where", Ini, "(1,2)", Invalid},
        {"Where", Ini, "(W=1)", NotFound},
        {"Where", Ini, "(X=1", Invalid},
        {"Where", Lua, "{Z = 50}", Reads, R"({"X":0.0,"Y":0.0,"Z":50.0})"},
        {"Where", Lua, "{1, 2, 3}", Reads, R"({"X":1.0,"Y":2.0,"Z":3.0})"},
        {"Where", Lua, "{1, 2}", Invalid},
        {"Where", Lua, "{W = 1}", NotFound},
        {"Where", Lua, "{X = 1, [1] = 2}", NotFound},
        {"Where", Lua, "5", Invalid},
        {"Record", Json, R"({"bLit": true, "Counts": [1, 2]})", Reads,
         R"({"Counts":[1,2],"Label":"","Offset":{"X":0.0,"Y":0.0,"Z":0.0},"bLit":true,"bOn":false})"},
        {"Record", Ini, "(bLit=True,Counts=(1,2),Offset=(0,0,5))", Reads,
         R"({"Counts":[1,2],"Label":"","Offset":{"X":0.0,"Y":0.0,"Z":5.0},"bLit":true,"bOn":false})"},
        {"Record", Lua, "{bOn = true, Counts = {3}}", Reads,
         R"({"Counts":[3],"Label":"","Offset":{"X":0.0,"Y":0.0,"Z":0.0},"bLit":false,"bOn":true})"},
        {"Record", Lua, "{Counts = {1, 'x'}}", Invalid},
        // records with a text form
        {"Key", Json, R"("SpaceBar")", Reads, R"("SpaceBar")"},
        {"Key", Json, "32", Invalid},
        {"Key", Ini, "SpaceBar", Reads, R"("SpaceBar")"},
        {"Key", Lua, "'SpaceBar'", Reads, R"("SpaceBar")"},
        {"Key", Lua, "3", Invalid},
        // dynamic arrays
        {"Numbers", Json, "[1, 2]", Reads, "[1,2]"},
        {"Numbers", Json, R"({"0": 1})", Invalid},
        {"Numbers", Ini, "(1,2)", Reads, "[1,2]"},
        {"Numbers", Ini, "()", Reads, "[]"},
        {"Numbers", Ini, "(1,x)", Invalid},
        {"Numbers", Lua, "{1, 2}", Reads, "[1,2]"},
        {"Numbers", Lua, "{a = 1}", Invalid},
        {"Points", Json, R"([[1, 2, 3], {"Y": 5}])", Reads,
         R"([{"X":1.0,"Y":2.0,"Z":3.0},{"X":0.0,"Y":5.0,"Z":0.0}])"},
        {"Points", Ini, "((1,2,3),(Y=5))", Reads, R"([{"X":1.0,"Y":2.0,"Z":3.0},{"X":0.0,"Y":5.0,"Z":0.0}])"},
        {"Points", Lua, "{{1, 2, 3}, {Y = 5}}", Reads,
         R"([{"X":1.0,"Y":2.0,"Z":3.0},{"X":0.0,"Y":5.0,"Z":0.0}])"},
        // fixed arrays (ini keeps each element on a line of its own: one element is read)
        {"Levels", Json, "[0.5, 0.25, 2]", Reads, "[0.5,0.25,2.0]"},
        {"Levels", Json, "[1, 2]", Invalid},
        {"Levels", Ini, "0.5", Reads, "[0.5,0.0,0.0]"},
        {"Levels", Lua, "{1, 2, 3}", Reads, "[1.0,2.0,3.0]"},
        {"Levels", Lua, "{1, 2}", Invalid},
        // object references: only where the format holds them
        {"Other", Json, "null", Unsupported},
        {"Other", Ini, "None", Unsupported},
        {"Other", Lua, "nil", Reads, "null"},
        {"Other", Lua, "props", Reads},
        {"Other", Lua, "5", Invalid},
        {"WeakOther", Json, R"("/Game/Crate")", Unsupported},
        {"WeakOther", Lua, "props", Reads},
    };
    for (const FReadCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(FormatName(Case.Format)) + ": " + Case.Property + " <- " + Case.Input);
        const FProperty& Property = PropertyOf(Case.Property);
        PropertyValue::FScratchValue Value(Property);
        const TResult<void> Result = ReadIn(Case.Format, Property, Value.Get(), Case.Input);
        if (Case.Refusal)
        {
            ASSERT_FALSE(Result.IsOk());
            EXPECT_EQ(Result.GetError().Kind, *Case.Refusal) << Result.GetError().Message;
            EXPECT_NE(Result.GetError().Message, "");
            continue;
        }
        ASSERT_TRUE(Result.IsOk()) << Result.GetError().Message;
        if (Case.Stored != nullptr)
        {
            EXPECT_EQ(PropertyJson::Write(Property, Value.Get()).dump(), Case.Stored);
        }
    }
}

TEST_F(PropertyValueTest, RefusalsNameThePlaceInsideTheValueInEachFormatsWords)
{
    const std::tuple<const char*, EFormat, const char*, const char*> Cases[] = {
        {"Record", Json, R"({"Offset": {"Y": "up"}})", "/Offset/Y: expected a number (got string)"},
        {"Record", Ini, "(Offset=(Y=up))", "field 'Offset': field 'Y': expected a number, got 'up'"},
        {"Record", Lua, "{Offset = {Y = 'up'}}", "field 'Offset': field 'Y': expects a number, got string"},
        {"Points", Json, R"([[1, 2, 3], [1, "x", 3]])", "/1/1: expected a number (got string)"},
        {"Points", Ini, "((1,2,3),(1,x,3))", "element 1: field 'Y': expected a number, got 'x'"},
        {"Points", Lua, "{{1, 2, 3}, {1, 'x', 3}}", "element 2: field 'Y': expects a number, got string"},
        {"Speed", Ini, "nan", "'nan' is not a finite number"},
        {"Record", Ini, "(Offset=(1,1e39,0))", "field 'Offset': field 'Y': '1e39' is not a finite number"},
        {"Record", Lua, "{Offset = {1, 1e39, 0}}",
         "field 'Offset': field 'Y': expects a finite number in the range of a float, got number 1e+39"},
        {"Color", Ini, "Purple", "'Purple' is not an entry of enum 'ELevelTestColor'"},
    };
    for (const auto& [Name, Format, Input, Message] : Cases)
    {
        SCOPED_TRACE(std::string(FormatName(Format)) + ": " + Name + " <- " + Input);
        const FProperty& Property = PropertyOf(Name);
        PropertyValue::FScratchValue Value(Property);
        const TResult<void> Result = ReadIn(Format, Property, Value.Get(), Input);
        ASSERT_FALSE(Result.IsOk());
        EXPECT_EQ(Result.GetError().Message, Message);
    }
}

TEST_F(PropertyValueTest, EveryWriterWritesWhatItsReaderReadsBack)
{
    Props->bFlag = true;
    Props->Small = 9;
    Props->Color = static_cast<ELevelTestColor::Type>(200);
    Props->Count = -12;
    Props->Speed = 0.1f;
    Props->Tag = FName("Lift_Top");
    Props->Label = "a, \"b\" (c)";
    Props->Caption = FText::FromString("Grüße");
    Props->Where = FVector(1.f, -2.f, 3.5f);
    Props->Facing = FRotator(10.f, 20.f, 30.f);
    Props->Key = FKey("SpaceBar");
    Props->Record.Label = "x=y";
    Props->Record.bLit = 1;
    Props->Record.Counts = {3, 2};
    Props->Numbers = {1, 2, 3};
    Props->Points = {FVector(1.f, 2.f, 3.f)};
    Props->Keys = {FKey("LeftMouseButton")};
    Props->Levels[1] = 0.25f;
    Props->Other = Props;
    const char* const Names[] = {"bFlag",   "Small",   "Color", "Count",  "Speed", "Tag",
                                 "Label",   "Caption", "Where", "Facing", "Key",   "Record",
                                 "Numbers", "Points",  "Keys",  "Levels", "Other"};
    for (const char* Name : Names)
    {
        const FProperty& Property = PropertyOf(Name);
        const void* Stored = Property.ContainerPtrToValuePtr(Props);
        for (const EFormat Format : {Json, Ini, Lua})
        {
            SCOPED_TRACE(std::string(FormatName(Format)) + ": " + Name);
            if (Format != Lua && PropertyValue::IsObjectReference(Property))
            {
                continue; // files hold no references
            }
            PropertyValue::FScratchValue Back(Property);
            TResult<void> Read = TResult<void>::Ok();
            if (Format == Json)
            {
                Read = PropertyJson::Read(
                    Property, Back.Get(),
                    nlohmann::ordered_json::parse(PropertyJson::Write(Property, Stored).dump()));
            }
            else if (Format == Ini)
            {
                for (int32 I = 0; I < Property.GetArrayDim() && Read.IsOk(); ++I)
                {
                    const size_t Offset =
                        static_cast<size_t>(I) * static_cast<size_t>(Property.GetElementSize());
                    Read = PropertyText::Read(
                        Property, static_cast<uint8*>(Back.Get()) + Offset,
                        PropertyText::Export(Property, static_cast<const uint8*>(Stored) + Offset));
                }
            }
            else
            {
                ScriptValue::Push(L, Property, Stored);
                Read = ScriptValue::Read(L, -1, Property, Back.Get());
                lua_pop(L, 1);
            }
            ASSERT_TRUE(Read.IsOk()) << Read.GetError().Message;
            EXPECT_TRUE(Property.Identical(Back.Get(), Stored));
        }
    }
}

TEST_F(PropertyValueTest, EachWriterKeepsItsOwnSyntax)
{
    Props->Color = ELevelTestColor::Blue;
    Props->Where = FVector(1.f, 2.f, 3.f);
    Props->Record.Label = "a";
    Props->Record.Counts = {1};
    const auto At = [this](const char* Name) { return PropertyOf(Name).ContainerPtrToValuePtr(Props); };
    EXPECT_EQ(PropertyText::Export(PropertyOf("Color"), At("Color")), "Blue");
    EXPECT_EQ(PropertyJson::Write(PropertyOf("Color"), At("Color")).dump(), "2");
    EXPECT_EQ(PropertyText::Export(PropertyOf("Where"), At("Where")), "(X=1.0,Y=2.0,Z=3.0)");
    EXPECT_EQ(PropertyText::Export(PropertyOf("Record"), At("Record")),
              R"((Label="a",Offset=(X=0.0,Y=0.0,Z=0.0),bOn=False,bLit=False,Counts=(1)))");
    Props->Color = static_cast<ELevelTestColor::Type>(200);
    EXPECT_EQ(PropertyText::Export(PropertyOf("Color"), At("Color")), "200") << "a value without an entry";

    ScriptValue::Push(L, PropertyOf("Where"), At("Where"));
    lua_setglobal(L, "where");
    ASSERT_EQ(luaL_dostring(L, "return where.X == 1 and where.Z == 3 and #where == 0"), LUA_OK);
    EXPECT_TRUE(lua_toboolean(L, -1)) << "a record pushes as a table by field name";
    lua_pop(L, 1);
}

TEST(EnumNames, FullShortAndWithoutTheSharedPrefix)
{
    const UEnum Plain(FName("ETestPlainEnum"), nullptr,
                      {{FName("TPE_Walking"), 1}, {FName("TPE_Falling"), 3}, {FName("TPE_MAX"), 4}});
    EXPECT_EQ(Plain.GetSharedPrefix(), "TPE_");
    EXPECT_EQ(Plain.FindIndexByAnyName("TPE_Falling"), 1);
    EXPECT_EQ(Plain.FindIndexByAnyName("falling"), 1);
    EXPECT_EQ(Plain.FindIndexByAnyName("Swimming"), INDEX_NONE);
    const UEnum& Namespaced = *StaticEnum<ELevelTestColor::Type>();
    EXPECT_EQ(Namespaced.GetSharedPrefix(), "");
    EXPECT_EQ(Namespaced.FindIndexByAnyName("ELevelTestColor::Green"), 1);
    EXPECT_EQ(Namespaced.FindIndexByAnyName("BLUE"), 2);
    const UEnum Mixed(FName("ETestMixedEnum"), nullptr, {{FName("A_One"), 0}, {FName("B_Two"), 1}});
    EXPECT_EQ(Mixed.GetSharedPrefix(), "");
    EXPECT_EQ(Mixed.FindIndexByAnyName("One"), INDEX_NONE);
}
} // namespace
