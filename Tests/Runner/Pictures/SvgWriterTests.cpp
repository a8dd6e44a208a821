/*
 * Checks the SVG text that FSvgWriter builds up call by call until Finish returns it, and the
 * number format its coordinates share. The first test compares a whole document, so element order,
 * spacing and line ends matter too.
 */
#include "Runner/Play/Pictures/SvgWriter.h"

#include <gtest/gtest.h>

#include <limits>

TEST(SvgWriter, WritesElementsWithFixedNumbersAndEscapedText)
{
    // 50.25 lies exactly between two tenths and goes to the even one, 50.2.
    FSvgWriter Svg(100.0, 50.25);
    // Left open on purpose: Finish has to write the closing tag.
    Svg.BeginGroup("a \"b\" & <c>", R"(fill="red")");
    Svg.Rect(1.0, 2.04, 3.06, -4.0, R"(class="r")");
    Svg.Line(-0.04, 0.0, std::numeric_limits<double>::infinity(), 2.0, "");
    // The control character at the end is not allowed in XML 1.0 and has to vanish from the
    // output.
    Svg.Text(5.0, 6.0, "Bot's <jump> & 'more'\x01", R"(font-size="12")");
    Svg.Polyline({{0.0, 0.0}}, "");            // one point: nothing
    Svg.Polygon({{0.0, 0.0}, {1.0, 1.0}}, ""); // two points: nothing
    Svg.Polyline({{0.0, 0.0}, {1.25, -2.5}}, R"(class="p")");
    const FString Text = Svg.Finish();
    EXPECT_EQ(Text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100.0\" height=\"50.2\" viewBox=\"0 0 "
                    "100.0 50.2\" font-family=\"sans-serif\">\n"
                    "<g id=\"a &quot;b&quot; &amp; &lt;c&gt;\" fill=\"red\">\n"
                    "<rect x=\"1.0\" y=\"2.0\" width=\"3.1\" height=\"0.0\" class=\"r\"/>\n"
                    "<line x1=\"0.0\" y1=\"0.0\" x2=\"0.0\" y2=\"2.0\" />\n"
                    "<text x=\"5.0\" y=\"6.0\" font-size=\"12\">Bot&apos;s &lt;jump&gt; &amp; "
                    "&apos;more&apos;</text>\n"
                    "<polyline points=\"0.0,0.0 1.2,-2.5\" class=\"p\"/>\n"
                    "</g>\n"
                    "</svg>\n")
        << "the open group is closed, -0.0 and non-finite numbers are 0.0, a negative size is 0";
    EXPECT_EQ(Svg.Finish(), "</svg>\n") << "Finish empties the writer";
}

TEST(SvgWriter, NumbersAreTheSameWhateverTheirSign)
{
    struct FCase
    {
        double Value;
        const char* Text;
    };
    // Values beyond a billion are held at that limit with their sign kept, so -1e300 does not
    // print hundreds of digits. -0.01 rounds to zero and must lose its minus.
    for (const FCase& C :
         {FCase{0.0, "0.0"}, FCase{-0.0, "0.0"}, FCase{-0.01, "0.0"}, FCase{2.25, "2.2"},
          FCase{-1234.56, "-1234.6"}, FCase{1e9, "1000000000.0"}, FCase{-1e300, "-1000000000.0"}})
    {
        EXPECT_EQ(FSvgWriter::Number(C.Value), C.Text) << C.Value;
    }
}
