// Keys, input settings loaded from files, and player input processing.

#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Object/Registry.h"

#include <gtest/gtest.h>

#include <limits>

// One row per kind of key, including a name in the wrong case, an unknown name and an empty one.
// An unknown key still works as a value: it shows its own name and is neither gamepad nor axis.
TEST(Keys, RegistryGivesDisplayNamesAndKinds)
{
    struct FRow
    {
        const char* Name;
        const char* Display;
        bool bGamepad;
        bool bAxis;
    };
    const FRow Rows[] = {
        {"SpaceBar", "Space Bar", false, false},
        {"A", "A", false, false},
        {"Zero", "0", false, false},
        {"F12", "F12", false, false},
        {"LeftMouseButton", "Left Mouse Button", false, false},
        {"MouseX", "Mouse X", false, true},
        {"MouseScrollUp", "Mouse Wheel Up", false, false},
        {"Gamepad_FaceButton_Bottom", "Gamepad Face Button Bottom", true, false},
        {"Gamepad_RightTrigger", "Gamepad Right Trigger", true, false},
        {"Gamepad_LeftY", "Gamepad Left Thumbstick Y-Axis", true, true},
        {"spacebar", "Space Bar", false, false}, // names ignore case
        {"NoSuchKey", "NoSuchKey", false, false},
        {"", "None", false, false},
    };
    for (const FRow& Row : Rows)
    {
        // Adds the key's name to a failure message, since all rows share the same checks.
        SCOPED_TRACE(Row.Name);
        const FKey Key(Row.Name);
        EXPECT_EQ(Key.GetDisplayName().ToString(), Row.Display);
        EXPECT_EQ(Key.IsGamepadKey(), Row.bGamepad);
        EXPECT_EQ(Key.IsFloatAxis(), Row.bAxis);
    }
    // Details come from the registry, so an unregistered name has none; code that reads them has
    // to check for null.
    EXPECT_EQ(FKey("NoSuchKey").GetDetails(), nullptr);
    EXPECT_TRUE(FKey("RightAlt").IsModifierKey());
    EXPECT_TRUE(FKey("ThumbMouseButton2").IsMouseButton());
}

// Scripts reach these records by name, so renaming, reordering or adding a registered field
// changes what this test sees.
TEST(Keys, EventRecordsAreRegisteredForScripts)
{
    struct FRow
    {
        const char* Record;
        std::vector<std::string> Fields;
    };
    const FRow Rows[] = {
        {"KeyEvent",
         {"Key", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
          "LeftCommand", "RightCommand"}},
        {"AnalogInputEvent", {"Key", "AnalogValue"}},
        {"PointerEvent", {"EffectingButton"}},
        {"InputActionKeyMapping", {"ActionName", "Key", "bShift", "bCtrl", "bAlt", "bCmd"}},
        {"InputAxisKeyMapping", {"AxisName", "Key", "Scale"}},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Record);
        const UScriptStruct* Struct = Registry::FindStruct(std::string("/Script/Engine.") + Row.Record);
        // Ends the test at once, because the next lines use the pointer.
        ASSERT_NE(Struct, nullptr);
        std::vector<std::string> Fields;
        Struct->ForEachProperty([&](const FProperty& P) { Fields.push_back(P.GetName()); });
        // Compares the order of the fields as well as their names.
        EXPECT_EQ(Fields, Row.Fields);
    }
    // The four modifier flags are bits 0 to 3 of one word, in that order.
    FInputActionKeyMapping Mapping;
    Mapping.bShift = 1;
    Mapping.bAlt = 1;
    const FProperty* Shift = FInputActionKeyMapping::StaticStruct()->FindPropertyByName("bShift");
    const FProperty* Cmd = FInputActionKeyMapping::StaticStruct()->FindPropertyByName("bCmd");
    // Equal offsets show that the flags share one word, so the mask is what tells them apart: bit
    // 0 is 0x1 for bShift and bit 3 is 0x8 for bCmd.
    EXPECT_EQ(Shift->GetOffset(), Cmd->GetOffset());
    EXPECT_EQ(static_cast<const FBoolProperty*>(Shift)->GetFieldMask(), 0x1);
    EXPECT_EQ(static_cast<const FBoolProperty*>(Cmd)->GetFieldMask(), 0x8);
}

