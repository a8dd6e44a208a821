/*
 * Checks how JSON text from a level becomes values of reflected properties, and how bad text is
 * refused. Most tests go through a fixture that owns one fresh ULevelTestProps and turns the
 * result of ApplyProperties into a plain string, empty on success, so a single comparison covers
 * both outcome and message. Refusals are kept in tables that give the exact message and the error
 * kind. The later tests leave the fixture: they check values against a class without an object,
 * and against the ranges of a real movement component.
 */
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Runner/Level/PropertyImport.h"

#include "LevelTestClasses.h"
#include "Support/TestMacros.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using ::testing::HasSubstr;

namespace
{
// gtest builds a new fixture for each test, so values set on Props in one test do not carry over
// to the next.
class PropertyImportTest : public ::testing::Test
{
protected:
    void SetUp() override { Props = NewObject<ULevelTestProps>(); }
    void TearDown() override
    {
        // The mark must come before the collection, so that this pass can already take the object.
        Props->MarkPendingKill();
        CollectGarbage();
    }

    // Builds a value as the level loader would pass it: name, raw JSON text, and the place that
    // error messages start with. Value("Count", "4") gets the place "level.json:
    // /properties/Count".
    static FPropertyValue Value(const char* Name, const char* Json)
    {
        return {Name, Json, FString("level.json: /properties/") + Name};
    }

    // Applies the values; the error message, empty on success.
    FString Apply(FPropertyValues Values)
    {
        const TResult<void> Applied = ApplyProperties(Props, Values);
        return Applied ? FString() : Applied.GetError().Message;
    }
    // Wraps a single value in a list, so it takes the same path as a group of values.
    FString Apply(const char* Name, const char* Json) { return Apply({Value(Name, Json)}); }
    // The kind of the error applying one value gives, none on success.
    std::optional<EErrorKind> ApplyKind(const char* Name, const char* Json)
    {
        const TResult<void> Applied = ApplyProperties(Props, {Value(Name, Json)});
        return Applied ? std::nullopt : std::optional(Applied.GetError().Kind);
    }

