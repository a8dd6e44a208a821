#pragma once

// SVerticalBox: children stacked top to bottom, one per slot. Each slot aligns its child, keeps
// padding around it and takes either its child's height (Auto) or a weighted share of the
// height left (Stretch, the default, weight 1), optionally capped by a maximum height.
//
//   Box->AddSlot().HAlign(HAlign_Center).VAlign(VAlign_Center)[SNew<SThrobber>()];

#include "Engine/UI/Layout.h"
#include "Engine/UI/Widget.h"

#include <vector>

class SVerticalBox : public SWidget
{
public:
    static constexpr const char* WidgetTypeName = "SVerticalBox";

    class FSlot
    {
    public:
        FSlot& HAlign(EHorizontalAlignment InAlignment);
        FSlot& VAlign(EVerticalAlignment InAlignment);
        FSlot& Padding(const FMargin& InPadding);
        // Takes the child's own height.
        FSlot& AutoHeight();
        // Takes Weight shares of the height left after the Auto slots.
        FSlot& FillHeight(float Weight);
        // Caps the slot's height (slate units); 0 is no cap.
        FSlot& MaxHeight(float Height);
        FSlot& operator[](std::shared_ptr<SWidget> InWidget);

        EHorizontalAlignment GetHAlign() const { return HAlignment; }
        EVerticalAlignment GetVAlign() const { return VAlignment; }
        const FMargin& GetPadding() const { return SlotPadding; }
        ESizeRule GetSizeRule() const { return SizeRule; }
        float GetFillWeight() const { return FillWeight; }
        float GetMaxHeight() const { return MaxSize; }
        const std::shared_ptr<SWidget>& GetWidget() const { return Widget; }
        FString Describe() const;

    private:
        EHorizontalAlignment HAlignment = HAlign_Fill;
        EVerticalAlignment VAlignment = VAlign_Fill;
        FMargin SlotPadding;
        ESizeRule SizeRule = ESizeRule::Stretch;
        float FillWeight = 1.f;
        float MaxSize = 0.f;
        std::shared_ptr<SWidget> Widget;
    };

    void Construct() {}

    // Appends a slot; the reference stays valid as more slots are added.
    FSlot& AddSlot();
    int32 NumSlots() const { return static_cast<int32>(Slots.size()); }
    const FSlot& GetSlot(int32 Index) const { return *Slots[static_cast<size_t>(Index)]; }

    int32 NumChildren() const override { return NumSlots(); }
    const SWidget* GetChild(int32 Index) const override;
    FString DescribeChildSlot(int32 Index) const override;

private:
    std::vector<std::unique_ptr<FSlot>> Slots;
};
