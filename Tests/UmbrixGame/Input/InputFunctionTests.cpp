// InputData from events, key names, IsKey, and the key binding functions on real files.

#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Support/CapturedDiagnostics.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include <gtest/gtest.h>

using Lib = UExtendedBPFunctionLibrary;

namespace
{
// Action mappings, in list order: Fire on the left mouse button, Jump on the space bar, Fire on
// the gamepad right trigger, Crouch on C with Ctrl, and MoveForward both as an action and as
// axes.
constexpr const char* Mappings = "[/Script/Engine.InputSettings]\n"
                                 "+ActionMappings=(ActionName=\"Fire\",Key=LeftMouseButton)\n"
                                 "+ActionMappings=(ActionName=\"Jump\",Key=SpaceBar)\n"
                                 "+ActionMappings=(ActionName=\"Fire\",Key=Gamepad_RightTrigger)\n"
                                 "+ActionMappings=(ActionName=\"Crouch\",Key=C,bCtrl=True)\n"
                                 "+ActionMappings=(ActionName=\"MoveForward\",Key=Up)\n"
                                 "+AxisMappings=(AxisName=\"MoveForward\",Key=W,Scale=1.0)\n"
                                 "+AxisMappings=(AxisName=\"MoveForward\",Key=S,Scale=-1.0)\n"
                                 "+AxisMappings=(AxisName=\"Turn\",Key=MouseX,Scale=1.0)\n";

// Each test starts from the Mappings text above, loaded through a temporary config folder. Tests
// that index the settings directly depend on its order: actions 0 Fire, 1 Jump, 2 Fire, 3 Crouch,
// 4 MoveForward; axes 0 W, 1 S, 2 Turn.
class InputFunctionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to be written before the reload, or the settings would be read without
        // these mappings.
        Folder.WriteDefault("Input", Mappings);
        UInputSettings::GetInputSettings()->ReloadConfig();
    }
    void TearDown() override
    {
        for (UPlayerInput* Input : Inputs)
        {
            Input->MarkPendingKill();
        }
        // Collecting after the marking removes the players of this test, so a save in a later test
        // does not reach them.
        CollectGarbage();
        // Without dropping the cached config first, the reload could bring back what this test had
        // loaded or saved.
        FConfigCache::Get().Forget();
        UInputSettings::GetInputSettings()->ReloadConfig();
    }
    FTempConfigFolder Folder;
    // Players that a test creates are added here so that TearDown can mark them for collection.
    std::vector<UPlayerInput*> Inputs;
};

// Held lists modifiers as two-letter codes separated by spaces: L or R for the side, then S, C, A
// or M for Shift, Ctrl, Alt or Command. "LC LS" holds left Ctrl and left Shift, and the default
// holds nothing.
FKeyEvent KeyEvent(const char* Key, const char* Held = "")
{
    FKeyEvent Event;
    Event.Key = Key;
    const std::string_view H(Held);
    Event.LeftShift = H.find("LS") != std::string_view::npos;
    Event.RightShift = H.find("RS") != std::string_view::npos;
    Event.LeftControl = H.find("LC") != std::string_view::npos;
    Event.RightControl = H.find("RC") != std::string_view::npos;
    Event.LeftAlt = H.find("LA") != std::string_view::npos;
    Event.RightAlt = H.find("RA") != std::string_view::npos;
    Event.LeftCommand = H.find("LM") != std::string_view::npos;
    Event.RightCommand = H.find("RM") != std::string_view::npos;
    return Event;
}

// Gathers the two out parameters of GetKeyBinding so that a lookup can be used as one value.
struct FBinding
{
    bool bFound = false;
    FInputData Data;
};
// Starts from a fresh FBinding, so after a failed lookup Data holds only defaults. Tests that go
// on to use Data check bFound first or name a mapping known to exist.
FBinding Binding(const char* Name, bool bAxis, int32 Index)
{
    FBinding B;
    Lib::GetKeyBinding(Name, bAxis, Index, B.bFound, B.Data);
    return B;
}
} // namespace

