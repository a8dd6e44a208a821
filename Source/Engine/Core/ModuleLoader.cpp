/*
 * Picks a module's file, loads it and returns the address of one symbol in it, or a NotFound error
 * naming the path used. The library's handle is not handed to the caller.
 */
#include "Engine/Core/ModuleLoader.h"

#include "Engine/Core/OS/FileStatus.h"
#include "Engine/Core/OS/SharedLibrary.h"
#include "Engine/Core/ProgramPrefix.h"

#include <string>

TResult<void*> LoadModuleSymbol(const char* FileName, const char* Symbol)
{
    std::string Path = FileName;
    const FString& Prefix = ProgramPrefix::Get();
    // The installed folder goes before the build folder, and the first path that exists wins, with
    // no second try if it fails to load. An empty prefix yields an empty candidate, which is
    // skipped. If neither exists, FileName is passed on as given.
    for (const std::string& Candidate :
         {Prefix.empty() ? std::string() : Prefix + "/" UMBRIX_MODULE_LIBDIR "/" + FileName,
          std::string(UMBRIX_MODULE_BUILD_DIR "/") + FileName})
    {
        OS::FFileStatus Status;
        if (!Candidate.empty() && OS::PathStatus(Candidate.c_str(), Status) == 0)
        {
            Path = Candidate;
            break;
        }
    }
    FString Reason;
    void* Module = OS::LoadSharedLibrary(Path.c_str(), Reason);
    if (Module == nullptr)
    {
        return FError{EErrorKind::NotFound, "the module " + Path + " did not load: " + Reason};
    }
    void* Address = OS::FindSharedLibrarySymbol(Module, Symbol);
    if (Address == nullptr)
    {
        return FError{EErrorKind::NotFound, "the module " + Path + " has no " + Symbol};
    }
    return Address;
}
