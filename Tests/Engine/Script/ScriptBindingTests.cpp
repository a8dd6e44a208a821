// Values, properties and function calls through the registry, as scripts see them.

#include "Engine/Object/Package.h"
#include "Engine/Script/ScriptFunction.h"
#include "Engine/Script/ScriptObject.h"
#include "ScriptTestContext.h"
#include "Support/TestMacros.h"

#include <lua.hpp>

namespace
{
// One write and the read that follows it, both pasted into a Lua chunk as source text. The two are
// kept apart because a value may come back in another form: "3.0" written to Count reads as 3, and
// 'Auto' written to Mode reads as 2.
struct FRoundTrip
{
    const char* Property;
    const char* Written;  // a Lua expression
    const char* ReadBack; // what reading the property gives afterwards
};
} // namespace

TEST_F(ScriptTest, EveryPropertyKindRoundTrips)
{
    auto* Part = NewObject<UScriptTestPart>();
    // The name under which the cases below refer to the object; their Lua text can reach it only
    // through this.
    Expose("part", Part);
    // The cases run in order on the one Thing, and a property may appear several times. The native
    // checks after the loop rely on the last case for each property, so moving or adding a case
    // can change what they must expect.
    const FRoundTrip Cases[] = {
        {"bFlag", "true", "true"},
        {"Record", "{bSecond = true}",
         "{Label = '', bFirst = false, bSecond = true, Weight = 0.5, Key = 'None'}"},
        {"Count", "-5", "-5"},
        {"Count", "2147483647", "2147483647"},
        {"Count", "3.0", "3"}, // a float with an integral value is that integer
        {"Small", "255", "255"},
        {"Mode", "1", "1"},
        // Any byte: what a value without an entry means is up to the code that reads it.
        {"Mode", "7", "7"},
        {"Mode", "255", "255"},
        {"Mode", "'Auto'", "2"},
        {"Mode", "'EScriptTestMode::Off'", "0"},
        {"Mode", "'auto'", "2"}, // entry names ignore case, as the registry does
        {"Weight", "0.25", "0.25"},
        {"Weight", "7", "7.0"},
        {"Tag", "'Jump'", "'Jump'"},
        {"Label", "'h\\195\\169llo'", "'h\\195\\169llo'"},
        {"Caption", "'Press any key'", "'Press any key'"},
        {"Where", "{X = 1, Y = -2, Z = 3.5}", "{X = 1, Y = -2, Z = 3.5}"},
        // Or every field in declaration order.
        {"Where", "{4, 5, 6.5}", "{X = 4, Y = 5, Z = 6.5}"},
        {"Facing", "{10, 20, 30}", "{Pitch = 10, Yaw = 20, Roll = 30}"},
        {"Points", "{{1, 2, 3}, {Z = 2}}", "{{X = 1, Y = 2, Z = 3}, {X = 0, Y = 0, Z = 2}}"},
        // A table is the whole record: fields it leaves out take their default.
        {"Where", "{Y = 5}", "{X = 0, Y = 5, Z = 0}"},
        {"Facing", "{Pitch = 10, Yaw = 20, Roll = 30}", "{Pitch = 10, Yaw = 20, Roll = 30}"},
        {"Record", "{}", "{Label = '', bFirst = false, bSecond = false, Weight = 0.5, Key = 'None'}"},
        {"Record", "{Label = 'a', bFirst = true, Weight = 3, Key = 'SpaceBar'}",
         "{Label = 'a', bFirst = true, bSecond = false, Weight = 3, Key = 'SpaceBar'}"},
        {"Key", "'Gamepad_RightTrigger'", "'Gamepad_RightTrigger'"},
        {"Part", "part", "part"},
        {"Part", "nil", "nil"},
        {"WeakPart", "part", "part"},
        {"Parts", "{part, part}", "{part, part}"},
        {"Numbers", "{3, 1, 2}", "{3, 1, 2}"},
        {"Numbers", "{}", "{}"},
        {"Points", "{{X = 1}, {Z = 2}}", "{{X = 1, Y = 0, Z = 0}, {X = 0, Y = 0, Z = 2}}"},
        {"Levels", "{0.5, 0.25, 1}", "{0.5, 0.25, 1}"},
    };
    // For the first case the chunk is "thing.bFlag = true", a line break, then "check(thing.bFlag,
    // true)". Write and read share one chunk, so a refused write also fails the case.
    for (const FRoundTrip& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Property) + " = " + Case.Written);
        EXPECT_TRUE(Ok(std::string("thing.") + Case.Property + " = " + Case.Written + "\ncheck(thing." +
                       Case.Property + ", " + Case.ReadBack + ")"));
    }
    // What native code sees after the last write of each.
    EXPECT_TRUE(Thing->Record.bFirst);
    // The last Record case names bFirst but not bSecond, so one flag must be set and its neighbour
    // clear.
    EXPECT_FALSE(Thing->Record.bSecond) << "a one-bit field is written alone";
    EXPECT_EQ(Thing->Record.Key, FKey("SpaceBar"));
    EXPECT_EQ(Thing->Mode, EScriptTestMode::Auto);
    EXPECT_EQ(Thing->Tag, FName("Jump"));
    // The last write was {Y = 5}. X and Z are 0 and not the 4 and 6.5 of an earlier case, which
    // shows that a table replaces the record and is not merged into it.
    EXPECT_VECTOR_NEAR(Thing->Where, FVector(0.f, 5.f, 0.f), 1e-6f);
    EXPECT_EQ(Thing->Key, FKey("Gamepad_RightTrigger"));
    EXPECT_EQ(Thing->WeakPart.Get(), Part);
    EXPECT_EQ(Thing->Numbers.size(), 0u);
    // Native indices start at 0 and Lua's at 1, so the second value of {0.5, 0.25, 1} is Levels[1]
    // here.
    EXPECT_FLOAT_EQ(Thing->Levels[1], 0.25f);
}

