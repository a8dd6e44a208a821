/*
 * Writes a widget tree as indented text, depth first, using only what each widget reports about
 * itself and its slots.
 */
#include "Engine/UI/Widget.h"

namespace
{
void DumpWidget(const SWidget& Widget, int32 Depth, FString& Out)
{
    Out.append(static_cast<size_t>(Depth) * 2, ' ');
    Out += Widget.GetType().ToString();
    Out += " Visibility=";
    Out += LexToString(Widget.GetVisibility());
    const FString Self = Widget.DescribeSelf();
    if (!Self.empty())
    {
        Out += ' ';
        Out += Self;
    }
    Out += '\n';
    for (int32 I = 0; I < Widget.NumChildren(); ++I)
    {
        const FString Slot = Widget.DescribeChildSlot(I);
        // One level below the parent, or two if a slot line comes between: under a root, the slot
        // is indented by 2 spaces and its child by 4.
        int32 ChildDepth = Depth + 1;
        if (!Slot.empty())
        {
            Out.append(static_cast<size_t>(Depth + 1) * 2, ' ');
            Out += "slot ";
            Out += Slot;
            Out += '\n';
            ++ChildDepth;
        }
        // An empty slot keeps its slot line but adds no widget.
        if (const SWidget* Child = Widget.GetChild(I))
        {
            DumpWidget(*Child, ChildDepth, Out);
        }
    }
}
} // namespace

FString DumpWidgetTree(const SWidget& Root)
{
    FString Out;
    DumpWidget(Root, 0, Out);
    return Out;
}
