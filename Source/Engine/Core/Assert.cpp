/*
 * Prints a fatal message with the place it came from, then aborts the process.
 */
#include "Engine/Core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Umbrix
{
void FatalError(std::string_view Message, const char* File, unsigned Line)
{
    // The length is passed because a string_view need not end in a null character.
    std::fprintf(stderr, "Fatal error: %.*s (%s:%u)\n", static_cast<int>(Message.size()), Message.data(),
                 File, Line);
    std::fflush(stderr);
    std::abort();
}
} // namespace Umbrix
