/*
 * Draws recorded levels as one SVG page, each seen from above in its own panel, with the panels
 * stacked downwards. DrawLevelMap builds each panel twice: once to add up the heights, once to
 * draw. A panel's constructor turns the recording into an extent, a scale, a grid step and legend
 * rows without writing anything, and Draw() then emits the layers in painting order. The drawing
 * methods share the world-to-pixel helpers and one label placer, which has to know the lines and
 * markers before the first label is placed.
 */
#include "Runner/Play/Pictures/LevelMap.h"

#include "Runner/Play/Pictures/AxisTicks.h"
#include "Runner/Play/Pictures/LabelPlacer.h"
#include "Runner/Play/Pictures/PlayRecording.h"
#include "Runner/Play/Pictures/SvgWriter.h"
#include "Runner/Play/Timeline.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace
{
constexpr double PanelWidth = 1200.0; // px of drawing
constexpr double MaxPanelHeight = 760.0;
constexpr double Margin = 40.0;
constexpr double TitleHeight = 36.0;
// Under the drawing: the x axis's tick labels, then the scale bar.
constexpr double FooterHeight = 76.0;
// The legend's column, right of the drawing.
constexpr double LegendLeft = Margin + PanelWidth + 24.0;
constexpr double LegendWidth = 270.0;
constexpr double LegendRow = 18.0;
// 40 + 1200 + 24 + 270 = 1534 px. The legend's place follows from PanelWidth, not from the width a
// level really takes, so the columns of all panels line up even when a drawing is narrow.
constexpr double DocumentWidth = LegendLeft + LegendWidth;
// The coordinate grid's lines stand at least this far apart (px).
constexpr double MinGridSpacing = 70.0;
constexpr double LabelFontSize = 12.0;

// These colours are used by the map and by the legend's samples alike, so a change here reaches
// both. The navmesh, grid and origin colours are written out in their drawing methods and again in
// Legend(), and have to be changed in both places.
const char* const JumpColour = "#e4572e";
const char* const PlayerColour = "#1f6fd1";
const char* const AIColour = "#8e44ad";
const char* const LiftColour = "#2a9d8f";
const char* const ActorColour = "#b5651d";
const char* const ReachedColour = "#2b9348";
const char* const RefusedColour = "#c1121f";
// A label's white outline keeps it readable over the navmesh's and the boxes' edges.
const char* const Halo = R"(stroke="white" stroke-width="3" stroke-linejoin="round" paint-order="stroke")";
// Area classes other than the jump area, in order of first appearance.
const char* const AreaPalette[] = {"#6a994e", "#bc4749", "#386641", "#f2a541"};

// Starts inside out, so the first point added sets all four sides, and IsEmpty() holds until then.
struct FBounds
{
    double MinX = 1e300, MinY = 1e300, MaxX = -1e300, MaxY = -1e300;
    void Add(double X, double Y)
    {
        MinX = std::min(MinX, X);
        MinY = std::min(MinY, Y);
        MaxX = std::max(MaxX, X);
        MaxY = std::max(MaxY, Y);
    }
    bool IsEmpty() const { return MinX > MaxX; }
};

// The footprint of a box seen from above: the convex hull of its corners (monotone chain).
std::vector<FSvgPoint> Footprint(const FOrientedBox& Box)
{
    std::vector<FSvgPoint> Points;
    for (const FVector& C : Box.GetCorners())
    {
        Points.push_back({static_cast<double>(C.X), static_cast<double>(C.Y)});
    }
    // The chain below walks the points from left to right and back, which needs them ordered by X
    // and then by Y.
    std::sort(Points.begin(), Points.end(),
              [](const FSvgPoint& A, const FSvgPoint& B) { return A.X < B.X || (A.X == B.X && A.Y < B.Y); });
    auto Cross = [](const FSvgPoint& O, const FSvgPoint& A, const FSvgPoint& B)
    { return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X); };
    // Room for both passes over the points, since each pass adds a point at most once; the unused
    // tail is cut off at the end.
    std::vector<FSvgPoint> Hull(2 * Points.size());
    size_t K = 0;
    for (size_t I = 0; I < Points.size(); ++I)
    {
        // Drops the last point while it does not make a strict turn. The small tolerance also
        // removes points on a straight edge and duplicates: an upright box has eight corners but
        // only four distinct points from above, and comes out as four.
        while (K >= 2 && Cross(Hull[K - 2], Hull[K - 1], Points[I]) <= 1e-9)
        {
            --K;
        }
        Hull[K++] = Points[I];
    }
    // The second pass goes back along the other side. Lower stops it from removing points that the
    // first pass has settled.
    for (size_t I = Points.size() - 1, Lower = K + 1; I > 0; --I)
    {
        while (K >= Lower && Cross(Hull[K - 2], Hull[K - 1], Points[I - 1]) <= 1e-9)
        {
            --K;
        }
        Hull[K++] = Points[I - 1];
    }
    // The second pass ends on the point the first one started with, so the last entry is a repeat
    // and is dropped.
    Hull.resize(K > 1 ? K - 1 : K);
    return Hull;
}

// A round length for the scale bar: the largest of 1, 2, 5 x 10^n cm not over MaxCm.
double ScaleBarLength(double MaxCm)
{
    // Candidates come in rising order, so the last one that fits is the largest: 1250 gives 1000.
    // A limit under 1 cm still gives 1.
    double Best = 1.0;
    for (double Power = 1.0; Power <= 1e7; Power *= 10.0)
    {
        for (const double Step : {1.0, 2.0, 5.0})
        {
            if (Step * Power <= MaxCm)
            {
                Best = Step * Power;
            }
        }
    }
    return Best;
}

FString LengthText(double Cm)
{
    // 250 becomes "2.5 m" and 50 stays "50 cm"; 100 is the first length written in metres.
    return Cm >= 100.0 ? Format("%g m", Cm / 100.0) : Format("%g cm", Cm);
}

// The fill of a box whose top stands at Height, on the level's scale from its lowest top (light)
// to its highest (dark).
FString HeightColour(double Height, double Lowest, double Highest)
{
    // With a single height there is no range to divide by, so the light end is used. The clamp
    // matters for the legend, whose round heights can lie outside the boxes' own range.
    const double T = Highest > Lowest ? std::clamp((Height - Lowest) / (Highest - Lowest), 0.0, 1.0) : 0.0;
    // Each channel is mixed on its own: halfway, red goes from 244 towards 74 and lands on 159,
    // written 9f.
    const auto Channel = [T](double Light, double Dark)
    { return static_cast<int>(std::lround(Light + (Dark - Light) * T)); };
    return Format("#%02x%02x%02x", Channel(0xf4, 0x4a), Channel(0xf1, 0x4e), Channel(0xea, 0x5a));
}

// A box's top: its highest corner (a ramp's upper edge).
double TopHeight(const FOrientedBox& Box)
{
    // Rounding to whole centimetres lets tops that differ by a fraction share one entry in
    // Heights, one colour and one legend row.
    return std::round(static_cast<double>(Box.GetBoundingBox().Max.Z));
}

// The way a box's top face rises, seen from above (unit length), or none for a level top.
std::optional<FSvgPoint> RisingDirection(const FOrientedBox& Box)
{
    // The box's own up axis leans towards the downhill side, so the rise is its horizontal part
    // negated: an up axis of (0.5, 0, 0.87) means the top climbs towards -X.
    const FVector Up = Box.Rotation.RotateVector(FVector(0.f, 0.f, 1.f));
    const double Horizontal = std::hypot(static_cast<double>(Up.X), static_cast<double>(Up.Y));
    // Below 0.02, a tilt of about 1.1 degrees, the top counts as level. A box whose own top faces
    // sideways or down has no rising direction either.
    if (Horizontal < 0.02 || Up.Z <= 0.f)
    {
        return std::nullopt;
    }
    return FSvgPoint{-static_cast<double>(Up.X) / Horizontal, -static_cast<double>(Up.Y) / Horizontal};
}

