#pragma once

// TResult<T>: the value of an operation that can fail on bad data or a failing system call, or
// the error that stopped it. Errors carry a kind that callers and tests can branch on, and a
// message for people that names the file, the place and the reason. Programmer mistakes go
// through UMBRIX_CHECK instead (Core/Assert.h).

#include "Engine/Core/Assert.h"
#include "Engine/Core/CoreTypes.h"

#include <ostream>
#include <string_view>
#include <utility>
#include <variant>

// What went wrong, coarsely: enough to decide what to do next.
enum class EErrorKind : uint8
{
    // The input is malformed or out of range (a bad value, a broken file).
    Invalid,
    // Something named does not exist (a file, a class, a property).
    NotFound,
    // The operating system refused (permissions, a full disk, a failed rename).
    Io,
    // A limit was reached (a size cap, a budget, a count).
    Limit,
    // The operation was stopped on request (Ctrl-C).
    Interrupted,
    // The thing asked for is not available here (object references in a file format).
    Unsupported,
};

struct FError
{
    EErrorKind Kind = EErrorKind::Invalid;
    FString Message;
};

// The same error with Context before its message, for a caller that says where it happened:
// Prefixed("navmesh cache: ", Written.GetError()). The kind stays the one of the failure.
inline FError Prefixed(std::string_view Context, const FError& Error)
{
    return {Error.Kind, FString(Context) + Error.Message};
}

// An error prints as its message (logs, test failures).
inline std::ostream& operator<<(std::ostream& Out, const FError& Error)
{
    return Out << Error.Message;
}

template <typename T>
class [[nodiscard]] TResult
{
public:
    TResult(T InValue) : Storage(std::in_place_index<0>, std::move(InValue)) {}
    TResult(FError InError) : Storage(std::in_place_index<1>, std::move(InError)) {}
    static TResult Error(EErrorKind Kind, FString Message) { return FError{Kind, std::move(Message)}; }

    bool IsOk() const { return Storage.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    // The value; asking for it on an error is a programmer's mistake.
    T& GetValue()
    {
        UMBRIX_CHECK(IsOk(), "TResult::GetValue on an error: " + GetError().Message);
        return std::get<0>(Storage);
    }
    const T& GetValue() const
    {
        UMBRIX_CHECK(IsOk(), "TResult::GetValue on an error: " + GetError().Message);
        return std::get<0>(Storage);
    }
    // The error; asking for it on a value is a programmer's mistake. The mutable one lets a
    // caller move the message on.
    const FError& GetError() const
    {
        UMBRIX_CHECK(!IsOk(), "TResult::GetError on a value");
        return std::get<1>(Storage);
    }
    FError& GetError()
    {
        UMBRIX_CHECK(!IsOk(), "TResult::GetError on a value");
        return std::get<1>(Storage);
    }

private:
    std::variant<T, FError> Storage;
};

// An operation with nothing to return but its success.
template <>
class [[nodiscard]] TResult<void>
{
public:
    TResult() = default;
    TResult(FError InError) : Failure(std::move(InError)), bFailed(true) {}
    static TResult Ok() { return {}; }
    static TResult Error(EErrorKind Kind, FString Message) { return FError{Kind, std::move(Message)}; }

    bool IsOk() const { return !bFailed; }
    explicit operator bool() const { return IsOk(); }

    const FError& GetError() const
    {
        UMBRIX_CHECK(bFailed, "TResult::GetError on a success");
        return Failure;
    }
    FError& GetError()
    {
        UMBRIX_CHECK(bFailed, "TResult::GetError on a success");
        return Failure;
    }

private:
    FError Failure;
    bool bFailed = false;
};
