/*
 * Holds the table of known keys and answers questions about a key by looking its name up there.
 * The table is built once, on first use, and is read-only afterwards. FKey itself stores just a
 * name, so its display text and kind queries go through EKeys::GetKeyDetails and fall back to
 * plain answers when the name is unknown. Other input code depends on the flags given here to tell
 * buttons from axes and mouse axes from gamepad ones.
 */
#include "Engine/Input/Key.h"

#include <unordered_map>

IMPLEMENT_USTRUCT(FKey, "/Script/Engine")

void FKey::RegisterReflection(TStructBuilder<FKey>& B)
{
    UMBRIX_PROPERTY(B, KeyName, CPF_None);
    // Lets a key be written as its bare name. Reading accepts whatever text it gets and returns
    // true, so an unknown name is no parse error; it shows up later as a key without details.
    FKey::StaticStruct()->SetTextForm([](const void* Value)
                                      { return static_cast<const FKey*>(Value)->KeyName.ToString(); },
                                      [](void* Value, std::string_view Text)
                                      {
                                          static_cast<FKey*>(Value)->KeyName = FName(Text);
                                          return true;
                                      });
}

namespace
{
const bool GDeferredKey = (Registry::DeferStructRegistration("FKey", [] { FKey::StaticStruct(); }), true);

// The vector keeps registration order and the map finds a position in it. Positions are stored
// instead of pointers because the vector reallocates while the constructor fills it.
struct FKeyRegistry
{
    std::vector<FKeyDetails> Keys;
    std::unordered_map<FName, size_t> ByName;

    void Add(const char* Name, const char* Display, uint8 Flags = FKeyDetails::None)
    {
        // Must come before the push_back: the current size is the index the new entry will get, so
        // "A" maps to 0 and "Zero" to 26. If a name were added twice, emplace would keep the first
        // index, yet the list would hold both entries.
        ByName.emplace(FName(Name), Keys.size());
        Keys.push_back({FKey(Name), FText::FromString(Display), Flags});
    }

    FKeyRegistry()
    {
        using F = FKeyDetails;
        static const char* const Letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                              "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                              "S", "T", "U", "V", "W", "X", "Y", "Z"};
        for (const char* Letter : Letters)
        {
            Add(Letter, Letter);
        }
        // The first string is the name content uses, the second the text shown: the key "One" is
        // displayed as "1".
        static const char* const Digits[][2] = {{"Zero", "0"},  {"One", "1"},  {"Two", "2"}, {"Three", "3"},
                                                {"Four", "4"},  {"Five", "5"}, {"Six", "6"}, {"Seven", "7"},
                                                {"Eight", "8"}, {"Nine", "9"}};
        for (const auto& Digit : Digits)
        {
            Add(Digit[0], Digit[1]);
        }
        static const char* const Functions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};
        for (const char* Function : Functions)
        {
            Add(Function, Function);
        }
        Add("SpaceBar", "Space Bar");
        Add("Enter", "Enter");
        Add("Escape", "Escape");
        Add("Tab", "Tab");
        Add("BackSpace", "Backspace");
        Add("CapsLock", "Caps Lock");
        Add("Insert", "Insert");
        Add("Delete", "Delete");
        Add("Home", "Home");
        Add("End", "End");
        Add("PageUp", "Page Up");
        Add("PageDown", "Page Down");
        Add("Left", "Left");
        Add("Up", "Up");
        Add("Right", "Right");
        Add("Down", "Down");
        // This flag says that a key is a modifier, not which one; UPlayerInput works that out by
        // comparing with the EKeys constants.
        Add("LeftShift", "Left Shift", F::ModifierKey);
        Add("RightShift", "Right Shift", F::ModifierKey);
        Add("LeftControl", "Left Ctrl", F::ModifierKey);
        Add("RightControl", "Right Ctrl", F::ModifierKey);
        Add("LeftAlt", "Left Alt", F::ModifierKey);
        Add("RightAlt", "Right Alt", F::ModifierKey);
        Add("LeftCommand", "Left Cmd", F::ModifierKey);
        Add("RightCommand", "Right Cmd", F::ModifierKey);

        Add("LeftMouseButton", "Left Mouse Button", F::MouseButton);
        Add("RightMouseButton", "Right Mouse Button", F::MouseButton);
        Add("MiddleMouseButton", "Middle Mouse Button", F::MouseButton);
        Add("ThumbMouseButton", "Thumb Mouse Button", F::MouseButton);
        Add("ThumbMouseButton2", "Thumb Mouse Button 2", F::MouseButton);
        // FloatAxis without GamepadKey is what makes UPlayerInput treat a key as relative: its
        // motion is summed during a frame and reset by EndFrame. Adding GamepadKey here would make
        // each report replace the last.
        Add("MouseX", "Mouse X", F::FloatAxis);
        Add("MouseY", "Mouse Y", F::FloatAxis);
        Add("MouseWheelAxis", "Mouse Wheel Axis", F::FloatAxis);
        // The wheel steps carry no flags, so they read as ordinary pressed or released keys, and
        // IsMouseButton is false for them.
        Add("MouseScrollUp", "Mouse Wheel Up");
        Add("MouseScrollDown", "Mouse Wheel Down");

