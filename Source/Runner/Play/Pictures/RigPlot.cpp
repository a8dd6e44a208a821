/*
 * Turns the recorded rig samples and the timeline's events into one SVG text: a strip of named
 * event ticks on top, then a stack of value panels over the same time span. DrawRigPlot first
 * settles the span, then lets Marks pick the events and PlaceMarkNames stack their names in rows.
 * The number of rows decides where the panels start and how tall the picture is, so this comes
 * before the writer is made. For each panel, Clipped cuts the series to the span, and the values
 * left decide the value axis.
 */
#include "Runner/Play/Pictures/RigPlot.h"

#include "Runner/Play/Pictures/AxisTicks.h"
#include "Runner/Play/Pictures/PlayRecording.h"
#include "Runner/Play/Pictures/SvgWriter.h"
#include "Runner/Play/Timeline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

namespace
{
// The layout is in the picture's own units. Left leaves room for the tick labels and the turned
// unit; the full width is 90 + 1100 + 30 = 1220.
constexpr double Left = 90.0;
constexpr double PlotWidth = 1100.0;
constexpr double Right = 30.0;
constexpr double EventsTop = 50.0;
constexpr double EventRowHeight = 14.0;
constexpr double EventFontSize = 11.0;
constexpr double PanelHeight = 130.0;
constexpr double PanelGap = 42.0;
// A text's width estimated from its length (DejaVu Sans, the usual sans-serif, averages about
// 0.55 em a character; a little more, so that estimated boxes never undershoot).
constexpr double CharWidthEm = 0.62;

// One curve of a panel. Value reads its number out of a sample, so the drawing code needs to know
// none of the sample's fields.
struct FSeries
{
    const char* Name;
    const char* Colour;
    std::function<double(const FRigSample&)> Value;
};

// The series of a panel share one value axis, so they must have the same unit. Id names the
// panel's group and begins the ids of its two axis groups, so it must differ from panel to panel.
struct FPanel
{
    const char* Id;
    const char* Title;
    const char* Unit;
    std::vector<FSeries> Series;
};

// An event to draw. Kind ends up in ids and class names, and Marks compares it to find a pause
// again, so it must stay free of spaces. Text is what the reader sees and may still change after
// the mark is made.
struct FMark
{
    double Time;
    // "landing", "jump", "leaves-ground", "crouch", "stand-up", "lean", "stop-leaning", "run",
    // "stop-running", "bonus-at-cap", "pause", "level"
    const char* Kind;
    const char* Colour;
    FString Text;
};

// The order here is the order from top to bottom in the picture, and the order of a panel's series
// is that of its legend from left to right.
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

// Keeps the timeline's order, on which PlaceMarkNames relies. Movement events count for the player
// only; level starts and pauses are taken whoever the entry names.
std::vector<FMark> Marks(const FTimeline& Timeline)
{
    std::vector<FMark> Out;
    // A negative time means that no pause is open.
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
            // A level that starts at 0 coincides with the start of the play, so only later level
            // changes get a mark.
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
        case ETimelineEvent::StartsLeaning:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "lean", "#8e44ad", "lean"});
            }
            break;
        case ETimelineEvent::StopsLeaning:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "stop-leaning", "#8e44ad", "stop leaning"});
            }
            break;
        case ETimelineEvent::StartsRunning:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "run", "#1f6fd1", "run"});
            }
            break;
        case ETimelineEvent::StopsRunning:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "stop-running", "#1f6fd1", "stop running"});
            }
            break;
        case ETimelineEvent::SpeedBonusAtCap:
            if (bPlayer)
            {
                Out.push_back({Entry.Time, "bonus-at-cap", "#e4572e", "speed bonus at cap"});
            }
            break;
        case ETimelineEvent::GamePaused:
            PausedAt = Entry.Time;
            Out.push_back({Entry.Time, "pause", "#555555", "pause"});
            break;
        case ETimelineEvent::GameResumed:
            // A resume adds no mark of its own. It goes back to the pause's mark, as the length of
            // the pause is known only now.
            if (PausedAt >= 0.0 && !Out.empty())
            {
                // Searched from the end, so that the latest pause is found even if other marks
                // follow it.
                for (auto It = Out.rbegin(); It != Out.rend(); ++It)
                {
                    if (std::string_view(It->Kind) == "pause")
                    {
                        // "after 1.500 s of real time"
                        const FString Details = Timeline.FormatDetails(Entry);
                        // The number starts 6 characters after the match, the length of "after ",
                        // and ends before the next space. In "after 1.500 s of real time" the
                        // match is at 0 and the space at 11, so 5 characters are taken and the
                        // text becomes "pause 1.500 s".
                        const size_t At = Details.find("after ");
                        It->Text = At == FString::npos
                                       ? FString("pause")
                                       : "pause " +
                                             Details.substr(At + 6, Details.find(' ', At + 6) - At - 6) +
                                             " s";
                        break;
                    }
                }
            }
            // Closes the pause, so a second resume without a new pause changes nothing.
            PausedAt = -1.0;
            break;
        default:
            break;
        }
    }
    return Out;
}