    // Valid from SetUp to TearDown.
    ULevelTestProps* Props = nullptr;
};

// A value a property refuses, with the message it gives.
struct FRefusal
{
    const char* Name;
    const char* Json;
    const char* Message; // the whole message after "level.json: /properties/"
    // Invalid covers wrong types, ranges and read-only properties, so the tables spell out only
    // NotFound for unknown names and Unsupported for object references.
    EErrorKind Kind = EErrorKind::Invalid;
};

TEST_F(PropertyImportTest, BoolsAndOneBitFields)
{
    EXPECT_EQ(Apply({Value("bFlag", "true"), Value("Record", R"({"bLit": true})")}), "");
    EXPECT_TRUE(Props->bFlag);
    EXPECT_EQ(Props->Record.bLit, 1u);
    EXPECT_EQ(Props->Record.bOn, 0u) << "the bit beside the one set stays as it was";

    // Now the neighbour starts at 1. Both bits share storage, so a write that replaced the whole
    // word instead of one bit would lose bOn here, which a neighbour at 0 might not show.
    Props->Record.bOn = 1;
    EXPECT_EQ(Apply("Record", R"({"bLit": false})"), "");
    EXPECT_EQ(Props->Record.bLit, 0u);
    EXPECT_EQ(Props->Record.bOn, 1u);
}

TEST_F(PropertyImportTest, IntegersBytesAndFloats)
{
    EXPECT_EQ(Apply({Value("Count", "-2147483648"), Value("Small", "255"), Value("Speed", "337.5")}), "");
    // Written as a subtraction because 2147483648 does not fit an int, so the minus sign would be
    // applied to a literal of another type.
    EXPECT_EQ(Props->Count, -2147483647 - 1);
    EXPECT_EQ(Props->Small, 255);
    EXPECT_FLOAT_EQ(Props->Speed, 337.5f);

    EXPECT_EQ(Apply({Value("Count", "2147483647"), Value("Speed", "3")}), "");
    EXPECT_EQ(Props->Count, 2147483647);
    EXPECT_FLOAT_EQ(Props->Speed, 3.f) << "an integer is a number too";
}

TEST_F(PropertyImportTest, EnumsByShortOrFullNameInAnyCaseOrByValue)
{
    // Values 4 and 255 have no entry, yet they are accepted: a number only has to fit the byte,
    // while a name has to match an entry.
    const std::pair<const char*, ELevelTestColor::Type> Cases[] = {
        {R"("Green")", ELevelTestColor::Green},
        {R"("ELevelTestColor::Blue")", ELevelTestColor::Blue},
        {R"("red")", ELevelTestColor::Red},
        {"2", ELevelTestColor::Blue},
        // Any byte: what a value without an entry means is up to the code that reads it.
        {"4", static_cast<ELevelTestColor::Type>(4)},
        {"255", static_cast<ELevelTestColor::Type>(255)},
    };
    for (const auto& [Json, Expected] : Cases)
    {
        SCOPED_TRACE(Json);
        // Starts from a colour other than the expected one, so that an Apply that reports success
        // without writing is caught. For "red" the start is Green, for the others Red.
        Props->Color = Expected == ELevelTestColor::Red ? ELevelTestColor::Green : ELevelTestColor::Red;
        EXPECT_EQ(Apply("Color", Json), "");
        EXPECT_EQ(Props->Color.GetValue(), Expected);
    }
}

TEST_F(PropertyImportTest, NamesStringsAndTexts)
{
    // Raw strings keep the backslashes, so the JSON reader is the one that turns \" into a quote.
    EXPECT_EQ(Apply({Value("Tag", R"("Lift_Top")"), Value("Label", R"("crate \"A\"")"),
                     Value("Caption", R"("Grüße")")}),
              "");
    EXPECT_EQ(Props->Tag.ToString(), "Lift_Top");
    EXPECT_EQ(Props->Label, "crate \"A\"");
    EXPECT_EQ(Props->Caption.ToString(), "Grüße");
}

TEST_F(PropertyImportTest, RecordsByFieldNameKeepTheFieldsLeftOut)
{
    Props->Where = {1.f, 2.f, 3.f};
    // Only Z is named, so X and Y must keep 1 and 2. The tolerance of 0 in the check makes the
    // comparison exact.
    EXPECT_EQ(Apply("Where", R"({"Z": 50})"), "");
    EXPECT_VECTOR_NEAR(Props->Where, FVector(1.f, 2.f, 50.f), 0.f);

    // Roll is not given and must stay at 0. The keys come in a different order from the fields,
    // which shows that they are matched by name and not by position.
    EXPECT_EQ(Apply("Facing", R"({"Yaw": 90, "pitch": -10})"), "") << "field names ignore case";
    EXPECT_ROTATOR_NEAR(Props->Facing, FRotator(-10.f, 90.f, 0.f), 0.f);
}

TEST_F(PropertyImportTest, RecordsAsArraysOfEveryFieldInOrder)
{
    EXPECT_EQ(Apply({Value("Where", "[100, -200, 300.5]"), Value("Facing", "[10, 20, 30]")}), "");
    EXPECT_VECTOR_NEAR(Props->Where, FVector(100.f, -200.f, 300.5f), 0.f);
    EXPECT_ROTATOR_NEAR(Props->Facing, FRotator(10.f, 20.f, 30.f), 0.f) << "[pitch, yaw, roll]";
}

TEST_F(PropertyImportTest, NestedRecords)
{
    // Offset uses the array form inside a record in object form: the two forms can be mixed at
    // different depths.
    EXPECT_EQ(Apply("Record", R"({"Label": "top", "Offset": [0, 0, 300], "bOn": true, "Counts": [3, 2, 1]})"),
              "");
    EXPECT_EQ(Props->Record.Label, "top");
    EXPECT_VECTOR_NEAR(Props->Record.Offset, FVector(0.f, 0.f, 300.f), 0.f);
    EXPECT_EQ(Props->Record.bOn, 1u);
    EXPECT_EQ(Props->Record.Counts, (TArray<int32>{3, 2, 1}));
}

TEST_F(PropertyImportTest, RecordsWithATextFormAreWrittenAsTheirText)
{
    EXPECT_EQ(Apply({Value("Key", R"("SpaceBar")"),
                     Value("Keys", R"(["LeftMouseButton", "Gamepad_RightTrigger"])")}),
              "");
    EXPECT_EQ(Props->Key.GetFName().ToString(), "SpaceBar");
    // Guards the index below.
    ASSERT_EQ(Props->Keys.size(), 2u);
    EXPECT_EQ(Props->Keys[1].GetFName().ToString(), "Gamepad_RightTrigger");
}

TEST_F(PropertyImportTest, ArraysReplaceTheWholeArray)
{
    // Starts longer than the new value, so an import that only overwrote the first elements would
    // leave [1, 2, 9, 9].
    Props->Numbers = {9, 9, 9, 9};
    EXPECT_EQ(Apply("Numbers", "[1, 2]"), "");
    EXPECT_EQ(Props->Numbers, (TArray<int32>{1, 2}));
    // An empty array is a value like any other: it clears the property and does not mean "leave as
    // it is".
    EXPECT_EQ(Apply("Numbers", "[]"), "");
    EXPECT_TRUE(Props->Numbers.empty());

    // The elements use different record forms. The second names only Y and must come out as (0, 5,
    // 0), taking nothing from the element before it.
    EXPECT_EQ(Apply("Points", R"([[1, 2, 3], {"Y": 5}])"), "");
    ASSERT_EQ(Props->Points.size(), 2u);
    EXPECT_VECTOR_NEAR(Props->Points[0], FVector(1.f, 2.f, 3.f), 0.f);
    EXPECT_VECTOR_NEAR(Props->Points[1], FVector(0.f, 5.f, 0.f), 0.f) << "a new element starts from zero";
}

TEST_F(PropertyImportTest, FixedArraysTakeExactlyTheirElements)
{
    // The elements start at 1, so the values checked below can only come from the import.
    EXPECT_EQ(Apply("Levels", "[0.5, 0.25, 2]"), "");
    EXPECT_FLOAT_EQ(Props->Levels[0], 0.5f);
    EXPECT_FLOAT_EQ(Props->Levels[2], 2.f);
}

TEST_F(PropertyImportTest, PropertyNamesIgnoreCaseAndEditorOnlyPropertiesMayBeSet)
{
    // EditOnly has CPF_Edit without CPF_BlueprintVisible, and either flag is enough to make a
    // property settable.
    EXPECT_EQ(Apply({Value("count", "4"), Value("EditOnly", "5")}), "");
    EXPECT_EQ(Props->Count, 4);
    EXPECT_EQ(Props->EditOnly, 5);
}

TEST_F(PropertyImportTest, WrongValuesAreRefusedWithTheirPlace)
{
    // The place grows with the depth of the fault: Record/Counts/1 is the second element of an
    // array inside a record, counted from 0. A number of the wrong sort and one out of range get
    // different messages: 1.5 is "expected an integer", 2147483648 is "out of range".
    // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if it were
    // read as signed, so it must be refused with its digits intact. 1e39 is a valid double but
    // above the largest float, about 3.4e38.
    const FRefusal Cases[] = {
        {"bFlag", "1", "bFlag: expected true or false (got number)"},
        {"Small", "256", "Small: integer 256 is out of range: expected an integer from 0 to 255"},
        {"Small", "-1", "Small: integer -1 is out of range: expected an integer from 0 to 255"},
        {"Count", "2147483648",
         "Count: integer 2147483648 is out of range: expected an integer from -2147483648 to 2147483647"},
        {"Count", "1.5", "Count: expected an integer from -2147483648 to 2147483647 (got number)"},
        {"Count", R"("4")", "Count: expected an integer from -2147483648 to 2147483647 (got string)"},
        {"Count", "18446744073709551615",
         "Count: integer 18446744073709551615 is out of range: expected an integer from -2147483648 to "
         "2147483647"},
        {"Speed", "1e39", "Speed: number 1e+39 is out of range for a float"},
        {"Speed", "null", "Speed: expected a number (got null)"},
        {"Color", R"("Purple")",
         "Color: 'Purple' is not an entry of ELevelTestColor (entries: Red = 0, Green = 1, Blue = 2, "
         "ELevelTestColor_MAX = 3)",
         EErrorKind::NotFound},
        {"Color", "256", "Color: integer 256 is out of range: expected an integer from 0 to 255"},
        {"Color", "true", "Color: expected an entry of ELevelTestColor, by name or value (got boolean)"},
        {"Tag", "7", "Tag: expected a string (got number)"},
        {"Caption", "[]", "Caption: expected a string (got array)"},
        {"Where", "[1, 2]", "Where: expected an array of the 3 fields of Vector (fields: X, Y, Z) (got 2)"},
        {"Where", R"({"X": 1, "W": 2})", "Where/W: unknown field 'W' of Vector (fields: X, Y, Z)",
         EErrorKind::NotFound},
        {"Where", R"({"Z": "up"})", "Where/Z: expected a number (got string)"},
        {"Where", "5",
         "Where: expected a Vector: an object by field name or an array of its fields (fields: X, Y, Z) "
         "(got number)"},
        {"Record", R"({"Offset": {"X": false}})", "Record/Offset/X: expected a number (got boolean)"},
        {"Record", R"({"Counts": [1, "two"]})",
         "Record/Counts/1: expected an integer from -2147483648 to 2147483647 (got string)"},
        {"Record", R"({"Lable": "x"})",
         "Record/Lable: unknown field 'Lable' of LevelTestRecord (did you mean 'Label'?) (fields: Label, "
         "Offset, bOn, bLit, Counts)",
         EErrorKind::NotFound},
        {"Key", "32", "Key: expected a Key written as a string (got number)"},
        {"Numbers", R"({"0": 1})", "Numbers: expected an array of int32 (got object)"},
        {"Points", R"([[1, 2, 3], [4]])",
         "Points/1: expected an array of the 3 fields of Vector (fields: X, Y, Z) (got 1)"},
        {"Levels", "[1, 2]", "Levels: expected an array of 3 values (got 2)"},
        {"Levels", "[1, 2, 3, 4]", "Levels: expected an array of 3 values (got 4)"},
        {"Levels", "1", "Levels: expected an array of 3 values (got number)"},
        {"Other", "null", "Other: object references (object:Object) cannot be set from a level file",
         EErrorKind::Unsupported},
        {"WeakOther", R"("/Game/Crate")",
         "WeakOther: object references (weak:Object) cannot be set from a level file",
         EErrorKind::Unsupported},
    };
    for (const FRefusal& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Name) + " = " + Case.Json);
        // EXPECT rather than ASSERT, so one wrong message does not hide the cases after it.
        EXPECT_EQ(Apply(Case.Name, Case.Json), FString("level.json: /properties/") + Case.Message);
        // Applies the value a second time, since Apply returns only the message. That is harmless
        // here because a refused value writes nothing.
        EXPECT_EQ(ApplyKind(Case.Name, Case.Json), Case.Kind);
    }
}