        const uint8 Pad = F::GamepadKey;
        // Both bits are set (1 | 2 = 3), so IsGamepadKey and IsFloatAxis are both true for sticks
        // and trigger axes.
        const uint8 PadAxis = F::GamepadKey | F::FloatAxis;
        Add("Gamepad_LeftX", "Gamepad Left Thumbstick X-Axis", PadAxis);
        Add("Gamepad_LeftY", "Gamepad Left Thumbstick Y-Axis", PadAxis);
        Add("Gamepad_RightX", "Gamepad Right Thumbstick X-Axis", PadAxis);
        Add("Gamepad_RightY", "Gamepad Right Thumbstick Y-Axis", PadAxis);
        Add("Gamepad_LeftTriggerAxis", "Gamepad Left Trigger Axis", PadAxis);
        Add("Gamepad_RightTriggerAxis", "Gamepad Right Trigger Axis", PadAxis);
        Add("Gamepad_LeftThumbstick", "Gamepad Left Thumbstick Button", Pad);
        Add("Gamepad_RightThumbstick", "Gamepad Right Thumbstick Button", Pad);
        Add("Gamepad_Special_Left", "Gamepad Special Left", Pad);
        Add("Gamepad_Special_Right", "Gamepad Special Right", Pad);
        Add("Gamepad_FaceButton_Bottom", "Gamepad Face Button Bottom", Pad);
        Add("Gamepad_FaceButton_Right", "Gamepad Face Button Right", Pad);
        Add("Gamepad_FaceButton_Left", "Gamepad Face Button Left", Pad);
        Add("Gamepad_FaceButton_Top", "Gamepad Face Button Top", Pad);
        Add("Gamepad_LeftShoulder", "Gamepad Left Shoulder", Pad);
        Add("Gamepad_RightShoulder", "Gamepad Right Shoulder", Pad);
        // Each trigger is registered twice: here as a button, and above as an axis under the name
        // ending in "Axis".
        Add("Gamepad_LeftTrigger", "Gamepad Left Trigger", Pad);
        Add("Gamepad_RightTrigger", "Gamepad Right Trigger", Pad);
        Add("Gamepad_DPad_Up", "Gamepad D-pad Up", Pad);
        Add("Gamepad_DPad_Down", "Gamepad D-pad Down", Pad);
        Add("Gamepad_DPad_Left", "Gamepad D-pad Left", Pad);
        Add("Gamepad_DPad_Right", "Gamepad D-pad Right", Pad);
    }
};

const FKeyRegistry& Keys()
{
    // A function-local static is built on the first call, so a lookup made during another file's
    // static initialisation still finds a full table. As it is const, pointers into it stay valid
    // until the program shuts down.
    static const FKeyRegistry Registry;
    return Registry;
}

bool HasFlag(const FKey& Key, uint8 Flag)
{
    const FKeyDetails* Details = Key.GetDetails();
    // An unknown key has no flags, so it answers false to each of the kind queries below.
    return Details != nullptr && (Details->Flags & Flag) != 0;
}
} // namespace

const FKeyDetails* FKey::GetDetails() const
{
    return EKeys::GetKeyDetails(*this);
}

FText FKey::GetDisplayName() const
{
    const FKeyDetails* Details = GetDetails();
    return Details != nullptr ? Details->DisplayName : FText::FromName(KeyName);
}

bool FKey::IsGamepadKey() const
{
    return HasFlag(*this, FKeyDetails::GamepadKey);
}

bool FKey::IsFloatAxis() const
{
    return HasFlag(*this, FKeyDetails::FloatAxis);
}

bool FKey::IsMouseButton() const
{
    return HasFlag(*this, FKeyDetails::MouseButton);
}

bool FKey::IsModifierKey() const
{
    return HasFlag(*this, FKeyDetails::ModifierKey);
}

namespace EKeys
{
// These names must match the ones passed to Add, or the constants would have no details. They are
// set up during static initialisation, whose order between source files is not fixed, so other
// namespace-scope initialisers should not read them.
const FKey LeftShift("LeftShift");
const FKey RightShift("RightShift");
const FKey LeftControl("LeftControl");
const FKey RightControl("RightControl");
const FKey LeftAlt("LeftAlt");
const FKey RightAlt("RightAlt");
const FKey LeftCommand("LeftCommand");
const FKey RightCommand("RightCommand");
const FKey SpaceBar("SpaceBar");
const FKey LeftMouseButton("LeftMouseButton");

const FKeyDetails* GetKeyDetails(const FKey& Key)
{
    const FKeyRegistry& R = Keys();
    const auto It = R.ByName.find(Key.KeyName);
    // Points into the registry's own vector; the caller must not free it.
    return It == R.ByName.end() ? nullptr : &R.Keys[It->second];
}

const std::vector<FKeyDetails>& GetAllKeys()
{
    return Keys().Keys;
}
} // namespace EKeys
