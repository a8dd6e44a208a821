/*
 * Looks brushes up by name in a small fixed table.
 */
#include "Engine/UI/CoreStyle.h"

#include <array>

namespace FCoreStyle
{
const FSlateBrush* GetBrush(FName BrushName)
{
    // Static, because callers such as SThrobber keep the returned pointer.
    static const std::array<FSlateBrush, 3> Brushes{{
        {FName("Default")},
        {FName("Throbber.Chunk")},
        {FName("Throbber.CircleChunk")},
    }};
    for (const FSlateBrush& Brush : Brushes)
    {
        if (Brush.ResourceName == BrushName)
        {
            return &Brush;
        }
    }
    // Entry 0 must stay "Default", since unknown names end here.
    return &Brushes[0];
}
} // namespace FCoreStyle