TEST(InputData, BuiltFromEvents)
{
    // Only right Alt is held, yet the result has a plain bAlt: the record keeps no left or right
    // side.
    const FInputData FromKey = Lib::GetKeyInputData(KeyEvent("E", "RA"));
    EXPECT_EQ(FromKey.Key, FKey("E"));
    EXPECT_TRUE(FromKey.bAlt);
    EXPECT_FALSE(FromKey.bShift || FromKey.bCtrl || FromKey.bCmd);
    EXPECT_EQ(FromKey.Scale, 1.f);
    EXPECT_FALSE(FromKey.IsAxis);
    // An event carries a key but no mapping name, so ActionName stays empty. A caller that wants
    // to pass such a record to RebindKey has to fill in the name.
    EXPECT_TRUE(FromKey.ActionName.empty());

    // One modifier from each of three pairs, with sides mixed, shows that either side sets the
    // merged flag and that Alt stays clear.
    const FInputData AllHeld = Lib::GetKeyInputData(KeyEvent("E", "LS RC LM"));
    EXPECT_TRUE(AllHeld.bShift && AllHeld.bCtrl && AllHeld.bCmd && !AllHeld.bAlt);

    FAnalogInputEvent Axis;
    Axis.Key = "Gamepad_LeftY";
    Axis.AnalogValue = -0.5f;
    const FInputData FromAxis = Lib::GetAxisInputData(Axis);
    EXPECT_EQ(FromAxis.Key, FKey("Gamepad_LeftY"));
    EXPECT_EQ(FromAxis.Scale, 1.f) << "the analog value is not the scale";
    EXPECT_TRUE(FromAxis.IsAxis);

    FPointerEvent Pointer;
    // For a pointer event the key comes from the button that caused it.
    Pointer.EffectingButton = "RightMouseButton";
    const FInputData FromPointer = Lib::GetMouseInputData(Pointer);
    EXPECT_EQ(FromPointer.Key, FKey("RightMouseButton"));
    EXPECT_EQ(FromPointer.Scale, 1.f);
    EXPECT_FALSE(FromPointer.IsAxis);
}

TEST(InputData, KeyNamesAndGamepadKeys)
{
    EXPECT_EQ(Lib::GetKeyName(FKey("SpaceBar")).ToString(), "Space Bar");
    // A known key has a display text of its own, while an unknown key falls back to its raw name
    // instead of an empty text.
    EXPECT_EQ(Lib::GetKeyName(FKey("MadeUpKey")).ToString(), "MadeUpKey");
    EXPECT_TRUE(Lib::IsGamepadKey(FKey("Gamepad_FaceButton_Bottom")));
    EXPECT_FALSE(Lib::IsGamepadKey(FKey("SpaceBar")));
    // The "Gamepad_" prefix is not enough: a key the engine does not know is not a gamepad key.
    EXPECT_FALSE(Lib::IsGamepadKey(FKey("Gamepad_MadeUp")));
}

TEST_F(InputFunctionTest, IsKeyMatchesNamesIgnoringCaseAndModifiersExactly)
{
    struct FCase
    {
        const char* Key;
        const char* Held;
        const char* Action;
        bool bExpected;
    };
    // A row is true only if one action mapping agrees in key, name and all four modifiers. For C
    // with "LC LS", key, name and Ctrl agree, but Shift is held and the mapping has none, so the
    // result is false.
    const FCase Cases[] = {
        {"SpaceBar", "", "jump", true},
        {"SpaceBar", "", "JUMP", true},
        {"SpaceBar", "LS", "Jump", false}, // Shift held, the mapping has none
        {"SpaceBar", "RM", "Jump", false}, // right-hand Command counts as Command
        {"C", "", "Crouch", false},        // the mapping wants Ctrl
        {"C", "LC", "Crouch", true},
        {"C", "RC", "Crouch", true},
        {"C", "LC LS", "Crouch", false},
        {"C", "RC RA", "Crouch", false},
        {"LeftMouseButton", "", "Fire", true}, // two keys for one action
        {"Gamepad_RightTrigger", "", "fire", true},
        {"SpaceBar", "", "Fire", false},
        {"W", "", "MoveForward", false}, // axis mappings are never consulted
        {"MouseX", "", "Turn", false},
        {"Up", "", "MoveForward", true}, // ...but an action of that name is
        {"SpaceBar", "", "", false},
        {"NoSuchKey", "", "Jump", false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Key) + " [" + Case.Held + "] " + Case.Action);
        EXPECT_EQ(Lib::IsKey(KeyEvent(Case.Key, Case.Held), Case.Action), Case.bExpected);
    }
}

