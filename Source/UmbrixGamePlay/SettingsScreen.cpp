/*
 * Runs a settings page made of rows. Events become commands, which move the focus or change the
 * focused row, and a changed row gets its cached text rewritten. The state decides how an event is
 * read: as browsing, as the key to bind, or as the answer to the video mode question, which also
 * needs Tick for its countdown. Field of view, sensitivity, inversion and volumes change in the
 * user settings at once and are saved by Close; resolution and window mode stay pending until
 * applied. Open must come first, as a closed screen ignores events.
 */
#include "UmbrixGamePlay/SettingsScreen.h"

#include "Engine/GameFramework/CameraComponent.h"
#include "Engine/Object/Diagnostics.h"
#include "Engine/Settings/WindowMode.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using Lib = UExtendedBPFunctionLibrary;

namespace
{
// Indexed by category, so the order must follow EMySoundClass. A category added without a label
// would leave a null pointer here.
constexpr const char* VolumeLabels[EMySoundClass::MAX] = {"Master volume",  "Music volume",
                                                          "Effects volume", "Forced effects volume",
                                                          "Voice volume",   "Interface volume"};
// Parallel to Actions: a Key row's index selects from both.
constexpr const char* ActionLabels[FSettingsScreen::Actions.size()] = {"Jump", "Crouch",    "Run",
                                                                       "Use",  "Lean left", "Lean right"};
// The window modes the screen offers, in the order Left and Right go through them.
constexpr int32 WindowModes[] = {EWindowMode::Windowed, EWindowMode::WindowedFullscreen,
                                 EWindowMode::Fullscreen};

const char* WindowModeText(int32 Mode)
{
    switch (Mode)
    {
    case EWindowMode::Fullscreen:
        return "Full screen";
    case EWindowMode::WindowedFullscreen:
        return "Borderless full screen";
    // Also covers values that are none of the known modes.
    default:
        return "Windowed";
    }
}

// Exact and case-sensitive; KeyName must be null-terminated.
bool Is(const FPlatformEvent& Event, const char* Name)
{
    return std::strcmp(Event.KeyName.data(), Name) == 0;
}

// Value stepped by Step times Direction, on the grid of Step, within [Min, Max]. A stored value
// off the grid or outside the range (the file is the user's) comes onto it at the first change.
float Stepped(float Value, float Step, int32 Direction, float Min, float Max)
{
    // NaN would pass through the rounding and the clamp unchanged, so a non-finite value starts
    // from Min.
    const float Base = std::isfinite(Value) ? Value : Min;
    // Counted in whole steps, so that ten steps of 0.1 from 1 is 2 exactly (and saved as "2.0").
    const float Steps = std::round(Base / Step) + static_cast<float>(Direction);
    // With a step of 0.1, 0.36 counts as 4 steps: up gives 0.5, down gives 0.3. Clamping comes
    // last, so a step past either end stays on that end.
    return std::clamp(Steps * Step, Min, Max);
}

} // namespace

// The order of these calls is the order in which the focus moves. Index holds the category of a
// Volume row and the action of a Key row; elsewhere it is 0.
FSettingsScreen::FSettingsScreen()
{
    const auto Add = [this](ERowKind Kind, int32 Index) { Rows.push_back({Kind, Index, {}}); };
    Add(ERowKind::FieldOfView, 0);
    Add(ERowKind::Sensitivity, 0);
    Add(ERowKind::InvertY, 0);
    for (int32 Category = 0; Category < EMySoundClass::MAX; ++Category)
    {
        Add(ERowKind::Volume, Category);
    }
    Add(ERowKind::Resolution, 0);
    Add(ERowKind::WindowMode, 0);
    Add(ERowKind::ApplyVideo, 0);
    for (int32 Action = 0; Action < static_cast<int32>(Actions.size()); ++Action)
    {
        Add(ERowKind::Key, Action);
    }
    Add(ERowKind::Resume, 0);
}

UUmbrixGameUserSettings* FSettingsScreen::Settings() const
{
    return Lib::UserSettings();
}

