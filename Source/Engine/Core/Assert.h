#pragma once

// Two error channels. A programmer's mistake (a broken invariant, a registration that disagrees
// with itself) stops the process with a message: UMBRIX_CHECK / UMBRIX_FATAL. Bad data at run
// time (files, scripts, levels) never comes here: it goes through a result that carries the
// message, or is logged and answered with a safe value.

#include <source_location>
#include <string_view>

namespace Umbrix
{
// Prints "Fatal error: <message> (file:line)" to standard error and aborts.
[[noreturn]] void FatalError(std::string_view Message,
                             const std::source_location& Where = std::source_location::current());
} // namespace Umbrix

#define UMBRIX_FATAL(Message) ::Umbrix::FatalError(Message)

#define UMBRIX_CHECK(Condition, Message)                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (!(Condition)) [[unlikely]]                                                                       \
        {                                                                                                    \
            ::Umbrix::FatalError(Message);                                                                   \
        }                                                                                                    \
    } while (false)
