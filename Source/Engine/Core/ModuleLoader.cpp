#include "Engine/Core/ModuleLoader.h"

#include "Engine/Core/ProgramPrefix.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

TResult<void*> LoadModuleSymbol(const char* FileName, const char* Symbol)
{
    std::string Path = FileName;
    const FString& Prefix = ProgramPrefix::Get();
    for (const std::string& Candidate :
         {Prefix.empty() ? std::string() : Prefix + "/" UMBRIX_MODULE_LIBDIR "/" + FileName,
          std::string(UMBRIX_MODULE_BUILD_DIR "/") + FileName})
    {
        if (!Candidate.empty() && ::access(Candidate.c_str(), F_OK) == 0)
        {
            Path = Candidate;
            break;
        }
    }
    // Lazy binding, as for the libraries a program links: RTLD_NOW would bind every call of the
    // module's libraries up front. A module's link refuses undefined symbols, so none can be
    // missing later.
    void* Module = dlopen(Path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (Module == nullptr)
    {
        const char* Reason = dlerror();
        return FError{EErrorKind::NotFound,
                      "the module " + Path + " did not load: " + (Reason ? Reason : "no reason given")};
    }
    void* Address = dlsym(Module, Symbol);
    if (Address == nullptr)
    {
        return FError{EErrorKind::NotFound, "the module " + Path + " has no " + Symbol};
    }
    return Address;
}