// The opposite direction to the round trips: native code writes the fields directly and the script
// only reads, so a mistake made alike in writing and reading cannot cancel itself out.
TEST_F(ScriptTest, ReadsWhatNativeCodeStored)
{
    Thing->Count = 42;
    Thing->Caption = FText::FromString("Loading");
    Thing->Record.bFirst = 1;
    Thing->Record.Key = FKey("LeftMouseButton");
    Thing->Facing = FRotator(1.f, 2.f, 3.f);
    Thing->Points = {FVector(1.f, 2.f, 3.f)};
    // Levels, Part and Weight are not set above, so their checks read the values a new thing
    // starts with. The subtype of Count is checked on its own because 42 == 42.0 is true in Lua,
    // and equality alone would not tell an integer from a float.
    EXPECT_TRUE(Ok(R"(
        check(thing.Count, 42)
        check(math.type(thing.Count), "integer")
        check(thing.Caption, "Loading")
        check(thing.Record, {Label = "", bFirst = true, bSecond = false, Weight = 0.5, Key = "LeftMouseButton"})
        check(thing.Facing, {Pitch = 1, Yaw = 2, Roll = 3})
        check(thing.Points, {{X = 1, Y = 2, Z = 3}})
        check(thing.Levels, {1, 1, 1})
        check(thing.Part, nil)
        check(thing.Weight, 2)
    )"));
}

namespace
{
// A write that must fail. Reason is only a part of the expected message; the test adds the class
// and property that must come with it.
struct FBadValue
{
    const char* Property;
    const char* Written;
    const char* Reason;
};
} // namespace

// Runs each bad write twice: once to look at the error, and once under pcall to compare the
// property before and after. Several cases put a good value ahead of the bad one, as {X = 9, Y =
// 'up'} does, so that a conversion which stored fields as it went would leave a 9 behind.
TEST_F(ScriptTest, AValueOfTheWrongTypeIsRefusedAndTheStoredValueKept)
{
    // Values that differ from both the defaults and the cases, so that a reset or a partial write
    // shows. {7, 'x'} must leave {1, 2} in Numbers, not {7} or an empty array.
    Thing->Where = FVector(1.f, 2.f, 3.f);
    Thing->Numbers = {1, 2};
    const FBadValue Cases[] = {
        {"Count", "1.5", "expects an integer, got number 1.5"},
        {"Count", "'3'", "expects an integer, got string"},
        {"Count", "2^31", "expects an integer"},
        {"Count", "2147483648", "expects an integer from -2147483648 to 2147483647, got 2147483648"},
        {"Small", "256", "from 0 to 255"},
        {"Small", "-1", "from 0 to 255"},
        {"Mode", "'Sideways'", "'Sideways' is not an entry of enum 'EScriptTestMode'"},
        {"Mode", "256",
         "expects an entry of enum 'EScriptTestMode' (its name or a value from 0 to 255), got 256"},
        {"Mode", "-1", "(its name or a value from 0 to 255), got -1"},
        {"Mode", "true", "expects an entry of enum 'EScriptTestMode' (its name or value), got boolean"},
        {"bFlag", "1", "expects a boolean, got number"},
        {"Record", "{bFirst = 0}", "field 'bFirst': expects a boolean, got number 0"},
        {"Weight", "0/0", "expects a finite number"},
        {"Weight", "math.huge", "expects a finite number"},
        {"Weight", "1e39", "in the range of a float"},
        {"Weight", "'1'", "expects a number, got string"},
        {"Label", "5", "expects a string, got number"},
        {"Tag", "{}", "expects a string, got table"},
        {"Where", "5", "expects a Vector table, got number"},
        {"Where", "{X = 9, W = 2}", "record 'Vector' has no field 'W'"},
        {"Where", "{X = 9, [1] = 2}", "record 'Vector' has no field '[1]'"},
        {"Where", "{X = 9, Y = 'up'}", "field 'Y': expects a number, got string"},
        {"Where", "{1, 2}",
         "expects a Vector table: its fields by name or all 3 in order, got a sequence of 2"},
        {"Where", "{1, 'up', 3}", "field 'Y': expects a number, got string"},
        {"Key", "3", "expects a Key name (a string), got number"},
        {"Record", "{Key = {}}", "field 'Key': expects a Key name"},
        {"Numbers", "{7, 'x'}", "element 2: expects an integer, got string"},
        {"Numbers", "{a = 1}", "expects a sequence table"},
        {"Numbers", "{7, nil, 8}", "expects a sequence table"},
        {"Levels", "{1, 2}", "expects a sequence of 3 values"},
        {"Part", "thing",
         "expects an object of class 'ScriptTestPart', got object of class 'ScriptTestThing'"},
        {"Part", "umbrix.class('ScriptTestPart')", "got class 'ScriptTestPart'"},
        {"Parts", "{thing}", "element 1: expects an object of class 'ScriptTestPart'"},
    };
    for (const FBadValue& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Property) + " = " + Case.Written);
        // Takes up the first line of the chunk, which puts the write on the second. That is why
        // the expected position is "test:2:", while the tests with a single line of code look for
        // "test:1:".
        const std::string Before = std::string("local before = thing.") + Case.Property + "\n";
        EXPECT_TRUE(Fails(Before + "thing." + Case.Property + " = " + Case.Written,
                          {"test:2: class 'ScriptTestThing', property '" + std::string(Case.Property) + "': ",
                           Case.Reason}));
        // The pcall swallows the error so that the chunk can go on to compare. The assert before
        // the comparison keeps a write that wrongly succeeded from passing when it stores an equal
        // value.
        EXPECT_TRUE(Ok(Before + "local ok = pcall(function() thing." + Case.Property + " = " + Case.Written +
                       " end)\nassert(not ok)\ncheck(thing." + Case.Property + ", before)"));
    }
    // Looks at the native fields after all the cases, so the result does not rest on reading
    // through the binding alone.
    EXPECT_VECTOR_NEAR(Thing->Where, FVector(1.f, 2.f, 3.f), 1e-6f);
    EXPECT_EQ(Thing->Numbers, (TArray<int32>{1, 2}));
}

