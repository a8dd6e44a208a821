/*
 * Carries player input between platform events, the player controller and a text recording.
 * ApplyPlatformEvent turns one event into key and axis calls on the controller. FInputRecorder
 * writes events as lines of seven fields below a short header, and ReadInputRecording parses such
 * a file back, refusing the whole file at the first line that breaks the format. Both directions
 * share the KindNames table and HasKeyName, so a new event kind has to be added there to be
 * recorded and read. The closing end line, written only by the recorder's Finish, marks a
 * recording as complete.
 */
#include "Runner/Play/PlayInput.h"

#include "Engine/GameFramework/PlayerController.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace
{
// Left and right variants fold into one flag each, so the side is lost here, though the event's
// own bits still tell it.
FModifierKeys HeldModifiers(uint16 Bits)
{
    FModifierKeys Held;
    Held.bShift = (Bits & (PM_LeftShift | PM_RightShift)) != 0;
    Held.bCtrl = (Bits & (PM_LeftControl | PM_RightControl)) != 0;
    Held.bAlt = (Bits & (PM_LeftAlt | PM_RightAlt)) != 0;
    Held.bCmd = (Bits & (PM_LeftCommand | PM_RightCommand)) != 0;
    return Held;
}

// The name is read up to its terminating zero, so KeyName must always hold one.
FKey KeyOf(const FPlatformEvent& Event)
{
    return FKey(FName(std::string_view(Event.KeyName.data())));
}

const FKey MouseX("MouseX");
const FKey MouseY("MouseY");
const FKey MouseWheelAxis("MouseWheelAxis");
const FKey MouseScrollUp("MouseScrollUp");
const FKey MouseScrollDown("MouseScrollDown");

struct FKindName
{
    EPlatformEventKind Kind;
    bool bRepeat;
    const char* Name;
};
// Used in both directions: KindName looks up the word for an event, and the reader looks up the
// event for a word. The words are part of the file format, so renaming one makes existing
// recordings unreadable.
constexpr FKindName KindNames[] = {
    {EPlatformEventKind::KeyDown, false, "key-down"},
    {EPlatformEventKind::KeyDown, true, "key-repeat"},
    {EPlatformEventKind::KeyUp, false, "key-up"},
    {EPlatformEventKind::MouseButtonDown, false, "mouse-down"},
    {EPlatformEventKind::MouseButtonUp, false, "mouse-up"},
    {EPlatformEventKind::MouseMotion, false, "mouse-motion"},
    {EPlatformEventKind::MouseWheel, false, "mouse-wheel"},
    {EPlatformEventKind::GamepadButtonDown, false, "pad-down"},
    {EPlatformEventKind::GamepadButtonUp, false, "pad-up"},
    {EPlatformEventKind::GamepadAxis, false, "pad-axis"},
    {EPlatformEventKind::WindowFocusGained, false, "focus-gained"},
    {EPlatformEventKind::WindowFocusLost, false, "focus-lost"},
    {EPlatformEventKind::WindowResized, false, "resized"},
    {EPlatformEventKind::WindowMoved, false, "moved"},
    {EPlatformEventKind::WindowClosed, false, "closed"},
    {EPlatformEventKind::Quit, false, "quit"},
};

// The repeat flag is compared only for KeyDown, the one kind with two words; for the others a set
// flag is ignored. Null means the kind has no word, and the recorder then skips the event.
const char* KindName(const FPlatformEvent& Event)
{
    for (const FKindName& Entry : KindNames)
    {
        if (Entry.Kind == Event.Kind &&
            (Entry.Kind != EPlatformEventKind::KeyDown || Entry.bRepeat == Event.bRepeat))
        {
            return Entry.Name;
        }
    }
    return nullptr;
}

// Decides whether the NAME field holds a key or "-". The writer and the reader both ask here, so
// they agree on the field.
bool HasKeyName(EPlatformEventKind Kind)
{
    switch (Kind)
    {
    case EPlatformEventKind::KeyDown:
    case EPlatformEventKind::KeyUp:
    case EPlatformEventKind::MouseButtonDown:
    case EPlatformEventKind::MouseButtonUp:
    case EPlatformEventKind::GamepadButtonDown:
    case EPlatformEventKind::GamepadButtonUp:
    case EPlatformEventKind::GamepadAxis:
        return true;
    default:
        return false;
    }
}

// The number must fill the whole text: "12a", "+5", " 5" and an empty field all fail, as does a
// value too large for T. Out may be changed even on failure ("12a" stores 12), so callers must
// give up when this returns false.
template <typename T>
bool ParseNumber(std::string_view Text, T& Out)
{
    const auto [End, Status] = std::from_chars(Text.data(), Text.data() + Text.size(), Out);
    return Status == std::errc() && End == Text.data() + Text.size();
}

// Each single space separates, so "a  b" gives three fields with an empty one in the middle, and a
// trailing space adds an empty last field. There is always at least one field, which lets callers
// read the first unchecked. The views point into Line and are valid only while it is unchanged.
std::vector<std::string_view> SplitFields(std::string_view Line)
{
    std::vector<std::string_view> Fields;
    size_t Start = 0;
    while (Start <= Line.size())
    {
        const size_t Space = Line.find(' ', Start);
        const size_t End = Space == std::string_view::npos ? Line.size() : Space;
        Fields.push_back(Line.substr(Start, End - Start));
        if (Space == std::string_view::npos)
        {
            break;
        }
        Start = Space + 1;
    }
    return Fields;
}
} // namespace