TEST_F(PropertyImportTest, PropertiesALevelMayNotSet)
{
    // These values are well formed, so each refusal comes from the name or the flags. Cuont is
    // close enough to Count to earn a suggestion, while Nothing gets none.
    const FRefusal Cases[] = {
        {"Cuont", "1", "Cuont: class 'LevelTestProps' has no property 'Cuont' (did you mean 'Count'?)",
         EErrorKind::NotFound},
        {"Nothing", "1", "Nothing: class 'LevelTestProps' has no property 'Nothing'", EErrorKind::NotFound},
        {"ReadOnlyCount", "1", "ReadOnlyCount: property 'ReadOnlyCount' of 'LevelTestProps' is read-only"},
        {"EditConstCount", "1", "EditConstCount: property 'EditConstCount' of 'LevelTestProps' is read-only"},
        {"Hidden", "1",
         "Hidden: property 'Hidden' of 'LevelTestProps' is not editable (neither CPF_Edit nor "
         "CPF_BlueprintVisible)"},
    };
    for (const FRefusal& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Apply(Case.Name, Case.Json), FString("level.json: /properties/") + Case.Message);
        EXPECT_EQ(ApplyKind(Case.Name, Case.Json), Case.Kind);
    }
    // The refused 1 must not have been stored on the way to the error.
    EXPECT_EQ(Props->ReadOnlyCount, 0);
    EXPECT_EQ(Props->Hidden, 0);
}