// Why a move could not start, from the engine's report ("...does not start: no path leads from
// (1800, -800, 88) to (3000, 1400, 100)"): the reason, and its short form for a label.
FString RefusalReason(const FString& Report)
{
    // 16 is the length of the phrase searched for, so the reason starts right after it. A report
    // without the phrase is returned whole.
    const size_t At = Report.find("does not start: ");
    return At == FString::npos ? Report : Report.substr(At + 16);
}
FString ShortReason(const FString& Reason)
{
    // Matches fixed wording in the report, so the tests must follow any change of that wording. An
    // unknown reason is passed on in full, and an empty one becomes "unreachable".
    if (Reason.find("no path leads") != FString::npos)
    {
        return "no path leads there";
    }
    if (Reason.find("is not on the navmesh") != FString::npos)
    {
        // rfind with position 0 tests whether the reason begins with "start", which tells a bad
        // starting point from a bad goal.
        return Reason.rfind("start", 0) == 0 ? "its start is off the navmesh" : "off the navmesh";
    }
    return Reason.empty() ? FString("unreachable") : Reason;
}

FString Vec(const FVector& V)
{
    return Format("(%.0f, %.0f, %.0f)", static_cast<double>(V.X), static_cast<double>(V.Y),
                  static_cast<double>(V.Z));
}

// One level's panel. The constructor does all the measuring, so GetHeight() can be asked without
// drawing; Draw() may then be called on a writer that has the arrow markers defined. All pixel
// positions depend on Top, the panel's upper edge in the document.
class FLevelPanel
{
public:
    FLevelPanel(FSvgWriter& InSvg, const FLevelRecording& InLevel, double InTop)
        : Svg(InSvg), Level(InLevel), Top(InTop)
    {
        FBounds Bounds;
        // Only the boxes and the tracks' points set the extent. Polygons, areas, paths and goals
        // are drawn at the resulting scale but do not widen it.
        for (const FOrientedBox& Box : Level.Boxes)
        {
            for (const FSvgPoint& P : Footprint(Box))
            {
                Bounds.Add(P.X, P.Y);
            }
        }
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            for (const FVector& P : Track.Points)
            {
                Bounds.Add(static_cast<double>(P.X), static_cast<double>(P.Y));
            }
        }
        if (Bounds.IsEmpty())
        {
            // With neither a box nor a track point, a square of 1000 cm around the origin gives
            // the scale something to work with.
            Bounds.Add(-500.0, -500.0);
            Bounds.Add(500.0, 500.0);
        }
        MinX = Bounds.MinX;
        MinY = Bounds.MinY;
        // At least 1 cm each way, because the scale divides by both sides. A level with one track
        // point and no boxes would otherwise divide by zero.
        MaxX = std::max(Bounds.MaxX, MinX + 1.0);
        MaxY = std::max(Bounds.MaxY, MinY + 1.0);
        const double Dx = MaxX - MinX;
        const double Dy = MaxY - MinY;
        // One scale, in px per cm, serves both axes so shapes keep their proportions; the tighter
        // limit wins. A level of 4000 by 2000 cm allows 0.3 across and 0.38 down, so it takes 0.3
        // and is drawn 1200 by 600 px.
        Scale = std::min(PanelWidth / Dx, MaxPanelHeight / Dy);
        DrawingWidth = Dx * Scale;
        DrawingHeight = Dy * Scale;
        // At a scale of 0.3 the lines must be 233.3 cm apart or more, which rounds up to 500 cm,
        // or 150 px.
        GridStep = RoundStepAtLeast(MinGridSpacing / Scale);
        for (const FOrientedBox& Box : Level.Boxes)
        {
            Heights.insert(TopHeight(Box));
        }
        // Comes last because the rows read Heights, GridStep and, through HasOrigin(), the extent.
        BuildLegend();
    }

    double GetHeight() const
    {
        // The taller column decides. Twenty legend rows need 368 + 20 px, while a drawing of 600
        // px needs 676 with its footer, so that panel is 36 + 676 = 712 px high.
        return TitleHeight + std::max(DrawingHeight + FooterHeight, LegendHeight() + 20.0);
    }

    void Draw()
    {
        Svg.BeginGroup("level-" + Level.Name);
        Svg.Title("level " + Level.Name);
        // The placer lives only as long as this call, so Labels points to it just while the layers
        // are drawn and is cleared afterwards. Label() and AvoidLines() must not run outside this
        // stretch.
        FLabelPlacer Placer({Margin, DrawingTop(), Margin + DrawingWidth, DrawingTop() + DrawingHeight});
        Labels = &Placer;
        AvoidLines();
        // The order matters twice: SVG paints later layers over earlier ones, and labels placed
        // earlier get the better spots. Moving a layer can therefore shift the labels of the
        // layers after it.
        Boxes();
        Navmesh();
        Grid();
        NavAreas();
        Lifts();
        Actors();
        Tracks();
        Paths();
        Jumps();
        Goals();
        Ramps();
        Origin();
        TitleRow();
        ScaleBar();
        Legend();
        Labels = nullptr;
        Svg.EndGroup();
    }