void ApplyPlatformEvent(const FPlatformEvent& Event, APlayerController& Controller)
{
    const FModifierKeys Held = HeldModifiers(Event.Modifiers);
    switch (Event.Kind)
    {
    case EPlatformEventKind::KeyDown:
        Controller.InputKey(KeyOf(Event), Event.bRepeat ? IE_Repeat : IE_Pressed, Held);
        return;
    case EPlatformEventKind::KeyUp:
    case EPlatformEventKind::MouseButtonUp:
    case EPlatformEventKind::GamepadButtonUp:
        Controller.InputKey(KeyOf(Event), IE_Released, Held);
        return;
    case EPlatformEventKind::MouseButtonDown:
    case EPlatformEventKind::GamepadButtonDown:
        Controller.InputKey(KeyOf(Event), IE_Pressed, Held);
        return;
    case EPlatformEventKind::MouseMotion:
        Controller.InputAxis(MouseX, static_cast<float>(Event.X));
        Controller.InputAxis(MouseY, static_cast<float>(Event.Y));
        return;
    case EPlatformEventKind::MouseWheel:
        // A wheel has no held state, so one event makes a press and a release at once, then the
        // amount on the axis. A Y of 3 gives one press and release of MouseScrollUp and an axis
        // value of 3, not three presses. Sideways movement in X is not used.
        if (Event.Y != 0)
        {
            const FKey& Scroll = Event.Y > 0 ? MouseScrollUp : MouseScrollDown;
            Controller.InputKey(Scroll, IE_Pressed, Held);
            Controller.InputKey(Scroll, IE_Released, Held);
            Controller.InputAxis(MouseWheelAxis, static_cast<float>(Event.Y));
        }
        return;
    case EPlatformEventKind::GamepadAxis:
        Controller.InputAxis(KeyOf(Event), Event.Value);
        return;
    // Key releases can go to another window once the focus is lost, so held keys are flushed here
    // rather than left pressed.
    case EPlatformEventKind::WindowFocusLost:
        Controller.FlushPressedKeys();
        return;
    default:
        return;
    }
}