// A series' points within [From, To]: the values at both ends interpolated between the samples
// around them (the plot draws straight lines between samples), the samples in between as kept.
std::vector<std::pair<double, double>> Clipped(const std::vector<FRigSample>& Rig, const FSeries& Series,
                                               double From, double To)
{
    // With samples of 0 at 0 s and 10 at 2 s, and a span from 0.5 to 1 s, no sample lies inside.
    // The second sample then yields both ends, (0.5, 2.5) and (1, 5), so the line still crosses
    // the picture.
    std::vector<std::pair<double, double>> Out;
    for (size_t I = 0; I < Rig.size(); ++I)
    {
        const double T = Rig[I].Time;
        const double V = Series.Value(Rig[I]);
        // The first sample is its own predecessor. Neither edge test below can then pass, so
        // Between never divides by zero.
        const double T0 = I > 0 ? Rig[I - 1].Time : T;
        const double V0 = I > 0 ? Series.Value(Rig[I - 1]) : V;
        auto Between = [&](double Edge) { return V0 + (V - V0) * (Edge - T0) / (T - T0); };
        // The tests are strict, so a sample exactly on an edge is added once, by the last test,
        // and not a second time as an interpolated point.
        if (T0 < From && T > From)
        {
            Out.emplace_back(From, Between(From));
        }
        if (T0 < To && T > To)
        {
            Out.emplace_back(To, Between(To));
            // The samples are in time order, so the rest lie past To.
            break;
        }
        if (T >= From && T <= To)
        {
            Out.emplace_back(T, V);
        }
    }
    return Out;
}

// Counts bytes, so a character of several bytes widens the estimate. "landing" at size 11 gives
// 0.62 * 11 * 7 = 47.74.
double TextWidth(std::string_view Text, double FontSize)
{
    return CharWidthEm * FontSize * static_cast<double>(Text.size());
}

// The events strip's rows: each name goes into the first row where it overlaps no name before
// it (names are placed in time order, left to right). Returns each mark's row and whether its
// name is written to the left of its tick (near the right end of the axis).
struct FPlacedMark
{
    int32 Row = 0;
    bool bLeft = false;
    // The tick's place; the name starts or ends 3 units beside it.
    double X = 0.0;
};
std::vector<FPlacedMark> PlaceMarkNames(const std::vector<FMark>& Marks, const std::vector<double>& Xs,
                                        double RightEnd, int32& OutRows)
{
    constexpr double Gap = 6.0;
    std::vector<double> RowEnds; // the right end of the last name in each row
    std::vector<FPlacedMark> Placed;
    for (size_t I = 0; I < Marks.size(); ++I)
    {
        const double Width = TextWidth(Marks[I].Text, EventFontSize);
        FPlacedMark Mark;
        Mark.X = Xs[I];
        // A name that would run past the axis goes to the left of its tick. With the axis ending
        // at 1190, "landing" at 1170 would reach 1220.74, so it starts at 1119.26 instead.
        Mark.bLeft = Xs[I] + 3.0 + Width > RightEnd;
        const double Start = Mark.bLeft ? Xs[I] - 3.0 - Width : Xs[I] + 3.0;
        size_t Row = 0;
        // "jump" at 100 fills row 0 from 103 to 130.28. A name at 130 would start at 133, less
        // than the gap of 6 behind it, so it moves on to row 1.
        while (Row < RowEnds.size() && RowEnds[Row] + Gap > Start)
        {
            ++Row;
        }
        if (Row == RowEnds.size())
        {
            // The 0 is only a placeholder; the row's real end is set just below.
            RowEnds.push_back(0.0);
        }
        RowEnds[Row] = Start + Width;
        Mark.Row = static_cast<int32>(Row);
        Placed.push_back(Mark);
    }
    // At least one row, so the strip keeps its height when there are no events.
    OutRows = std::max<int32>(1, static_cast<int32>(RowEnds.size()));
    return Placed;
}
} // namespace