TEST_F(InputFunctionTest, GetKeyBindingCountsMatchesPerList)
{
    struct FCase
    {
        const char* Name;
        bool bAxis;
        int32 Index;
        const char* Key; // null: not found
    };
    // Index counts the matches of the name within the chosen list, not list positions. Fire sits
    // at positions 0 and 2, so index 1 gives Gamepad_RightTrigger and index 2 finds nothing.
    // MoveForward has one action and two axes, counted apart, so action index 1 is not found
    // although axis index 1 is S.
    const FCase Cases[] = {
        {"fire", false, 0, "LeftMouseButton"},
        {"fire", false, 1, "Gamepad_RightTrigger"},
        {"fire", false, 2, nullptr},
        {"fire", false, -1, nullptr},
        {"Fire", true, 0, nullptr}, // no axis named Fire
        {"MoveForward", false, 0, "Up"},
        {"MoveForward", false, 1, nullptr},
        {"moveforward", true, 1, "S"},
        {"Nothing", false, 0, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Name) + (Case.bAxis ? " axis " : " action ") +
                     std::to_string(Case.Index));
        FBinding B;
        // Both out parameters start with values a miss must treat differently: bFound has to be
        // overwritten with false, while the name has to survive.
        B.bFound = true;
        B.Data.ActionName = "untouched";
        Lib::GetKeyBinding(Case.Name, Case.bAxis, Case.Index, B.bFound, B.Data);
        EXPECT_EQ(B.bFound, Case.Key != nullptr);
        if (Case.Key != nullptr)
        {
            EXPECT_EQ(B.Data.Key, FKey(Case.Key));
            EXPECT_EQ(B.Data.IsAxis, Case.bAxis);
        }
        else
        {
            EXPECT_EQ(B.Data.ActionName, "untouched") << "KeyData stays as the caller passed it";
        }
    }
    // The second MoveForward axis is S with scale -1, so the sign shows that the scale comes from
    // the mapping and is not the fixed 1 that events get.
    const FBinding Axis = Binding("moveforward", true, 1);
    EXPECT_EQ(Axis.Data.ActionName, "MoveForward") << "the mapping's own letter case";
    EXPECT_EQ(Axis.Data.Scale, -1.f);
    EXPECT_FALSE(Axis.Data.bShift || Axis.Data.bCtrl || Axis.Data.bAlt || Axis.Data.bCmd);
    const FBinding Crouch = Binding("crouch", false, 0);
    EXPECT_TRUE(Crouch.Data.bCtrl);
    // The Crouch mapping gives no scale, and an action binding reports 1.
    EXPECT_EQ(Crouch.Data.Scale, 1.f);
}

