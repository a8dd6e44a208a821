#pragma once

// FSvgWriter: SVG text for the runner's pictures, written by hand so that the same drawing is
// byte-identical from run to run (no generated ids, no embedded font glyphs, text stays text
// that tools and tests can find). Coordinates are pixels, written with one decimal; text and
// attribute values are escaped. Style is attribute text given by the caller
// (`class="box" fill="#ddd"`), written as it is.
//
//   FSvgWriter Svg(800, 600);
//   Svg.BeginGroup("boxes");
//   Svg.Rect(10, 10, 100, 50, R"(fill="#ddd")");
//   Svg.EndGroup();
//   FString Text = Svg.Finish();

#include "Engine/Core/CoreTypes.h"

#include <string_view>
#include <vector>

struct FSvgPoint
{
    double X = 0.0;
    double Y = 0.0;
};

class FSvgWriter
{
public:
    FSvgWriter(double Width, double Height);

    // <g id="Id" Style>; ids are escaped, not checked for uniqueness.
    void BeginGroup(std::string_view Id, std::string_view Style = {});
    void EndGroup();

    void Rect(double X, double Y, double Width, double Height, std::string_view Style);
    void Line(double X1, double Y1, double X2, double Y2, std::string_view Style);
    void Circle(double X, double Y, double Radius, std::string_view Style);
    // Nothing for fewer than two points.
    void Polyline(const std::vector<FSvgPoint>& Points, std::string_view Style);
    // Nothing for fewer than three points.
    void Polygon(const std::vector<FSvgPoint>& Points, std::string_view Style);
    void Text(double X, double Y, std::string_view Content, std::string_view Style);
    // A tooltip for the element just opened (a group): <title>.
    void Title(std::string_view Content);
    // Markup written as it is (definitions such as patterns and markers).
    void Raw(std::string_view Markup);

    // Closes the groups still open and the document; the writer is then empty.
    FString Finish();

    // Text and attribute values with &, <, >, " and ' escaped; control characters dropped.
    static FString Escape(std::string_view Content);
    // A coordinate or length with one decimal ("-0.0" written as "0.0"), within +-1e9; 0.0 for
    // a value that is not finite.
    static FString Number(double Value);

private:
    void Points(const std::vector<FSvgPoint>& Points);

    FString Out;
    int32 OpenGroups = 0;
};
