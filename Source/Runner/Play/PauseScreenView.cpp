/*
 * Turns a pause screen's state and one computed layout into rectangles and text appended to the
 * scene. The order runs from back to front: the veil and panel come first, each focused row's band
 * goes in before that row's text, and the prompt comes last.
 */
#include "Runner/Play/PauseScreenView.h"

#include "Engine/Render/Overlay.h"
#include "Engine/Render/RenderScene.h"
#include "Runner/Play/PauseScreen.h"

void DrawPauseScreen(const IPauseScreen& Screen, FRenderScene& Scene)
{
    const int32 NumRows = Screen.GetNumRows();
    const FPauseScreenLayout L = MakePauseScreenLayout(Scene.Width, Scene.Height, NumRows);
    const float S = L.TextScale;
    const FLinearColor Ink(0.92f, 0.92f, 0.92f);
    const FLinearColor Dim(0.65f, 0.65f, 0.65f);
    const FLinearColor Focused(1.f, 0.85f, 0.35f);
    Scene.Rects.push_back({0.f, 0.f, static_cast<float>(Scene.Width), static_cast<float>(Scene.Height),
                           FLinearColor(0.f, 0.f, 0.f, 0.45f)});
    Scene.Rects.push_back(
        {L.PanelX, L.PanelY, L.PanelWidth, L.PanelHeight, FLinearColor(0.015f, 0.017f, 0.022f, 0.92f)});
    AddText(Scene, L.LabelX, L.TitleY, Screen.GetTitle(), S * 1.25f, Ink);
    for (int32 I = 0; I < NumRows; ++I)
    {
        const FPauseScreenRow Row = Screen.GetRow(I);
        // A focus outside 0 to NumRows - 1 matches no row, so no band is drawn and all labels stay
        // in Ink.
        const bool bFocused = I == Screen.GetFocus();
        const float Y = L.RowsY + static_cast<float>(I) * L.RowHeight;
        // Text sits 2 units below the row's top: 7 units of glyph in 11 of row.
        const float TextY = Y + 2.f * S;
        if (bFocused)
        {
            Scene.Rects.push_back(
                {L.PanelX, Y, L.PanelWidth, L.RowHeight, FLinearColor(0.25f, 0.28f, 0.36f, 0.95f)});
        }
        const FLinearColor& Color = bFocused ? Focused : Ink;
        AddText(Scene, L.LabelX, TextY, Row.Label, S, Color);
        // An empty value drops the arrows too, even on an adjustable row. Value is read here, so
        // it must not be null.
        if (Row.Value[0] != '\0')
        {
            if (Row.bAdjustable)
            {
                AddText(Scene, L.ValueX, TextY, "<", S, Dim);
                AddText(Scene, L.ValueX + L.ValueWidth - TextWidth(">", S), TextY, ">", S, Dim);
            }
            const float ValueWidth = TextWidth(Row.Value, S);
            // Half the spare width goes on each side: a 40 wide text in a 100 wide column starts
            // 30 in.
            AddText(Scene, L.ValueX + (L.ValueWidth - ValueWidth) * 0.5f, TextY, Row.Value, S, Color);
        }
    }
    if (const char* Prompt = Screen.GetPrompt(); Prompt[0] != '\0')
    {
        AddText(Scene, L.LabelX, L.PromptY, Prompt, S, Focused);
    }
}