// Three kinds of refusal are kept apart: a read-only property can be read but not written, a
// hidden one can be neither read nor written, and an unknown name is reported as missing. Hidden
// therefore has its own message and is not passed off as a name that does not exist.
TEST_F(ScriptTest, PropertyAccessFollowsTheScriptFlags)
{
    EXPECT_TRUE(Ok("check(thing.ReadOnlyCount, 7)"));
    EXPECT_TRUE(Fails("thing.ReadOnlyCount = 1",
                      {"test:1:", "class 'ScriptTestThing', property 'ReadOnlyCount' is read-only"}));
    EXPECT_TRUE(Fails("thing.FixedPart = nil", {"property 'FixedPart' is read-only"}));
    // The refused write must also have left the native value alone.
    EXPECT_EQ(Thing->ReadOnlyCount, 7);
    EXPECT_TRUE(Fails("return thing.Hidden",
                      {"class 'ScriptTestThing', property 'Hidden' is not visible to scripts"}));
    EXPECT_TRUE(Fails("thing.Hidden = 1", {"property 'Hidden' is not visible to scripts"}));
    EXPECT_TRUE(Fails("return thing.Nope", {"class 'ScriptTestThing' has no property or function 'Nope'"}));
    EXPECT_TRUE(Fails("thing.Nope = 1", {"has no property or function 'Nope'"}));
    EXPECT_TRUE(Fails("thing.Scaled = 1", {"'Scaled' is a function and cannot be assigned"}));
    // A plain Lua table would give nil for a missing index; here a key that is not a string is an
    // error.
    EXPECT_TRUE(Fails("return thing[1]", {"member names are strings, got number"}));
    // In Lua, getmetatable returns the __metatable field when the metatable has one, so false is
    // the answer given in place of the real table.
    EXPECT_TRUE(Ok("check(getmetatable(thing), false)")) << "the binding's metatable is not reachable";
}

TEST_F(ScriptTest, FunctionsTakeNamedParametersAndReturnEveryOutput)
{
    // With a weight of 4, Scaled with a factor of 0.5 must return 2, which shows that the call
    // reads the object it is made on.
    Thing->Weight = 4.f;
    // In the named form one table goes in and one comes back, with each output under its parameter
    // name. Split of 12.34 gives Whole 12 and Hundredths 34. Offset left to its defaults adds {1,
    // 2, 3}, and with bFlip subtracts it: a base of {X = 10} becomes {9, -2, -3}, the missing Y
    // and Z of the base counting as 0.
    EXPECT_TRUE(Ok(R"(
        local Thing = umbrix.class("ScriptTestThing")
        check(Thing.Split{Seconds = 12.34}, {Whole = 12, Hundredths = 34})
        check(Thing:Split{Seconds = 1.5}, {Whole = 1, Hundredths = 50})
        check(thing:Split{Seconds = 2}, {Whole = 2, Hundredths = 0})
        check(thing:Scaled{Factor = 0.5}, {ReturnValue = 2})
        -- A by-reference parameter goes in and comes back.
        check(Thing.Accumulate{Total = 1.5, Amount = 2}, {Total = 3.5})
        -- Left out: the declared default, else the zero value.
        check(Thing.Greet{Name = "a"}, {ReturnValue = "hi a;hi a;"})
        check(Thing.Greet{Name = "b", Times = 1}, {ReturnValue = "hi b;"})
        check(Thing.Greet{}, {ReturnValue = "hi ;hi ;"})
        check(Thing.Split{}, {Whole = 0, Hundredths = 0})
        check(Thing.Offset{Base = {X = 10, Y = 10, Z = 10}}, {ReturnValue = {X = 11, Y = 12, Z = 13}})
        check(Thing.Offset{Base = {X = 10}, bFlip = true}, {ReturnValue = {X = 9, Y = -2, Z = -3}})
        -- An enum parameter by entry name; a function without outputs returns an empty table.
        check(thing:SetMode{NewMode = "On"}, {})
        check(thing.Mode, 1)
        -- The same function value serves every call.
        assert(thing.Scaled == thing.Scaled)
    )"));
    // Confirms on the native side that the entry name "On" arrived as the enum's value.
    EXPECT_EQ(Thing->Mode, EScriptTestMode::On);
}

// Each case is one line of Lua, and the message must carry its position as well as the text. The
// last case takes a handle from one class and calls it on an object of another: finding the handle
// succeeds, so the class of the object has to be checked at the call itself.
TEST_F(ScriptTest, CallErrorsNameTheClassFunctionAndParameter)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"thing:Nope{}", "class 'ScriptTestThing' has no property or function 'Nope'"},
        {"thing:Split{Second = 1}", "class 'ScriptTestThing', function 'Split': unknown parameter 'Second'"},
        {"thing:Split{Seconds = 1, [1] = 2}", "function 'Split': unknown parameter '[1]'"},
        {"thing:Split{Whole = 1}",
         "function 'Split': parameter 'Whole' is an output and cannot be passed in"},
        {"thing:Scaled{ReturnValue = 1}", "parameter 'ReturnValue' is an output"},
        {"thing:Split{Seconds = 'x'}",
         "class 'ScriptTestThing', function 'Split', parameter 'Seconds': expects a number, got string"},
        {"thing:SetMode{NewMode = 'Sideways'}", "parameter 'NewMode': 'Sideways' is not an entry"},
        // A wrong value is reported before an unknown name, whatever the table's order.
        {"thing:Split{Nope = 1, Seconds = 'x', Zzz = 2}",
         "function 'Split', parameter 'Seconds': expects a number"},
        {"thing.Scaled{Factor = 1}", "function 'Scaled': call it on an object, as obj:Scaled{...}"},
        {"umbrix.class('ScriptTestThing').Scaled{}", "function 'Scaled' is not static: call it on an object"},
        {"umbrix.class('ScriptTestThing').Nope{}", "class 'ScriptTestThing' has no static function 'Nope'"},
        {"thing:Internal{}", "class 'ScriptTestThing', function 'Internal' cannot be called from scripts"},
        {"thing:Poke{}",
         "function 'Poke' cannot be called from scripts; raise the event with obj:Raise(\"Poke\""},
        {"local f = thing.Scaled; f(umbrix.new('ScriptTestPart'), {})",
         "called on an object of class 'ScriptTestPart', which does not have it"},
    };
    for (const auto& [Code, Message] : Cases)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {"test:1: ", Message}));
    }
}