namespace
{
// The tests use these lines by position: action 0 is Jump, action 2 is Fire with Ctrl, and axis 1
// is the backward half of MoveForward. SpaceBar and LeftShift each appear in two actions that
// differ by a modifier, which the matching test depends on. Adding or moving a line means changing
// those indices and the expected sizes.
constexpr const char* Defaults = "[/Script/Engine.InputSettings]\n"
                                 "+ActionMappings=(ActionName=\"Jump\",Key=SpaceBar)\n"
                                 "+ActionMappings=(ActionName=\"Fire\",Key=LeftMouseButton)\n"
                                 "+ActionMappings=(ActionName=\"Fire\",Key=SpaceBar,bCtrl=True)\n"
                                 "+ActionMappings=(ActionName=\"Run\",Key=LeftShift)\n"
                                 "+ActionMappings=(ActionName=\"Sprint\",Key=LeftShift,bShift=True)\n"
                                 "+AxisMappings=(AxisName=\"MoveForward\",Key=W,Scale=1.0)\n"
                                 "+AxisMappings=(AxisName=\"MoveForward\",Key=S,Scale=-1.0)\n";

// Gives each test the mappings above through a temporary config folder. The settings object is
// reached through a static getter and outlives a test, so it is reloaded on the way in and again
// on the way out.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to be written before the reload, which is what brings its lines into the
        // settings.
        Folder.WriteDefault("Input", Defaults);
        Settings()->ReloadConfig();
    }
    void TearDown() override
    {
        // The inputs are marked first and collected together. The config cache is then emptied
        // before the reload, so the settings are not filled again from what this test left in the
        // cache.
        for (UPlayerInput* Input : Inputs)
        {
            Input->MarkPendingKill();
        }
        CollectGarbage();
        FConfigCache::Get().Forget();
        Settings()->ReloadConfig();
    }
    static UInputSettings* Settings() { return UInputSettings::GetInputSettings(); }
    // Keeps the new input in the list so that TearDown can destroy it; a test must not destroy it
    // itself.
    UPlayerInput* NewPlayerInput()
    {
        Inputs.push_back(NewObject<UPlayerInput>());
        return Inputs.back();
    }

    FTempConfigFolder Folder;
    std::vector<UPlayerInput*> Inputs;
};

// The arguments follow the field order of FModifierKeys: Shift, Ctrl, Alt, Cmd.
FModifierKeys Mods(bool bShift, bool bCtrl = false, bool bAlt = false, bool bCmd = false)
{
    return {bShift, bCtrl, bAlt, bCmd};
}
} // namespace

TEST_F(InputTest, SettingsLoadFromTheDefaultsAndUserFile)
{
    // An assertion and not an expectation, because the entries are indexed right after it.
    ASSERT_EQ(Settings()->ActionMappings.size(), 5u);
    EXPECT_EQ(Settings()->ActionMappings[2].ActionName, FName("Fire"));
    EXPECT_EQ(Settings()->ActionMappings[2].bCtrl, 1u);
    ASSERT_EQ(Settings()->AxisMappings.size(), 2u);
    EXPECT_EQ(Settings()->AxisMappings[1].Scale, -1.f);

    // Jump moves from SpaceBar to J and the S mapping is dropped, so the save has one changed
    // entry and one missing entry to carry.
    Settings()->ActionMappings[0].Key = "J";
    Settings()->AxisMappings.pop_back();
    ASSERT_TRUE(Settings()->SaveKeyMappings().Succeeded());
    // Without emptying the cache, the reload could be answered from memory and would not prove
    // that the file was written.
    FConfigCache::Get().Forget();
    Settings()->ReloadConfig();
    EXPECT_EQ(Settings()->ActionMappings[0].Key, FKey("J"));
    EXPECT_EQ(Settings()->AxisMappings.size(), 1u) << "the saved list replaces the defaults' whole";
}