// Gives the position of the row with this kind and index, or -1 if there is none.
int32 FSettingsScreen::FindRow(ERowKind Kind, int32 Index) const
{
    for (size_t I = 0; I < Rows.size(); ++I)
    {
        if (Rows[I].Kind == Kind && Rows[I].Index == Index)
        {
            return static_cast<int32>(I);
        }
    }
    return -1;
}

void FSettingsScreen::Open(APawn* InPlayer, int32 InWidth, int32 InHeight)
{
    State = EState::Browsing;
    Focus = 0;
    Width = InWidth;
    Height = InHeight;
    // Needed only to show a new field of view at once; a pawn of another class gives null, and the
    // rest of the screen still works.
    Player = Cast<AUmbrixBaseCharacter>(InPlayer);
    bDirty = false;
    Prompt[0] = '\0';
    TArray<int32> Rates;
    // Emptied on failure, which makes the Resolution row non-adjustable in GetRow and its steps do
    // nothing in Adjust.
    if (!Lib::GetScreenResolutions(ModeWidths, ModeHeights, Rates, false))
    {
        ModeWidths.clear();
        ModeHeights.clear();
    }
    // The pending mode starts from the stored settings, so changes left unapplied on an earlier
    // visit are dropped.
    if (const UUmbrixGameUserSettings* User = Settings())
    {
        PendingWidth = User->ResolutionSizeX;
        PendingHeight = User->ResolutionSizeY;
        PendingWindowMode = User->GetFullscreenMode();
    }
    // Comes last because the resolution and window mode texts are made from the pending values.
    FormatValues();
}

void FSettingsScreen::Close()
{
    if (State == EState::Closed)
    {
        return;
    }
    if (State == EState::Confirming)
    {
        // Closing is not keeping: the video mode goes back as the countdown would have put it.
        RevertVideoMode();
    }
    // Must follow the revert, which sets the state to Browsing.
    State = EState::Closed;
    // One save covers all changes of the visit, and none happens if nothing set bDirty. Video mode
    // and key changes do not set it, as they are saved when made.
    if (UUmbrixGameUserSettings* User = Settings(); User != nullptr && bDirty)
    {
        User->SaveSettings().Report();
    }
    bDirty = false;
}

void FSettingsScreen::SetScreenSize(int32 InWidth, int32 InHeight)
{
    Width = InWidth;
    Height = InHeight;
}

FSettingsScreen::ECommand FSettingsScreen::CommandOf(const FPlatformEvent& Event)
{
    switch (Event.Kind)
    {
    case EPlatformEventKind::KeyDown:
        if (Is(Event, "Up"))
        {
            return ECommand::Up;
        }
        if (Is(Event, "Down"))
        {
            return ECommand::Down;
        }
        if (Is(Event, "Left"))
        {
            return ECommand::Left;
        }
        if (Is(Event, "Right"))
        {
            return ECommand::Right;
        }
        // The arrows above accept repeats, so holding one keeps moving. Enter must not: held down
        // on the apply row, it would change the video mode and then confirm it by itself.
        if (!Event.bRepeat && Is(Event, "Enter"))
        {
            return ECommand::Accept;
        }
        if (!Event.bRepeat && Is(Event, "Escape"))
        {
            return ECommand::Back;
        }
        return ECommand::None;
    case EPlatformEventKind::GamepadButtonDown:
        if (Is(Event, "Gamepad_DPad_Up"))
        {
            return ECommand::Up;
        }
        if (Is(Event, "Gamepad_DPad_Down"))
        {
            return ECommand::Down;
        }
        if (Is(Event, "Gamepad_DPad_Left"))
        {
            return ECommand::Left;
        }
        if (Is(Event, "Gamepad_DPad_Right"))
        {
            return ECommand::Right;
        }
        if (Is(Event, "Gamepad_FaceButton_Bottom"))
        {
            return ECommand::Accept;
        }
        if (Is(Event, "Gamepad_FaceButton_Right"))
        {
            return ECommand::Back;
        }
        return ECommand::None;
    case EPlatformEventKind::MouseWheel:
        // The wheel only moves the focus; it changes no value.
        return Event.Y > 0 ? ECommand::Up : (Event.Y < 0 ? ECommand::Down : ECommand::None);
    default:
        return ECommand::None;
    }
}