private:
    double DrawingTop() const { return Top + TitleHeight; }
    double Px(double X) const { return Margin + (X - MinX) * Scale; }
    // World Y is not flipped: it grows down the page, as SVG's own axis does. The grid and the nav
    // areas rely on this.
    double Py(double Y) const { return Top + TitleHeight + (Y - MinY) * Scale; }
    FSvgPoint P(const FVector& V) const
    {
        // Height is dropped here, so points straight above each other land on the same pixel.
        return {Px(static_cast<double>(V.X)), Py(static_cast<double>(V.Y))};
    }
    std::vector<FSvgPoint> Screen(const std::vector<FSvgPoint>& World) const
    {
        std::vector<FSvgPoint> Out;
        for (const FSvgPoint& W : World)
        {
            Out.push_back({Px(W.X), Py(W.Y)});
        }
        return Out;
    }
    std::vector<FSvgPoint> Screen(const std::vector<FVector>& World) const
    {
        std::vector<FSvgPoint> Out;
        for (const FVector& W : World)
        {
            Out.push_back(P(W));
        }
        return Out;
    }
    static FSvgBox Around(const FSvgPoint& At, double Radius)
    {
        return {At.X - Radius, At.Y - Radius, At.X + Radius, At.Y + Radius};
    }

    // A label naming Anchor, placed where it covers nothing (LabelPlacer.h); Style gives its
    // colour and weight.
    void Label(const FSvgPoint& Anchor, const FString& Text, double FontSize, const char* Colour,
               bool bBold = false, const char* Class = "label")
    {
        // Place also reserves the spot, so it has to be called exactly once per label drawn.
        const FPlacedLabel Placed = Labels->Place(Anchor, Text, FontSize, bBold);
        if (Placed.bHasLeader)
        {
            // The same nearest point that Place measured its distance to. The leader therefore
            // stops at the edge of the label's box instead of running into the text.
            const double Cx = std::clamp(Anchor.X, Placed.Box.Left, Placed.Box.Right);
            const double Cy = std::clamp(Anchor.Y, Placed.Box.Top, Placed.Box.Bottom);
            Svg.Line(Anchor.X, Anchor.Y, Cx, Cy,
                     R"(class="leader" stroke="#333" stroke-width="1" stroke-dasharray="2 2")");
        }
        Svg.Text(Placed.X, Placed.Y, Text,
                 Format(R"(class="%s" font-size="%s" fill="%s"%s %s)", Class,
                        FSvgWriter::Number(FontSize).c_str(), Colour, bBold ? R"( font-weight="bold")" : "",
                        Halo));
    }

    // Every line and marker the labels must leave free, known before the first label is placed.
    void AvoidLines()
    {
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            // Tracks must hold at least one point, since the first and last are read below without
            // a check.
            const std::vector<FSvgPoint> Points = Screen(Track.Points);
            if (Track.Kind == ERecordedKind::Player || Track.Kind == ERecordedKind::AI)
            {
                Labels->AddPolyline(Points);
                // The boxes are a little larger than the markers: the start circle reaches 6 px
                // with its stroke and gets 7, and the end square reaches 4 px to each side and
                // gets 6.
                Labels->AddBox(Around(Points.front(), 7.0));
                Labels->AddBox(Around(Points.back(), 6.0));
            }
            else if (Track.Kind == ERecordedKind::Lift)
            {
                // The straight line that Lifts() draws, not the recorded points. For a lift
                // without horizontal travel both ends coincide, and the segment counts as crossed
                // only where that point lies in a label's box.
                Labels->AddLine(Points.front(), P(Farthest(Track)));
            }
            else if (Points.size() > 1)
            {
                Labels->AddPolyline(Points);
            }
            for (const FRecordedPath& Path : Track.Paths)
            {
                Labels->AddPolyline(Screen(Path.Points));
            }
            for (const FVector& Jump : Track.Jumps)
            {
                Labels->AddBox(Around(P(Jump), 9.0));
            }
            for (const FRecordedGoal& Goal : Track.Goals)
            {
                Labels->AddBox(Around(P(Goal.Location), 9.0));
                // The same condition under which Goals() draws the blocker's mark, so no room is
                // kept for a mark that is not there.
                if (Goal.Outcome == EMoveOutcome::Blocked && !Goal.Blocker.Name.empty())
                {
                    Labels->AddBox(Around(P(Goal.Blocker.Location), 8.0));
                }
            }
        }
        for (const FOrientedBox& Box : Level.Boxes)
        {
            if (const std::optional<FRamp> Ramp = RampOf(Box))
            {
                Labels->AddLine(Ramp->Low, Ramp->High);
            }
        }
        if (HasOrigin())
        {
            Labels->AddBox(Around({Px(0.0), Py(0.0)}, 7.0));
        }
    }

    static FVector Farthest(const FRecordedTrack& Track)
    {
        // A lift may come back before the recording ends, which makes its last point useless as
        // the far end. Only horizontal distance counts, so a lift that just goes up and down gives
        // its start.
        const FVector Start = Track.Points.front();
        float Far = 0.f;
        FVector At = Start;
        for (const FVector& Point : Track.Points)
        {
            const float Away = std::hypot(Point.X - Start.X, Point.Y - Start.Y);
            if (Away > Far)
            {
                Far = Away;
                At = Point;
            }
        }
        // Shifts below the recorder's smallest step count as standing still. Lifts() then gets a
        // distance of 0 and draws no travel arrow.
        return Far >= FPlayRecorder::MinStep ? At : Start;
    }

    // Low and High are pixels, ready to draw, while LowZ and HighZ stay in level units for the
    // label.
    struct FRamp
    {
        FSvgPoint Low;
        FSvgPoint High;
        double LowZ = 0.0;
        double HighZ = 0.0;
    };
    // A box whose top slopes: its arrow from the lower edge of the top to the upper one, through
    // the middle, in pixels.
    std::optional<FRamp> RampOf(const FOrientedBox& Box) const
    {
        const std::optional<FSvgPoint> Rise = RisingDirection(Box);
        if (!Rise)
        {
            return std::nullopt;
        }
        const std::array<FVector, 8> Corners = Box.GetCorners();
        double Lowest = 1e300, Highest = -1e300, LowZ = 1e300, HighZ = -1e300;
        for (size_t I = 4; I < 8; ++I) // the top face: +Z of the box's own axes
        {
            // The corner's signed distance from the box's centre along the uphill direction, seen
            // from above. The smallest and largest of these give the arrow's two ends.
            const double Along = (static_cast<double>(Corners[I].X - Box.Center.X)) * Rise->X +
                                 (static_cast<double>(Corners[I].Y - Box.Center.Y)) * Rise->Y;
            Lowest = std::min(Lowest, Along);
            Highest = std::max(Highest, Along);
            LowZ = std::min(LowZ, static_cast<double>(Corners[I].Z));
            HighZ = std::max(HighZ, static_cast<double>(Corners[I].Z));
        }
        // A tilted box can still be too short to matter: a 40 cm long top at a tilt of 0.02 climbs
        // just 0.8 cm and gets no arrow.
        if (HighZ - LowZ < 1.0)
        {
            return std::nullopt;
        }
        const double Cx = static_cast<double>(Box.Center.X), Cy = static_cast<double>(Box.Center.Y);
        // Short of the edges, so the arrow's head stays on the box.
        Lowest *= 0.85;
        Highest *= 0.85;
        return FRamp{{Px(Cx + Rise->X * Lowest), Py(Cy + Rise->Y * Lowest)},
                     {Px(Cx + Rise->X * Highest), Py(Cy + Rise->Y * Highest)},
                     LowZ,
                     HighZ};
    }

    // The edges count as inside. The reserved room, the legend row and the mark itself all ask
    // this, so they appear together or not at all.
    bool HasOrigin() const { return MinX <= 0.0 && MaxX >= 0.0 && MinY <= 0.0 && MaxY >= 0.0; }

    void Boxes()
    {
        Svg.BeginGroup("boxes", R"(fill-opacity="0.9" stroke="#6b6b6b" stroke-width="1")");
        // Lower boxes first, so what stands on a floor is drawn over it.
        std::vector<const FOrientedBox*> Order;
        for (const FOrientedBox& Box : Level.Boxes)
        {
            Order.push_back(&Box);
        }
        // Stable, so boxes with equal tops keep their recorded order and the same recording gives
        // the same picture. Sorting pointers leaves the recording untouched.
        std::stable_sort(Order.begin(), Order.end(),
                         [](const FOrientedBox* A, const FOrientedBox* B)
                         { return A->GetBoundingBox().Max.Z < B->GetBoundingBox().Max.Z; });
        for (const FOrientedBox* Box : Order)
        {
            const FString Tip = Format(
                "box at %s, half size %s, rotation (%.1f, %.1f, %.1f), top at %.0f", Vec(Box->Center).c_str(),
                Vec(Box->Extent).c_str(), static_cast<double>(Box->Rotation.Pitch),
                static_cast<double>(Box->Rotation.Yaw), static_cast<double>(Box->Rotation.Roll),
                static_cast<double>(Box->GetBoundingBox().Max.Z));
            // The fill uses the same rounded height that went into Heights, which makes it match
            // the legend's row. The tip is escaped because it is written inside an attribute.
            Svg.Polygon(Screen(Footprint(*Box)), "class=\"box\" fill=\"" + BoxColour(TopHeight(*Box)) +
                                                     "\" data-top=\"" + Format("%.0f", TopHeight(*Box)) +
                                                     "\" data-tip=\"" + FSvgWriter::Escape(Tip) + "\"");
        }
        Svg.EndGroup();
    }

    FString BoxColour(double Height) const
    {
        // An empty set has no lowest or highest entry to read, so a flat grey is returned instead.
        return Heights.empty() ? FString("#d6d6d6")
                               : HeightColour(Height, *Heights.begin(), *Heights.rbegin());
    }

    void Navmesh()
    {
        Svg.BeginGroup("navmesh", R"(stroke="#4f8fb0" stroke-width="0.6" stroke-opacity="0.7")");
        for (const FRecordedPolygon& Polygon : Level.Polygons)
        {
            // Bit 1 of the flags marks a jump area: 2 and 3 have it, 1 and 4 do not. NavAreas(),
            // AreaColour() and BuildLegend() repeat this test and must agree with it.
            const bool bJump = (Polygon.AreaFlags >> 1) & 1u;
            Svg.Polygon(Screen(Polygon.Corners),
                        bJump ? R"(class="navmesh-polygon jump" fill="#f4a259" fill-opacity="0.4")"
                              : R"(class="navmesh-polygon" fill="#8ecae6" fill-opacity="0.18")");
        }
        Svg.EndGroup();
    }

    // The coordinate grid in level units: a line every GridStep cm, labelled along the bottom
    // (x) and the left (y) edge of the drawing.
    void Grid()
    {
        Svg.BeginGroup("grid", R"(stroke="#1b263b" stroke-opacity="0.16" stroke-width="1")");
        const double Bottom = DrawingTop() + DrawingHeight;
        // Decimals are needed only for steps below 1: a step of 200 gives 0, and 0.5 gives 1.
        const int32 Decimals = std::max(0, static_cast<int32>(std::ceil(-std::log10(GridStep) - 1e-9)));
        // Starts at the first multiple of the step inside the drawing: with MinX at -430 and a
        // step of 200 that is -400. The small tolerances keep a line that falls on an edge from
        // being lost to rounding.
        for (double X = std::ceil(MinX / GridStep - 1e-9) * GridStep; X <= MaxX + 1e-6; X += GridStep)
        {
            // The empty style lets the line inherit the group's faint stroke; the short tick below
            // it raises the opacity again.
            Svg.Line(Px(X), DrawingTop(), Px(X), Bottom, "");
            Svg.Line(Px(X), Bottom, Px(X), Bottom + 4.0, R"(stroke-opacity="0.8")");
            Svg.Text(Px(X), Bottom + 15.0, TickText(X, Decimals),
                     R"(class="grid-label" font-size="10" fill="#444" stroke="none" text-anchor="middle")");
        }
        for (double Y = std::ceil(MinY / GridStep - 1e-9) * GridStep; Y <= MaxY + 1e-6; Y += GridStep)
        {
            Svg.Line(Margin, Py(Y), Margin + DrawingWidth, Py(Y), "");
            Svg.Line(Margin - 4.0, Py(Y), Margin, Py(Y), R"(stroke-opacity="0.8")");
            Svg.Text(Margin - 6.0, Py(Y) + 3.5, TickText(Y, Decimals),
                     R"(class="grid-label" font-size="10" fill="#444" stroke="none" text-anchor="end")");
        }
        Svg.EndGroup();
    }

    void NavAreas()
    {
        Svg.BeginGroup("nav-areas");
        for (const FRecordedNavArea& Area : Level.NavAreas)
        {
            const bool bJump = (Area.AreaFlags >> 1) & 1u;
            // Centre minus half size is the left and, as Y grows downwards, the upper edge. Extent
            // holds half sizes, hence the doubling for width and height.
            const double X = Px(static_cast<double>(Area.Center.X - Area.Extent.X));
            const double Y = Py(static_cast<double>(Area.Center.Y - Area.Extent.Y));
            const double W = 2.0 * static_cast<double>(Area.Extent.X) * Scale;
            const double H = 2.0 * static_cast<double>(Area.Extent.Y) * Scale;
            const char* Colour = bJump ? JumpColour : AreaColour(Area.AreaClass);
            Svg.Rect(X, Y, W, H,
                     Format(R"(class="nav-area%s" fill="none" stroke="%s" stroke-width="2"%s)",
                            bJump ? " jump" : "", Colour, bJump ? R"( stroke-dasharray="8 4")" : ""));
            // The anchor lies on the middle of the area, 6 px under its upper edge, so the label
            // starts its search near the outline it names.
            Label({X + W * 0.5, Y + 6.0}, (bJump ? "jump area: " : "") + Area.AreaClass, LabelFontSize,
                  Colour);
        }
        Svg.EndGroup();
    }

    // The colour of a navigation area class other than the jump area, in order of first appearance.
    const char* AreaColour(const FString& AreaClass) const
    {
        // The list is rebuilt on each call from the recording alone, so the map and the legend get
        // the same colour for a class without sharing any state. Jump areas are left out and use
        // up no palette entry.
        std::vector<FString> Classes;
        for (const FRecordedNavArea& Area : Level.NavAreas)
        {
            if (!((Area.AreaFlags >> 1) & 1u) &&
                std::find(Classes.begin(), Classes.end(), Area.AreaClass) == Classes.end())
            {
                Classes.push_back(Area.AreaClass);
            }
        }
        const size_t Index = std::find(Classes.begin(), Classes.end(), AreaClass) - Classes.begin();
        // The palette has four colours and wraps around, so a fifth class gets the first colour
        // again.
        return AreaPalette[Index % std::size(AreaPalette)];
    }

    void Footprints(const FRecordedTrack& Track, const FVector& At, const char* Style)
    {
        // A track without a size has no outline to show, so nothing is drawn for it. The one
        // recorded rotation is used wherever the outline is placed.
        if (!Track.Extent.IsNearlyZero(1e-3f))
        {
            Svg.Polygon(Screen(Footprint({At, Track.Extent, Track.Rotation})), Style);
        }
    }

    void Lifts()
    {
        Svg.BeginGroup("lifts");
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            if (Track.Kind != ERecordedKind::Lift)
            {
                continue;
            }
            Svg.BeginGroup("lift-" + Track.Label);
            const FVector Start = Track.Points.front();
            Footprints(Track, Start,
                       Format(R"(class="lift" fill="%s" fill-opacity="0.25" stroke="%s" stroke-width="1.5")",
                              LiftColour, LiftColour)
                           .c_str());
            // The range is taken over all points, because a lift that returns would show no rise
            // between its first and last point.
            float MinZ = Start.Z, MaxZ = Start.Z;
            for (const FVector& Point : Track.Points)
            {
                MinZ = std::min(MinZ, Point.Z);
                MaxZ = std::max(MaxZ, Point.Z);
            }
            const FVector Far = Farthest(Track);
            const double Distance =
                std::hypot(static_cast<double>(Far.X - Start.X), static_cast<double>(Far.Y - Start.Y));
            FString Travel;
            FString Short;
            // The same threshold as in Farthest(), so the far outline and the arrow appear exactly
            // when a separate far end was found.
            if (Distance >= static_cast<double>(FPlayRecorder::MinStep))
            {
                Footprints(
                    Track, Far,
                    Format(
                        R"(class="lift-end" fill="none" stroke="%s" stroke-width="1.5" stroke-dasharray="5 3")",
                        LiftColour)
                        .c_str());
                // The raw string needs the ~ delimiter because the marker's url(...) followed by a
                // quote would end a plain one early. The marker's name must match one defined in
                // DrawLevelMap().
                Svg.Line(
                    P(Start).X, P(Start).Y, P(Far).X, P(Far).Y,
                    Format(
                        R"~(class="lift-travel" stroke="%s" stroke-width="3" marker-end="url(#arrow-lift)")~",
                        LiftColour));
                Travel = Format("travels %.0f cm to %s", Distance, Vec(Far).c_str());
                Short = Format("%.0f cm", Distance);
            }
            // Not an alternative to the travel above: a slanting lift gets both parts, for example
            // "300 cm, up 200 cm (z 0 to 200)". The comma is added only when the first part
            // exists.
            if (MaxZ - MinZ >= FPlayRecorder::MinStep)
            {
                Travel += Format("%srises from z %.0f to %.0f", Travel.empty() ? "" : ", ",
                                 static_cast<double>(MinZ), static_cast<double>(MaxZ));
                Short += Format("%sup %.0f cm (z %.0f to %.0f)", Short.empty() ? "" : ", ",
                                static_cast<double>(MaxZ - MinZ), static_cast<double>(MinZ),
                                static_cast<double>(MaxZ));
            }
            Svg.Title(Track.Label + " (" + Track.ClassName + ") at " + Vec(Start) +
                      (Travel.empty() ? "" : ": " + Travel));
            Label(P(Start), Track.Label + (Short.empty() ? "" : ": " + Short), 11.0, LiftColour);
            Svg.EndGroup();
        }
        Svg.EndGroup();
    }

    void Actors()
    {
        Svg.BeginGroup("actors");
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            if (Track.Kind != ERecordedKind::Actor)
            {
                continue;
            }
            Svg.BeginGroup("actor-" + Track.Label);
            const FVector Start = Track.Points.front();
            const FVector End = Track.Points.back();
            // More than one recorded point means the actor moved. BuildLegend() uses the same test
            // to choose between its two actor rows.
            const bool bMoved = Track.Points.size() > 1;
            // A moved actor's starting place is faint and dashed, which leaves the solid look for
            // where it came to rest.
            Footprints(Track, Start,
                       Format(R"(class="actor" fill="%s" fill-opacity="%s" stroke="%s" stroke-width="1.5"%s)",
                              ActorColour, bMoved ? "0.1" : "0.5", ActorColour,
                              bMoved ? R"( stroke-dasharray="4 3")" : "")
                           .c_str());
            if (bMoved)
            {
                Svg.Title(Format("%s (%s) moved from %s to %s", Track.Label.c_str(), Track.ClassName.c_str(),
                                 Vec(Start).c_str(), Vec(End).c_str()));
                Svg.Polyline(
                    Screen(Track.Points),
                    Format(
                        R"~(class="actor-move" fill="none" stroke="%s" stroke-width="2" marker-end="url(#arrow-actor)")~",
                        ActorColour));
                Footprints(
                    Track, End,
                    Format(R"(class="actor-end" fill="%s" fill-opacity="0.5" stroke="%s" stroke-width="1.5")",
                           ActorColour, ActorColour)
                        .c_str());
            }
            else
            {
                Svg.Title(Track.Label + " (" + Track.ClassName + ") at " + Vec(Start));
            }
            // For an actor that stood still the end is also its start, so one call covers both
            // cases.
            Label(P(End), Track.Label + (bMoved ? " (moved)" : ""), LabelFontSize, ActorColour);
            Svg.EndGroup();
        }
        Svg.EndGroup();
    }

    void Paths()
    {
        Svg.BeginGroup("ai-paths");
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            for (size_t PathIndex = 0; PathIndex < Track.Paths.size(); ++PathIndex)
            {
                const FRecordedPath& Path = Track.Paths[PathIndex];
                // Numbered from 1 within each track, so a track's second path is "path-", its
                // label and "-2".
                Svg.BeginGroup(Format("path-%s-%zu", Track.Label.c_str(), PathIndex + 1));
                Svg.Polyline(
                    Screen(Path.Points),
                    Format(
                        R"(class="ai-path" fill="none" stroke="%s" stroke-width="1.5" stroke-dasharray="6 4")",
                        AIColour));
                // Written as I + 1 < size rather than I < size - 1, since the latter would wrap
                // around for a path without points.
                for (size_t I = 0; I + 1 < Path.Points.size(); ++I)
                {
                    if (Path.JumpSegments[I])
                    {
                        const FSvgPoint A = P(Path.Points[I]);
                        const FSvgPoint B = P(Path.Points[I + 1]);
                        Svg.Line(
                            A.X, A.Y, B.X, B.Y,
                            Format(
                                R"(class="jump-segment" stroke="%s" stroke-width="5" stroke-opacity="0.8")",
                                JumpColour));
                    }
                }
                // A second loop, so that the dots lie over the wide jump segments instead of being
                // hidden by them.
                for (const FVector& Point : Path.Points)
                {
                    const FSvgPoint At = P(Point);
                    Svg.Circle(At.X, At.Y, 2.5, Format(R"(class="path-point" fill="%s")", AIColour));
                }
                Svg.EndGroup();
            }
        }
        Svg.EndGroup();
    }

    void Tracks()
    {
        Svg.BeginGroup("tracks");
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            if (Track.Kind != ERecordedKind::Player && Track.Kind != ERecordedKind::AI)
            {
                continue;
            }
            const char* Colour = Track.Kind == ERecordedKind::Player ? PlayerColour : AIColour;
            Svg.BeginGroup("track-" + Track.Label);
            Svg.Polyline(
                Screen(Track.Points),
                Format(R"(class="track" fill="none" stroke="%s" stroke-width="2.5" stroke-linejoin="round")",
                       Colour));
            // The start is a hollow circle and the end a smaller filled square painted after it,
            // so both can still be seen when a character finishes where it began.
            const FSvgPoint Start = P(Track.Points.front());
            const FSvgPoint End = P(Track.Points.back());
            Svg.Circle(Start.X, Start.Y, 5.0,
                       Format(R"(class="track-start" fill="white" stroke="%s" stroke-width="2")", Colour));
            Svg.Rect(End.X - 4.0, End.Y - 4.0, 8.0, 8.0, Format(R"(class="track-end" fill="%s")", Colour));
            Label(Start, Track.Label, 13.0, Colour, true);
            Svg.EndGroup();
        }
        Svg.EndGroup();
    }

    void Jumps()
    {
        Svg.BeginGroup("jumps");
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            for (const FVector& Jump : Track.Jumps)
            {
                const FSvgPoint At = P(Jump);
                Svg.BeginGroup(Format("jump-%s-%.0f-%.0f", Track.Label.c_str(), static_cast<double>(Jump.X),
                                      static_cast<double>(Jump.Y)),
                               "class=\"jump-marker\"");
                Svg.Title(Track.Label + " jumps at " + Vec(Jump));
                Svg.Circle(At.X, At.Y, 7.0,
                           Format(R"(fill="white" stroke="%s" stroke-width="3")", JumpColour));
                Label(At, Track.Label + " jumps", LabelFontSize, JumpColour, true);
                Svg.EndGroup();
            }
        }
        Svg.EndGroup();
    }

    // Each goal of the AI characters' behavior trees, marked by how its task ended: reached (a
    // ring), not reached (a cross, with why), blocked (a cross, and a mark where the blocker stood).
    void Goals()
    {
        Svg.BeginGroup("ai-goals");
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            for (const FRecordedGoal& Goal : Track.Goals)
            {
                const FSvgPoint At = P(Goal.Location);
                // Task counts from 0 and is shown from 1: task 0 of three goals reads "goal 1/3".
                const FString Name =
                    Format("%s goal %d/%zu", Track.Label.c_str(), Goal.Task + 1, Track.Goals.size());
                FString Text;
                FString Tip;
                // These defaults remain only for a goal whose task had not ended; the other
                // outcomes replace both.
                const char* Kind = "pending";
                const char* Colour = "#666666";
                // A missing outcome is folded into Other so that one switch handles everything.
                // The Other case then looks at the optional itself to tell "ended some other way"
                // from "not ended".
                switch (Goal.Outcome.value_or(EMoveOutcome::Other))
                {
                case EMoveOutcome::Arrived:
                case EMoveOutcome::AlreadyThere:
                    Kind = "reached";
                    Colour = ReachedColour;
                    Text = Name + ": reached";
                    Tip = Goal.Outcome == EMoveOutcome::AlreadyThere ? "already there" : "arrived";
                    break;
                case EMoveOutcome::CouldNotStart:
                    Kind = "unreachable";
                    Colour = RefusedColour;
                    // The label carries the short reason to stay small on the map, while the tip
                    // keeps the longer one.
                    Text = Name + ": unreachable, " + ShortReason(RefusalReason(Goal.Refusal));
                    Tip = Goal.Refusal.empty() ? FString("the move could not start")
                                               : RefusalReason(Goal.Refusal);
                    break;
                case EMoveOutcome::Blocked:
                    Kind = "blocked";
                    Colour = RefusedColour;
                    // An empty name means no blocker was recorded. The label then says so, and
                    // neither the tip nor the map shows a blocker's place.
                    Text = Name + ": blocked" +
                           (Goal.Blocker.Name.empty() ? FString(", nothing in its way")
                                                      : " by " + Goal.Blocker.Name);
                    Tip = "stopped at " + Vec(Goal.StoppedAt) +
                          (Goal.Blocker.Name.empty()
                               ? FString()
                               : ", blocked by " + Goal.Blocker.Name + " at " + Vec(Goal.Blocker.Location));
                    break;
                case EMoveOutcome::Other:
                    if (Goal.Outcome)
                    {
                        Kind = "not-reached";
                        Colour = RefusedColour;
                        Text = Name + ": not reached";
                        Tip = "the move ended before the goal";
                    }
                    else
                    {
                        Text = Name + ": not ended";
                        Tip = "the task had not ended when the level did";
                    }
                    break;
                }
                Svg.BeginGroup(Format("goal-%s-%d", Track.Label.c_str(), Goal.Task + 1),
                               Format(R"(class="goal %s")", Kind));
                Svg.Title(Format("%s at %s (acceptance radius %.0f cm): ", Name.c_str(),
                                 Vec(Goal.Location).c_str(), static_cast<double>(Goal.AcceptanceRadius)) +
                          Tip);
                Svg.Circle(At.X, At.Y, 7.0, Format(R"(fill="white" stroke="%s" stroke-width="2.5")", Colour));
                // The view makes this a comparison of text; comparing the bare pointers would not
                // be reliable. A ring with a dot is reached, a cross is any failure, and a plain
                // ring is still pending.
                if (std::string_view(Kind) == "reached")
                {
                    Svg.Circle(At.X, At.Y, 2.5, Format(R"(fill="%s")", Colour));
                }
                else if (std::string_view(Kind) != "pending")
                {
                    Svg.Line(At.X - 4.0, At.Y - 4.0, At.X + 4.0, At.Y + 4.0,
                             Format(R"(stroke="%s" stroke-width="2.5")", Colour));
                    Svg.Line(At.X - 4.0, At.Y + 4.0, At.X + 4.0, At.Y - 4.0,
                             Format(R"(stroke="%s" stroke-width="2.5")", Colour));
                }
                Label(At, Text, LabelFontSize, Colour, false, "label goal-label");
                if (Goal.Outcome == EMoveOutcome::Blocked && !Goal.Blocker.Name.empty())
                {
                    const FSvgPoint B = P(Goal.Blocker.Location);
                    // The square is turned by 45 degrees about its own centre into a diamond. Its
                    // corners then reach 7.1 px from the centre, within the 8 px that AvoidLines()
                    // reserves.
                    Svg.Rect(B.X - 5.0, B.Y - 5.0, 10.0, 10.0,
                             Format(R"~(class="blocker" fill="%s" transform="rotate(45 %s %s)")~",
                                    RefusedColour, FSvgWriter::Number(B.X).c_str(),
                                    FSvgWriter::Number(B.Y).c_str()));
                    Label(B, Goal.Blocker.Name + " blocks " + Track.Label + " here", 11.0, RefusedColour,
                          false, "label blocker-label");
                }
                Svg.EndGroup();
            }
        }
        Svg.EndGroup();
    }

    // The way each sloped box rises: an arrow uphill over its top, with the heights it joins.
    void Ramps()
    {
        Svg.BeginGroup("ramps");
        for (const FOrientedBox& Box : Level.Boxes)
        {
            if (const std::optional<FRamp> Ramp = RampOf(Box))
            {
                Svg.Line(
                    Ramp->Low.X, Ramp->Low.Y, Ramp->High.X, Ramp->High.Y,
                    R"~(class="ramp-rise" stroke="#222" stroke-width="2" marker-end="url(#arrow-ramp)")~");
                // The label is anchored at the arrow's middle. The arrow was registered in
                // AvoidLines(), so the placer still prefers a spot beside it.
                Label({0.5 * (Ramp->Low.X + Ramp->High.X), 0.5 * (Ramp->Low.Y + Ramp->High.Y)},
                      Format("ramp up, z %.0f to %.0f", Ramp->LowZ, Ramp->HighZ), 11.0, "#222222");
            }
        }
        Svg.EndGroup();
    }

    void Origin()
    {
        if (!HasOrigin())
        {
            return;
        }
        const double X = Px(0.0), Y = Py(0.0);
        Svg.BeginGroup("origin");
        Svg.Circle(X, Y, 5.0, R"(fill="none" stroke="#1b263b" stroke-width="1.5")");
        Svg.Line(X - 8.0, Y, X + 8.0, Y, R"(stroke="#1b263b" stroke-width="1.5")");
        Svg.Line(X, Y - 8.0, X, Y + 8.0, R"(stroke="#1b263b" stroke-width="1.5")");
        Label({X, Y}, "origin (0, 0)", 11.0, "#1b263b");
        Svg.EndGroup();
    }

    void TitleRow()
    {
        Svg.BeginGroup("labels");
        Svg.Text(Margin, Top + 24.0, Level.Name,
                 R"(class="level-name" font-size="20" font-weight="bold" fill="#222")");
        // Ends at the panel's full width, not the drawing's, so a narrow level does not push this
        // note into the level's name.
        Svg.Text(Margin + PanelWidth, Top + 24.0,
                 "seen from above: x to the right, y down, in cm; grid every " + LengthText(GridStep),
                 R"(class="axes-note" font-size="12" fill="#555" text-anchor="end")");
        Svg.EndGroup();
    }

    void ScaleBar()
    {
        // Up to a quarter of the panel's width: at a scale of 0.25 that allows 1200 cm, which
        // becomes a bar of 1000 cm, 250 px long and labelled "10 m".
        const double Length = ScaleBarLength(PanelWidth * 0.25 / Scale);
        const double X = Margin;
        // The grid's labels sit 15 px under the drawing, the bar 40 px and its text 60 px, all of
        // which fits into FooterHeight.
        const double Y = Top + TitleHeight + DrawingHeight + 40.0;
        Svg.BeginGroup("scale-bar");
        Svg.Rect(X, Y - 4.0, Length * Scale, 8.0, R"(fill="#222")");
        // Painted over the right half of the dark bar, so the change of colour marks half the
        // length.
        Svg.Rect(X + Length * Scale * 0.5, Y - 4.0, Length * Scale * 0.5, 8.0,
                 R"(fill="white" stroke="#222")");
        Svg.Text(X, Y + 20.0, "0", R"(font-size="12" fill="#222")");
        Svg.Text(X + Length * Scale, Y + 20.0, LengthText(Length),
                 R"(class="scale-label" font-size="12" fill="#222" text-anchor="middle")");
        Svg.EndGroup();
    }

    // The legend: one row per kind of thing the panel draws, each with a sample drawn as the
    // map draws it. Built once (its height sizes the panel), drawn in Legend().
    enum class ESample : uint8
    {
        Header,
        Box,
        Ramp,
        Navmesh,
        JumpPolygon,
        NavArea,
        JumpArea,
        Lift,
        Actor,
        MovedActor,
        PlayerTrack,
        AITrack,
        AIPath,
        JumpSegment,
        Jump,
        GoalReached,
        GoalNotReached,
        Blocker,
        Origin,
        Grid,
    };
    // Colour is filled in only for samples whose colour comes with the row: boxes, nav areas, jump
    // areas and the two tracks. The other samples use fixed colours, so theirs stays empty.
    struct FLegendRow
    {
        ESample Sample;
        FString Text;
        FString Colour;
    };

    void BuildLegend()
    {
        auto Add = [this](ESample Sample, FString Text, FString Colour = {}) {
            Rows.push_back({Sample, std::move(Text), std::move(Colour)});
        };
        // Everything is looked through first because each row is added once and in a fixed order,
        // however often and wherever its thing occurs in the recording.
        bool bRamp = false, bJumpPolygon = false, bLift = false, bActor = false, bMoved = false, bAI = false,
             bPath = false, bJumpSegment = false, bJump = false, bReached = false, bNotReached = false,
             bBlocker = false;
        for (const FOrientedBox& Box : Level.Boxes)
        {
            bRamp = bRamp || RisingDirection(Box).has_value();
        }
        for (const FRecordedPolygon& Polygon : Level.Polygons)
        {
            bJumpPolygon = bJumpPolygon || ((Polygon.AreaFlags >> 1) & 1u);
        }
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            bLift = bLift || Track.Kind == ERecordedKind::Lift;
            bActor = bActor || (Track.Kind == ERecordedKind::Actor && Track.Points.size() == 1);
            bMoved = bMoved || (Track.Kind == ERecordedKind::Actor && Track.Points.size() > 1);
            bAI = bAI || Track.Kind == ERecordedKind::AI;
            bPath = bPath || !Track.Paths.empty();
            bJump = bJump || !Track.Jumps.empty();
            for (const FRecordedPath& Path : Track.Paths)
            {
                bJumpSegment = bJumpSegment || std::find(Path.JumpSegments.begin(), Path.JumpSegments.end(),
                                                         true) != Path.JumpSegments.end();
            }
            for (const FRecordedGoal& Goal : Track.Goals)
            {
                const bool bReachedGoal =
                    Goal.Outcome == EMoveOutcome::Arrived || Goal.Outcome == EMoveOutcome::AlreadyThere;
                bReached = bReached || bReachedGoal;
                // A goal whose task had not ended has no outcome and is counted here as well.
                bNotReached = bNotReached || !bReachedGoal;
                bBlocker = bBlocker || (Goal.Outcome == EMoveOutcome::Blocked && !Goal.Blocker.Name.empty());
            }
        }
        if (!Heights.empty())
        {
            Add(ESample::Header, "static boxes, by their top's height");
            if (Heights.size() <= MaxHeightRows)
            {
                // Goes through the set backwards, so the highest top is the first row, as on a
                // height scale.
                for (auto It = Heights.rbegin(); It != Heights.rend(); ++It)
                {
                    Add(ESample::Box, Format("top at z %.0f cm", *It), BoxColour(*It));
                }
            }
            else
            {
                // Too many heights for a row each: the scale at round steps.
                const FAxisTicks Ticks = RoundTicks(*Heights.begin(), *Heights.rbegin(), 5);
                // Tops from 0 to 470 give a step of 100 and six rows from 500 down to 0. The 500
                // lies above the highest box and BoxColour() clamps it to the darkest shade.
                for (auto It = Ticks.Values.rbegin(); It != Ticks.Values.rend(); ++It)
                {
                    Add(ESample::Box, "top at z " + TickText(*It, Ticks.Decimals) + " cm", BoxColour(*It));
                }
            }
            if (bRamp)
            {
                Add(ESample::Ramp, "ramp: the arrow points uphill");
            }
        }
        Add(ESample::Header, "navigation");
        Add(ESample::Navmesh, "navmesh polygon");
        if (bJumpPolygon)
        {
            Add(ESample::JumpPolygon, "navmesh polygon of a jump area");
        }
        for (const FRecordedNavArea& Area : Level.NavAreas)
        {
            const bool bJumpArea = (Area.AreaFlags >> 1) & 1u;
            const FString Text = "nav area: " + Area.AreaClass;
            // Several areas of one class produce the same text, and comparing it with the rows so
            // far leaves one row per class.
            if (std::none_of(Rows.begin(), Rows.end(),
                             [&](const FLegendRow& Row) { return Row.Text == Text; }))
            {
                Add(bJumpArea ? ESample::JumpArea : ESample::NavArea, Text,
                    bJumpArea ? JumpColour : AreaColour(Area.AreaClass));
            }
        }
        // A heading is added only when at least one row will follow it.
        if (bLift || bActor || bMoved)
        {
            Add(ESample::Header, "actors");
        }
        if (bLift)
        {
            Add(ESample::Lift, "lift: platform, travel, far end");
        }
        if (bActor)
        {
            Add(ESample::Actor, "actor");
        }
        if (bMoved)
        {
            Add(ESample::MovedActor, "moved actor: start, move, rest");
        }
        Add(ESample::Header, "characters");
        // Added without looking for a player's track, which also keeps the heading above it from
        // standing alone.
        Add(ESample::PlayerTrack, "player's track: start, end", PlayerColour);
        if (bAI)
        {
            Add(ESample::AITrack, "AI's track: start, end", AIColour);
        }
        if (bPath)
        {
            Add(ESample::AIPath, "path an AI was given");
        }
        if (bJumpSegment)
        {
            Add(ESample::JumpSegment, "jump segment of a path");
        }
        if (bJump)
        {
            Add(ESample::Jump, "a character jumps");
        }
        if (bReached || bNotReached)
        {
            Add(ESample::Header, "AI goals (behavior tree tasks)");
        }
        if (bReached)
        {
            Add(ESample::GoalReached, "goal reached");
        }
        if (bNotReached)
        {
            Add(ESample::GoalNotReached, "goal not reached (why: its label)");
        }
        if (bBlocker)
        {
            Add(ESample::Blocker, "what blocked an AI, where it stood");
        }
        Add(ESample::Header, "coordinates");
        if (HasOrigin())
        {
            Add(ESample::Origin, "origin (0, 0)");
        }
        Add(ESample::Grid, "grid every " + LengthText(GridStep) + " (labels in cm)");
    }

    // Must use the same row height that Legend() steps by, or the panel's height would no longer
    // cover its rows.
    double LegendHeight() const { return static_cast<double>(Rows.size()) * LegendRow + 8.0; }

    void Legend()
    {
        Svg.BeginGroup("legend");
        double Y = DrawingTop() + 12.0;
        const double X = LegendLeft;
        for (const FLegendRow& Row : Rows)
        {
            // Y is the text's baseline. The samples are centred 4 px above it, about the middle of
            // the small letters.
            const double Mid = Y - 4.0;
            const double S = X + 2.0; // the sample's left end; it is 26 px wide
            // There is no default case: a new kind of sample needs its own case here, or its row
            // would show text with nothing beside it.
            switch (Row.Sample)
            {
            case ESample::Header:
                break;
            case ESample::Box:
                Svg.Rect(S, Mid - 6.0, 26.0, 12.0,
                         Format(R"(fill="%s" stroke="#6b6b6b")", Row.Colour.c_str()));
                break;
            case ESample::Ramp:
                Svg.Rect(S, Mid - 6.0, 26.0, 12.0, R"(fill="#cfcfcf" stroke="#6b6b6b")");
                Svg.Line(S + 3.0, Mid, S + 23.0, Mid,
                         R"~(stroke="#222" stroke-width="2" marker-end="url(#arrow-ramp)")~");
                break;
            case ESample::Navmesh:
                Svg.Rect(S, Mid - 6.0, 26.0, 12.0,
                         R"(fill="#8ecae6" fill-opacity="0.4" stroke="#4f8fb0" stroke-width="0.6")");
                break;
            case ESample::JumpPolygon:
                Svg.Rect(S, Mid - 6.0, 26.0, 12.0,
                         R"(fill="#f4a259" fill-opacity="0.5" stroke="#4f8fb0" stroke-width="0.6")");
                break;
            case ESample::NavArea:
                Svg.Rect(S, Mid - 6.0, 26.0, 12.0,
                         Format(R"(fill="none" stroke="%s" stroke-width="2")", Row.Colour.c_str()));
                break;
            case ESample::JumpArea:
                Svg.Rect(S, Mid - 6.0, 26.0, 12.0,
                         Format(R"(fill="none" stroke="%s" stroke-width="2" stroke-dasharray="8 4")",
                                Row.Colour.c_str()));
                break;
            // The map's lift in miniature: the platform, an arrow and the dashed far end, fitted
            // into 8 + 10 + 1 + 7 = 26 px.
            case ESample::Lift:
                Svg.Rect(S, Mid - 5.0, 8.0, 10.0,
                         Format(R"(fill="%s" fill-opacity="0.25" stroke="%s")", LiftColour, LiftColour));
                Svg.Line(
                    S + 8.0, Mid, S + 18.0, Mid,
                    Format(R"~(stroke="%s" stroke-width="2" marker-end="url(#arrow-lift)")~", LiftColour));
                Svg.Rect(S + 19.0, Mid - 5.0, 7.0, 10.0,
                         Format(R"(fill="none" stroke="%s" stroke-dasharray="3 2")", LiftColour));
                break;
            case ESample::Actor:
                Svg.Rect(S + 8.0, Mid - 5.0, 10.0, 10.0,
                         Format(R"(fill="%s" fill-opacity="0.5" stroke="%s")", ActorColour, ActorColour));
                break;
            case ESample::MovedActor:
                Svg.Rect(S, Mid - 5.0, 7.0, 10.0,
                         Format(R"(fill="%s" fill-opacity="0.1" stroke="%s" stroke-dasharray="3 2")",
                                ActorColour, ActorColour));
                Svg.Line(
                    S + 7.0, Mid, S + 18.0, Mid,
                    Format(R"~(stroke="%s" stroke-width="2" marker-end="url(#arrow-actor)")~", ActorColour));
                Svg.Rect(S + 19.0, Mid - 5.0, 7.0, 10.0,
                         Format(R"(fill="%s" fill-opacity="0.5" stroke="%s")", ActorColour, ActorColour));
                break;
            // Both tracks look alike apart from the colour, which the row brings along.
            case ESample::PlayerTrack:
            case ESample::AITrack:
                Svg.Line(S + 4.0, Mid, S + 22.0, Mid,
                         Format(R"(stroke="%s" stroke-width="2.5")", Row.Colour.c_str()));
                Svg.Circle(S + 4.0, Mid, 4.0,
                           Format(R"(fill="white" stroke="%s" stroke-width="2")", Row.Colour.c_str()));
                Svg.Rect(S + 19.0, Mid - 3.5, 7.0, 7.0, Format(R"(fill="%s")", Row.Colour.c_str()));
                break;
            case ESample::AIPath:
                Svg.Line(S, Mid, S + 26.0, Mid,
                         Format(R"(stroke="%s" stroke-width="1.5" stroke-dasharray="6 4")", AIColour));
                break;
            case ESample::JumpSegment:
                Svg.Line(S, Mid, S + 26.0, Mid,
                         Format(R"(stroke="%s" stroke-width="5" stroke-opacity="0.8")", JumpColour));
                break;
            case ESample::Jump:
                Svg.Circle(S + 13.0, Mid, 6.0,
                           Format(R"(fill="white" stroke="%s" stroke-width="3")", JumpColour));
                break;
            case ESample::GoalReached:
                Svg.Circle(S + 13.0, Mid, 6.0,
                           Format(R"(fill="white" stroke="%s" stroke-width="2.5")", ReachedColour));
                Svg.Circle(S + 13.0, Mid, 2.5, Format(R"(fill="%s")", ReachedColour));
                break;
            case ESample::GoalNotReached:
                Svg.Circle(S + 13.0, Mid, 6.0,
                           Format(R"(fill="white" stroke="%s" stroke-width="2.5")", RefusedColour));
                Svg.Line(S + 9.5, Mid - 3.5, S + 16.5, Mid + 3.5,
                         Format(R"(stroke="%s" stroke-width="2.5")", RefusedColour));
                Svg.Line(S + 9.5, Mid + 3.5, S + 16.5, Mid - 3.5,
                         Format(R"(stroke="%s" stroke-width="2.5")", RefusedColour));
                break;
            case ESample::Blocker:
                // The turn is about (S + 13, Mid), the centre of this 8 px square, so the diamond
                // stays in the middle of the sample.
                Svg.Rect(S + 9.0, Mid - 4.0, 8.0, 8.0,
                         Format(R"~(fill="%s" transform="rotate(45 %s %s)")~", RefusedColour,
                                FSvgWriter::Number(S + 13.0).c_str(), FSvgWriter::Number(Mid).c_str()));
                break;
            case ESample::Origin:
                Svg.Circle(S + 13.0, Mid, 4.0, R"(fill="none" stroke="#1b263b" stroke-width="1.5")");
                Svg.Line(S + 6.0, Mid, S + 20.0, Mid, R"(stroke="#1b263b" stroke-width="1.5")");
                Svg.Line(S + 13.0, Mid - 7.0, S + 13.0, Mid + 7.0, R"(stroke="#1b263b" stroke-width="1.5")");
                break;
            case ESample::Grid:
                Svg.Rect(S, Mid - 6.0, 26.0, 12.0, R"(fill="none" stroke="#1b263b" stroke-opacity="0.3")");
                Svg.Line(S + 13.0, Mid - 6.0, S + 13.0, Mid + 6.0,
                         R"(stroke="#1b263b" stroke-opacity="0.3")");
                break;
            }
            if (Row.Sample == ESample::Header)
            {
                Svg.Text(X, Y, Row.Text,
                         R"(class="legend-header" font-size="12" font-weight="bold" fill="#222")");
            }
            else
            {
                // The sample ends 28 px from X, so starting at 34 leaves a gap of 6. Headings have
                // no sample and start at X itself.
                Svg.Text(X + 34.0, Y, Row.Text, R"(class="legend-text" font-size="11" fill="#333")");
            }
            Y += LegendRow;
        }
        Svg.EndGroup();
    }

    // Up to eight different heights get a row each; from nine on, the legend switches to round
    // steps and stays short.
    static constexpr size_t MaxHeightRows = 8;

    // The writer and the recording are held by reference and not owned, so both must outlive the
    // panel.
    FSvgWriter& Svg;
    const FLevelRecording& Level;
    double Top;
    double MinX = 0.0;
    double MinY = 0.0;
    double MaxX = 1.0;
    double MaxY = 1.0;
    double Scale = 1.0;
    double DrawingWidth = 0.0;
    double DrawingHeight = 0.0;
    double GridStep = 100.0; // cm
    // The distinct heights of the boxes' tops (cm, rounded), lowest first.
    std::set<double> Heights;
    std::vector<FLegendRow> Rows;
    // Set only during Draw() and null otherwise, as the placer it points to is a local there.
    FLabelPlacer* Labels = nullptr;
};

FString ArrowMarker(const char* Id, const char* Colour)
{
    // The arrow's tip is at 10 in its own box and refX puts 9 on the line's end, so the tip
    // reaches just past it. With orient set to auto the head turns with the line.
    return Format(
        R"(<marker id="%s" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" markerHeight="7" orient="auto"><path d="M0,0 L10,5 L0,10 z" fill="%s"/></marker>)",
        Id, Colour);
}
} // namespace

FString DrawLevelMap(const std::vector<FLevelRecording>& Levels)
{
    // Measure the panels first: the document's height is their sum.
    FSvgWriter Measure(1.0, 1.0);
    double Height = 0.0;
    for (const FLevelRecording& Level : Levels)
    {
        // The writer passed here receives nothing, since constructing a panel does not draw, so
        // its size of 1 by 1 does not matter.
        Height += FLevelPanel(Measure, Level, Height).GetHeight();
    }
    // With no levels the sum is 0; the minimum of 100 still gives a valid blank page.
    FSvgWriter Svg(DocumentWidth, std::max(Height, 100.0));
    Svg.Raw("<defs>" + ArrowMarker("arrow-lift", LiftColour) + ArrowMarker("arrow-actor", ActorColour) +
            ArrowMarker("arrow-ramp", "#222222") + "</defs>\n");
    // Painted before the panels so that it lies behind them and the page does not depend on the
    // viewer's background.
    Svg.Rect(0.0, 0.0, DocumentWidth, std::max(Height, 100.0), R"(fill="white")");
    double Top = 0.0;
    for (const FLevelRecording& Level : Levels)
    {
        FLevelPanel Panel(Svg, Level, Top);
        Panel.Draw();
        // Adds the same heights as the measuring pass, so the last panel ends where the document
        // does.
        Top += Panel.GetHeight();
    }
    return Svg.Finish();
}
