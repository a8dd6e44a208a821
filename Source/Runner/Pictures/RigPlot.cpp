/*
 * Turns a play recording and its timeline into one SVG picture: a strip of named events above a
 * stack of line charts that share a time axis. DrawRigPlot takes the chart descriptions from
 * Panels and the event marks from Marks, then draws each chart on a value axis computed by Range.
 * The panel table holds accessor functions, so the drawing loop works on any sample field without
 * knowing which one it is. One time-to-x mapping serves the strip, the marks, the curves and the
 * ticks, which keeps them aligned vertically. SVG paints in document order, so the sequence of
 * drawing calls also decides what covers what.
 */
#include "Runner/Pictures/RigPlot.h"

#include "Runner/Pictures/PlayRecording.h"
#include "Runner/Pictures/SvgWriter.h"
#include "Runner/Timeline.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Layout in SVG units, with y growing downwards. The panels' area starts at 50 + 90 = 140, and
// each panel takes 130 + 42 = 172 of height; the gap has to hold the time labels of one panel and
// the title and legend of the next.
constexpr double Left = 90.0;
constexpr double PlotWidth = 1100.0;
constexpr double Right = 30.0;
constexpr double EventsTop = 50.0;
constexpr double EventsHeight = 90.0;
constexpr double PanelHeight = 130.0;
constexpr double PanelGap = 42.0;

// One curve of a panel. Name is both the legend text and part of the polyline's class attribute,
// so it should stay a plain word.
struct FSeries
{
    const char* Name;
    const char* Colour;
    // Reads the plotted number out of a sample; Range and the polyline loop both go through it, so
    // the axis fits exactly what is drawn.
    std::function<double(const FRigSample&)> Value;
};

// A chart with one value axis shared by its series, which is why they must have the same unit. Id
// becomes the id of the SVG group and so has to differ between panels.
struct FPanel
{
    const char* Id;
    const char* Title;
    const char* Unit;
    std::vector<FSeries> Series;
};

// An event placed on the time axis. Kind and Colour point at string literals and are not owned;
// Text is an owned string because some marks build theirs at run time.
struct FMark
{
    double Time;
    const char* Kind; // "landing", "jump", "leaves-ground", "crouch", "stand-up", "pause", "level"
    const char* Colour;
    FString Text;
};

// The order here is the order from top to bottom. The picture's height follows from the number of
// entries, so adding a panel needs no change to the layout.
std::vector<FPanel> Panels()
{
    return {
        {"EyeOffset",
         "EyeOffset and TargetEyeOffset",
         "cm",
         {{"EyeOffset", "#1f6fd1", [](const FRigSample& S) { return S.EyeOffset; }},
          {"TargetEyeOffset", "#e4572e", [](const FRigSample& S) { return S.TargetEyeOffset; }}}},
        {"CrouchEyeOffset",
         "CrouchEyeOffset",
         "cm",
         {{"CrouchEyeOffset", "#2a9d8f", [](const FRigSample& S) { return S.CrouchEyeOffset; }}}},
        {"Speed",
         "speed bonus (BonusSpeed) and MaxWalkSpeed",
         "cm/s",
         {{"BonusSpeed", "#e4572e", [](const FRigSample& S) { return S.BonusSpeed; }},
          {"MaxWalkSpeed", "#1f6fd1", [](const FRigSample& S) { return S.MaxWalkSpeed; }}}},
        {"ArmSocket",
         "lean arm's socket (CameraLean, relative to the arm)",
         "cm",
         {{"X", "#e4572e", [](const FRigSample& S) { return S.ArmSocket.X; }},
          {"Y", "#2a9d8f", [](const FRigSample& S) { return S.ArmSocket.Y; }},
          {"Z", "#1f6fd1", [](const FRigSample& S) { return S.ArmSocket.Z; }}}},
        {"ViewPitch",
         "view's pitch",
         "deg",
         {{"Pitch", "#8e44ad", [](const FRigSample& S) { return S.ViewPitch; }}}},
        {"FieldOfView",
         "field of view",
         "deg",
         {{"FOV", "#b5651d", [](const FRigSample& S) { return S.FieldOfView; }}}},
    };
}