TEST_F(InputTest, MalformedMappingLinesAreReportedAndTheOthersSurviveASave)
{
    Folder.WriteUser("Input", "[/Script/Engine.InputSettings]\n"
                              "+ActionMappings=(ActionName=\"Jump\",Key=SpaceBar)\n"
                              "+ActionMappings=(ActionName=\"Broken\",Key=X\n"
                              "+ActionMappings=(ActionName=\"Odd\",Key=NoSuchKey)\n"
                              "+ActionMappings=(ActionName=\"Bad\",Key=B,bShift=perhaps)\n"
                              "+AxisMappings=(AxisName=\"Turn\",Key=MouseX,Scale=fast)\n"
                              "+AxisMappings=(AxisName=\"Turn\",Key=MouseX,Scale=1.0)\n");
    const FConfigResult Result = Settings()->ReloadConfig();
    ASSERT_EQ(Result.GetMessages().size(), 3u) << Result.ToString();
    EXPECT_EQ(Result.GetMessages()[0].Line, 3);
    EXPECT_EQ(Result.GetMessages()[1].Line, 5);
    EXPECT_EQ(Result.GetMessages()[2].Line, 6);
    // Jump and Odd remain. The five default actions are not added to them, because the user file's
    // list takes the place of the defaults.
    ASSERT_EQ(Settings()->ActionMappings.size(), 2u);
    EXPECT_EQ(Settings()->ActionMappings[1].Key, FKey("NoSuchKey"))
        << "an unknown key name is kept as a name";
    EXPECT_EQ(Settings()->AxisMappings.size(), 1u);

    ASSERT_TRUE(Settings()->SaveKeyMappings().Succeeded());
    const std::string Text = Folder.ReadUser("Input");
    // The saved line spells out all four modifiers, though the line that was read named none.
    EXPECT_TRUE(
        HasLine(Text, "+ActionMappings=(ActionName=\"Jump\",Key=SpaceBar,bShift=False,bCtrl=False,bAlt=False,"
                      "bCmd=False)"))
        << Text;
    // Lines that could not be read are written back with a note, so a save does not lose what the
    // user typed.
    EXPECT_NE(Text.find("kept for reference: +ActionMappings=(ActionName=\"Broken\""), std::string::npos)
        << Text;
    EXPECT_NE(Text.find("kept for reference: +AxisMappings=(AxisName=\"Turn\",Key=MouseX,Scale=fast)"),
              std::string::npos);
}

