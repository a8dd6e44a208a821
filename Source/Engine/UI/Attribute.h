#pragma once

// TAttribute<T>: a widget setting that is either a fixed value or a getter evaluated each time
// the widget asks for it (when it is laid out, drawn or dumped), which may be on the loading
// thread. A getter bound to a member function of a shared widget holds the widget weakly; once
// the widget is gone the attribute answers its fixed value.
//
//   Throbber->SetVisibility(TAttribute<EVisibility>::Create(SharedThis(this),
//   &SMyWidget::GetThrobberVisibility));

#include <functional>
#include <memory>
#include <utility>

template <typename T>
class TAttribute
{
public:
    TAttribute() = default;
    TAttribute(T InValue) : Value(std::move(InValue)) {}

    // A getter calling Method on Object, held weakly.
    template <typename O>
    static TAttribute Create(const std::shared_ptr<O>& Object, T (O::*Method)() const)
    {
        TAttribute Attribute;
        Attribute.Getter = [Weak = std::weak_ptr<O>(Object), Method, Fallback = Attribute.Value]() -> T
        {
            if (std::shared_ptr<O> Locked = Weak.lock())
            {
                return (Locked.get()->*Method)();
            }
            return Fallback;
        };
        return Attribute;
    }
    static TAttribute CreateLambda(std::function<T()> InGetter)
    {
        TAttribute Attribute;
        Attribute.Getter = std::move(InGetter);
        return Attribute;
    }

    T Get() const { return Getter ? Getter() : Value; }
    bool IsBound() const { return static_cast<bool>(Getter); }

private:
    T Value{};
    std::function<T()> Getter;
};
