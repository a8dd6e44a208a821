#include "Runner/Play/Pictures/LevelMap.h"

#include "Runner/Play/Pictures/PlayRecording.h"
#include "Runner/Play/Pictures/SvgWriter.h"
#include "Runner/Play/Timeline.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double PanelWidth = 1200.0; // px of drawing
constexpr double MaxPanelHeight = 760.0;
constexpr double Margin = 40.0;
constexpr double TitleHeight = 36.0;
constexpr double FooterHeight = 70.0;

const char* const JumpColour = "#e4572e";
const char* const PlayerColour = "#1f6fd1";
const char* const AIColour = "#8e44ad";
const char* const LiftColour = "#2a9d8f";
const char* const ActorColour = "#b5651d";
// Area classes other than the jump area, in order of first appearance.
const char* const AreaPalette[] = {"#6a994e", "#bc4749", "#386641", "#f2a541"};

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
    std::sort(Points.begin(), Points.end(),
              [](const FSvgPoint& A, const FSvgPoint& B) { return A.X < B.X || (A.X == B.X && A.Y < B.Y); });
    auto Cross = [](const FSvgPoint& O, const FSvgPoint& A, const FSvgPoint& B)
    { return (A.X - O.X) * (B.Y - O.Y) - (A.Y - O.Y) * (B.X - O.X); };
    std::vector<FSvgPoint> Hull(2 * Points.size());
    size_t K = 0;
    for (size_t I = 0; I < Points.size(); ++I)
    {
        while (K >= 2 && Cross(Hull[K - 2], Hull[K - 1], Points[I]) <= 1e-9)
        {
            --K;
        }
        Hull[K++] = Points[I];
    }
    for (size_t I = Points.size() - 1, Lower = K + 1; I > 0; --I)
    {
        while (K >= Lower && Cross(Hull[K - 2], Hull[K - 1], Points[I - 1]) <= 1e-9)
        {
            --K;
        }
        Hull[K++] = Points[I - 1];
    }
    Hull.resize(K > 1 ? K - 1 : K);
    return Hull;
}

// A round length for the scale bar: the largest of 1, 2, 5 x 10^n cm not over MaxCm.
double ScaleBarLength(double MaxCm)
{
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
    return Cm >= 100.0 ? Format("%g m", Cm / 100.0) : Format("%g cm", Cm);
}

FString Vec(const FVector& V)
{
    return Format("(%.0f, %.0f, %.0f)", static_cast<double>(V.X), static_cast<double>(V.Y),
                  static_cast<double>(V.Z));
}

class FLevelPanel
{
public:
    FLevelPanel(FSvgWriter& InSvg, const FLevelRecording& InLevel, double InTop)
        : Svg(InSvg), Level(InLevel), Top(InTop)
    {
        FBounds Bounds;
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
            Bounds.Add(-500.0, -500.0);
            Bounds.Add(500.0, 500.0);
        }
        MinX = Bounds.MinX;
        MinY = Bounds.MinY;
        const double Dx = std::max(1.0, Bounds.MaxX - Bounds.MinX);
        const double Dy = std::max(1.0, Bounds.MaxY - Bounds.MinY);
        Scale = std::min(PanelWidth / Dx, MaxPanelHeight / Dy);
        DrawingHeight = Dy * Scale;
    }

    double GetHeight() const { return TitleHeight + DrawingHeight + FooterHeight; }

    void Draw()
    {
        Svg.BeginGroup("level-" + Level.Name);
        Svg.Title("level " + Level.Name);
        Boxes();
        Navmesh();
        NavAreas();
        Lifts();
        Actors();
        Tracks();
        Paths();
        Jumps();
        Labels();
        ScaleBar();
        Legend();
        Svg.EndGroup();
    }