// Expects the version line first, then settings and events, then the end line. Settings may stand
// anywhere in between, and a repeated one replaces the former.
TResult<FInputRecording> ReadInputRecording(const FString& Path)
{
    // Binary mode leaves line ends as they are on every platform; the loop strips a carriage
    // return itself.
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        return FError{EErrorKind::Io,
                      Path + ": cannot read the input recording (" + std::strerror(errno) + ")"};
    }
    FInputRecording Recording;
    FString Line;
    uint64 LineNumber = 0;
    bool bHeader = false;
    bool bEnded = false;
    // Captures by reference, so a message names the line being read at the time of the call.
    auto Refuse = [&](const FString& Why) {
        return FError{EErrorKind::Invalid, Path + ":" + std::to_string(LineNumber) + ": " + Why};
    };
    while (std::getline(In, Line))
    {
        // Counted before blank lines and comments are skipped, so the numbers match those of a
        // text editor.
        ++LineNumber;
        if (!Line.empty() && Line.back() == '\r')
        {
            Line.pop_back();
        }
        if (Line.empty() || Line[0] == '#')
        {
            continue;
        }
        // Only blank lines and comments may follow the end line.
        if (bEnded)
        {
            return Refuse("a line after the end line");
        }
        // These views point into Line and expire at the next getline; what has to last is copied
        // into Recording.
        const std::vector<std::string_view> Fields = SplitFields(Line);
        if (!bHeader)
        {
            if (Fields.size() != 2 || Fields[0] != "umbrix-input")
            {
                return Refuse("not an input recording: the first line must be 'umbrix-input 1'");
            }
            if (Fields[1] != "1")
            {
                return Refuse("version " + FString(Fields[1]) +
                              " of the format is not known (this umbrix reads 1)");
            }
            bHeader = true;
            continue;
        }
        if (Fields[0] == "window")
        {
            if (Fields.size() != 3 || !ParseNumber(Fields[1], Recording.WindowWidth) ||
                !ParseNumber(Fields[2], Recording.WindowHeight) || Recording.WindowWidth < 1 ||
                Recording.WindowHeight < 1)
            {
                return Refuse("expected 'window WIDTH HEIGHT' with sizes of at least 1");
            }
            continue;
        }
        if (Fields[0] == "step")
        {
            // Written as a negated range so that "nan", which from_chars accepts, is refused too:
            // every comparison with it is false.
            if (Fields.size() != 2 || !ParseNumber(Fields[1], Recording.StepSeconds) ||
                !(Recording.StepSeconds > 0.f && Recording.StepSeconds <= 1.f))
            {
                return Refuse("expected 'step SECONDS', greater than 0 and at most 1");
            }
            continue;
        }
        if (Fields[0] == "display")
        {
            // A later display line replaces the list rather than adding to it, and a line without
            // modes leaves it empty.
            Recording.DisplayModes.clear();
            for (size_t I = 1; I < Fields.size(); ++I)
            {
                // WIDTHxHEIGHT@HZ
                const std::string_view Mode = Fields[I];
                const size_t X = Mode.find('x');
                const size_t At = Mode.find('@');
                FLevelDisplayMode Parsed;
                // In "1920x1080@60" the x is at 4 and the @ at 9, so the height is the 4
                // characters from 5. Requiring the @ to come after the x keeps the length At - X -
                // 1 from wrapping around.
                if (X == std::string_view::npos || At == std::string_view::npos || At < X ||
                    !ParseNumber(Mode.substr(0, X), Parsed.Width) ||
                    !ParseNumber(Mode.substr(X + 1, At - X - 1), Parsed.Height) ||
                    !ParseNumber(Mode.substr(At + 1), Parsed.RefreshRate) || Parsed.Width < 1 ||
                    Parsed.Height < 1)
                {
                    return Refuse("expected display modes as WIDTHxHEIGHT@HZ, got '" + FString(Mode) + "'");
                }
                Recording.DisplayModes.push_back(Parsed);
            }
            continue;
        }
        if (Fields[0] == "end")
        {
            if (Fields.size() != 2 || !ParseNumber(Fields[1], Recording.Ticks))
            {
                return Refuse("expected 'end TICKS'");
            }
            // The last event may lie one tick beyond the count: with 'end 100' an event at tick
            // 101 is accepted and one at 102 is refused.
            if (!Recording.Events.empty() && Recording.Events.back().Tick > Recording.Ticks + 1)
            {
                return Refuse("the end comes before the last event's tick");
            }
            bEnded = true;
            continue;
        }
        if (Fields.size() != 7)
        {
            return Refuse("expected 'TICK KIND NAME X Y VALUE MODIFIERS' (7 fields), got " +
                          std::to_string(Fields.size()));
        }
        FRecordedEvent Recorded;
        if (!ParseNumber(Fields[0], Recorded.Tick) || Recorded.Tick == 0)
        {
            return Refuse("the tick '" + FString(Fields[0]) + "' is not a frame number (from 1)");
        }
        // Equal ticks are allowed and keep the order of the file; only going back is refused.
        if (!Recording.Events.empty() && Recorded.Tick < Recording.Events.back().Tick)
        {
            return Refuse("tick " + FString(Fields[0]) + " comes after tick " +
                          std::to_string(Recording.Events.back().Tick));
        }
        FPlatformEvent& Event = Recorded.Event;
        bool bKnownKind = false;
        // Sets the repeat flag along with the kind, since "key-down" and "key-repeat" differ only
        // in that flag.
        for (const FKindName& Entry : KindNames)
        {
            if (Fields[1] == Entry.Name)
            {
                Event.Kind = Entry.Kind;
                Event.bRepeat = Entry.bRepeat;
                bKnownKind = true;
            }
        }
        if (!bKnownKind)
        {
            return Refuse("unknown event '" + FString(Fields[1]) + "'");
        }
        if (HasKeyName(Event.Kind))
        {
            // The name must be shorter than the array, not equal to it, which leaves room for the
            // terminating zero that KeyOf relies on.
            if (Fields[2] == "-" || Fields[2].size() >= Event.KeyName.size())
            {
                return Refuse("a " + FString(Fields[1]) + " event needs a key name (at most " +
                              std::to_string(Event.KeyName.size() - 1) + " characters)");
            }
            std::memcpy(Event.KeyName.data(), Fields[2].data(), Fields[2].size());
        }
        else if (Fields[2] != "-")
        {
            return Refuse("a " + FString(Fields[1]) + " event has no key name ('-')");
        }
        // Parsed into a wider type first, so that a value above 255 is seen and refused before the
        // cast could cut it.
        unsigned Modifiers = 0;
        if (!ParseNumber(Fields[3], Event.X) || !ParseNumber(Fields[4], Event.Y))
        {
            return Refuse("X and Y must be integers");
        }
        // from_chars also accepts "inf" and "nan", so finiteness needs its own check.
        if (!ParseNumber(Fields[5], Event.Value) || !std::isfinite(Event.Value))
        {
            return Refuse("VALUE must be a finite number");
        }
        if (!ParseNumber(Fields[6], Modifiers) || Modifiers > 0xFF)
        {
            return Refuse("MODIFIERS must be the modifier bits, 0 to 255");
        }
        Event.Modifiers = static_cast<uint16>(Modifiers);
        Recording.Events.push_back(Recorded);
    }
    if (!bHeader)
    {
        return FError{EErrorKind::Invalid, Path + ": empty: not an input recording"};
    }
    // Without the end line the number of ticks is unknown, so the events read so far are not
    // returned.
    if (!bEnded)
    {
        return FError{EErrorKind::Invalid, Path + ":" + std::to_string(LineNumber) +
                                               ": the recording is cut short (it has no 'end TICKS' line)"};
    }
    return Recording;
}