TEST_F(InputTest, PlayerInputMatchesModifiersExactly)
{
    UPlayerInput* Input = NewPlayerInput();
    EXPECT_FALSE(Input->AreKeyMapsBuilt()) << "key maps are built on the first input";
    struct FCase
    {
        const char* Key;
        FModifierKeys Held;
        std::vector<std::string> Actions;
    };
    // A mapping fires when the held modifiers equal its own, so an extra one blocks it just as a
    // missing one does. LeftShift is the exception: pressing it sets Shift, so Run matches
    // although it asks for no modifier, and Sprint matches because it asks for Shift. Adding Ctrl
    // then blocks both.
    const FCase Cases[] = {
        {"SpaceBar", Mods(false), {"Jump"}},
        {"SpaceBar", Mods(true), {}},              // Shift held, the mapping has none
        {"SpaceBar", Mods(false, true), {"Fire"}}, // only the Ctrl mapping
        {"SpaceBar", Mods(false, true, true), {}}, // Alt too many
        {"LeftMouseButton", Mods(false), {"Fire"}},
        {"LeftShift", Mods(true), {"Run", "Sprint"}}, // a modifier key holds its own modifier
        {"LeftShift", Mods(true, true), {}},
        {"W", Mods(false), {}}, // axes trigger no action
        {"NoSuchKey", Mods(false), {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Key);
        std::vector<std::string> Actions;
        // One input serves all cases in turn, which works because the held modifiers are passed
        // with each call. Actions come back in the order of their mappings, and the comparison
        // below depends on that.
        for (const FName Action : Input->InputKey(FKey(Case.Key), Case.Held))
        {
            Actions.push_back(Action.ToString());
        }
        EXPECT_EQ(Actions, Case.Actions);
    }
    EXPECT_TRUE(Input->AreKeyMapsBuilt());
}

TEST_F(InputTest, RebuildingRestoresTheSettingsMappings)
{
    UPlayerInput* Input = NewPlayerInput();
    EXPECT_EQ(Input->ActionMappings.size(), Settings()->ActionMappings.size())
        << "a new input copies the settings";
    // The input has its own copy of the mappings, so this leaves the settings as they were. Code
    // that edits the copy asks for a rebuild so that the lookup follows the edit.
    Input->ActionMappings[0].Key = "K";
    // False rebuilds from the input's own list and keeps the edit; true, further down, first
    // copies the settings over it.
    Input->ForceRebuildingKeyMaps(false);
    EXPECT_EQ(Input->InputKey(FKey("K"), Mods(false)).size(), 1u) << "its own change is used";

    Settings()->ActionMappings[0].Key = "L";
    EXPECT_EQ(Input->InputKey(FKey("L"), Mods(false)).size(), 0u) << "settings changes wait for a restore";
    Input->ForceRebuildingKeyMaps(true);
    // The restore only marks the maps as out of date; the next InputKey call builds them.
    EXPECT_FALSE(Input->AreKeyMapsBuilt());
    EXPECT_EQ(Input->InputKey(FKey("K"), Mods(false)).size(), 0u) << "its own change is dropped";
    ASSERT_EQ(Input->InputKey(FKey("L"), Mods(false)).size(), 1u);
    EXPECT_EQ(Input->InputKey(FKey("L"), Mods(false))[0], FName("Jump"));
}

TEST(AxisShaping, DeadZoneExponentSensitivityAndInvert)
{
    struct FRow
    {
        float Raw;
        FInputAxisProperties Properties;
        float Expected;
    };
    // The order is dead zone, sensitivity, exponent, invert; the second and third are easily
    // swapped when adding a row.
    const auto Props = [](float DeadZone, float Sensitivity, float Exponent, bool bInvert)
    {
        FInputAxisProperties P;
        P.DeadZone = DeadZone;
        P.Sensitivity = Sensitivity;
        P.Exponent = Exponent;
        P.bInvert = bInvert;
        return P;
    };
    const FRow Rows[] = {
        {0.2f, Props(0.25f, 1.f, 1.f, false), 0.f},       // inside the dead zone
        {-0.24f, Props(0.25f, 1.f, 1.f, false), 0.f},     // on either side
        {0.25f, Props(0.25f, 1.f, 1.f, false), 0.f},      // its edge reads 0...
        {1.f, Props(0.25f, 1.f, 1.f, false), 1.f},        // ...and full still reads 1
        {-0.625f, Props(0.25f, 1.f, 1.f, false), -0.5f},  // stretched between, sign kept
        {-0.625f, Props(0.25f, 1.f, 2.f, false), -0.25f}, // the exponent keeps the sign
        {0.625f, Props(0.25f, 2.f, 2.f, true), -0.5f},    // sensitivity, then invert
        {100.f, Props(0.f, 0.07f, 1.f, false), 7.f},      // mouse pixels: no dead zone
        {-20.f, Props(0.f, 0.07f, 1.f, false), -1.4f},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Raw);
        // Leaves room for float rounding, as 0.07 has no exact binary form.
        EXPECT_NEAR(UPlayerInput::ShapeAxisValue(Row.Raw, Row.Properties), Row.Expected, 1e-5f);
    }
}

