/*
 * Stores the throbber's settings in a form the other methods can use unchecked, and lists them for
 * the tree dump.
 */
#include "Engine/UI/Throbber.h"

#include <algorithm>

void SThrobber::Construct(const FArguments& Arguments)
{
    // Never left null here, as DescribeSelf dereferences it.
    PieceImage = Arguments.PieceImage ? Arguments.PieceImage : FCoreStyle::GetBrush("Default");
    // Zero or a negative count becomes 1.
    NumPieces = std::max(Arguments.NumPieces, 1);
    Animate = Arguments.Animate;
}

FString SThrobber::DescribeSelf() const
{
    FString Flags;
    for (const auto& [Flag, Name] : {std::pair{EThrobberAnimation::Vertical, "Vertical"},
                                     std::pair{EThrobberAnimation::Horizontal, "Horizontal"},
                                     std::pair{EThrobberAnimation::Opacity, "Opacity"}})
    {
        if (HasAnimation(Animate, Flag))
        {
            // The bar goes only between names: Vertical with Opacity gives "Vertical|Opacity".
            Flags += Flags.empty() ? "" : "|";
            Flags += Name;
        }
    }
    return "Brush=" + PieceImage->ResourceName.ToString() + " Pieces=" + std::to_string(NumPieces) +
           " Animate=" + (Flags.empty() ? FString("None") : Flags);
}