// Writes the header at once, so the file exists before the first event. The display modes are
// written as given: each must read WIDTHxHEIGHT@HZ without spaces, or ReadInputRecording will
// refuse the file.
TResult<std::unique_ptr<FInputRecorder>> FInputRecorder::Create(const FString& Path, float StepSeconds,
                                                                int32 Width, int32 Height,
                                                                const std::vector<FString>& DisplayModes)
{
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return FError{EErrorKind::Io,
                      "--record-input: cannot write " + Path + " (" + std::strerror(errno) + ")"};
    }
    char Step[32];
    // to_chars gives the shortest text that reads back as the same float, whatever the locale: a
    // sixtieth of a second becomes 0.016666668. It adds no terminating zero, hence the spare byte
    // and the next line.
    const auto [End, Status] = std::to_chars(Step, Step + sizeof(Step) - 1, StepSeconds);
    *(Status == std::errc() ? End : Step) = '\0';
    std::fprintf(File, "umbrix-input 1\nstep %s\nwindow %d %d\ndisplay", Step, Width, Height);
    for (const FString& Mode : DisplayModes)
    {
        std::fprintf(File, " %s", Mode.c_str());
    }
    std::fputc('\n', File);
    // The recorder takes over File and closes it in Finish or in its destructor.
    return std::unique_ptr<FInputRecorder>(new FInputRecorder(File, Path));
}

// A recorder destroyed before Finish leaves a file without an end line, which ReadInputRecording
// refuses as cut short.
FInputRecorder::~FInputRecorder()
{
    if (File != nullptr)
    {
        std::fclose(File);
    }
}

// Events without a word in KindNames are left out, and so is everything after Finish, when File is
// null. A failed write is not reported here: the stream keeps its error flag until Finish reads
// it. Ticks must not go down between calls, as the reader refuses that.
void FInputRecorder::Write(uint64 Tick, const FPlatformEvent& Event)
{
    const char* Kind = KindName(Event);
    if (File == nullptr || Kind == nullptr)
    {
        return;
    }
    char Value[32];
    const auto [End, Status] = std::to_chars(Value, Value + sizeof(Value) - 1, Event.Value);
    *(Status == std::errc() ? End : Value) = '\0';
    // The "-" stands in for a name, so that a line always has its seven fields. A mouse motion of
    // 3 and -2 at tick 12, with Value 0 and no modifiers, becomes "12 mouse-motion - 3 -2 0 0".
    std::fprintf(File, "%llu %s %s %d %d %s %u\n", static_cast<unsigned long long>(Tick), Kind,
                 HasKeyName(Event.Kind) && Event.KeyName[0] != '\0' ? Event.KeyName.data() : "-", Event.X,
                 Event.Y, Value, static_cast<unsigned>(Event.Modifiers));
}

// To be called once, while File is still open. Ticks must be no less than the last event's tick
// minus one, or the reader refuses the file.
TResult<void> FInputRecorder::Finish(uint64 Ticks)
{
    std::fprintf(File, "end %llu\n", static_cast<unsigned long long>(Ticks));
    // The flag covers the header and all events written before. It is read before fclose ends the
    // stream, and fclose runs even after an error so that the file is released.
    const bool bWritten = std::ferror(File) == 0;
    const bool bClosed = std::fclose(File) == 0;
    File = nullptr;
    if (!bWritten || !bClosed)
    {
        return FError{EErrorKind::Io, "--record-input: " + Path + ": the recording could not be written"};
    }
    return TResult<void>::Ok();
}