// Picks the timeline entries worth marking, in timeline order. Movement events count only for the
// actor labelled "Player"; level starts and pauses count whichever actor they carry.
std::vector<FMark> Marks(const FTimeline& Timeline)
{
    std::vector<FMark> Out;
    // Negative means no pause is open. Zero can't serve for that, since a pause at time 0 is a
    // valid one.
    double PausedAt = -1.0;
    for (const FTimelineEntry& Entry : Timeline.GetEntries())
    {
        const bool bPlayer = Timeline.GetLabel(Entry.Actor) == "Player";
        switch (Entry.Kind)
        {
        case ETimelineEvent::Lands:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "landing", "#e4572e", "landing"});
            }
            break;
        case ETimelineEvent::Jumps:
        case ETimelineEvent::JumpsAtPathSegment:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "jump", "#f2a541", "jump"});
            }
            break;
        case ETimelineEvent::LeavesGround:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "leaves-ground", "#f2a541", "leaves ground"});
            }
            break;
        case ETimelineEvent::LevelStarted:
            // A level that starts at time 0 gets no mark; only later level changes do.
            if (Entry.Time > 0.0)
            {
                Out.push_back({Entry.Time, "level", "#222222", "level " + Timeline.GetLabel(Entry.Actor)});
            }
            break;
        case ETimelineEvent::StartsCrouching:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "crouch", "#2a9d8f", "crouch"});
            }
            break;
        case ETimelineEvent::StopsCrouching:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "stand-up", "#2a9d8f", "stand up"});
            }
            break;
        case ETimelineEvent::GamePaused:
            PausedAt = Entry.Time;
            Out.push_back({Entry.Time, "pause", "#555555", "pause"});
            break;
        case ETimelineEvent::GameResumed:
            if (PausedAt >= 0.0 && !Out.empty())
            {
                // Searches backwards for the latest pause mark, because other marks may have been
                // added since, and rewrites its text with the length that only the resume entry
                // knows.
                for (auto It = Out.rbegin(); It != Out.rend(); ++It)
                {
                    if (std::string_view(It->Kind) == "pause")
                    {
                        // "after 1.500 s of real time"
                        const FString Details = Timeline.FormatDetails(Entry);
                        const size_t At = Details.find("after ");
                        // Skips the 6 characters of "after " and copies up to the next space: with
                        // "after 1.500 s" At is 0, the space is at 11 and the length is 11 - 0 - 6
                        // = 5, giving "pause 1.500 s". Without "after " the plain text stays.
                        It->Text = At == FString::npos
                                       ? FString("pause")
                                       : "pause " +
                                             Details.substr(At + 6, Details.find(' ', At + 6) - At - 6) +
                                             " s";
                        break;
                    }
                }
            }
            PausedAt = -1.0;
            break;
        default:
            break;
        }
    }
    return Out;
}

// Lower and upper ends of a panel's value axis: the values' range, widened to at least 1 unit,
// with a little room above and below.
void Range(const std::vector<FRigSample>& Rig, const FPanel& Panel, double& OutLow, double& OutHigh)
{
    // The ends start out crossed, so that the first value replaces both and a range without
    // samples can be recognised by Low still being above High.
    OutLow = 1e300;
    OutHigh = -1e300;
    for (const FRigSample& S : Rig)
    {
        for (const FSeries& Series : Panel.Series)
        {
            const double V = Series.Value(S);
            OutLow = std::min(OutLow, V);
            OutHigh = std::max(OutHigh, V);
        }
    }
    if (OutLow > OutHigh)
    {
        OutLow = 0.0;
        OutHigh = 1.0;
    }
    // A constant series would otherwise give a zero height, by which the caller's y mapping
    // divides. A steady 90 becomes 89.5 to 90.5, and the padding of 0.06 makes it 89.44 to 90.56.
    if (OutHigh - OutLow < 1.0)
    {
        const double Mid = 0.5 * (OutHigh + OutLow);
        OutLow = Mid - 0.5;
        OutHigh = Mid + 0.5;
    }
    const double Pad = 0.06 * (OutHigh - OutLow);
    OutLow -= Pad;
    OutHigh += Pad;
}

