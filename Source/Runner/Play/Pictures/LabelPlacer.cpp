/*
 * Finds room for text labels around the points they name. The caller first registers lines and
 * boxes to avoid, then calls Place once per label. Place scores candidate boxes with Cost and
 * keeps the cheapest. Each placed box joins Labels, so earlier calls restrict later ones and the
 * calling order shapes the result.
 */
#include "Runner/Play/Pictures/LabelPlacer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double CharWidthEm = 0.62;
constexpr double BoldCharWidthEm = 0.68;
// Room kept free around a label (px).
constexpr double Pad = 2.0;
// Rings of positions tried around an anchor, and how far apart they are (px).
constexpr int32 Rings = 24;
constexpr double RingStep = 9.0;
} // namespace

bool FSvgBox::Crosses(const FSvgPoint& A, const FSvgPoint& B) const
{
    // Liang-Barsky: clip the segment's parameter range against each side.
    double T0 = 0.0, T1 = 1.0;
    const double Dx = B.X - A.X, Dy = B.Y - A.Y;
    const double P[4] = {-Dx, Dx, -Dy, Dy};
    const double Q[4] = {A.X - Left, Right - A.X, A.Y - Top, Bottom - A.Y};
    for (int32 I = 0; I < 4; ++I)
    {
        // The segment runs parallel to this side, so it can only be rejected when it lies wholly
        // outside it.
        if (P[I] == 0.0)
        {
            if (Q[I] < 0.0)
            {
                return false;
            }
            continue;
        }
        // R is where the segment meets this side. For a box from 0 to 10 and a segment from (-5,
        // 5) to (15, 5), entry is at 0.25 and exit at 0.75; the box is missed once entry passes
        // exit.
        const double R = Q[I] / P[I];
        if (P[I] < 0.0)
        {
            T0 = std::max(T0, R);
        }
        else
        {
            T1 = std::min(T1, R);
        }
        if (T0 > T1)
        {
            return false;
        }
    }
    return true;
}

double FLabelPlacer::TextWidth(std::string_view Text, double FontSize, bool bBold)
{
    // Counts bytes, so a character of several bytes widens the estimate. Ten bytes at size 12 take
    // 74.4 px.
    return (bBold ? BoldCharWidthEm : CharWidthEm) * FontSize * static_cast<double>(Text.size());
}

void FLabelPlacer::AddLine(const FSvgPoint& A, const FSvgPoint& B)
{
    Lines.emplace_back(A, B);
}

void FLabelPlacer::AddPolyline(const std::vector<FSvgPoint>& Points)
{
    for (size_t I = 1; I < Points.size(); ++I)
    {
        AddLine(Points[I - 1], Points[I]);
    }
}

void FLabelPlacer::AddBox(const FSvgBox& Box)
{
    Marks.push_back(Box);
}

double FLabelPlacer::Cost(const FSvgBox& Box) const
{
    // The costs add up, so eleven crossed lines (11) weigh more than one mark (10).
    double Cost = 0.0;
    if (Box.Left < Bounds.Left || Box.Right > Bounds.Right || Box.Top < Bounds.Top ||
        Box.Bottom > Bounds.Bottom)
    {
        Cost += 50.0;
    }
    for (const FSvgBox& Label : Labels)
    {
        Cost += Label.Overlaps(Box) ? 100.0 : 0.0;
    }
    for (const FSvgBox& Mark : Marks)
    {
        Cost += Mark.Overlaps(Box) ? 10.0 : 0.0;
    }
    for (const auto& [A, B] : Lines)
    {
        Cost += Box.Crosses(A, B) ? 1.0 : 0.0;
    }
    return Cost;
}

FPlacedLabel FLabelPlacer::Place(const FSvgPoint& Anchor, std::string_view Text, double FontSize, bool bBold)
{
    const double Width = TextWidth(Text, FontSize, bBold);
    const double Ascent = 0.8 * FontSize;
    const double Descent = 0.25 * FontSize;
    // A label whose box has its top-left corner at (Left, Top).
    auto At = [&](double Left, double Top)
    {
        FPlacedLabel Label;
        Label.X = Left;
        Label.Y = Top + Ascent;
        Label.Box = {Left - Pad, Top - Pad, Left + Width + Pad, Top + Ascent + Descent + Pad};
        return Label;
    };
    const double Height = Ascent + Descent;
    FPlacedLabel Best = At(Anchor.X + 6.0, Anchor.Y - Height * 0.5);
    double BestCost = Cost(Best.Box);
    for (int32 Ring = 0; Ring < Rings && BestCost > 0.0; ++Ring)
    {
        const double D = 6.0 + RingStep * Ring;
        // Right, left, above, below, then the corners.
        const FPlacedLabel Candidates[] = {
            At(Anchor.X + D, Anchor.Y - Height * 0.5),
            At(Anchor.X - D - Width, Anchor.Y - Height * 0.5),
            At(Anchor.X - Width * 0.5, Anchor.Y - D - Height),
            At(Anchor.X - Width * 0.5, Anchor.Y + D),
            At(Anchor.X + D * 0.7, Anchor.Y - D * 0.7 - Height),
            At(Anchor.X - D * 0.7 - Width, Anchor.Y - D * 0.7 - Height),
            At(Anchor.X + D * 0.7, Anchor.Y + D * 0.7),
            At(Anchor.X - D * 0.7 - Width, Anchor.Y + D * 0.7),
        };
        for (const FPlacedLabel& Candidate : Candidates)
        {
            const double Covered = Cost(Candidate.Box);
            // Strictly less, so a tie stays with the nearer ring and the earlier candidate.
            if (Covered < BestCost)
            {
                Best = Candidate;
                BestCost = Covered;
                if (Covered == 0.0)
                {
                    break;
                }
            }
        }
    }
    // The nearest point of the box to the anchor. On ring 0 the gap is at most 4 px, so there is
    // no leader; from ring 1 on it exceeds 12.
    const double Cx = std::clamp(Anchor.X, Best.Box.Left, Best.Box.Right);
    const double Cy = std::clamp(Anchor.Y, Best.Box.Top, Best.Box.Bottom);
    Best.bHasLeader = std::hypot(Cx - Anchor.X, Cy - Anchor.Y) > 12.0;
    Labels.push_back(Best.Box);
    return Best;
}