FString DrawRigPlot(const FPlayRecorder& Recording, const FTimeline& Timeline, const FRigPlotSpan& Span)
{
    const std::vector<FRigSample> Rig = Recording.GetRig();
    const std::vector<FPanel> All = Panels();
    // Without samples the axis runs from 0 to 1 s, and a play that ended at 0 still gets a length
    // of 1 ms.
    const double PlayEnd = Rig.empty() ? 1.0 : std::max(Rig.back().Time, 1e-3);
    const double From = std::clamp(Span.From.value_or(0.0), 0.0, PlayEnd);
    double To = std::clamp(Span.To.value_or(PlayEnd), 0.0, PlayEnd);
    // An empty or reversed span becomes 1 ms long, as Tx divides by its length. Asking for 5 to 3
    // s of a 10 s play draws 5 to 5.001 s.
    if (To <= From)
    {
        To = From + 1e-3;
    }
    // Judged by what was asked for, not by the clamped ends: a span given explicitly is named in
    // the title even if it covers the whole play.
    const bool bWhole = !Span.From && !Span.To;
    std::vector<FMark> Events;
    for (FMark& Mark : Marks(Timeline))
    {
        // The small tolerance keeps an event that stands on an edge of the span in spite of
        // rounding.
        if (Mark.Time >= From - 1e-9 && Mark.Time <= To + 1e-9)
        {
            Events.push_back(std::move(Mark));
        }
    }
    // Maps game time to X. In a span from 0 to 10 s, 2.5 s lands at 90 + 0.25 * 1100 = 365.
    auto Tx = [&](double T) { return Left + (T - From) / (To - From) * PlotWidth; };
    std::vector<double> MarkXs;
    for (const FMark& Mark : Events)
    {
        MarkXs.push_back(Tx(Mark.Time));
    }
    int32 Rows = 1;
    const std::vector<FPlacedMark> Placed = PlaceMarkNames(Events, MarkXs, Left + PlotWidth, Rows);
    // Two rows of names give 16 + 28 = 44, so the panels start at 94; each row more pushes them
    // down by 14.
    const double EventsHeight = 16.0 + static_cast<double>(Rows) * EventRowHeight;
    const double PanelsTop = EventsTop + EventsHeight;
    const double Height = PanelsTop + static_cast<double>(All.size()) * (PanelHeight + PanelGap) + 46.0;
    const double Width = Left + PlotWidth + Right;

    // The writer is given its size at the start, so the whole layout must be settled by here.
    FSvgWriter Svg(Width, Height);
    // SVG paints in document order, so the background has to come first.
    Svg.Rect(0.0, 0.0, Width, Height, R"(fill="white")");
    Svg.BeginGroup("labels");
    Svg.Text(Left, 30.0,
             bWhole ? FString("camera rig of the player over game time")
                    : Format("camera rig of the player from %s to %s s of game time",
                             Format("%g", From).c_str(), Format("%g", To).c_str()),
             R"(class="title" font-size="20" font-weight="bold" fill="#222")");
    FString Levels;
    for (const FLevelRecording& Level : Recording.GetLevels())
    {
        Levels += (Levels.empty() ? "levels: " : ", ") + Level.Name;
    }
    Svg.Text(Left + PlotWidth, 30.0, Levels,
             R"(class="level-names" font-size="13" fill="#555" text-anchor="end")");
    Svg.EndGroup();

    // The events strip: one tick per event, its name in its row with a line down to the tick.
    Svg.BeginGroup("events");
    Svg.Line(Left, PanelsTop - 6.0, Left + PlotWidth, PanelsTop - 6.0, R"(stroke="#999")");
    for (size_t I = 0; I < Events.size(); ++I)
    {
        const FMark& Mark = Events[I];
        const FPlacedMark& Where = Placed[I];
        const double X = Where.X;
        const double Baseline = EventsTop + 12.0 + static_cast<double>(Where.Row) * EventRowHeight;
        Svg.BeginGroup(Format("event-%s-%.3f", Mark.Kind, Mark.Time),
                       Format(R"(class="event %s")", Mark.Kind));
        Svg.Title(Format("%.3f s: ", Mark.Time) + Mark.Text);
        // A faint line leads from the name down the strip; the thicker one after it covers the
        // last 10 units and forms the tick itself.
        Svg.Line(X, Baseline + 2.0, X, PanelsTop - 2.0,
                 Format(R"(stroke="%s" stroke-width="1" stroke-opacity="0.6")", Mark.Colour));
        Svg.Line(X, PanelsTop - 12.0, X, PanelsTop - 2.0,
                 Format(R"(stroke="%s" stroke-width="2")", Mark.Colour));
        // The offset of 3 and the font size must match those in PlaceMarkNames, or the rows it
        // chose no longer keep the names apart.
        Svg.Text(Where.bLeft ? X - 3.0 : X + 3.0, Baseline, Mark.Text,
                 Format(R"(class="event-name" font-size="11" fill="%s" text-anchor="%s")", Mark.Colour,
                        Where.bLeft ? "end" : "start"));
        Svg.EndGroup();
    }
    Svg.EndGroup();

    // The time axis: round steps, inside the span drawn.
    const FAxisTicks TimeTicks = RoundTicks(From, To, 10, 1e-3);
    std::vector<double> Times;
    for (const double T : TimeTicks.Values)
    {
        // Tx does not clamp, so a tick outside the span would be drawn beside the panel.
        if (T >= From - 1e-9 && T <= To + 1e-9)
        {
            Times.push_back(T);
        }
    }

    for (size_t Index = 0; Index < All.size(); ++Index)
    {
        const FPanel& Panel = All[Index];
        // The 20 units above the frame hold the title and the legend. With the panels starting at
        // 94, the second frame's top is 94 + 172 + 20 = 286.
        const double Top = PanelsTop + static_cast<double>(Index) * (PanelHeight + PanelGap) + 20.0;
        std::vector<std::vector<std::pair<double, double>>> Lines;
        // The limits start the wrong way round, so the first value sets both. If they are still
        // reversed after the loop, no series had a point in the span, and the axis falls back to 0
        // to 1.
        double Low = 1e300, High = -1e300;
        for (const FSeries& Series : Panel.Series)
        {
            Lines.push_back(Clipped(Rig, Series, From, To));
            for (const auto& [T, V] : Lines.back())
            {
                Low = std::min(Low, V);
                High = std::max(High, V);
            }
        }
        if (Low > High)
        {
            Low = 0.0;
            High = 1.0;
        }
        const FAxisTicks Ticks = RoundTicks(Low, High, 4);
        // Y grows downwards, so the highest tick is at the top: on an axis from -10 to 30, the
        // value 20 lies 10 / 40 * 130 = 32.5 below Top. The ticks' High must be above their Low,
        // even for a series that never changes.
        auto Ty = [&](double V) { return Top + (Ticks.High - V) / (Ticks.High - Ticks.Low) * PanelHeight; };

        Svg.BeginGroup(Panel.Id, R"(class="panel")");
        Svg.Text(Left, Top - 6.0, FString(Panel.Title) + " (" + Panel.Unit + ")",
                 R"(class="panel-title" font-size="14" font-weight="bold" fill="#222")");
        Svg.Rect(Left, Top, PlotWidth, PanelHeight, R"(fill="#fafafa" stroke="#bbb")");
        // The value axis: gridlines and labels at round values, the zero line darker, the unit.
        Svg.BeginGroup(FString(Panel.Id) + "-y-axis", R"(class="y-axis")");
        for (const double V : Ticks.Values)
        {
            // An exact test: a tick that missed 0 by a rounding error would be drawn as a plain
            // gridline.
            const bool bZero = V == 0.0;
            Svg.Line(Left, Ty(V), Left + PlotWidth, Ty(V),
                     bZero ? R"(class="zero" stroke="#777" stroke-width="1.2")"
                           : R"(class="grid" stroke="#e2e2e2" stroke-width="1")");
            Svg.Line(Left - 4.0, Ty(V), Left, Ty(V), R"(stroke="#555")");
            Svg.Text(Left - 6.0, Ty(V) + 4.0, TickText(V, Ticks.Decimals),
                     R"(class="tick-label" font-size="11" fill="#555" text-anchor="end")");
        }
        const double UnitX = Left - 62.0;
        const double UnitY = Top + PanelHeight * 0.5;
        // Turned about its own anchor, so the text stays centred at half the panel's height and
        // reads upwards. The same two numbers must stand in the position and in the rotation.
        Svg.Text(
            UnitX, UnitY, Panel.Unit,
            Format(
                R"~(class="axis-unit" font-size="11" fill="#333" text-anchor="middle" transform="rotate(-90 %s %s)")~",
                FSvgWriter::Number(UnitX).c_str(), FSvgWriter::Number(UnitY).c_str()));
        Svg.EndGroup();
        // Drawn before the series, so the curves lie on top of the event lines.
        for (const FMark& Mark : Events)
        {
            const double X = Tx(Mark.Time);
            Svg.Line(
                X, Top, X, Top + PanelHeight,
                Format(
                    R"(class="mark %s" stroke="%s" stroke-width="1" stroke-opacity="0.6" stroke-dasharray="3 3")",
                    Mark.Kind, Mark.Colour));
        }
        // The legend grows leftwards from the right edge, so the series are taken from last to
        // first and still read in their own order.
        double LegendX = Left + PlotWidth;
        for (size_t S = Panel.Series.size(); S-- > 0;)
        {
            const FSeries& Series = Panel.Series[S];
            std::vector<FSvgPoint> Points;
            Points.reserve(Lines[S].size());
            for (const auto& [T, V] : Lines[S])
            {
                const FSvgPoint P{Tx(T), Ty(V)};
                // A point on the line of the last two adds nothing at this resolution.
                if (Points.size() >= 2)
                {
                    const FSvgPoint& A = Points[Points.size() - 2];
                    const FSvgPoint& B = Points.back();
                    // Only level runs are thinned: points at X 10, 20 and 30 of one height become
                    // 10 and 30. A stays where it is, so slow drift cannot add up; once B is 0.05
                    // or more away from A, the next point is kept.
                    if (std::abs(A.Y - B.Y) < 0.05 && std::abs(B.Y - P.Y) < 0.05)
                    {
                        Points.back() = P;
                        continue;
                    }
                }
                Points.push_back(P);
            }
            Svg.Polyline(Points, Format(R"(class="series %s" fill="none" stroke="%s" stroke-width="1.6")",
                                        Series.Name, Series.Colour));
            // Each entry takes its name's width plus 20: 13 up to the text, with the square in it,
            // and 7 as a gap. "MaxWalkSpeed" needs 81.84 + 20, so its square starts at 1190 -
            // 101.84 = 1088.16.
            LegendX -= 20.0 + TextWidth(Series.Name, 11.0);
            Svg.Rect(LegendX, Top - 16.0, 10.0, 10.0, Format(R"(fill="%s")", Series.Colour));
            Svg.Text(LegendX + 13.0, Top - 7.0, Series.Name, R"(font-size="11" fill="#333")");
        }
        // The time axis.
        Svg.BeginGroup(FString(Panel.Id) + "-time-axis", R"(class="time-axis")");
        // Each panel uses the same list of times, so the ticks line up from panel to panel.
        for (const double T : Times)
        {
            Svg.Line(Tx(T), Top + PanelHeight, Tx(T), Top + PanelHeight + 4.0, R"(stroke="#555")");
            Svg.Text(Tx(T), Top + PanelHeight + 15.0, TickText(T, TimeTicks.Decimals) + " s",
                     R"(font-size="10" fill="#555" text-anchor="middle")");
        }
        Svg.EndGroup();
        Svg.EndGroup();
    }
    // Sits in the 46 units that Height leaves below the last panel, clear of its tick labels.
    Svg.Text(Left + PlotWidth, Height - 12.0, "game time (s)",
             R"(class="axis-unit" font-size="12" fill="#333" text-anchor="end")");
    return Svg.Finish();
}