TEST_F(PropertyImportTest, APropertyGivenTwiceIsRefused)
{
    // Names ignore case, so both values aim at Count. The error stands at the second one: its
    // place keeps the spelling COUNT, and the text uses the registered name.
    EXPECT_EQ(Apply({Value("Count", "1"), Value("COUNT", "2")}),
              "level.json: /properties/COUNT: property 'Count' is given twice");
    // The first value was fine by itself but must not be kept either.
    EXPECT_EQ(Props->Count, 0);
}

TEST_F(PropertyImportTest, AllOrNothing)
{
    // Set away from the defaults, so that a reset to the defaults would be noticed as well as a
    // write.
    Props->Count = 7;
    Props->Where = {1.f, 1.f, 1.f};
    Props->Numbers = {1};
    // The bad value comes last. An import that wrote as it went would already have stored 8, (5,
    // 1, 1) and [2, 3] before it met "fast", so the values have to be checked before the first
    // write.
    const FString Error = Apply({Value("Count", "8"), Value("Where", R"({"X": 5})"),
                                 Value("Numbers", "[2, 3]"), Value("Speed", "\"fast\"")});
    EXPECT_EQ(Error, "level.json: /properties/Speed: expected a number (got string)");
    EXPECT_EQ(Props->Count, 7) << "nothing is written when any value is refused";
    EXPECT_VECTOR_NEAR(Props->Where, FVector(1.f, 1.f, 1.f), 0.f);
    EXPECT_EQ(Props->Numbers, TArray<int32>{1});
}

