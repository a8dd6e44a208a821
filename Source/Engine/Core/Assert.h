#pragma once

// Two error channels. A programmer's mistake (a broken invariant, a registration that disagrees
// with itself) stops the process with a message: UMBRIX_CHECK / UMBRIX_FATAL. Bad data at run
// time (files, scripts, levels) never comes here: it goes through a result that carries the
// message, or is logged and answered with a safe value.

#include <string_view>

namespace Umbrix
{
// Prints "Fatal error: <message> (file:line)" to standard error and aborts. The macros below pass
// the caller's place (libstdc++ 12 with Clang 14 has no std::source_location).
[[noreturn]] void FatalError(std::string_view Message, const char* File, unsigned Line);
} // namespace Umbrix

#define UMBRIX_FATAL(Message) ::Umbrix::FatalError(Message, __FILE__, __LINE__)

#define UMBRIX_CHECK(Condition, Message)                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (!(Condition)) [[unlikely]]                                                                       \
        {                                                                                                    \
            ::Umbrix::FatalError(Message, __FILE__, __LINE__);                                               \
        }                                                                                                    \
    } while (false)