// The same refusals through the C++ side of a call and an assignment: each error carries the
// kind of its failure beside the message scripts see.
TEST_F(ScriptTest, CallAndAssignmentErrorsCarryTheirKind)
{
    // Works on the fixture's own Lua state without a script around the call, so that the TResult
    // can be examined before it becomes a Lua error, where only the message would be left.
    lua_State* L = State->GetLuaState();
    FScriptFunction& Split = State->GetScriptFunction(Thing->FindFunctionChecked(FName("Split")));
    struct FCallCase
    {
        const char* Arguments; // a Lua expression list
        // Chooses the reader: true for ReadArguments, which takes one table, false for
        // ReadPositional, which takes a run of stack values.
        bool bNamed;
        EErrorKind Kind;
        const char* Message;
    };
    // NotFound stands for a name that does not exist, such as the parameter 'Second'. Invalid
    // stands for something that exists but is used wrongly: an output passed in, a value of the
    // wrong type, or too many inputs.
    const FCallCase Calls[] = {
        {"{Second = 1}", true, EErrorKind::NotFound, "function 'Split': unknown parameter 'Second'"},
        {"{Whole = 1}", true, EErrorKind::Invalid, "parameter 'Whole' is an output and cannot be passed in"},
        {"{Seconds = 'x'}", true, EErrorKind::Invalid, "parameter 'Seconds': expects a number, got string"},
        {"5", true, EErrorKind::Invalid, "expects a table of named parameters, got number 5"},
        {"'x'", false, EErrorKind::Invalid, "parameter 1 'Seconds': expects a number, got string"},
        {"1, 2", false, EErrorKind::Invalid, "function 'Split': takes 1 input, got 2"},
    };
    for (const FCallCase& Case : Calls)
    {
        SCOPED_TRACE(Case.Arguments);
        // Empties the stack so that the evaluated arguments begin at index 1, where both readers
        // are told to look. Values left from the case before would be read in their place and
        // counted by lua_gettop.
        lua_settop(L, 0);
        // luaL_dostring keeps all the results of the chunk, so "1, 2" leaves two values on the
        // stack. That is how the case with one input too many is made.
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + Case.Arguments).c_str()), LUA_OK);
        // A new block for each case, so a read that stopped part of the way leaves nothing behind
        // for the next one.
        FParamBlock Parms(Split.GetFunction());
        const TResult<void> Read =
            Case.bNamed ? Split.ReadArguments(L, 1, Parms.GetData(), Thing->GetClass())
                        : Split.ReadPositional(L, 1, lua_gettop(L), Parms.GetData(), Thing->GetClass());
        // An ASSERT and not an EXPECT, because the lines below take the error out of the result
        // and need one to be there.
        ASSERT_FALSE(Read.IsOk());
        EXPECT_EQ(Read.GetError().Kind, Case.Kind);
        EXPECT_NE(Read.GetError().Message.find(Case.Message), FString::npos) << Read.GetError().Message;
    }
    struct FAssignCase
    {
        const char* Property;
        const char* Written;
        EErrorKind Kind;
        const char* Message;
    };
    // The same split of kinds as for calls: an unknown property, record field or enum entry is
    // NotFound, while a value of the wrong type or a write to a read-only property is Invalid.
    const FAssignCase Assignments[] = {
        {"Count", "'3'", EErrorKind::Invalid, "property 'Count': expects an integer, got string"},
        {"Mode", "'Sideways'", EErrorKind::NotFound, "'Sideways' is not an entry of enum 'EScriptTestMode'"},
        {"Where", "{W = 2}", EErrorKind::NotFound, "record 'Vector' has no field 'W'"},
        {"ReadOnlyCount", "1", EErrorKind::Invalid, "property 'ReadOnlyCount' is read-only"},
        {"Nope", "1", EErrorKind::NotFound, "has no property or function 'Nope'"},
    };
    for (const FAssignCase& Case : Assignments)
    {
        SCOPED_TRACE(std::string(Case.Property) + " = " + Case.Written);
        lua_settop(L, 0);
        // The name must be pushed before the value is evaluated: it then lies at index 1 and the
        // value at index 2, the two positions passed to SetProperty.
        lua_pushstring(L, Case.Property);
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + Case.Written).c_str()), LUA_OK);
        const TResult<void> Set = ScriptObject::SetProperty(L, Thing, 1, 2);
        ASSERT_FALSE(Set.IsOk());
        EXPECT_EQ(Set.GetError().Kind, Case.Kind);
        EXPECT_NE(Set.GetError().Message.find(Case.Message), FString::npos) << Set.GetError().Message;
    }
    // Leaves the shared state with an empty stack, without the name and value of the last case.
    lua_settop(L, 0);
}