TEST_F(PropertyImportTest, MalformedValueTextAndNoObject)
{
    // Compares only the start of the message, so the test does not depend on how the JSON reader
    // words the details.
    EXPECT_THAT(Apply("Count", "{1"),
                HasSubstr("level.json: /properties/Count: the value is not valid JSON"));
    // Without an object the fault belongs to the call and not to a value, so the message carries
    // no place.
    const TResult<void> Applied = ApplyProperties(nullptr, {Value("Count", "1")});
    ASSERT_FALSE(Applied);
    EXPECT_EQ(Applied.GetError().Message, "no object to set properties on");
    EXPECT_EQ(Applied.GetError().Kind, EErrorKind::Invalid);
}

TEST(PropertyCheck, ChecksValuesAgainstAClassWithoutAnObject)
{
    const UClass& Class = *ULevelTestProps::StaticClass();
    // The place is free text chosen by the caller, and errors put it in front unchanged.
    EXPECT_TRUE(
        CheckPropertyValues(Class, {{"Count", "3", "a.json: /x"}, {"Where", "[1, 2, 3]", "a.json: /y"}}));
    // The path inside the value is added to the caller's place: "a.json: /y" becomes "a.json:
    // /y/Q".
    const TResult<void> UnknownField = CheckPropertyValues(Class, {{"Where", R"({"Q": 1})", "a.json: /y"}});
    ASSERT_FALSE(UnknownField);
    EXPECT_EQ(UnknownField.GetError().Message, "a.json: /y/Q: unknown field 'Q' of Vector (fields: X, Y, Z)");
    EXPECT_EQ(UnknownField.GetError().Kind, EErrorKind::NotFound);
    // Having nothing to check counts as success.
    EXPECT_TRUE(CheckPropertyValues(Class, {}));
}