EPauseScreenReply FSettingsScreen::HandleEvent(const FPlatformEvent& Event)
{
    if (State == EState::Closed)
    {
        return EPauseScreenReply::Ignored;
    }
    // Comes before the translation into commands, so that arrows and Enter can be bound instead of
    // moving the focus.
    if (State == EState::Capturing)
    {
        return Capture(Event);
    }
    const ECommand Command = CommandOf(Event);
    if (State == EState::Confirming)
    {
        // The position is not tested: a left click anywhere keeps the new mode.
        if (Event.Kind == EPlatformEventKind::MouseButtonDown && Is(Event, "LeftMouseButton"))
        {
            return Confirm(ECommand::Accept);
        }
        return Command == ECommand::None ? EPauseScreenReply::Ignored : Confirm(Command);
    }
    if (Event.Kind == EPlatformEventKind::MouseButtonDown && Is(Event, "LeftMouseButton"))
    {
        return Click(Event);
    }
    return Command == ECommand::None ? EPauseScreenReply::Ignored : Browse(Command);
}

EPauseScreenReply FSettingsScreen::Browse(ECommand Command)
{
    const int32 Count = GetNumRows();
    switch (Command)
    {
    case ECommand::Up:
        // Count - 1 is added instead of subtracting 1, which keeps the remainder from going
        // negative: with 19 rows, row 0 goes to 18.
        Focus = (Focus + Count - 1) % Count;
        break;
    case ECommand::Down:
        Focus = (Focus + 1) % Count;
        break;
    case ECommand::Left:
        Adjust(-1);
        break;
    case ECommand::Right:
        Adjust(+1);
        break;
    case ECommand::Accept:
        return Activate();
    case ECommand::Back:
        // Close runs before the reply, so changes are saved by the time the game resumes.
        Close();
        return EPauseScreenReply::Resume;
    case ECommand::None:
        return EPauseScreenReply::Ignored;
    }
    return EPauseScreenReply::Consumed;
}

EPauseScreenReply FSettingsScreen::Click(const FPlatformEvent& Event)
{
    // Rebuilt for each click from the stored size, so SetScreenSize must follow a resize or clicks
    // land on the wrong row.
    const FPauseScreenLayout Layout = MakePauseScreenLayout(Width, Height, GetNumRows());
    FPauseScreenLayout::EPart Part = FPauseScreenLayout::EPart::None;
    const int32 Row = Layout.RowAt(static_cast<float>(Event.X), static_cast<float>(Event.Y), Part);
    // A click beside the rows is used up without moving the focus.
    if (Row < 0)
    {
        return EPauseScreenReply::Consumed;
    }
    // Set first, because Adjust and Activate work on the focused row.
    Focus = Row;
    const FPauseScreenRow Shown = GetRow(Row);
    if (Shown.bAdjustable && Part == FPauseScreenLayout::EPart::Decrease)
    {
        Adjust(-1);
        return EPauseScreenReply::Consumed;
    }
    if (Shown.bAdjustable && Part == FPauseScreenLayout::EPart::Increase)
    {
        Adjust(+1);
        return EPauseScreenReply::Consumed;
    }
    // Reached by a click outside the two arrows. Among the rows with a value to step, only the
    // inversion reacts, by toggling.
    return Activate();
}

