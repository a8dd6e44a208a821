/*
 * Builds an SVG picture as one growing string: the constructor writes the document header, each
 * drawing call appends a finished element, and Finish closes what is open and hands the text over.
 * Coordinates go through Number and text content through Escape, while style text and raw markup
 * are appended untouched. OpenGroups counts the groups begun and not yet ended, which lets Finish
 * balance them. Elements stand in call order, so later ones are painted over earlier ones.
 */
#include "Runner/Play/Pictures/SvgWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

FSvgWriter::FSvgWriter(double Width, double Height)
{
    Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
          Number(Width) + "\" height=\"" + Number(Height) + "\" viewBox=\"0 0 " + Number(Width) + " " +
          Number(Height) + "\" font-family=\"sans-serif\">\n";
}

FString FSvgWriter::Number(double Value)
{
    if (!std::isfinite(Value))
    {
        return "0.0";
    }
    // Far beyond any picture: clamped, so the text stays short.
    constexpr double Limit = 1e9;
    char Buffer[48];
    std::snprintf(Buffer, sizeof(Buffer), "%.1f", std::clamp(Value, -Limit, Limit));
    FString Text(Buffer);
    // A small negative such as -0.04 rounds to "-0.0"; it is rewritten so that both zeros give the
    // same text.
    return Text == "-0.0" ? FString("0.0") : Text;
}

FString FSvgWriter::Escape(std::string_view Content)
{
    FString Escaped;
    Escaped.reserve(Content.size());
    for (const char C : Content)
    {
        switch (C)
        {
        case '&':
            Escaped += "&amp;";
            break;
        case '<':
            Escaped += "&lt;";
            break;
        case '>':
            Escaped += "&gt;";
            break;
        case '"':
            Escaped += "&quot;";
            break;
        case '\'':
            Escaped += "&apos;";
            break;
        // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
        // be negative there, compare below 0x20 and be dropped. A carriage return is dropped too.
        default:
            // XML 1.0 allows no control characters but tab and line ends.
            if (static_cast<unsigned char>(C) >= 0x20 || C == '\t' || C == '\n')
            {
                Escaped += C;
            }
        }
    }
    return Escaped;
}

void FSvgWriter::BeginGroup(std::string_view Id, std::string_view Style)
{
    Out += "<g id=\"" + Escape(Id) + "\"";
    if (!Style.empty())
    {
        Out += ' ';
        Out += Style;
    }
    Out += ">\n";
    ++OpenGroups;
}

// A call without an open group writes nothing, so a stray one cannot close the svg element itself.
void FSvgWriter::EndGroup()
{
    if (OpenGroups > 0)
    {
        Out += "</g>\n";
        --OpenGroups;
    }
}

void FSvgWriter::Rect(double X, double Y, double Width, double Height, std::string_view Style)
{
    // SVG does not allow negative sizes, so they become 0; X and Y are not shifted to make up for
    // it.
    Out += "<rect x=\"" + Number(X) + "\" y=\"" + Number(Y) + "\" width=\"" + Number(std::max(0.0, Width)) +
           "\" height=\"" + Number(std::max(0.0, Height)) + "\" ";
    Out += Style;
    Out += "/>\n";
}

void FSvgWriter::Line(double X1, double Y1, double X2, double Y2, std::string_view Style)
{
    Out += "<line x1=\"" + Number(X1) + "\" y1=\"" + Number(Y1) + "\" x2=\"" + Number(X2) + "\" y2=\"" +
           Number(Y2) + "\" ";
    Out += Style;
    Out += "/>\n";
}

void FSvgWriter::Circle(double X, double Y, double Radius, std::string_view Style)
{
    Out += "<circle cx=\"" + Number(X) + "\" cy=\"" + Number(Y) + "\" r=\"" + Number(std::max(0.0, Radius)) +
           "\" ";
    Out += Style;
    Out += "/>\n";
}

void FSvgWriter::Points(const std::vector<FSvgPoint>& List)
{
    Out += "points=\"";
    for (size_t I = 0; I < List.size(); ++I)
    {
        if (I > 0)
        {
            Out += ' ';
        }
        Out += Number(List[I].X) + "," + Number(List[I].Y);
    }
    // The space after the quote separates this attribute from the style text that the callers
    // append next.
    Out += "\" ";
}

void FSvgWriter::Polyline(const std::vector<FSvgPoint>& List, std::string_view Style)
{
    if (List.size() < 2)
    {
        return;
    }
    Out += "<polyline ";
    Points(List);
    Out += Style;
    Out += "/>\n";
}

void FSvgWriter::Polygon(const std::vector<FSvgPoint>& List, std::string_view Style)
{
    if (List.size() < 3)
    {
        return;
    }
    Out += "<polygon ";
    Points(List);
    Out += Style;
    Out += "/>\n";
}

void FSvgWriter::Text(double X, double Y, std::string_view Content, std::string_view Style)
{
    Out += "<text x=\"" + Number(X) + "\" y=\"" + Number(Y) + "\" ";
    Out += Style;
    Out += ">" + Escape(Content) + "</text>\n";
}

void FSvgWriter::Title(std::string_view Content)
{
    Out += "<title>" + Escape(Content) + "</title>\n";
}

// Groups opened in Markup are not counted in OpenGroups, so Finish will not close them: Markup has
// to be balanced by itself.
void FSvgWriter::Raw(std::string_view Markup)
{
    Out += Markup;
}

FString FSvgWriter::Finish()
{
    while (OpenGroups > 0)
    {
        EndGroup();
    }
    Out += "</svg>\n";
    FString Done;
    // The swap moves the text out without a copy. Only the constructor writes the header, so one
    // writer makes one document.
    Done.swap(Out);
    return Done;
}
