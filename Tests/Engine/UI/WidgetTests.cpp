// Widgets: slot defaults and settings, attributes bound to member functions, the tree dump.

#include "Engine/UI/CompoundWidget.h"
#include "Engine/UI/Throbber.h"
#include "Engine/UI/VerticalBox.h"

#include <gtest/gtest.h>

namespace
{
// A compound widget whose child's visibility follows a member function.
class STestPanel : public SCompoundWidget
{
public:
    static constexpr const char* WidgetTypeName = "STestPanel";

    // The binding is made here and not in a constructor because SharedThis needs an object that a
    // shared pointer already owns.
    void Construct()
    {
        Throbber = SNew<SThrobber>();
        // The panel owns the throbber through its member and its slot. A binding that owned the
        // panel in return would close a cycle, and neither would ever be freed.
        Throbber->SetVisibility(
            TAttribute<EVisibility>::Create(SharedThis(this), &STestPanel::GetThrobberVisibility));
        ChildSlot.Padding(FMargin(4.f))[Throbber];
    }
    EVisibility GetThrobberVisibility() const
    {
        return bBusy ? EVisibility::Visible : EVisibility::Collapsed;
    }

    // Read through the binding at each visibility query, so a plain assignment takes effect
    // without telling the throbber.
    bool bBusy = true;
    std::shared_ptr<SThrobber> Throbber;
};

TEST(Widgets, SlotsStartWithTheFrameworkDefaults)
{
    auto Box = SNew<SVerticalBox>();
    const SVerticalBox::FSlot& Slot = Box->AddSlot();
    EXPECT_EQ(Slot.GetHAlign(), HAlign_Fill);
    EXPECT_EQ(Slot.GetVAlign(), VAlign_Fill);
    EXPECT_EQ(Slot.GetSizeRule(), ESizeRule::Stretch);
    EXPECT_EQ(Slot.GetFillWeight(), 1.f);
    EXPECT_EQ(Slot.GetPadding(), FMargin());
    EXPECT_EQ(Slot.GetMaxHeight(), 0.f) << "no maximum";
    EXPECT_EQ(Slot.GetWidget(), nullptr);
    EXPECT_EQ(Box->GetType(), FName("SVerticalBox"));
    EXPECT_EQ(Box->GetVisibility(), EVisibility::Visible);
}

TEST(Widgets, ThrobberDefaultsToThreeChunksWithEveryAnimation)
{
    auto Throbber = SNew<SThrobber>();
    EXPECT_EQ(Throbber->GetPieceImage()->ResourceName, FName("Throbber.Chunk"));
    EXPECT_EQ(Throbber->GetNumPieces(), 3);
    EXPECT_EQ(Throbber->GetAnimate(), EThrobberAnimation::All);

    SThrobber::FArguments Few;
    Few.NumPieces = 0;
    // Horizontal is left out, so the description below must name just the two flags that are set.
    Few.Animate = EThrobberAnimation::Vertical | EThrobberAnimation::Opacity;
    Few.PieceImage = FCoreStyle::GetBrush("No.Such.Brush");
    auto Other = SNew<SThrobber>(Few);
    EXPECT_EQ(Other->GetNumPieces(), 1) << "a throbber has at least one piece";
    EXPECT_EQ(Other->GetPieceImage()->ResourceName, FName("Default"))
        << "unknown brushes fall back to the default";
    EXPECT_EQ(Other->DescribeSelf(), "Brush=Default Pieces=1 Animate=Vertical|Opacity");
}

TEST(Widgets, BoundAttributeFollowsItsObjectAndOutlivesIt)
{
    auto Panel = SNew<STestPanel>();
    // A second owner, needed so that the throbber survives the panel's reset below.
    std::shared_ptr<SThrobber> Throbber = Panel->Throbber;
    EXPECT_EQ(Throbber->GetVisibility(), EVisibility::Visible);
    Panel->bBusy = false;
    EXPECT_EQ(Throbber->GetVisibility(), EVisibility::Collapsed) << "evaluated on every call";

    std::weak_ptr<STestPanel> WeakPanel = Panel;
    Panel.reset();
    EXPECT_TRUE(WeakPanel.expired()) << "the child's attribute does not keep its parent alive";
    // The binding last answered Collapsed, so Visible shows that a dead binding falls back to the
    // stored value and does not repeat its last result.
    EXPECT_EQ(Throbber->GetVisibility(), EVisibility::Visible)
        << "a dead binding answers the attribute's value";
}

TEST(Widgets, DumpShowsEveryWidgetUnderItsSlot)
{
    auto Panel = SNew<STestPanel>();
    // Collapses the throbber inside the panel only. The one added directly to the box stays
    // Visible, so the dump must evaluate each widget's own attribute.
    Panel->bBusy = false;
    auto Box = SNew<SVerticalBox>();
    // Four different paddings reveal a swapped side: left, top, right and bottom print as (1 2 3
    // 4.5), whole numbers without decimals.
    Box->AddSlot().AutoHeight().Padding(FMargin(1.f, 2.f, 3.f, 4.5f)).HAlign(HAlign_Right)[Panel];
    // The weight appears as Stretch(2) and the limit as MaxSize=50, while the untouched horizontal
    // alignment keeps its default, Fill.
    Box->AddSlot().FillHeight(2.f).MaxHeight(50.f).VAlign(VAlign_Bottom)[SNew<SThrobber>()];
    Box->AddSlot(); // empty slots are listed too

    // Widgets and slots alternate, each level two spaces deeper: the panel's throbber is at level
    // four, hence eight spaces. The panel's slot prints neither Size nor MaxSize, unlike the box's
    // slots, and the empty slot has no widget line under it. The whole text is compared, so a
    // change of order or spacing in the dump fails here.
    EXPECT_EQ(
        DumpWidgetTree(*Box),
        "SVerticalBox Visibility=Visible\n"
        "  slot HAlign=Right VAlign=Fill Size=Auto Padding=(1 2 3 4.5) MaxSize=none\n"
        "    STestPanel Visibility=Visible\n"
        "      slot HAlign=Fill VAlign=Fill Padding=(4 4 4 4)\n"
        "        SThrobber Visibility=Collapsed Brush=Throbber.Chunk Pieces=3 "
        "Animate=Vertical|Horizontal|Opacity\n"
        "  slot HAlign=Fill VAlign=Bottom Size=Stretch(2) Padding=(0 0 0 0) MaxSize=50\n"
        "    SThrobber Visibility=Visible Brush=Throbber.Chunk Pieces=3 Animate=Vertical|Horizontal|Opacity\n"
        "  slot HAlign=Fill VAlign=Fill Size=Stretch(1) Padding=(0 0 0 0) MaxSize=none\n");
}
} // namespace