// Moves the focused row's value one step, with Direction -1 or +1, then rewrites its text. The
// early returns are cases in which no value changed.
void FSettingsScreen::Adjust(int32 Direction)
{
    UUmbrixGameUserSettings* User = Settings();
    FRow& Row = Rows[static_cast<size_t>(Focus)];
    if (User == nullptr)
    {
        return;
    }
    switch (Row.Kind)
    {
    case ERowKind::FieldOfView:
        User->FieldOfView =
            Stepped(User->FieldOfView, FieldOfViewStep, Direction, MinFieldOfView, MaxFieldOfView);
        // Reads the stored setting, so it must follow the assignment.
        ShowFieldOfView();
        bDirty = true;
        break;
    case ERowKind::Sensitivity:
        User->Sensitivity =
            Stepped(User->Sensitivity, SensitivityStep, Direction, MinSensitivity, MaxSensitivity);
        bDirty = true;
        break;
    case ERowKind::InvertY:
        // Both directions toggle, so Direction does not matter here.
        User->bInvertYAxis = !User->bInvertYAxis;
        bDirty = true;
        break;
    case ERowKind::Volume:
    {
        const auto Category = static_cast<EMySoundClass::Type>(Row.Index);
        User->SetSoundClassVolume(
            Category, Stepped(User->GetSoundClassVolume(Category), VolumeStep, Direction, 0.f, 1.f));
        // Makes the change audible at once; writing it to the file waits for Close.
        User->ApplyVolumeSettings();
        bDirty = true;
        break;
    }
    case ERowKind::Resolution:
    {
        const int32 Count = static_cast<int32>(ModeWidths.size());
        if (Count == 0)
        {
            return;
        }
        int32 At = -1;
        for (int32 I = 0; I < Count; ++I)
        {
            // Width and height must match together, since modes can share one of them.
            if (ModeWidths[static_cast<size_t>(I)] == PendingWidth &&
                ModeHeights[static_cast<size_t>(I)] == PendingHeight)
            {
                At = I;
            }
        }
        // Off the list: Right starts at its first mode, Left at its last.
        At = At < 0 ? (Direction > 0 ? 0 : Count - 1) : (At + Direction + Count) % Count;
        // Only the pending mode moves, so there is nothing to save yet and bDirty stays as it is.
        PendingWidth = ModeWidths[static_cast<size_t>(At)];
        PendingHeight = ModeHeights[static_cast<size_t>(At)];
        break;
    }
    case ERowKind::WindowMode:
    {
        constexpr int32 Count = static_cast<int32>(std::size(WindowModes));
        // A pending mode that is not in the list counts as the first entry, so Right leads to
        // borderless full screen.
        int32 At = 0;
        for (int32 I = 0; I < Count; ++I)
        {
            At = WindowModes[I] == PendingWindowMode ? I : At;
        }
        // Adding Count keeps the index from going negative: Left from 0 gives (0 - 1 + 3) % 3 = 2,
        // full screen.
        PendingWindowMode = WindowModes[(At + Direction + Count) % Count];
        break;
    }
    case ERowKind::ApplyVideo:
    case ERowKind::Key:
    case ERowKind::Resume:
        return;
    }
    FormatValue(Row);
}

EPauseScreenReply FSettingsScreen::Activate()
{
    const FRow& Row = Rows[static_cast<size_t>(Focus)];
    switch (Row.Kind)
    {
    case ERowKind::InvertY:
        Adjust(+1);
        break;
    case ERowKind::ApplyVideo:
        ApplyVideoMode();
        break;
    case ERowKind::Key:
        // The next fresh press goes to Capture. The focus stays on this row meanwhile, and Capture
        // reads the action from it.
        State = EState::Capturing;
        SetPrompt("Press a key for %s (Escape cancels)", ActionLabels[Row.Index]);
        break;
    case ERowKind::Resume:
        Close();
        return EPauseScreenReply::Resume;
    // Accept does nothing on the remaining rows, but the event is still used up.
    default:
        break;
    }
    return EPauseScreenReply::Consumed;
}

EPauseScreenReply FSettingsScreen::Capture(const FPlatformEvent& Event)
{
    // The Enter that started the capture may still be held; without the repeat test it would bind
    // itself.
    const bool bKey = Event.Kind == EPlatformEventKind::KeyDown && !Event.bRepeat;
    const bool bButton = Event.Kind == EPlatformEventKind::MouseButtonDown ||
                         Event.Kind == EPlatformEventKind::GamepadButtonDown;
    if (!bKey && !bButton)
    {
        // Motion, the wheel, sticks and repeats are no keys to bind, and nothing for the player.
        return EPauseScreenReply::Consumed;
    }
    // Capturing ends with this one press, whether it cancels or binds.
    State = EState::Browsing;
    // These two names cancel, so neither can be bound from this screen.
    if (Is(Event, "Escape") || Is(Event, "Gamepad_Special_Left"))
    {
        SetPrompt("Kept the key of %s", ActionLabels[Rows[static_cast<size_t>(Focus)].Index]);
        return EPauseScreenReply::Consumed;
    }
    Rebind(Actions[static_cast<size_t>(Rows[static_cast<size_t>(Focus)].Index)], Event.KeyName.data());
    return EPauseScreenReply::Consumed;
}

