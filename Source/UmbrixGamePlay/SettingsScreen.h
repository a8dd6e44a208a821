#pragma once

// FSettingsScreen: the game's pause screen (Runner/Play/PauseScreen.h): the user settings a
// player changes, made of the module functions content calls, and saved through the same paths
// to the user's config folder.
//
//   Field of view, Sensitivity, Invert look   the user settings' FieldOfView (60 to 120 degrees,
//                                              steps of 5; the player's camera follows at once),
//                                              Sensitivity (0.1 to 5, steps of 0.1), bInvertYAxis
//   Master ... UI volume                       SetSoundClassVolume (0 to 1, steps of 0.1), then
//                                              ApplyVolumeSettings at once
//   Resolution, Window mode                    chosen among GetScreenResolutions and the three
//                                              modes; "Apply video mode" applies a new choice
//                                              with SetVideoSettings (which saves), then asks to keep
//                                              them: without Enter (or a click) within
//                                              ConfirmSeconds, or with Escape, or when the screen
//                                              closes, SetVideoSettings puts the previous ones back
//   Jump ... Lean right                        Enter, then the next key, mouse button or gamepad
//                                              button: RebindKey on the action's first keyboard
//                                              binding (or gamepad binding, for a gamepad button;
//                                              its first binding when it has none of that kind),
//                                              then SaveKeyBindings; what it reported (two actions
//                                              on one key) is the prompt. Escape (or the gamepad's
//                                              Back) cancels. The key is bound without modifiers.
//   Resume                                     closes the screen and resumes the game
//
// The settings rows are saved (the user settings' SaveSettings, into GameUserSettings.ini) when
// the screen closes, if they changed; a rebinding is saved at once (Input.ini), as it takes effect
// at the next press.
//
// Navigation: Up and Down (the gamepad's d-pad, the mouse wheel) move the focus, Left and Right
// change the focused value, Enter (the gamepad's A) activates the row, Escape (B) resumes. A left
// click on a row's label activates it, on the left or right half of its value changes it.
//
// Nothing is allocated per frame while the screen is open: every text is formatted into the
// screen's own buffers when a value changes (the countdown's once a second while it runs).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Runner/Play/PauseScreen.h"

#include <array>
#include <vector>

class AUmbrixBaseCharacter;
class UUmbrixGameUserSettings;

class FSettingsScreen final : public IPauseScreen
{
public:
    // Seconds a new video mode waits for Enter before it is reverted.
    static constexpr float ConfirmSeconds = 15.f;
    static constexpr float MinFieldOfView = 60.f;
    static constexpr float MaxFieldOfView = 120.f;
    static constexpr float FieldOfViewStep = 5.f;
    static constexpr float MinSensitivity = 0.1f;
    static constexpr float MaxSensitivity = 5.f;
    static constexpr float SensitivityStep = 0.1f;
    static constexpr float VolumeStep = 0.1f;
    // The actions a player rebinds, as the input settings name them.
    static constexpr std::array<const char*, 6> Actions{"Jump", "Crouch",   "Run",
                                                        "Use",  "LeanLeft", "LeanRight"};

    enum class ERowKind : uint8
    {
        FieldOfView,
        Sensitivity,
        InvertY,
        Volume, // Index: the EMySoundClass category
        Resolution,
        WindowMode,
        ApplyVideo,
        Key, // Index: into Actions
        Resume,
    };
    // What the screen is doing.
    enum class EState : uint8
    {
        Closed,
        Browsing,
        // Waiting for the key of the focused action.
        Capturing,
        // A new video mode is on, waiting for Enter (or the countdown) to keep or revert it.
        Confirming,
    };

    FSettingsScreen();

    void Open(APawn* Player, int32 Width, int32 Height) override;
    void Close() override;
    bool IsOpen() const override { return State != EState::Closed; }
    void SetScreenSize(int32 Width, int32 Height) override;
    EPauseScreenReply HandleEvent(const FPlatformEvent& Event) override;
    void Tick(float Seconds) override;

    const char* GetTitle() const override { return "Paused: settings"; }
    int32 GetNumRows() const override { return static_cast<int32>(Rows.size()); }
    FPauseScreenRow GetRow(int32 Index) const override;
    int32 GetFocus() const override { return Focus; }
    const char* GetPrompt() const override { return Prompt.data(); }

    EState GetState() const { return State; }
    // The first row of Kind (and Index, for the volumes and keys), or -1.
    int32 FindRow(ERowKind Kind, int32 Index = 0) const;
    // Seconds left to keep the new video mode (0 unless Confirming).
    float GetSecondsToRevert() const { return SecondsToRevert; }

private:
    using FText64 = std::array<char, 64>;
    struct FRow
    {
        ERowKind Kind;
        int32 Index;
        FText64 Value;
    };
    // The navigation a device event means.
    enum class ECommand : uint8
    {
        None,
        Up,
        Down,
        Left,
        Right,
        Accept,
        Back,
    };
    static ECommand CommandOf(const FPlatformEvent& Event);

    EPauseScreenReply Browse(ECommand Command);
    EPauseScreenReply Capture(const FPlatformEvent& Event);
    EPauseScreenReply Confirm(ECommand Command);
    EPauseScreenReply Click(const FPlatformEvent& Event);
    // Left (-1) or Right (+1) on the focused row.
    void Adjust(int32 Direction);
    // Enter on the focused row.
    EPauseScreenReply Activate();
    void ApplyVideoMode();
    void RevertVideoMode();
    void Rebind(const char* Action, const char* KeyName);
    void ShowFieldOfView();
    // Formats every row's value from the settings (and the pending video choice).
    void FormatValues();
    void FormatValue(FRow& Row);
    void SetPrompt(const char* Format, ...) __attribute__((format(printf, 2, 3)));

    UUmbrixGameUserSettings* Settings() const;

    std::vector<FRow> Rows;
    EState State = EState::Closed;
    int32 Focus = 0;
    int32 Width = 0;
    int32 Height = 0;
    TWeakObjectPtr<AUmbrixBaseCharacter> Player;
    // The user settings rows changed since the last save.
    bool bDirty = false;
    // The display's modes (GetScreenResolutions, read at Open) and the choice not applied yet.
    std::vector<int32> ModeWidths;
    std::vector<int32> ModeHeights;
    int32 PendingWidth = 0;
    int32 PendingHeight = 0;
    int32 PendingWindowMode = 0;
    // What Apply replaced, for the revert.
    int32 PreviousWidth = 0;
    int32 PreviousHeight = 0;
    int32 PreviousWindowMode = 0;
    float SecondsToRevert = 0.f;
    int32 ShownSeconds = -1;
    std::array<char, 192> Prompt{};
};