TEST_F(InputFunctionTest, RebindKeyChangesOneMappingOfTheChosenList)
{
    FInputData Action;
    Action.ActionName = "moveforward";
    Action.Key = "I";
    Action.bShift = 1;
    // A scale other than 1 or -1, so that the axis rebind below can show that it is stored.
    Action.Scale = 5.f;
    // The lower-case name still finds the only MoveForward action, at list position 4, because
    // names match without regard to case.
    Lib::RebindKey(Action, 0);
    // S points at the live settings object, so the checks below see each later rebind without
    // fetching it again.
    const UInputSettings* S = UInputSettings::GetInputSettings();
    EXPECT_EQ(S->ActionMappings[4].Key, FKey("I"));
    EXPECT_EQ(S->ActionMappings[4].bShift, 1u);
    EXPECT_EQ(S->ActionMappings[4].ActionName.ToString(), "MoveForward") << "the name is never changed";
    EXPECT_EQ(S->AxisMappings[0].Key, FKey("W")) << "an action rebind leaves the axes alone";

    // The copy keeps the name and the scale of 5; only IsAxis and the key change. IsAxis alone
    // sends the rebind to the other list.
    FInputData Axis = Action;
    Axis.IsAxis = true;
    Axis.Key = "K";
    Lib::RebindKey(Axis, 1);
    EXPECT_EQ(S->AxisMappings[1].Key, FKey("K"));
    // An axis rebind replaces the scale along with the key: S had -1 and now has 5. A caller that
    // means to change only the key should start from the binding it read.
    EXPECT_EQ(S->AxisMappings[1].Scale, 5.f);
    EXPECT_EQ(S->ActionMappings[4].Key, FKey("I"));

    // A copy, not a reference, so it keeps the list as it was before the next calls.
    const auto Before = S->ActionMappings;
    // MoveForward has a single action match, so index 3 selects nothing and the call changes
    // nothing.
    Lib::RebindKey(Action, 3); // no such match
    FInputData Unknown = Action;
    Unknown.ActionName = "Nothing";
    Lib::RebindKey(Unknown, 0);
    Unknown.Key = FKey("Made_Up_Key");
    Unknown.ActionName = "Jump";
    Lib::RebindKey(Unknown, 0); // an unknown key name is stored as a name, nothing more
    EXPECT_EQ(S->ActionMappings[1].Key, FKey("Made_Up_Key"));
    EXPECT_EQ(S->ActionMappings[0].Key, Before[0].Key);
}

// Whatever GetKeyBinding returns can be given to RebindKey with the same index without loss. A
// field that one of them dropped would show up in the comparisons below.
TEST_F(InputFunctionTest, ReadThenRebindLeavesEveryMappingAsItWas)
{
    const UInputSettings* S = UInputSettings::GetInputSettings();
    const auto Actions = S->ActionMappings;
    const auto Axes = S->AxisMappings;
    // The three picks cover different fields: Fire at index 1 is a later match, Crouch has Ctrl
    // set, and the second MoveForward axis has scale -1.
    for (const auto& [Name, bAxis, Index] :
         {std::tuple{"Fire", false, 1}, std::tuple{"Crouch", false, 0}, std::tuple{"MoveForward", true, 1}})
    {
        const FBinding B = Binding(Name, bAxis, Index);
        ASSERT_TRUE(B.bFound);
        Lib::RebindKey(B.Data, Index);
    }
    for (size_t I = 0; I < Actions.size(); ++I)
    {
        // Compares the mappings by their reflected properties, over the full list, so a change to
        // a neighbouring mapping is caught too.
        EXPECT_TRUE(
            FInputActionKeyMapping::StaticStruct()->CompareScriptStruct(&Actions[I], &S->ActionMappings[I]));
    }
    for (size_t I = 0; I < Axes.size(); ++I)
    {
        EXPECT_TRUE(FInputAxisKeyMapping::StaticStruct()->CompareScriptStruct(&Axes[I], &S->AxisMappings[I]));
    }
}

