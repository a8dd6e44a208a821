#pragma once

// SThrobber: the "busy" indicator: a row of pieces that bounce up and down, sway and pulse in
// opacity, each a little behind the one before.

#include "Engine/UI/CoreStyle.h"
#include "Engine/UI/Widget.h"

// Which movements the pieces make (flags).
enum class EThrobberAnimation : uint8
{
    None = 0,
    Vertical = 1 << 0,
    Horizontal = 1 << 1,
    Opacity = 1 << 2,
    All = Vertical | Horizontal | Opacity,
};
constexpr EThrobberAnimation operator|(EThrobberAnimation A, EThrobberAnimation B)
{
    return static_cast<EThrobberAnimation>(static_cast<uint8>(A) | static_cast<uint8>(B));
}
constexpr bool HasAnimation(EThrobberAnimation Flags, EThrobberAnimation One)
{
    return (static_cast<uint8>(Flags) & static_cast<uint8>(One)) != 0;
}

class SThrobber : public SWidget
{
public:
    static constexpr const char* WidgetTypeName = "SThrobber";

    struct FArguments
    {
        // The image of every piece.
        const FSlateBrush* PieceImage = FCoreStyle::GetBrush("Throbber.Chunk");
        // At least 1.
        int32 NumPieces = 3;
        EThrobberAnimation Animate = EThrobberAnimation::All;
    };

    void Construct(const FArguments& Arguments);
    void Construct() { Construct(FArguments()); }

    const FSlateBrush* GetPieceImage() const { return PieceImage; }
    int32 GetNumPieces() const { return NumPieces; }
    EThrobberAnimation GetAnimate() const { return Animate; }

    // "Brush=Throbber.Chunk Pieces=3 Animate=Vertical|Horizontal|Opacity".
    FString DescribeSelf() const override;

private:
    const FSlateBrush* PieceImage = nullptr;
    int32 NumPieces = 3;
    EThrobberAnimation Animate = EThrobberAnimation::All;
};
