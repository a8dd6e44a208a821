#include "Engine/Core/OS/SharedLibrary.h"

#include <dlfcn.h>

namespace OS
{
void* LoadSharedLibrary(const char* Path, FString& OutReason)
{
    // Lazy binding, as for the libraries a program links: RTLD_NOW would bind every call of the
    // library's own libraries up front. A module's link refuses undefined symbols, so none can be
    // missing later.
    void* Library = ::dlopen(Path, RTLD_LAZY | RTLD_LOCAL);
    if (Library == nullptr)
    {
        const char* Reason = ::dlerror();
        OutReason = Reason != nullptr ? Reason : "no reason given";
    }
    return Library;
}

void* FindSharedLibrarySymbol(void* Library, const char* Symbol)
{
    return ::dlsym(Library, Symbol);
}
} // namespace OS
