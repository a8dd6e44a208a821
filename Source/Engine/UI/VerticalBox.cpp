/*
 * Builds a box slot by slot through chained setters, and answers the tree dump's queries by index.
 */
#include "Engine/UI/VerticalBox.h"

using FSlot = SVerticalBox::FSlot;

FSlot& FSlot::HAlign(EHorizontalAlignment InAlignment)
{
    HAlignment = InAlignment;
    return *this;
}

FSlot& FSlot::VAlign(EVerticalAlignment InAlignment)
{
    VAlignment = InAlignment;
    return *this;
}

FSlot& FSlot::Padding(const FMargin& InPadding)
{
    SlotPadding = InPadding;
    return *this;
}

FSlot& FSlot::AutoHeight()
{
    SizeRule = ESizeRule::Auto;
    return *this;
}

FSlot& FSlot::FillHeight(float Weight)
{
    // Also undoes an earlier AutoHeight. AutoHeight in turn leaves the weight stored, and Describe
    // then omits it.
    SizeRule = ESizeRule::Stretch;
    FillWeight = Weight;
    return *this;
}

FSlot& FSlot::MaxHeight(float Height)
{
    MaxSize = Height;
    return *this;
}

FSlot& FSlot::operator[](std::shared_ptr<SWidget> InWidget)
{
    Widget = std::move(InWidget);
    return *this;
}

FString FSlot::Describe() const
{
    FString Size = LexToString(SizeRule);
    if (SizeRule == ESizeRule::Stretch)
    {
        // FillHeight(0.5f) reads "Stretch(0.5)".
        Size += "(" + FloatToString(FillWeight) + ")";
    }
    return FString("HAlign=") + LexToString(HAlignment) + " VAlign=" + LexToString(VAlignment) +
           " Size=" + Size + " Padding=" + LexToString(SlotPadding) +
           " MaxSize=" + (MaxSize > 0.f ? FloatToString(MaxSize) : "none");
}

FSlot& SVerticalBox::AddSlot()
{
    // Each slot is allocated separately, so when the vector grows only the pointers move and
    // references handed out earlier stay valid.
    Slots.push_back(std::make_unique<FSlot>());
    return *Slots.back();
}

const SWidget* SVerticalBox::GetChild(int32 Index) const
{
    // The range is tested first because GetSlot does not check it. A slot without a widget counts
    // as a child but gives null here.
    return Index >= 0 && Index < NumSlots() ? GetSlot(Index).GetWidget().get() : nullptr;
}

FString SVerticalBox::DescribeChildSlot(int32 Index) const
{
    return Index >= 0 && Index < NumSlots() ? GetSlot(Index).Describe() : FString();
}