TEST_F(ScriptTest, PositionalCallsTakeInputsInOrderAndReturnEveryOutput)
{
    Thing->Weight = 4.f;
    // pack records the number of returned values through select("#", ...), which counts trailing
    // nils too, so a call returning one value too many is noticed. Split(12.34) gives n = 2 with
    // 12 and 34, and SetMode gives n = 0. X, Y and Z name no input of Offset, so {X = 10} alone is
    // read as the record, while {Base = {X = 10}} is the named form and returns a table with
    // ReturnValue.
    EXPECT_TRUE(Ok(R"(
        local Thing = umbrix.class("ScriptTestThing")
        local function pack(...) return {n = select("#", ...), ...} end
        -- The outputs come back in order: by-reference outputs, then ReturnValue.
        check(pack(Thing.Split(12.34)), {n = 2, 12, 34})
        check(pack(Thing:Split(1.5)), {n = 2, 1, 50})
        check(pack(thing:Split(2)), {n = 2, 2, 0})
        check(pack(Thing.Split()), {n = 2, 0, 0})
        check(pack(thing:Scaled(0.5)), {n = 1, 2})
        check(pack(Thing.Accumulate(1.5, 2)), {n = 1, 3.5})
        -- Left out or nil: the declared default, else the zero value.
        check(Thing.Greet("a"), "hi a;hi a;")
        check(Thing.Greet("b", 1), "hi b;")
        check(Thing.Greet(nil, nil), "hi ;hi ;")
        -- A table as the only argument is the named form, unless the first input is a record
        -- and none of the table's keys names an input.
        check(Thing.Offset({X = 10, Y = 10, Z = 10}), {X = 11, Y = 12, Z = 13})
        check(Thing.Offset({X = 10}, nil, true), {X = 9, Y = -2, Z = -3})
        check(Thing.Offset{Base = {X = 10}}, {ReturnValue = {X = 11, Y = 2, Z = 3}})
        -- A function without outputs returns nothing; an enum by value or by name.
        check(pack(thing:SetMode("Auto")), {n = 0})
        check(thing.Mode, 2)
        thing:SetMode(1)
        check(thing.Mode, 1)
    )"));
    EXPECT_EQ(Thing->Mode, EScriptTestMode::On);
}

TEST_F(ScriptTest, ResolvedHandlesCallWithoutLookingUpTheName)
{
    Thing->Weight = 3.f;
    // A static handle such as split is called with the arguments alone; a member handle such as
    // scaled takes the object first. With a weight of 3, scaled(thing, 2) is 6, and the same
    // handle gives 20 on the other object, whose weight is 10, so a handle is not tied to the
    // object it was read from.
    EXPECT_TRUE(Ok(R"(
        local Thing = umbrix.class("ScriptTestThing")
        local split, scaled = Thing.Split, thing.Scaled
        assert(split == Thing.Split and scaled == thing.Scaled, "one handle per class and name")
        local whole, hundredths = split(3.25)
        check({whole, hundredths}, {3, 25})
        check(scaled(thing, 2), 6)
        check(split{Seconds = 4.5}, {Whole = 4, Hundredths = 50})
        -- A member handle found on one class serves every object of it.
        local other = umbrix.new("ScriptTestThing")
        other.Weight = 10
        check(scaled(other, 2), 20)
    )"));
}

TEST_F(ScriptTest, OutputTablesReceiveRecordAndArrayOutputs)
{
    // Known values for the first GetWhere call. The script changes Where afterwards, so that a
    // second fill of the same table must overwrite what the first one left.
    Thing->Where = FVector(1.f, 2.f, 3.f);
    Thing->Count = 4;
    // The list starts with three old strings. Two points replace the first two and clear the
    // third; then one point refills the first record table in place and clears the second.
    // Identity is tested with ==, as equal contents would not show the reuse. The last part uses
    // the filled table as an input: {11, 2, 3} plus the default {1, 2, 3} is {12, 4, 6}.
    EXPECT_TRUE(Ok(R"(
        local Thing = umbrix.class("ScriptTestThing")
        local here = umbrix.out({note = "kept"})
        -- The output goes into the table, which the call returns; other keys stay.
        assert(thing:GetWhere(here) == here, "the call returns the table it filled")
        check(here, {X = 1, Y = 2, Z = 3, note = "kept"})
        thing.Where = {X = -5, Y = 0, Z = 0.5}
        thing:GetWhere(here)
        check(here, {X = -5, Y = 0, Z = 0.5, note = "kept"})
        -- After the inputs (nil for one left to its default), one table per output in order.
        local moved = umbrix.out()
        assert(Thing.Offset({X = 10}, nil, nil, moved) == moved)
        check(moved, {X = 11, Y = 2, Z = 3})
        local position, index = thing:Corner(umbrix.out(), nil)
        check({position, index}, {{X = -5, Y = 0, Z = 0.5}, 4})
        -- nil for an output table, or none: the output as a new value.
        check(Thing.Offset({X = 10}, nil, nil, nil), {X = 11, Y = 2, Z = 3})
        -- A list sets its elements, reusing the records in it, and clears the ones after.
        local points = umbrix.out({"old", "old", "old"})
        thing.Points = {{1, 2, 3}, {4, 5, 6}}
        thing:GetPoints(points)
        check(points, {{X = 1, Y = 2, Z = 3}, {X = 4, Y = 5, Z = 6}})
        local first = points[1]
        thing.Points = {{7, 8, 9}}
        thing:GetPoints(points)
        assert(points[1] == first, "the record table inside is reused")
        check(points, {{X = 7, Y = 8, Z = 9}})
        -- A marked table is still an ordinary value: an input, or the named form's result.
        check(Thing.Offset(moved), {X = 12, Y = 4, Z = 6})
        check(thing:GetWhere{}, {ReturnValue = {X = -5, Y = 0, Z = 0.5}})
    )"));
}

TEST_F(ScriptTest, FillingAnOutputTableAgainBuildsNoLuaValue)
{
    // The first call comes before the measurement, so one-time costs are not counted, and the
    // table already has its three keys, so filling it need not grow it. The collector is stopped
    // because a collection during the loop could lower the count and hide an allocation. The count
    // is in kilobytes, hence the factor of 1024. The message text is joined only after grown is
    // computed, so it does not affect the result.
    EXPECT_TRUE(Ok(R"(
        local here = umbrix.out({X = 0, Y = 0, Z = 0})
        local getWhere = thing.GetWhere
        getWhere(thing, here)
        collectgarbage("stop")
        local before = collectgarbage("count")
        for i = 1, 1000 do getWhere(thing, here) end
        local grown = (collectgarbage("count") - before) * 1024
        collectgarbage("restart")
        assert(grown == 0, "the calls built " .. grown .. " bytes of Lua values")
    )"));
}

TEST_F(ScriptTest, OutputTableErrorsSayWhatTakesOne)
{
    // A plain {} is not marked by umbrix.out and so counts as an ordinary argument: Offset has
    // three inputs and reports a fourth. Corner accepts nil for its first output and then refuses
    // a table for Index, which is no record or array and so has nothing to be filled.
    const std::pair<const char*, const char*> Cases[] = {
        {"umbrix.class('ScriptTestThing').Offset({X = 1}, nil, nil, {})",
         "function 'Offset': takes 3 inputs, got 4 (a table to be filled with an output is marked by "
         "umbrix.out)"},
        {"thing:GetWhere(umbrix.out(), umbrix.out())",
         "function 'GetWhere': takes 0 inputs, got 2 (the inputs, then at most 1 output table)"},
        {"thing:Corner(nil, umbrix.out())",
         "function 'Corner', output 2 'Index': not a record or an array, so no output table can take it"},
        // Functions without a record or array output take no output tables at all.
        {"thing:Split(1, umbrix.out())", "class 'ScriptTestThing', function 'Split': takes 1 input, got 2"},
        {"umbrix.out(5)", "umbrix.out: expects a table (or nothing, for a new one), got number 5"},
    };
    for (const auto& [Code, Message] : Cases)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {"test:1: ", Message}));
    }
}

TEST_F(ScriptTest, PositionalCallErrorsNameTheClassFunctionPositionAndParameter)
{
    // Positions start at 1 and do not count the object, so the value in thing:Split('x') is
    // parameter 1. A lone table could be taken for the named form; Greet({}, 1) has a second
    // argument, which makes it positional, and so the empty table is refused as a Name.
    const std::pair<const char*, const char*> Cases[] = {
        {"thing:Split('x')",
         "class 'ScriptTestThing', function 'Split', parameter 1 'Seconds': expects a number, got string"},
        {"umbrix.class('ScriptTestThing').Greet('a', 1.5)",
         "function 'Greet', parameter 2 'Times': expects an integer, got number 1.5"},
        {"thing:SetMode('Sideways')",
         "function 'SetMode', parameter 1 'NewMode': 'Sideways' is not an entry"},
        {"thing:Split({}, {})", "class 'ScriptTestThing', function 'Split': takes 1 input, got 2"},
        {"umbrix.class('ScriptTestThing').Greet({}, 1)",
         "function 'Greet', parameter 1 'Name': expects a string, got table"},
        {"umbrix.class('ScriptTestThing').Offset({X = 'a'})",
         "function 'Offset', parameter 1 'Base': field 'X': expects a number"},
        {"thing.Scaled(2)", "function 'Scaled': call it on an object, as obj:Scaled{...}"},
        {"local f = thing.Scaled; f(umbrix.new('ScriptTestPart'), 1)",
         "called on an object of class 'ScriptTestPart', which does not have it"},
    };
    for (const auto& [Code, Message] : Cases)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {"test:1: ", Message}));
    }
}

