#include "Engine/Core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Umbrix
{
void FatalError(std::string_view Message, const std::source_location& Where)
{
    std::fprintf(stderr, "Fatal error: %.*s (%s:%u)\n", static_cast<int>(Message.size()), Message.data(),
                 Where.file_name(), static_cast<unsigned>(Where.line()));
    std::fflush(stderr);
    std::abort();
}
} // namespace Umbrix
