/*
 * Builds screen furniture out of plain rectangles appended to the scene's Rects, so nothing here
 * draws. The crosshair and the paused overlay size themselves from the picture's height, while
 * text takes its scale from the caller. AddText turns stb's glyph quads into rectangles and uses
 * TextWidth for its band; AddPausedOverlay uses the same measure to centre its word. Rectangles
 * are pushed from back to front, so their order in the list matters.
 */
#include "Engine/Render/Overlay.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <stb_easy_font.h>

void AddCrosshair(FRenderScene& Scene)
{
    const float CX = static_cast<float>(Scene.Width) * 0.5f;
    const float CY = static_cast<float>(Scene.Height) * 0.5f;
    // At 720 pixels high an arm is 12 pixels long and a bar 2 thick. The floors of 3 and 1 keep
    // the cross visible in small pictures, where the division would give fractions of a pixel.
    const float Arm = std::max(static_cast<float>(Scene.Height) / 60.f, 3.f);
    const float Thick = std::max(static_cast<float>(Scene.Height) / 360.f, 1.f);
    const FLinearColor Ink(1.f, 1.f, 1.f, 0.85f);
    Scene.Rects.push_back({CX - Arm, CY - Thick * 0.5f, Arm * 2.f, Thick, Ink});
    Scene.Rects.push_back({CX - Thick * 0.5f, CY - Arm, Thick, Arm * 2.f, Ink});
}

float TextWidth(const char* Text, float Scale)
{
    // stb takes a non-const pointer but only reads the text, hence the cast.
    return static_cast<float>(stb_easy_font_width(const_cast<char*>(Text))) * Scale;
}

void AddText(FRenderScene& Scene, float X, float Y, const char* Text, float Scale, const FLinearColor& Color)
{
    // stb_easy_font's quads: 4 vertices of 16 bytes (x, y, z as floats and a colour); at most some
    // 30 quads a character.
    thread_local std::vector<char> Vertices;
    // 30 quads of 64 bytes a character; the extra one keeps the buffer non-empty for empty text.
    // Being thread_local, it keeps its capacity between calls.
    Vertices.resize((std::strlen(Text) + 1) * 30 * 64);
    unsigned char Unused[4] = {255, 255, 255, 255};
    const int Quads = stb_easy_font_print(0.f, 0.f, const_cast<char*>(Text), Unused, Vertices.data(),
                                          static_cast<int>(Vertices.size()));
    const float Pad = 2.f * Scale;
    // The band goes in before the glyphs so that they lie over it. At scale 2 the pad is 4 pixels
    // and the band 24 high.
    Scene.Rects.push_back({X - Pad, Y - Pad, TextWidth(Text, Scale) + 2.f * Pad, 8.f * Scale + 2.f * Pad,
                           FLinearColor(0.f, 0.f, 0.f, 0.5f)});
    for (int Q = 0; Q < Quads; ++Q)
    {
        float Corner[2][2];
        for (int V = 0; V < 2; ++V)
        {
            // Vertices 0 and 2 are opposite corners.
            std::memcpy(Corner[V], Vertices.data() + (Q * 4 + V * 2) * 16, sizeof(float) * 2);
        }
        Scene.Rects.push_back({X + Corner[0][0] * Scale, Y + Corner[0][1] * Scale,
                               (Corner[1][0] - Corner[0][0]) * Scale, (Corner[1][1] - Corner[0][1]) * Scale,
                               Color});
    }
}

void AddPausedOverlay(FRenderScene& Scene)
{
    // The veil comes first, or it would darken the word too.
    Scene.Rects.push_back({0.f, 0.f, static_cast<float>(Scene.Width), static_cast<float>(Scene.Height),
                           FLinearColor(0.f, 0.f, 0.f, 0.45f)});
    const float Scale = std::max(static_cast<float>(Scene.Height) / 120.f, 1.f);
    const char* Text = "PAUSED";
    // At 720 pixels high the scale is 6, so the 7-unit letters are 42 pixels tall and start at Y
    // 339.
    AddText(Scene, (static_cast<float>(Scene.Width) - TextWidth(Text, Scale)) * 0.5f,
            (static_cast<float>(Scene.Height) - 7.f * Scale) * 0.5f, Text, Scale,
            FLinearColor(1.f, 1.f, 1.f));
}
