/*
 * Fills in a slot through chained setters and answers the one-child queries of a compound widget.
 * Each setter returns the slot itself, so a chain can set the layout and end with the child in
 * brackets.
 */
#include "Engine/UI/CompoundWidget.h"

FSimpleSlot& FSimpleSlot::HAlign(EHorizontalAlignment InAlignment)
{
    HAlignment = InAlignment;
    return *this;
}

FSimpleSlot& FSimpleSlot::VAlign(EVerticalAlignment InAlignment)
{
    VAlignment = InAlignment;
    return *this;
}

FSimpleSlot& FSimpleSlot::Padding(const FMargin& InPadding)
{
    SlotPadding = InPadding;
    return *this;
}

FSimpleSlot& FSimpleSlot::operator[](std::shared_ptr<SWidget> InWidget)
{
    Widget = std::move(InWidget);
    return *this;
}

FString FSimpleSlot::Describe() const
{
    return FString("HAlign=") + LexToString(HAlignment) + " VAlign=" + LexToString(VAlignment) +
           " Padding=" + LexToString(SlotPadding);
}

const SWidget* SCompoundWidget::GetChild(int32 Index) const
{
    // Index 0 still gives null while the slot is empty, when NumChildren reports 0.
    return Index == 0 ? ChildSlot.GetWidget().get() : nullptr;
}

FString SCompoundWidget::DescribeChildSlot(int32 Index) const
{
    return Index == 0 ? ChildSlot.Describe() : FString();
}