FString Value(double V)
{
    return Format("%.1f", std::abs(V) < 0.05 ? 0.0 : V);
}
} // namespace

FString DrawRigPlot(const FPlayRecorder& Recording, const FTimeline& Timeline)
{
    const std::vector<FRigSample> Rig = Recording.GetRig();
    const std::vector<FPanel> All = Panels();
    const std::vector<FMark> Events = Marks(Timeline);
    // The last sample ends the time axis, which relies on the samples being in time order. The
    // lower bound keeps Tx from dividing by zero when the only sample is at time 0.
    const double EndTime = Rig.empty() ? 1.0 : std::max(Rig.back().Time, 1e-3);
    auto Tx = [&](double T) { return Left + T / EndTime * PlotWidth; };
    const double PanelsTop = EventsTop + EventsHeight;
    const double Height = PanelsTop + static_cast<double>(All.size()) * (PanelHeight + PanelGap) + 40.0;
    const double Width = Left + PlotWidth + Right;

    FSvgWriter Svg(Width, Height);
    Svg.Rect(0.0, 0.0, Width, Height, R"(fill="white")");
    Svg.BeginGroup("labels");
    Svg.Text(Left, 30.0, "camera rig of the player over game time",
             R"(class="title" font-size="20" font-weight="bold" fill="#222")");
    FString Levels;
    for (const FLevelRecording& Level : Recording.GetLevels())
    {
        Levels += (Levels.empty() ? "levels: " : ", ") + Level.Name;
    }
    Svg.Text(Left + PlotWidth, 30.0, Levels,
             R"(class="level-names" font-size="13" fill="#555" text-anchor="end")");
    Svg.EndGroup();

    // The events strip: one tick and name per event, names turned upright to stay apart.
    Svg.BeginGroup("events");
    Svg.Line(Left, PanelsTop - 6.0, Left + PlotWidth, PanelsTop - 6.0, R"(stroke="#999")");
    for (const FMark& Mark : Events)
    {
        const double X = Tx(Mark.Time);
        // Groups have to be closed in pairs: each event gets its own inside "events", so that its
        // title applies to both the tick and the name.
        Svg.BeginGroup(Format("event-%s-%.3f", Mark.Kind, Mark.Time),
                       Format(R"(class="event %s")", Mark.Kind));
        Svg.Title(Format("%.3f s: ", Mark.Time) + Mark.Text);
        Svg.Line(X, PanelsTop - 12.0, X, PanelsTop - 2.0,
                 Format(R"(stroke="%s" stroke-width="2")", Mark.Colour));
        // The rotation is about the text's own start point, hence the repeated coordinates;
        // without them it would turn about the picture's origin. The raw string needs the ~
        // delimiter because its text contains a parenthesis followed by a quote.
        Svg.Text(X + 4.0, PanelsTop - 14.0, Mark.Text,
                 Format(R"~(font-size="11" fill="%s" transform="rotate(-60 %s %s)")~", Mark.Colour,
                        FSvgWriter::Number(X + 4.0).c_str(), FSvgWriter::Number(PanelsTop - 14.0).c_str()));
        Svg.EndGroup();
    }
    Svg.EndGroup();

    for (size_t Index = 0; Index < All.size(); ++Index)
    {
        const FPanel& Panel = All[Index];
        const double Top = PanelsTop + static_cast<double>(Index) * (PanelHeight + PanelGap) + 20.0;
        double Low = 0.0, High = 1.0;
        Range(Rig, Panel, Low, High);
        // Flipped because y grows downwards: High maps to Top and Low to Top + PanelHeight.
        auto Ty = [&](double V) { return Top + (High - V) / (High - Low) * PanelHeight; };

        Svg.BeginGroup(Panel.Id, R"(class="panel")");
        Svg.Text(Left, Top - 6.0, FString(Panel.Title) + " (" + Panel.Unit + ")",
                 R"(class="panel-title" font-size="14" font-weight="bold" fill="#222")");
        Svg.Rect(Left, Top, PlotWidth, PanelHeight, R"(fill="#fafafa" stroke="#bbb")");
        for (const FMark& Mark : Events)
        {
            const double X = Tx(Mark.Time);
            // Drawn before the series, so the curves stay on top of the dashed marks.
            Svg.Line(
                X, Top, X, Top + PanelHeight,
                Format(
                    R"(class="mark %s" stroke="%s" stroke-width="1" stroke-opacity="0.6" stroke-dasharray="3 3")",
                    Mark.Kind, Mark.Colour));
        }
        // The padding counts here: values from 0 to 10 give an axis from -0.6 to 10.6, so the zero
        // line is drawn. It lies about 123 below Top, past the limit of 116, and gets no label.
        if (Low < 0.0 && High > 0.0)
        {
            Svg.Line(Left, Ty(0.0), Left + PlotWidth, Ty(0.0),
                     R"(class="zero" stroke="#999" stroke-width="0.8")");
            // Labelled unless it would sit on the labels of the ends.
            if (Ty(0.0) > Top + 16.0 && Ty(0.0) < Top + PanelHeight - 14.0)
            {
                Svg.Text(Left - 6.0, Ty(0.0) + 4.0, "0", R"(font-size="11" fill="#555" text-anchor="end")");
            }
        }
        Svg.Text(Left - 6.0, Top + 10.0, Value(High), R"(font-size="11" fill="#555" text-anchor="end")");
        Svg.Text(Left - 6.0, Top + PanelHeight, Value(Low),
                 R"(font-size="11" fill="#555" text-anchor="end")");
        double LegendX = Left + PlotWidth;
        // Goes backwards because the legend is laid out from the right edge leftwards; the names
        // then read in the table's order. It also paints the first series last, over the others.
        for (auto It = Panel.Series.rbegin(); It != Panel.Series.rend(); ++It)
        {
            const FSeries& Series = *It;
            std::vector<FSvgPoint> Points;
            Points.reserve(Rig.size());
            for (const FRigSample& S : Rig)
            {
                const FSvgPoint P{Tx(S.Time), Ty(Series.Value(S))};
                // A point on the line of the last two adds nothing at this resolution.
                if (Points.size() >= 2)
                {
                    const FSvgPoint& A = Points[Points.size() - 2];
                    const FSvgPoint& B = Points.back();
                    if (std::abs(A.Y - B.Y) < 0.05 && std::abs(B.Y - P.Y) < 0.05)
                    {
                        // Stretches a flat run by moving its end, so a long constant stretch keeps
                        // two points. The run's start stays fixed, so a slow drift begins a new
                        // point once it reaches 0.05 from there.
                        Points.back() = P;
                        continue;
                    }
                }
                Points.push_back(P);
            }
            Svg.Polyline(Points, Format(R"(class="series %s" fill="none" stroke="%s" stroke-width="1.6")",
                                        Series.Name, Series.Colour));
            // Estimates the entry's width at 7 per character plus 14 for the swatch and spacing:
            // "Pitch" takes 49, putting its swatch at 1190 - 49 = 1141.
            LegendX -= 14.0 + 7.0 * static_cast<double>(std::char_traits<char>::length(Series.Name));
            Svg.Rect(LegendX, Top - 16.0, 10.0, 10.0, Format(R"(fill="%s")", Series.Colour));
            Svg.Text(LegendX + 13.0, Top - 7.0, Series.Name, R"(font-size="11" fill="#333")");
        }
        // The time axis.
        for (double T = 0.0; T <= EndTime + 1e-9; T += EndTime > 20.0 ? 5.0 : 1.0)
        {
            Svg.Line(Tx(T), Top + PanelHeight, Tx(T), Top + PanelHeight + 4.0, R"(stroke="#555")");
            Svg.Text(Tx(T), Top + PanelHeight + 15.0, Format("%.0f s", T),
                     R"(font-size="10" fill="#555" text-anchor="middle")");
        }
        Svg.EndGroup();
    }
    return Svg.Finish();
}
