#pragma once

// LoadModuleSymbol: loads one of the engine's shared modules (umbrix_add_module in
// cmake/UmbrixTargets.cmake: the SDL platform, the GL renderer) and finds
// one of its symbols. A module is a part of the engine a process maps only when it uses it, so
// that the libraries behind it cost nothing to a process that does not.
//
// Where a module is looked for, first match wins: lib/ under the program's prefix (the build
// tree, or an installed tree wherever it was moved); the build tree's lib/ folder the program
// was built in (a program copied out of its tree alone); else its bare name, so that the dynamic
// loader searches as for a library the program links (LD_LIBRARY_PATH, the program's run path:
// a program of another project gets the installed package's lib/ folder as its run path; then
// the system's folders). The project's own programs carry no run path, which would send the
// loader through its folders for every library they link. A module stays loaded for the life of
// the process; loading it again finds the same one.

#include "Engine/Core/Result.h"

// The symbol's address; NotFound with the loader's reason when the module does not load or
// lacks the symbol.
TResult<void*> LoadModuleSymbol(const char* FileName, const char* Symbol);
