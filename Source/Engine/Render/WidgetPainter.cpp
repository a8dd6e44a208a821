/*
 * Lays out a widget tree and turns it into rectangles in one recursive walk: Paint hands each
 * child an area, and on the way asks DesiredSize, itself recursive, how much room the child's
 * content wants. Both tell widget kinds apart by casts in the same order, throbber, compound
 * widget, vertical box; another kind measures zero and paints nothing. Layout stays in slate units
 * until PaintThrobber multiplies by Scale as it appends to the scene. Nothing is kept between
 * calls, so a picture depends only on the tree, the scale, the time and the scene's size.
 */
#include "Engine/Render/WidgetPainter.h"

#include "Engine/UI/CompoundWidget.h"
#include "Engine/UI/Throbber.h"
#include "Engine/UI/VerticalBox.h"

#include <algorithm>
#include <cmath>

namespace
{
// A size in slate units.
struct FSize
{
    float X = 0.f;
    float Y = 0.f;
};

// A rectangle in slate units, X and Y being its top left corner as measured from the picture's top
// left.
struct FArea
{
    float X = 0.f;
    float Y = 0.f;
    float Width = 0.f;
    float Height = 0.f;
};

// A throbber's pieces leave room for their bounce: a piece and a half of height.
FSize ThrobberSize(const SThrobber& Throbber)
{
    // At least one piece, so that the number of gaps cannot go negative. Three pieces measure 3 *
    // 16 + 2 * 4 = 56 wide and 24 high.
    const float Pieces = static_cast<float>(std::max(Throbber.GetNumPieces(), 1));
    return {Pieces * ThrobberPieceSize + (Pieces - 1.f) * ThrobberPieceGap, ThrobberPieceSize * 1.5f};
}

// Declared ahead because PaddedSize and DesiredSize call each other down the tree.
FSize DesiredSize(const SWidget& Widget);

// An empty or collapsed slot still takes its padding. Only Collapsed is tested, so a widget left
// undrawn for another reason keeps its room in the layout.
FSize PaddedSize(const SWidget* Widget, const FMargin& Padding)
{
    const FSize Content =
        Widget && Widget->GetVisibility() != EVisibility::Collapsed ? DesiredSize(*Widget) : FSize{0.f, 0.f};
    return {Content.X + Padding.Left + Padding.Right, Content.Y + Padding.Top + Padding.Bottom};
}

FSize DesiredSize(const SWidget& Widget)
{
    if (const auto* Throbber = dynamic_cast<const SThrobber*>(&Widget))
    {
        return ThrobberSize(*Throbber);
    }
    if (const auto* Compound = dynamic_cast<const SCompoundWidget*>(&Widget))
    {
        return PaddedSize(Compound->GetChildSlot().GetWidget().get(), Compound->GetChildSlot().GetPadding());
    }
    if (const auto* Box = dynamic_cast<const SVerticalBox*>(&Widget))
    {
        // Slots stack downwards: the widest sets the width and the heights add up, so 56 x 24 over
        // 30 x 10 measures 56 x 34. Size rules and maximum heights play no part here; a Stretch
        // slot counts with its content's height.
        FSize Size{0.f, 0.f};
        for (int32 I = 0; I < Box->NumSlots(); ++I)
        {
            const FSize Slot = PaddedSize(Box->GetSlot(I).GetWidget().get(), Box->GetSlot(I).GetPadding());
            Size.X = std::max(Size.X, Slot.X);
            Size.Y += Slot.Y;
        }
        return Size;
    }
    return {0.f, 0.f};
}

// Where content of Size sits in Area (slate units) after Padding, by the alignments.
FArea Align(const FArea& Area, const FMargin& Padding, EHorizontalAlignment H, EVerticalAlignment V,
            const FSize& Size)
{
    // Padding wider than the area leaves a size of zero, never a negative one.
    FArea Inner{Area.X + Padding.Left, Area.Y + Padding.Top,
                std::max(Area.Width - Padding.Left - Padding.Right, 0.f),
                std::max(Area.Height - Padding.Top - Padding.Bottom, 0.f)};
    FArea Out = Inner;
    // Fill keeps the whole padded extent and ignores Size on that axis. Otherwise the content is
    // cut to the room there is, so the offsets cannot go negative: 56 wide in 100 starts 44 in
    // when right aligned and 22 in when centred.
    if (H != HAlign_Fill)
    {
        Out.Width = std::min(Size.X, Inner.Width);
        Out.X = H == HAlign_Left ? Inner.X
                                 : (H == HAlign_Right ? Inner.X + Inner.Width - Out.Width
                                                      : Inner.X + (Inner.Width - Out.Width) * 0.5f);
    }
    if (V != VAlign_Fill)
    {
        Out.Height = std::min(Size.Y, Inner.Height);
        Out.Y = V == VAlign_Top ? Inner.Y
                                : (V == VAlign_Bottom ? Inner.Y + Inner.Height - Out.Height
                                                      : Inner.Y + (Inner.Height - Out.Height) * 0.5f);
    }
    return Out;
}

void Paint(const SWidget& Widget, const FArea& Area, float Scale, double Seconds, FRenderScene& Out);

void PaintThrobber(const SThrobber& Throbber, const FArea& Area, float Scale, double Seconds,
                   FRenderScene& Out)
{
    // The same floor of one piece as in ThrobberSize, so that the row drawn matches the row
    // measured.
    const int32 Pieces = std::max(Throbber.GetNumPieces(), 1);
    const FSize Size = ThrobberSize(Throbber);
    // The row is centred at its own size, not stretched: in a larger area it floats in the middle,
    // in a smaller one it sticks out evenly on both sides.
    const float Left = Area.X + (Area.Width - Size.X) * 0.5f;
    const float Top = Area.Y + (Area.Height - Size.Y) * 0.5f;
    const EThrobberAnimation Animate = Throbber.GetAnimate();
    for (int32 I = 0; I < Pieces; ++I)
    {
        // One cycle a second; each piece a fifth of a cycle behind the one before.
        const double Phase = (Seconds - 0.2 * I) * 2.0 * 3.14159265358979;
        // Runs from 0 to 1. At 0.25 seconds piece 0 is at 1, while piece 1, at 0.05 of its cycle,
        // is at about 0.65.
        const float Wave = static_cast<float>(0.5 + 0.5 * std::sin(Phase));
        const float Bounce = HasAnimation(Animate, EThrobberAnimation::Vertical) ? Wave : 0.5f;
        // At most one unit to either side, so neighbours cannot close the gap of four units
        // between them.
        const float Sway = HasAnimation(Animate, EThrobberAnimation::Horizontal)
                               ? static_cast<float>(std::cos(Phase)) * ThrobberPieceGap * 0.25f
                               : 0.f;
        const float Opacity = HasAnimation(Animate, EThrobberAnimation::Opacity) ? 0.55f + 0.45f * Wave : 1.f;
        const float X = Left + static_cast<float>(I) * (ThrobberPieceSize + ThrobberPieceGap) + Sway;
        // A wave of 1 puts the piece at the top and 0 puts it 8 units lower; 8 + 16 fills the 24
        // units ThrobberSize reserves. Without the vertical flag the piece rests halfway, 4 units
        // down.
        const float Y = Top + (1.f - Bounce) * ThrobberPieceSize * 0.5f;
        Out.Rects.push_back({X * Scale, Y * Scale, ThrobberPieceSize * Scale, ThrobberPieceSize * Scale,
                             FLinearColor(0.85f, 0.85f, 0.85f, Opacity)});
    }
}

void Paint(const SWidget& Widget, const FArea& Area, float Scale, double Seconds, FRenderScene& Out)
{
    // Ends the walk for the whole subtree: children of an undrawn widget are not visited, whatever
    // their own visibility.
    if (!IsDrawn(Widget.GetVisibility()))
    {
        return;
    }
    if (const auto* Throbber = dynamic_cast<const SThrobber*>(&Widget))
    {
        PaintThrobber(*Throbber, Area, Scale, Seconds, Out);
        return;
    }
    if (const auto* Compound = dynamic_cast<const SCompoundWidget*>(&Widget))
    {
        const FSimpleSlot& Slot = Compound->GetChildSlot();
        if (const SWidget* Child = Slot.GetWidget().get())
        {
            Paint(*Child,
                  Align(Area, Slot.GetPadding(), Slot.GetHAlign(), Slot.GetVAlign(), DesiredSize(*Child)),
                  Scale, Seconds, Out);
        }
        return;
    }
    if (const auto* Box = dynamic_cast<const SVerticalBox*>(&Widget))
    {
        // Two passes are needed: a Stretch slot's share depends on the heights and weights of all
        // slots, also those below it.
        float AutoHeight = 0.f;
        float Weights = 0.f;
        for (int32 I = 0; I < Box->NumSlots(); ++I)
        {
            const SVerticalBox::FSlot& Slot = Box->GetSlot(I);
            if (Slot.GetSizeRule() == ESizeRule::Auto)
            {
                AutoHeight += PaddedSize(Slot.GetWidget().get(), Slot.GetPadding()).Y;
            }
            else
            {
                Weights += std::max(Slot.GetFillWeight(), 0.f);
            }
        }
        // With 100 units of height and 24 taken by Auto slots, 76 are left, and Stretch weights 1
        // and 3 get 19 and 57. Auto slots taller than the area leave nothing to share.
        const float Left = std::max(Area.Height - AutoHeight, 0.f);
        float Y = Area.Y;
        for (int32 I = 0; I < Box->NumSlots(); ++I)
        {
            const SVerticalBox::FSlot& Slot = Box->GetSlot(I);
            const SWidget* Child = Slot.GetWidget().get();
            float Height = Slot.GetSizeRule() == ESizeRule::Auto
                               ? PaddedSize(Child, Slot.GetPadding()).Y
                               : (Weights > 0.f ? Left * std::max(Slot.GetFillWeight(), 0.f) / Weights : 0.f);
            // Zero or less means no limit. Height cut off here is not shared out again; the next
            // slot simply starts higher.
            if (Slot.GetMaxHeight() > 0.f)
            {
                Height = std::min(Height, Slot.GetMaxHeight());
            }
            if (Child != nullptr && Child->GetVisibility() != EVisibility::Collapsed)
            {
                Paint(*Child,
                      Align({Area.X, Y, Area.Width, Height}, Slot.GetPadding(), Slot.GetHAlign(),
                            Slot.GetVAlign(), DesiredSize(*Child)),
                      Scale, Seconds, Out);
            }
            // Advances for empty and collapsed slots too, since their padding or stretch share
            // still takes up room.
            Y += Height;
        }
    }
}
} // namespace

// A picture 1080 high gives 1.5; one of 360 or less gives 0.5.
float WidgetScaleForHeight(int32 Height)
{
    return std::max(static_cast<float>(Height) / 720.f, 0.5f);
}

void PaintWidget(const SWidget& Root, float Scale, double Seconds, FRenderScene& OutScene)
{
    // The picture's size in slate units, so that Paint's multiplication by Scale lands back on its
    // pixels: 1920 x 1080 at 1.5 is laid out as 1280 x 720. Scale must not be zero, and the
    // scene's Width and Height must be set before the call.
    const FArea Whole{0.f, 0.f, static_cast<float>(OutScene.Width) / Scale,
                      static_cast<float>(OutScene.Height) / Scale};
    Paint(Root, Whole, Scale, Seconds, OutScene);
}
