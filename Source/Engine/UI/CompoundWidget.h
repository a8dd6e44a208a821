#pragma once

// SCompoundWidget: a widget made of exactly one child, held in its ChildSlot. Derived widgets
// fill the slot in their Construct:
//
//   ChildSlot.HAlign(HAlign_Center)[SNew<SThrobber>()];

#include "Engine/UI/Layout.h"
#include "Engine/UI/Widget.h"

// A slot holding one widget, aligned inside the slot's space with padding around it.
class FSimpleSlot
{
public:
    FSimpleSlot& HAlign(EHorizontalAlignment InAlignment);
    FSimpleSlot& VAlign(EVerticalAlignment InAlignment);
    FSimpleSlot& Padding(const FMargin& InPadding);
    // Sets the content (replacing the previous one).
    FSimpleSlot& operator[](std::shared_ptr<SWidget> InWidget);

    EHorizontalAlignment GetHAlign() const { return HAlignment; }
    EVerticalAlignment GetVAlign() const { return VAlignment; }
    const FMargin& GetPadding() const { return SlotPadding; }
    const std::shared_ptr<SWidget>& GetWidget() const { return Widget; }
    // "HAlign=Center VAlign=Fill Padding=(0 0 0 0)".
    FString Describe() const;

private:
    EHorizontalAlignment HAlignment = HAlign_Fill;
    EVerticalAlignment VAlignment = VAlign_Fill;
    FMargin SlotPadding;
    std::shared_ptr<SWidget> Widget;
};

class SCompoundWidget : public SWidget
{
public:
    const FSimpleSlot& GetChildSlot() const { return ChildSlot; }
    int32 NumChildren() const override { return ChildSlot.GetWidget() ? 1 : 0; }
    const SWidget* GetChild(int32 Index) const override;
    FString DescribeChildSlot(int32 Index) const override;

protected:
    FSimpleSlot ChildSlot;
};