TEST(PropertyCheck, WritableMeansShownAndNotReadOnly)
{
    const UClass& Class = *ULevelTestProps::StaticClass();
    // One row for each mix of flags: both, edit only, script read-only, editor read-only, none.
    const std::pair<const char*, bool> Cases[] = {
        {"Count", true},           {"EditOnly", true}, {"ReadOnlyCount", false},
        {"EditConstCount", false}, {"Hidden", false},
    };
    for (const auto& [Name, bWritable] : Cases)
    {
        SCOPED_TRACE(Name);
        // The lookup result is dereferenced unchecked, so a name in the table must be a registered
        // property.
        EXPECT_EQ(IsWritableFromLevel(*Class.FindPropertyByName(Name)), bWritable);
    }
}
} // namespace

// Level files meet the same ranges as scripts (Engine/World/WorldRange.h): a movement value
// beyond its range is refused with the range named, and the property keeps its value.
TEST(PropertyImportRanges, MovementValuesBeyondTheWorldsRangesAreRefused)
{
    auto* Movement = NewObject<UCharacterMovementComponent>();
    // These numbers all fit a float, so it is the property's own range that refuses them and not
    // the float limit. For Velocity the place names the component at fault, Z, although X and Y
    // are fine.
    const FRefusal Cases[] = {
        {"GravityScale", "-3e38",
         "GravityScale: number -3e+38 is out of range: expected a factor from -1000 to 1000"},
        {"MaxWalkSpeed", "2e6",
         "MaxWalkSpeed: number 2000000.0 is out of range: expected a speed in cm/s from -1048576 to 1048576"},
        {"MaxAcceleration", "1e30",
         "MaxAcceleration: number 1e+30 is out of range: expected an acceleration in cm/s² from -16777216 to "
         "16777216"},
        {"Velocity", "[0, 0, 3e38]",
         "Velocity/Z: number 3.00000001e+38 is out of range: expected a speed in cm/s from -1048576 to "
         "1048576"},
    };
    for (const FRefusal& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const TResult<void> Applied = ApplyProperties(
            Movement, {{Case.Name, Case.Json, FString("level.json: /properties/") + Case.Name}});
        ASSERT_FALSE(Applied);
        EXPECT_EQ(Applied.GetError().Message, FString("level.json: /properties/") + Case.Message);
    }
    // After four refusals the component must still hold what it was created with: a scale of 1 and
    // no velocity.
    EXPECT_FLOAT_EQ(Movement->GravityScale, 1.f);
    EXPECT_EQ(Movement->Velocity, FVector::ZeroVector());
    // The limits themselves are allowed: -1000 for the scale, and 1048576 with either sign for a
    // velocity component. 1048576 is 2 to the power of 20, which a float holds exactly, so the
    // comparison below can be exact.
    EXPECT_TRUE(ApplyProperties(
        Movement, {{"GravityScale", "-1000", "level.json: /properties/GravityScale"},
                   {"Velocity", "[1048576, 0, -1048576]", "level.json: /properties/Velocity"}}));
    EXPECT_FLOAT_EQ(Movement->GravityScale, -1000.f);
    EXPECT_EQ(Movement->Velocity, FVector(1048576.f, 0.f, -1048576.f));
    // This test has no fixture, so it releases its object itself, in the same order as TearDown
    // above.
    Movement->MarkPendingKill();
    CollectGarbage();
}