// Follows one binding through its three places: RebindKey changes the settings object in memory,
// and SaveKeyBindings then brings the change to live players and to the user's file.
TEST_F(InputFunctionTest, ABindingReachesPlayersOnlyWhenSaved)
{
    Inputs.push_back(NewObject<UPlayerInput>());
    UPlayerInput* Player = Inputs.back();
    const FModifierKeys None;
    // InputKey returns the names of the actions a key triggers, so one entry shows that this
    // player began with the loaded Jump binding.
    ASSERT_EQ(Player->InputKey(FKey("SpaceBar"), None).size(), 1u);

    FBinding Jump = Binding("Jump", false, 0);
    // Changing only the key of a binding that was read keeps its name and modifiers as they were.
    Jump.Data.Key = "J";
    Lib::RebindKey(Jump.Data, 0);
    // Before the save: the settings (and so IsKey) know the new key, the live player the old.
    EXPECT_TRUE(Lib::IsKey(KeyEvent("J"), "Jump"));
    EXPECT_FALSE(Lib::IsKey(KeyEvent("SpaceBar"), "Jump"));
    EXPECT_EQ(Player->InputKey(FKey("SpaceBar"), None).size(), 1u);
    EXPECT_TRUE(Player->InputKey(FKey("J"), None).empty());
    // RebindKey alone writes no file, so a change that is never saved is lost with the process.
    EXPECT_FALSE(Folder.UserFileExists("Input"));

    Lib::SaveKeyBindings();
    EXPECT_TRUE(Player->InputKey(FKey("SpaceBar"), None).empty());
    // Has to be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(Player->InputKey(FKey("J"), None).size(), 1u);
    EXPECT_EQ(Player->InputKey(FKey("J"), None)[0], FName("Jump"));
    const std::string Text = Folder.ReadUser("Input");
    EXPECT_TRUE(HasLine(Text, "[/Script/Engine.InputSettings]")) << Text;
    EXPECT_TRUE(HasLine(Text,
                        "+ActionMappings=(ActionName=\"Jump\",Key=J,bShift=False,bCtrl=False,bAlt=False,"
                        "bCmd=False)"))
        << Text;

    // The next process reads the saved binding.
    FConfigCache::Get().Forget();
    // With the cache forgotten, the reload must go back to the files. The default file still has
    // Jump on SpaceBar, so J can only come from the saved user file.
    UInputSettings::GetInputSettings()->ReloadConfig();
    EXPECT_TRUE(Lib::IsKey(KeyEvent("J"), "Jump"));
    EXPECT_EQ(Binding("Jump", false, 0).Data.Key, FKey("J"));
}

TEST_F(InputFunctionTest, FunctionsAreRegisteredWithTheirParameterNames)
{
    struct FRow
    {
        const char* Function;
        std::vector<std::string> Params;
        bool bPure;
    };
    // Parameters are compared by name and in order, out parameters included and the return value
    // last. The two functions that change or save bindings are the ones not marked pure.
    const FRow Rows[] = {
        {"GetKeyInputData", {"KeyEvent", "ReturnValue"}, true},
        {"GetAxisInputData", {"AxisEvent", "ReturnValue"}, true},
        {"GetMouseInputData", {"MouseEvent", "ReturnValue"}, true},
        {"GetKeyName", {"Key", "ReturnValue"}, true},
        {"IsGamepadKey", {"Key", "ReturnValue"}, true},
        {"IsKey", {"KeyEvent", "ActionName", "ReturnValue"}, true},
        {"GetKeyBinding", {"Name", "IsAxis", "Index", "Found", "KeyData"}, true},
        {"RebindKey", {"KeyData", "Index"}, false},
        {"SaveKeyBindings", {}, false},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Function);
        const UFunction* F =
            UExtendedBPFunctionLibrary::StaticClass()->FindFunctionByName(Row.Function, false);
        // Stops the test here if the function is missing, because the lines below use F.
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->HasAnyFunctionFlags(FUNC_BlueprintPure), Row.bPure);
        EXPECT_TRUE(F->HasAnyFunctionFlags(FUNC_Static));
        std::vector<std::string> Names;
        for (const auto& P : F->GetParams())
        {
            Names.push_back(P->GetName());
        }
        EXPECT_EQ(Names, Row.Params);
    }
    const UFunction* IsKey = UExtendedBPFunctionLibrary::StaticClass()->FindFunctionByName("IsKey");
    EXPECT_TRUE(IsKey->GetParams()[0]->HasAnyPropertyFlags(CPF_ConstParm)) << "events by constant reference";
    EXPECT_FALSE(IsKey->GetParams()[1]->HasAnyPropertyFlags(CPF_OutParm)) << "the name by value";
}