void FSettingsScreen::Rebind(const char* Action, const char* KeyName)
{
    const FKey Key(KeyName);
    // The first binding of the action on the same kind of device, else its first.
    int32 Index = -1;
    FInputData Data;
    // With a keyboard key at 0 and a gamepad button at 1, a new gamepad button first notes 0 as a
    // fallback, then settles on 1. With the keyboard key alone, index 0 is replaced.
    for (int32 I = 0;; ++I)
    {
        FInputData Candidate;
        bool bFound = false;
        Lib::GetKeyBinding(Action, false, I, bFound, Candidate);
        if (!bFound)
        {
            break;
        }
        if (Index < 0 || Candidate.Key.IsGamepadKey() == Key.IsGamepadKey())
        {
            Index = I;
            Data = Candidate;
        }
        if (Candidate.Key.IsGamepadKey() == Key.IsGamepadKey())
        {
            break;
        }
    }
    const size_t Row = static_cast<size_t>(Focus);
    if (Index < 0)
    {
        SetPrompt("%s has no binding to change", ActionLabels[Rows[Row].Index]);
        return;
    }
    Data.ActionName = Action;
    Data.Key = Key;
    // The new key works without modifiers. Scale and kind carry over from the binding it replaces.
    Data.bShift = Data.bCtrl = Data.bAlt = Data.bCmd = 0;
    Lib::RebindKey(Data, Index);
    // What the save reports (a key now on two actions) is shown here, and still goes where reports
    // go (the play's timeline).
    std::vector<FDiagnostic> Reported;
    // Collects what is reported during the save; the previous sink is kept so that it can be put
    // back.
    Diagnostics::FSink Previous =
        Diagnostics::SetSink([&Reported](const FDiagnostic& Diagnostic) { Reported.push_back(Diagnostic); });
    Lib::SaveKeyBindings();
    // Must be restored before the loop below, whose Report calls would otherwise add to Reported
    // while it is being walked.
    Diagnostics::SetSink(std::move(Previous));
    SetPrompt("%s is now on %s", ActionLabels[Rows[Row].Index], Key.GetDisplayName().ToString().c_str());
    for (FDiagnostic& Diagnostic : Reported)
    {
        // A conflict replaces the success prompt; of several, the last stays visible.
        if (Diagnostic.Kind == EDiagnosticKind::Conflict)
        {
            // Passed as an argument, so a percent sign in the message is not read as a format. It
            // has to precede Report, which takes the diagnostic by move.
            SetPrompt("%s", Diagnostic.Message.c_str());
        }
        Diagnostics::Report(std::move(Diagnostic));
    }
    FormatValue(Rows[Row]);
}

void FSettingsScreen::ApplyVideoMode()
{
    int32 W = 0, H = 0, Mode = 0, AA = 0, FX = 0, PP = 0, RQ = 0, SQ = 0, TQ = 0, VD = 0;
    bool bVSync = false;
    // SetVideoSettings takes the whole set, so the current values are read first and those this
    // screen does not offer are handed back unchanged.
    Lib::GetVideoSettings(W, H, Mode, bVSync, AA, FX, PP, RQ, SQ, TQ, VD);
    if (Settings() == nullptr)
    {
        return;
    }
    // Without a change there is no question to ask and nothing to revert.
    if (PendingWidth == W && PendingHeight == H && PendingWindowMode == Mode)
    {
        SetPrompt("%dx%d, %s is the video mode already", W, H, WindowModeText(Mode));
        return;
    }
    // Noted before the switch, since RevertVideoMode goes back to these.
    PreviousWidth = W;
    PreviousHeight = H;
    PreviousWindowMode = Mode;
    Lib::SetVideoSettings(PendingWidth, PendingHeight, PendingWindowMode, bVSync, AA, FX, PP, RQ, SQ, TQ, VD);
    State = EState::Confirming;
    SecondsToRevert = ConfirmSeconds;
    // No real count equals -1, so the Tick below is sure to write the first prompt. It needs the
    // Confirming state set above, and its 0 seconds use up none of the countdown.
    ShownSeconds = -1;
    Tick(0.f);
}

