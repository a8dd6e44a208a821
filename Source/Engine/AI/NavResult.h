#pragma once

// TNavResult: the outcome of a navigation operation (a navmesh build, a path query): either the
// value or a message that says what went wrong ("path query: end (120, 0, 0) is not on the
// navmesh"). Bad level geometry and unreachable goals are run-time data, not programmer
// mistakes, so they come back as results instead of assertions.

#include "Engine/Core/Assert.h"
#include "Engine/Core/CoreTypes.h"

#include <utility>
#include <variant>

template <typename T>
class TNavResult
{
public:
    TNavResult(T InValue) : Storage(std::in_place_index<0>, std::move(InValue)) {}
    static TNavResult Error(FString Message)
    {
        return TNavResult(std::in_place_index<1>, std::move(Message));
    }

    bool IsOk() const { return Storage.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    // The value; asking for it on an error is a programmer's mistake.
    T& GetValue()
    {
        UMBRIX_CHECK(IsOk(), "TNavResult::GetValue on an error: " + GetError());
        return std::get<0>(Storage);
    }
    const T& GetValue() const
    {
        UMBRIX_CHECK(IsOk(), "TNavResult::GetValue on an error: " + GetError());
        return std::get<0>(Storage);
    }
    // The message of an error; empty for a value.
    const FString& GetError() const
    {
        static const FString None;
        return IsOk() ? None : std::get<1>(Storage);
    }

private:
    template <size_t I, typename A>
    TNavResult(std::in_place_index_t<I> Index, A&& Arg) : Storage(Index, std::forward<A>(Arg))
    {
    }
    std::variant<T, FString> Storage;
};
