#pragma once

// Shared libraries loaded while the process runs (the engine's modules, Core/ModuleLoader.h):
// the dynamic loader's side of the door.

#include "Engine/Core/CoreTypes.h"

namespace OS
{
// Loads the shared library Path (a bare name is searched for as the loader searches for a library
// the program links), its symbols bound lazily and kept to itself: its handle, or null with the
// loader's reason in OutReason. A library stays loaded for the life of the process; loading it
// again gives the same handle.
void* LoadSharedLibrary(const char* Path, FString& OutReason);

// The address of Symbol in Library (a handle from LoadSharedLibrary), or null.
void* FindSharedLibrarySymbol(void* Library, const char* Symbol);
} // namespace OS