void FSettingsScreen::RevertVideoMode()
{
    int32 W = 0, H = 0, Mode = 0, AA = 0, FX = 0, PP = 0, RQ = 0, SQ = 0, TQ = 0, VD = 0;
    bool bVSync = false;
    // Read again so that only size and window mode go back, and the other settings keep their
    // current values.
    Lib::GetVideoSettings(W, H, Mode, bVSync, AA, FX, PP, RQ, SQ, TQ, VD);
    Lib::SetVideoSettings(PreviousWidth, PreviousHeight, PreviousWindowMode, bVSync, AA, FX, PP, RQ, SQ, TQ,
                          VD);
    // The rows show the pending mode, so it goes back too, before FormatValues rewrites the texts.
    PendingWidth = PreviousWidth;
    PendingHeight = PreviousHeight;
    PendingWindowMode = PreviousWindowMode;
    SecondsToRevert = 0.f;
    State = EState::Browsing;
    SetPrompt("Back to %dx%d, %s", PreviousWidth, PreviousHeight, WindowModeText(PreviousWindowMode));
    FormatValues();
}

EPauseScreenReply FSettingsScreen::Confirm(ECommand Command)
{
    if (Command == ECommand::Accept)
    {
        // SetVideoSettings has confirmed and saved the mode already: keeping it is stopping here.
        State = EState::Browsing;
        SecondsToRevert = 0.f;
        SetPrompt("Kept %dx%d, %s", PendingWidth, PendingHeight, WindowModeText(PendingWindowMode));
    }
    else if (Command == ECommand::Back)
    {
        RevertVideoMode();
    }
    // The rest waits: the question is modal.
    return EPauseScreenReply::Consumed;
}

void FSettingsScreen::Tick(float Seconds)
{
    if (State != EState::Confirming)
    {
        return;
    }
    // A negative or non-finite frame time counts as zero; NaN would otherwise stick in the
    // countdown and keep it from ending.
    SecondsToRevert -= std::isfinite(Seconds) ? std::max(Seconds, 0.f) : 0.f;
    // Running out of time has the same effect as answering with Back.
    if (SecondsToRevert <= 0.f)
    {
        RevertVideoMode();
        return;
    }
    // The prompt changes once a second, not once a frame.
    const int32 Left = static_cast<int32>(std::ceil(SecondsToRevert));
    if (Left != ShownSeconds)
    {
        ShownSeconds = Left;
        SetPrompt("Keep this video mode? Enter keeps it, Escape goes back (%d s)", Left);
    }
}

// Index must lie between 0 and GetNumRows() - 1. Click tests bAdjustable before it treats a hit as
// one of the two arrows.
FPauseScreenRow FSettingsScreen::GetRow(int32 Index) const
{
    const FRow& Row = Rows[static_cast<size_t>(Index)];
    FPauseScreenRow Shown;
    Shown.Value = Row.Value.data();
    switch (Row.Kind)
    {
    case ERowKind::FieldOfView:
        Shown.Label = "Field of view";
        Shown.bAdjustable = true;
        break;
    case ERowKind::Sensitivity:
        Shown.Label = "Sensitivity";
        Shown.bAdjustable = true;
        break;
    case ERowKind::InvertY:
        Shown.Label = "Invert look up/down";
        Shown.bAdjustable = true;
        break;
    case ERowKind::Volume:
        Shown.Label = VolumeLabels[Row.Index];
        Shown.bAdjustable = true;
        break;
    case ERowKind::Resolution:
        Shown.Label = "Resolution";
        // Without a mode list there is nothing to step through.
        Shown.bAdjustable = !ModeWidths.empty();
        break;
    case ERowKind::WindowMode:
        Shown.Label = "Window mode";
        Shown.bAdjustable = true;
        break;
    case ERowKind::ApplyVideo:
        Shown.Label = "Apply video mode";
        break;
    case ERowKind::Key:
        Shown.Label = ActionLabels[Row.Index];
        break;
    case ERowKind::Resume:
        Shown.Label = "Resume";
        break;
    }
    return Shown;
}

