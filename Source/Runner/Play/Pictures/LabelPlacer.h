#pragma once

// FLabelPlacer: where the pictures write their labels so that none covers another label, a line
// of the drawing (a track, a path, a lift's travel) or a marker, and none is dropped. Every
// label has an anchor (the point it names); the placer tries positions around it, nearest
// first, in rings further and further out, and takes the first free one inside the drawing.
// When no position is free it takes the one that covers least (another label counts most, then
// leaving the drawing, then a marker, then a line), so a label is always placed. A label placed away from its
// anchor gets a leader line (HasLeader).
//
// Text boxes are estimated from the text's length and font size (sans-serif glyphs average
// about 0.55 em; the estimate takes a little more), in the SVG's pixels.

#include "Engine/Core/CoreTypes.h"
#include "Runner/Play/Pictures/SvgWriter.h"

#include <string_view>
#include <vector>

struct FSvgBox
{
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;

    bool Overlaps(const FSvgBox& Other) const
    {
        return Left < Other.Right && Other.Left < Right && Top < Other.Bottom && Other.Top < Bottom;
    }
    // Whether the segment from A to B passes through the box.
    bool Crosses(const FSvgPoint& A, const FSvgPoint& B) const;
};

struct FPlacedLabel
{
    // Where the text goes: its start (text-anchor="start") and baseline.
    double X = 0.0;
    double Y = 0.0;
    FSvgBox Box;
    // The label stands away from its anchor: draw a line from the anchor to it.
    bool bHasLeader = false;
};

class FLabelPlacer
{
public:
    // Labels stay inside Bounds.
    explicit FLabelPlacer(const FSvgBox& InBounds) : Bounds(InBounds) {}

    static double TextWidth(std::string_view Text, double FontSize, bool bBold = false);

    // What labels must not cover.
    void AddLine(const FSvgPoint& A, const FSvgPoint& B);
    void AddPolyline(const std::vector<FSvgPoint>& Points);
    void AddBox(const FSvgBox& Box);

    // Places a label of Text naming Anchor; the label then counts as taken room.
    FPlacedLabel Place(const FSvgPoint& Anchor, std::string_view Text, double FontSize, bool bBold = false);

private:
    // How much a box at this place would cover: 0 when free.
    double Cost(const FSvgBox& Box) const;

    FSvgBox Bounds;
    std::vector<std::pair<FSvgPoint, FSvgPoint>> Lines;
    std::vector<FSvgBox> Marks;
    std::vector<FSvgBox> Labels;
};