// A scalar parameter is read by its type's rules in both forms, as an assignment reads it: an
// integral float is an integer and an integer a float, and what the rules refuse is refused with
// their reason, the parameter named by position in the positional form.
TEST_F(ScriptTest, ScalarParametersFollowTheRulesOfTheirTypeInBothForms)
{
    // Covers the accepted side first: 2.0 serves as the integer Times and as an enum value, and
    // the integer 3 serves as the float Seconds. Each pair makes the same call in both forms, and
    // only the shape of the result differs.
    EXPECT_TRUE(Ok(R"(
        local Thing = umbrix.class("ScriptTestThing")
        check(Thing.Greet{Name = "a", Times = 2.0}, {ReturnValue = "hi a;hi a;"})
        check(Thing.Greet("a", 2.0), "hi a;hi a;")
        check(Thing.Split{Seconds = 3}, {Whole = 3, Hundredths = 0})
        check({Thing.Split(3)}, {3, 0})
        check(Thing.Offset{Base = {X = 1}, bFlip = false}, {ReturnValue = {X = 2, Y = 2, Z = 3}})
        check(Thing.Offset({X = 1}, nil, true), {X = 0, Y = -2, Z = -3})
        thing:SetMode{NewMode = 2.0}
        check(thing.Mode, 2)
    )"));
    struct FCase
    {
        const char* Named;
        const char* Positional;
        const char* Parameter; // as the named form names it; the positional form adds its position
        int Position;
        const char* Reason;
    };
    // Both columns pass the same bad value, so one reason must fit both. Inputs ahead of the
    // tested one have to be filled in the positional column, with 'a' for Name or nil for a
    // default, while the named column can leave them out.
    const FCase Cases[] = {
        {"umbrix.class('ScriptTestThing').Greet{Times = 2147483648}",
         "umbrix.class('ScriptTestThing').Greet('a', 2147483648)", "Times", 2,
         "expects an integer from -2147483648 to 2147483647, got 2147483648"},
        {"umbrix.class('ScriptTestThing').Greet{Times = 1.5}",
         "umbrix.class('ScriptTestThing').Greet('a', 1.5)", "Times", 2, "expects an integer"},
        {"thing:Split{Seconds = 1e39}", "thing:Split(1e39)", "Seconds", 1, "in the range of a float"},
        {"thing:Split{Seconds = -math.huge}", "thing:Split(-math.huge)", "Seconds", 1, "finite"},
        {"thing:Split{Seconds = true}", "thing:Split(true)", "Seconds", 1, "expects a number, got boolean"},
        {"umbrix.class('ScriptTestThing').Offset{bFlip = 1}",
         "umbrix.class('ScriptTestThing').Offset(nil, nil, 1)", "bFlip", 3, "got number 1"},
        {"thing:SetMode{NewMode = 256}", "thing:SetMode(256)", "NewMode", 1, "got 256"},
    };
    for (const FCase& Case : Cases)
    {
        const std::string Named = std::string("parameter '") + Case.Parameter + "': ";
        // For Times this gives "parameter 2 'Times': ", against "parameter 'Times': " in the named
        // form. Neither text contains the other, so a message worded for the wrong form is caught.
        const std::string Positional =
            "parameter " + std::to_string(Case.Position) + " '" + Case.Parameter + "': ";
        SCOPED_TRACE(Case.Named);
        EXPECT_TRUE(Fails(Case.Named, {"test:1: ", Named, Case.Reason}));
        EXPECT_TRUE(Fails(Case.Positional, {"test:1: ", Positional, Case.Reason}));
    }
}

// Follows a script's handle through two stages: the object marked for destruction but not yet
// collected, and the object collected. In both the handle must answer IsValid with false, and
// other uses of a marked object must raise an error instead of reaching it.
TEST_F(ScriptTest, ADestroyedObjectIsNeverRead)
{
    auto* Part = NewObject<UScriptTestPart>();
    // A native reference to the same object, beside the script's handle. It reads as nil from Lua
    // once the object is marked, and is found null in the native field after the collection.
    Thing->Part = Part;
    Expose("part", Part);
    EXPECT_TRUE(Ok("assert(part:IsValid()); check(thing.Part, part)"));
    // Only marks the object. The checks up to CollectGarbage cover the time in which it is already
    // refused to scripts.
    Part->MarkPendingKill();
    EXPECT_TRUE(Ok("assert(not part:IsValid())"));
    EXPECT_TRUE(Ok("check(tostring(part), 'ScriptTestPart (destroyed)')"));
    EXPECT_TRUE(Ok("check(thing.Part, nil)")) << "a reference to an object being destroyed reads as nil";
    EXPECT_TRUE(Fails("part:GetClass()", {"test:1: object of class 'ScriptTestPart' was destroyed"}));
    EXPECT_TRUE(Fails("thing.Part = part",
                      {"property 'Part': got an object of class 'ScriptTestPart' that was destroyed"}));
    CollectGarbage();
    // The memory is gone now; the script's handle still answers without reading it.
    EXPECT_TRUE(Ok("assert(not part:IsValid())"));
    EXPECT_EQ(Thing->Part, nullptr);

    // Repeats the check on the object whose members are being used: reading, writing and calling
    // must all be refused.
    Thing->MarkPendingKill();
    EXPECT_TRUE(Fails("return thing.Count", {"object of class 'ScriptTestThing' was destroyed"}));
    EXPECT_TRUE(Fails("thing.Count = 1", {"was destroyed"}));
    EXPECT_TRUE(Fails("thing:Scaled{Factor = 1}", {"was destroyed"}));
    CollectGarbage();
    // The collection has left this pointer without an object behind it, so the fixture must not
    // keep it. The script's global "thing" stays as it is and is used again below.
    Thing = nullptr;
    // An object made at the address of a dead one is a different object.
    auto* Fresh = NewObject<UScriptTestThing>();
    Expose("fresh", Fresh);
    // Holds whether or not the new object gets the old address. If it does, a handle told apart by
    // address alone would make the dead thing equal to the new one and valid again.
    EXPECT_TRUE(Ok("assert(fresh ~= thing and fresh:IsValid() and not thing:IsValid())"));
    Fresh->MarkPendingKill();
}

TEST_F(ScriptTest, AnObjectIsAlwaysTheSameValue)
{
    Thing->Part = NewObject<UScriptTestPart>();
    // The table lookup asks more than the == above it. Lua compares table keys without calling
    // __eq, so seen[thing.Part] finds the entry only if both reads gave the very same value, not
    // two handles that compare as equal.
    EXPECT_TRUE(Ok(R"(
        assert(thing.Part == thing.Part)
        local seen = {[thing.Part] = true}
        assert(seen[thing.Part])
        check(thing:GetClass(), umbrix.class("ScriptTestThing"))
        check(thing:GetClass().Name, "ScriptTestThing")
    )"));
}

TEST_F(ScriptTest, ClassesByNameOrPath)
{
    // The short name, the full path and the name in lower case must all give one class value. The
    // Super chain ends in nil after Object, and IsChildOf counts a class as a child of itself and
    // takes either a class or a name.
    EXPECT_TRUE(Ok(R"(
        local Thing = umbrix.class("ScriptTestThing")
        check(Thing, umbrix.class("/Script/UmbrixScriptTests.ScriptTestThing"))
        check(Thing, umbrix.class("scripttestthing"))
        check(Thing.Name, "ScriptTestThing")
        check(Thing.Path, "/Script/UmbrixScriptTests.ScriptTestThing")
        check(Thing.Super.Name, "Object")
        check(Thing.Super.Super, nil)
        assert(Thing:IsChildOf("Object") and Thing:IsChildOf(Thing) and not Thing:IsChildOf("ScriptTestPart"))
        check(tostring(Thing), "class /Script/UmbrixScriptTests.ScriptTestThing")
    )"));
    EXPECT_TRUE(Fails("umbrix.class('NoSuchClass')",
                      {"test:1: umbrix.class: no class is registered as 'NoSuchClass'"}));
    EXPECT_TRUE(Fails("umbrix.class(3)", {"umbrix.class: expects a class or a class name, got number"}));
    EXPECT_TRUE(
        Fails("umbrix.class('Object'):IsChildOf('Nope')", {"IsChildOf: no class is registered as 'Nope'"}));
    EXPECT_TRUE(
        Fails("umbrix.class('Object').Name = 'x'", {"class 'Object' cannot be changed from scripts"}));
}

TEST_F(ScriptTest, EnumsAreTablesOfTheirEntries)
{
    // The table must match in full, including the closing _MAX entry, which is listed like the
    // others.
    EXPECT_TRUE(Ok(R"(
        check(umbrix.enum("EScriptTestMode"), {Off = 0, On = 1, Auto = 2, EScriptTestMode_MAX = 3})
    )"));
    EXPECT_TRUE(Fails("umbrix.enum('ENope')", {"umbrix.enum: no enum is registered as 'ENope'"}));
}

TEST_F(ScriptTest, NewAndDefaultObjects)
{
    // new makes a different object on each call, while default gives the same one whether asked by
    // name or by class. The final true passed to find turns off Lua patterns, in which the dot
    // after Transient would match any character.
    EXPECT_TRUE(Ok(R"(
        local part = umbrix.new("ScriptTestPart")
        assert(part:IsValid())
        check(part:GetClass().Name, "ScriptTestPart")
        assert(tostring(part):find("/Engine/Transient.", 1, true), tostring(part))
        assert(umbrix.new("ScriptTestPart") ~= part)
        local default = umbrix.default("ScriptTestThing")
        check(default, umbrix.default(umbrix.class("ScriptTestThing")))
        check(default.Weight, 2)
    )"));
    EXPECT_TRUE(Fails("umbrix.new('Nope')", {"umbrix.new: no class is registered as 'Nope'"}));
}

TEST_F(ScriptTest, MembersAreBoundWithTheirClassSoAFirstUseBuildsNoLuaValue)
{
    // Nothing of GetWhere, Weight or Split is touched before the count is taken, so members built
    // on first use would show up as growth. The collector is stopped so that it cannot hide that
    // growth. The locals are asserted only after the measurement, which also shows that each
    // lookup found something.
    EXPECT_TRUE(Ok(R"(
        local Thing = umbrix.class("ScriptTestThing")
        local greet = Thing.Greet -- binds the class's static functions
        local here = umbrix.out({X = 0, Y = 0, Z = 0})
        thing:IsValid() -- a call as deep as those below
        collectgarbage("stop")
        local before = collectgarbage("count")
        -- First uses of a function, a property and a static function.
        local getWhere = thing.GetWhere
        getWhere(thing, here)
        local weight = thing.Weight
        local split = Thing.Split
        local grown = (collectgarbage("count") - before) * 1024
        collectgarbage("restart")
        assert(grown == 0, "the first uses built " .. grown .. " bytes of Lua values")
        assert(greet and weight and split)
    )"));
}

TEST_F(ScriptTest, AMethodAddedAfterItsClassWasBoundShadowsTheMember)
{
    Thing->Weight = 4.f;
    // Uses the member once, so that the class is already bound when the method is added; 4 times
    // 0.5 is 2. Without this call the test would not cover replacing a member that scripts have
    // used.
    EXPECT_TRUE(Ok("check(thing:Scaled(0.5), 2)"));
    // The lambda captures nothing, which lets it convert to the plain function pointer Lua needs.
    // It ignores its arguments and returns a string, so its result cannot be mistaken for the
    // member's 2.
    State->AddMethod(UScriptTestThing::StaticClass(), "Scaled",
                     [](lua_State* L)
                     {
                         lua_pushstring(L, "the method");
                         // Tells Lua how many values on top of the stack are results.
                         return 1;
                     });
    EXPECT_TRUE(Ok(R"(check(thing:Scaled(0.5), "the method"))"));
    EXPECT_TRUE(Ok("check(thing.Weight, 4)")) << "the other members are bound again";
}