TEST(DefaultInput, ShippedMappingsCoverTheGamesActionsAndAxes)
{
    // This test does not use the fixture, so it makes its own folder over the shipped defaults and
    // restores the settings itself at the end.
    FTempConfigFolder Folder(FTempConfigFolder::EDefaults::Shipped);
    UInputSettings::GetInputSettings()->ReloadConfig();
    // Index 0 is enough: each name needs at least one mapping, whichever key it is on.
    for (const char* Action : {"Jump", "Crouch", "Run", "LeanLeft", "LeanRight", "Use", "Pause"})
    {
        EXPECT_TRUE(Binding(Action, false, 0).bFound) << Action;
    }
    for (const char* Axis : {"MoveForward", "MoveRight", "Turn", "LookUp"})
    {
        EXPECT_TRUE(Binding(Axis, true, 0).bFound) << Axis;
    }
    // Forgetting first makes the report come from a new load of the shipped Input file.
    FConfigCache::Get().Forget();
    EXPECT_TRUE(FConfigCache::Get().GetLoadReport("Input").IsClean());
    UInputSettings::GetInputSettings()->ReloadConfig();
}

// RebindKey checks nothing; the save says what of the saved bindings cannot work as meant.
TEST_F(InputFunctionTest, SavingReportsUnknownKeysAndKeysWithTwoActions)
{
    struct FCase
    {
        const char* Name;
        bool bAxis;
        int32 Index;
        const char* Key;
        bool bCtrl;
        std::vector<FString> Reports;
    };
    // The chord decides whether two actions conflict: Jump on Ctrl+C meets Crouch, while Jump on
    // plain C does not. A row with an empty list expects the save to report nothing.
    const FCase Cases[] = {
        {"Jump", false, 0, "SpaceBar", false, {}},
        {"Jump",
         false,
         0,
         "Spacebar2",
         false,
         {"input settings: action 'Jump' is bound to 'Spacebar2', a key the engine does not know: that "
          "binding "
          "never triggers"}},
        {"Turn",
         true,
         0,
         "MouseQ",
         false,
         {"input settings: axis 'Turn' is bound to 'MouseQ', a key the engine does not know: that binding "
          "never "
          "triggers"}},
        {"Jump",
         false,
         0,
         "C",
         true,
         {"input settings: actions 'Jump' and 'Crouch' are both bound to Ctrl+C: that key triggers both"}},
        // Other modifiers are another chord; one action twice on a key is no conflict.
        {"Jump", false, 0, "C", false, {}},
        {"Fire", false, 1, "LeftMouseButton", false, {}},
        // An axis and an action may share a key.
        {"MoveForward", true, 0, "Up", false, {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Key);
        // The previous row's save left a user file, so the cache, the file and the loaded settings
        // are all reset, in this order. Otherwise Jump on 'Spacebar2' would still be there for the
        // Turn row and be reported a second time.
        FConfigCache::Get().Forget();
        std::filesystem::remove(Folder.UserFile("Input"));
        UInputSettings::GetInputSettings()->ReloadConfig();
        FBinding B = Binding(Case.Name, Case.bAxis, Case.Index);
        ASSERT_TRUE(B.bFound);
        B.Data.Key = FKey(Case.Key);
        B.Data.bCtrl = Case.bCtrl;
        Lib::RebindKey(B.Data, Case.Index);
        // Created after the rebind and anew for each row, so it holds only what this save reports.
        FCapturedDiagnostics Captured;
        Lib::SaveKeyBindings();
        EXPECT_EQ(Captured.Texts(), Case.Reports);
        for (const FDiagnostic& Report : Captured.Reports)
        {
            EXPECT_EQ(Report.Subject, UInputSettings::GetInputSettings());
            // The plural "actions" opens only the message about two actions on one key. "action
            // 'Jump'" has a space where the plural has its "s", so unknown keys fall to the
            // Ignored kind.
            EXPECT_EQ(Report.Kind, FString(Report.Message).starts_with("actions") ? EDiagnosticKind::Conflict
                                                                                  : EDiagnosticKind::Ignored);
        }
        // A report does not stop the save or undo the binding: even 'Spacebar2' is still in the
        // settings afterwards.
        EXPECT_EQ(Binding(Case.Name, Case.bAxis, Case.Index).Data.Key, FKey(Case.Key))
            << "the save went ahead";
    }
}