private:
    double Px(double X) const { return Margin + (X - MinX) * Scale; }
    double Py(double Y) const { return Top + TitleHeight + (Y - MinY) * Scale; }
    FSvgPoint P(const FVector& V) const
    {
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

    void Boxes()
    {
        Svg.BeginGroup("boxes", R"(fill="#d6d6d6" fill-opacity="0.55" stroke="#6b6b6b" stroke-width="1")");
        // Lower boxes first, so what stands on a floor is drawn over it.
        std::vector<const FOrientedBox*> Order;
        for (const FOrientedBox& Box : Level.Boxes)
        {
            Order.push_back(&Box);
        }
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
            Svg.Polygon(Screen(Footprint(*Box)),
                        "class=\"box\" data-tip=\"" + FSvgWriter::Escape(Tip) + "\"");
        }
        Svg.EndGroup();
    }

    void Navmesh()
    {
        Svg.BeginGroup("navmesh", R"(stroke="#4f8fb0" stroke-width="0.6")");
        for (const FRecordedPolygon& Polygon : Level.Polygons)
        {
            const bool bJump = (Polygon.AreaFlags >> 1) & 1u;
            Svg.Polygon(Screen(Polygon.Corners),
                        bJump ? R"(class="navmesh-polygon jump" fill="#f4a259" fill-opacity="0.45")"
                              : R"(class="navmesh-polygon" fill="#8ecae6" fill-opacity="0.3")");
        }
        Svg.EndGroup();
    }

    void NavAreas()
    {
        Svg.BeginGroup("nav-areas");
        std::vector<FString> Classes;
        for (const FRecordedNavArea& Area : Level.NavAreas)
        {
            const bool bJump = (Area.AreaFlags >> 1) & 1u;
            const double X = Px(static_cast<double>(Area.Center.X - Area.Extent.X));
            const double Y = Py(static_cast<double>(Area.Center.Y - Area.Extent.Y));
            const double W = 2.0 * static_cast<double>(Area.Extent.X) * Scale;
            const double H = 2.0 * static_cast<double>(Area.Extent.Y) * Scale;
            if (bJump)
            {
                Svg.Rect(
                    X, Y, W, H,
                    Format(
                        R"(class="nav-area jump" fill="none" stroke="%s" stroke-width="2" stroke-dasharray="8 4")",
                        JumpColour));
                Svg.Text(X + 4.0, Y + 14.0, "jump area: " + Area.AreaClass,
                         Format(R"(class="label" font-size="12" fill="%s")", JumpColour));
                continue;
            }
            size_t Index = std::find(Classes.begin(), Classes.end(), Area.AreaClass) - Classes.begin();
            if (Index == Classes.size())
            {
                Classes.push_back(Area.AreaClass);
            }
            const char* Colour = AreaPalette[Index % std::size(AreaPalette)];
            Svg.Rect(X, Y, W, H,
                     Format(R"(class="nav-area" fill="none" stroke="%s" stroke-width="2")", Colour));
            Svg.Text(X + 4.0, Y + 14.0, Area.AreaClass,
                     Format(R"(class="label" font-size="12" fill="%s")", Colour));
        }
        Svg.EndGroup();
    }

    void Footprints(const FRecordedTrack& Track, const FVector& At, const char* Style)
    {
        if (!Track.Extent.IsNearlyZero(1e-3f))
        {
            Svg.Polygon(Screen(Footprint({At, Track.Extent, Track.Rotation})), Style);
        }
    }

    void Lifts()
    {
        Svg.BeginGroup("lifts");
        int32 LiftIndex = 0;
        for (const FRecordedTrack& Track : Level.Tracks)
        {
            if (Track.Kind != ERecordedKind::Lift)
            {
                continue;
            }
            // Neighbouring lifts' labels alternate above and below their platforms.
            const bool bLabelAbove = (LiftIndex++ % 2) == 0;
            Svg.BeginGroup("lift-" + Track.Label);
            const FVector Start = Track.Points.front();
            Footprints(Track, Start,
                       Format(R"(class="lift" fill="%s" fill-opacity="0.25" stroke="%s" stroke-width="1.5")",
                              LiftColour, LiftColour)
                           .c_str());
            float MinZ = Start.Z, MaxZ = Start.Z, Far = 0.f;
            FVector Farthest = Start;
            for (const FVector& Point : Track.Points)
            {
                MinZ = std::min(MinZ, Point.Z);
                MaxZ = std::max(MaxZ, Point.Z);
                const float Away = std::hypot(Point.X - Start.X, Point.Y - Start.Y);
                if (Away > Far)
                {
                    Far = Away;
                    Farthest = Point;
                }
            }
            FString Travel;
            FString Short;
            if (Far >= FPlayRecorder::MinStep)
            {
                Footprints(
                    Track, Farthest,
                    Format(
                        R"(class="lift-end" fill="none" stroke="%s" stroke-width="1.5" stroke-dasharray="5 3")",
                        LiftColour)
                        .c_str());
                Svg.Line(
                    P(Start).X, P(Start).Y, P(Farthest).X, P(Farthest).Y,
                    Format(
                        R"~(class="lift-travel" stroke="%s" stroke-width="3" marker-end="url(#arrow-lift)")~",
                        LiftColour));
                Travel = Format("travels %.0f cm to %s", static_cast<double>(Far), Vec(Farthest).c_str());
                Short = Format("%.0f cm", static_cast<double>(Far));
            }
            if (MaxZ - MinZ >= FPlayRecorder::MinStep)
            {
                Travel += Format("%srises from z %.0f to %.0f", Travel.empty() ? "" : ", ",
                                 static_cast<double>(MinZ), static_cast<double>(MaxZ));
                Short += Format("%sup %.0f cm", Short.empty() ? "" : ", ", static_cast<double>(MaxZ - MinZ));
            }
            Svg.Title(Track.Label + " (" + Track.ClassName + ") at " + Vec(Start) +
                      (Travel.empty() ? "" : ": " + Travel));
            const FSvgPoint Label = P(Start);
            const double Half = static_cast<double>(Track.Extent.Y) * Scale;
            Svg.Text(Label.X, bLabelAbove ? Label.Y - Half - 4.0 : Label.Y + Half + 13.0,
                     Track.Label + (Short.empty() ? "" : ": " + Short),
                     Format(R"(class="label" font-size="11" fill="%s" text-anchor="middle")", LiftColour));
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
            const bool bMoved = Track.Points.size() > 1;
            Footprints(Track, Start,
                       Format(R"(class="actor" fill="%s" fill-opacity="%s" stroke="%s" stroke-width="1.5"%s)",
                              ActorColour, bMoved ? "0.1" : "0.5", ActorColour,
                              bMoved ? R"( stroke-dasharray="4 3")" : "")
                           .c_str());
            FSvgPoint LabelAt = P(Start);
            if (bMoved)
            {
                Svg.Title(Format("%s (%s) moved from %s to %s", Track.Label.c_str(), Track.ClassName.c_str(),
                                 Vec(Start).c_str(), Vec(End).c_str()));
                LabelAt = P(End);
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
            Svg.Text(LabelAt.X + static_cast<double>(Track.Extent.X) * Scale + 4.0, LabelAt.Y + 4.0,
                     Track.Label + (bMoved ? " (moved)" : ""),
                     Format(R"(class="label" font-size="12" fill="%s" text-anchor="start")", ActorColour));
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
                Svg.BeginGroup(Format("path-%s-%zu", Track.Label.c_str(), PathIndex + 1));
                Svg.Polyline(
                    Screen(Path.Points),
                    Format(
                        R"(class="ai-path" fill="none" stroke="%s" stroke-width="1.5" stroke-dasharray="6 4")",
                        AIColour));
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
            const FSvgPoint Start = P(Track.Points.front());
            const FSvgPoint End = P(Track.Points.back());
            Svg.Circle(Start.X, Start.Y, 5.0,
                       Format(R"(class="track-start" fill="white" stroke="%s" stroke-width="2")", Colour));
            Svg.Rect(End.X - 4.0, End.Y - 4.0, 8.0, 8.0, Format(R"(class="track-end" fill="%s")", Colour));
            Svg.Text(Start.X + 8.0, Start.Y - 8.0, Track.Label,
                     Format(R"(class="label" font-size="13" font-weight="bold" fill="%s")", Colour));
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
                Svg.Text(At.X + 10.0, At.Y - 6.0, Track.Label + " jumps",
                         Format(R"(class="label" font-size="12" font-weight="bold" fill="%s")", JumpColour));
                Svg.EndGroup();
            }
        }
        Svg.EndGroup();
    }

    void Labels()
    {
        Svg.BeginGroup("labels");
        Svg.Text(Margin, Top + 24.0, Level.Name,
                 R"(class="level-name" font-size="20" font-weight="bold" fill="#222")");
        Svg.Text(Margin + PanelWidth, Top + 24.0, "seen from above: X to the right, Y down",
                 R"(font-size="12" fill="#555" text-anchor="end")");
        Svg.EndGroup();
    }

    void ScaleBar()
    {
        const double Length = ScaleBarLength(PanelWidth * 0.25 / Scale);
        const double X = Margin;
        const double Y = Top + TitleHeight + DrawingHeight + 28.0;
        Svg.BeginGroup("scale-bar");
        Svg.Rect(X, Y - 4.0, Length * Scale, 8.0, R"(fill="#222")");
        Svg.Rect(X + Length * Scale * 0.5, Y - 4.0, Length * Scale * 0.5, 8.0,
                 R"(fill="white" stroke="#222")");
        Svg.Text(X, Y + 20.0, "0", R"(font-size="12" fill="#222")");
        Svg.Text(X + Length * Scale, Y + 20.0, LengthText(Length),
                 R"(class="scale-label" font-size="12" fill="#222" text-anchor="middle")");
        Svg.EndGroup();
    }

    void Legend()
    {
        struct FKey
        {
            const char* Colour;
            const char* Text;
        };
        const FKey Keys[] = {{PlayerColour, "player's track"},
                             {AIColour, "AI track (dashed: its path)"},
                             {JumpColour, "jump area, segment, jump"},
                             {LiftColour, "lift, travel"},
                             {ActorColour, "actor, move"},
                             {"#8ecae6", "navmesh"}};
        Svg.BeginGroup("legend");
        double X = Margin + 330.0;
        const double Y = Top + TitleHeight + DrawingHeight + 30.0;
        for (const FKey& Key : Keys)
        {
            Svg.Rect(X, Y - 9.0, 14.0, 10.0, Format(R"(fill="%s")", Key.Colour));
            Svg.Text(X + 18.0, Y, Key.Text, R"(font-size="12" fill="#333")");
            X += 28.0 + 6.8 * static_cast<double>(std::char_traits<char>::length(Key.Text));
        }
        Svg.EndGroup();
    }

    FSvgWriter& Svg;
    const FLevelRecording& Level;
    double Top;
    double MinX = 0.0;
    double MinY = 0.0;
    double Scale = 1.0;
    double DrawingHeight = 0.0;
};

FString ArrowMarker(const char* Id, const char* Colour)
{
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
        Height += FLevelPanel(Measure, Level, Height).GetHeight();
    }
    FSvgWriter Svg(PanelWidth + 2.0 * Margin, std::max(Height, 100.0));
    Svg.Raw("<defs>" + ArrowMarker("arrow-lift", LiftColour) + ArrowMarker("arrow-actor", ActorColour) +
            "</defs>\n");
    Svg.Rect(0.0, 0.0, PanelWidth + 2.0 * Margin, std::max(Height, 100.0), R"(fill="white")");
    double Top = 0.0;
    for (const FLevelRecording& Level : Levels)
    {
        FLevelPanel Panel(Svg, Level, Top);
        Panel.Draw();
        Top += Panel.GetHeight();
    }
    return Svg.Finish();
}