void FSettingsScreen::FormatValues()
{
    for (FRow& Row : Rows)
    {
        FormatValue(Row);
    }
}

void FSettingsScreen::FormatValue(FRow& Row)
{
    char* Out = Row.Value.data();
    const size_t Size = Row.Value.size();
    // Cleared first, so a row without a value, or one whose settings are unavailable, shows
    // nothing instead of old text.
    Out[0] = '\0';
    UUmbrixGameUserSettings* User = Settings();
    switch (Row.Kind)
    {
    case ERowKind::FieldOfView:
        if (User != nullptr)
        {
            std::snprintf(Out, Size, "%.0f deg", static_cast<double>(User->FieldOfView));
        }
        break;
    case ERowKind::Sensitivity:
        if (User != nullptr)
        {
            std::snprintf(Out, Size, "%.1f", static_cast<double>(User->Sensitivity));
        }
        break;
    case ERowKind::InvertY:
        if (User != nullptr)
        {
            std::snprintf(Out, Size, "%s", User->bInvertYAxis ? "On" : "Off");
        }
        break;
    case ERowKind::Volume:
        if (User != nullptr)
        {
            const float Volume = User->GetSoundClassVolume(static_cast<EMySoundClass::Type>(Row.Index));
            // Stored as a fraction and shown as a percentage: 0.7 reads "70 %".
            std::snprintf(Out, Size, "%.0f %%", static_cast<double>(Volume) * 100.0);
        }
        break;
    case ERowKind::Resolution:
        std::snprintf(Out, Size, "%dx%d", PendingWidth, PendingHeight);
        break;
    case ERowKind::WindowMode:
        std::snprintf(Out, Size, "%s", WindowModeText(PendingWindowMode));
        break;
    case ERowKind::Key:
    {
        // The first keyboard (or mouse) key and the first gamepad button of the action.
        FString Keyboard = "-";
        // Left empty, this drops the separator as well. An action with only a gamepad button shows
        // "-" in front of it.
        FString Gamepad;
        for (int32 I = 0;; ++I)
        {
            FInputData Data;
            bool bFound = false;
            Lib::GetKeyBinding(Actions[static_cast<size_t>(Row.Index)], false, I, bFound, Data);
            if (!bFound)
            {
                break;
            }
            FString& Into = Data.Key.IsGamepadKey() ? Gamepad : Keyboard;
            // Only the first key of each kind is taken: bindings A, B and a gamepad button X read
            // "A / X".
            if (Into.empty() || Into == "-")
            {
                Into = Lib::GetKeyName(Data.Key).ToString();
            }
        }
        std::snprintf(Out, Size, "%s%s%s", Keyboard.c_str(), Gamepad.empty() ? "" : " / ", Gamepad.c_str());
        break;
    }
    case ERowKind::ApplyVideo:
    case ERowKind::Resume:
        break;
    }
}

void FSettingsScreen::ShowFieldOfView()
{
    const UUmbrixGameUserSettings* User = Settings();
    // Without a character the setting is still stored; just the live view does not change.
    AUmbrixBaseCharacter* Character = Player.Get();
    // The level's script gave the camera the setting at its start; the view follows a change now.
    if (User != nullptr && Character != nullptr && Character->CharacterCameraComponent != nullptr)
    {
        Character->CharacterCameraComponent->FieldOfView = User->FieldOfView;
    }
}

// Takes printf-style arguments, which must match Format. Text longer than the prompt buffer is cut
// off and still terminated.
void FSettingsScreen::SetPrompt(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    std::vsnprintf(Prompt.data(), Prompt.size(), Format, Args);
    va_end(Args);
}