TEST_F(InputTest, AxisMappingsReadHeldKeysMouseMotionAndSticks)
{
    UPlayerInput* Input = NewPlayerInput();
    // Three keys feed MoveForward and their scaled values are added together, so the checks below
    // release the keys before they look at the stick.
    Input->AxisMappings = {{FName("MoveForward"), FKey("W"), 1.f},
                           {FName("MoveForward"), FKey("S"), -1.f},
                           {FName("MoveForward"), FKey("Gamepad_LeftY"), 1.f},
                           {FName("Turn"), FKey("MouseX"), 1.f}};
    FInputAxisConfigEntry Mouse;
    Mouse.AxisKeyName = FName("MouseX");
    // Mouse motion is counted in pixels and goes far beyond 1, so it must not be stretched as a
    // stick's range is.
    Mouse.AxisProperties.DeadZone = 0.f;
    Mouse.AxisProperties.Sensitivity = 0.07f;
    FInputAxisConfigEntry Stick;
    Stick.AxisKeyName = FName("Gamepad_LeftY");
    Stick.AxisProperties.DeadZone = 0.25f;
    Input->AxisConfig = {Mouse, Stick};

    EXPECT_EQ(Input->GetAxisValue(FName("MoveForward")), 0.f);
    Input->SetKeyDown(FKey("W"), true);
    EXPECT_EQ(Input->GetAxisValue(FName("moveforward")), 1.f) << "axis names ignore case";
    Input->SetKeyDown(FKey("S"), true);
    EXPECT_EQ(Input->GetAxisValue(FName("MoveForward")), 0.f) << "W and S cancel";
    Input->SetKeyDown(FKey("W"), false);
    EXPECT_EQ(Input->GetAxisValue(FName("MoveForward")), -1.f);
    Input->SetKeyDown(FKey("S"), false);

    // A stick is where it is: the last value counts, through its dead zone.
    Input->InputAxis(FKey("Gamepad_LeftY"), 0.1f);
    // With both keys up the stick alone counts, and 0.1 lies inside its dead zone of 0.25.
    EXPECT_EQ(Input->GetAxisValue(FName("MoveForward")), 0.f);
    Input->InputAxis(FKey("Gamepad_LeftY"), 1.f);
    EXPECT_FLOAT_EQ(Input->GetAxisValue(FName("MoveForward")), 1.f);
    Input->EndFrame();
    EXPECT_FLOAT_EQ(Input->GetAxisValue(FName("MoveForward")), 1.f) << "a stick stays pushed across frames";

    // The mouse's motion adds up over the frame and starts again from 0.
    Input->InputAxis(FKey("MouseX"), 60.f);
    Input->InputAxis(FKey("MouseX"), 40.f);
    // The two motions add up to 100, and 100 * 0.07 = 7.
    EXPECT_FLOAT_EQ(Input->GetAxisValue(FName("Turn")), 7.f);
    Input->EndFrame();
    EXPECT_EQ(Input->GetAxisValue(FName("Turn")), 0.f);
    // Added to the running sum, this value would turn the whole axis into NaN for the rest of the
    // frame.
    Input->InputAxis(FKey("MouseX"), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Input->GetAxisValue(FName("Turn")), 0.f) << "a value that is not a number is ignored";

    // A lost focus: held keys are released (in the order they went down) and sticks centred.
    Input->SetKeyDown(FKey("S"), true);
    // S goes down before W this time, yet W is released first below. The order is that in which
    // the keys were first seen by this input, and W was already pressed earlier in the test.
    Input->SetKeyDown(FKey("W"), true);
    std::vector<FName> Released;
    Input->FlushPressedKeys([&](const FKey& Key) { Released.push_back(Key.GetFName()); });
    EXPECT_EQ(Released, (std::vector<FName>{FName("W"), FName("S")})) << "W was seen first";
    // Before the flush W and S cancelled out and the stick was still at 1. A result of 0 therefore
    // shows that the stick was centred as well.
    EXPECT_EQ(Input->GetAxisValue(FName("MoveForward")), 0.f);
    EXPECT_FALSE(Input->IsKeyDown(FKey("W")));
}
