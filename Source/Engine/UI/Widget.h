#pragma once

// SWidget: the base of every user interface widget. Widgets are shared by reference count
// (std::shared_ptr): a parent holds its children, and whoever shows a widget holds the root.
// A widget is made with SNew, which creates it, records its type name and calls its Construct
// with the given arguments:
//
//   std::shared_ptr<SThrobber> Throbber = SNew<SThrobber>();
//
// Every widget class names itself with `static constexpr const char* WidgetTypeName`.
// Widgets are built and changed on the game thread; while a loading screen is shown the
// loading thread reads its tree (visibility, children), so the tree must not change then.

#include "Engine/Core/Name.h"
#include "Engine/UI/Attribute.h"
#include "Engine/UI/Visibility.h"

#include <memory>
#include <utility>

class SWidget : public std::enable_shared_from_this<SWidget>
{
public:
    SWidget() = default;
    virtual ~SWidget() = default;
    SWidget(const SWidget&) = delete;
    SWidget& operator=(const SWidget&) = delete;

    // The class name SNew recorded ("SThrobber").
    FName GetType() const { return WidgetType; }

    // Evaluated on every call (a bound attribute runs its getter).
    EVisibility GetVisibility() const { return Visibility.Get(); }
    void SetVisibility(TAttribute<EVisibility> InVisibility) { Visibility = std::move(InVisibility); }

    // The children, in slot order.
    virtual int32 NumChildren() const { return 0; }
    virtual const SWidget* GetChild(int32 /*Index*/) const { return nullptr; }
    // The settings of the slot that holds child Index ("HAlign=Center ..."), for the dump.
    virtual FString DescribeChildSlot(int32 /*Index*/) const { return {}; }
    // The widget's own settings ("Pieces=3 ..."), for the dump.
    virtual FString DescribeSelf() const { return {}; }

private:
    template <typename W, typename... Args>
    friend std::shared_ptr<W> SNew(Args&&... Arguments);

    FName WidgetType;
    TAttribute<EVisibility> Visibility = EVisibility::Visible;
};

template <typename W, typename... Args>
std::shared_ptr<W> SNew(Args&&... Arguments)
{
    static_assert(std::is_base_of_v<SWidget, W>, "SNew makes widgets");
    std::shared_ptr<W> Widget = std::make_shared<W>();
    static_cast<SWidget&>(*Widget).WidgetType = FName(W::WidgetTypeName);
    Widget->Construct(std::forward<Args>(Arguments)...);
    return Widget;
}

// The shared reference of a widget from inside its own member functions (Construct included).
template <typename W>
std::shared_ptr<W> SharedThis(W* Widget)
{
    return std::static_pointer_cast<W>(Widget->shared_from_this());
}

// The tree under Root as text, one widget per line, children indented by two spaces under
// the line describing their slot:
//
//   SVerticalBox Visibility=Visible
//     slot HAlign=Center VAlign=Center Size=Stretch(1) Padding=(0 0 0 0) MaxSize=none
//       SThrobber Visibility=Visible Brush=Throbber.Chunk Pieces=3 Animate=Vertical|Horizontal|Opacity
//
// Visibilities are evaluated on the calling thread.
FString DumpWidgetTree(const SWidget& Root);
