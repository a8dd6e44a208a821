#pragma once

// The content folder: the shipped defaults (Config/Default*.ini), levels and scripts. Where it is,
// first match wins:
//
//   --content-dir DIR        on the command line
//   $UMBRIX_CONTENT_DIR      in the environment
//   <prefix>/share/umbrix/Content, for the program installed as <prefix>/bin/umbrix (the build
//                            tree has the same layout)
//
// A game without its shipped defaults (no key bindings, no engine settings) is not a working
// game, so a command that plays refuses to start without them.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <optional>

namespace Runner
{
// Points the config cache at the content folder (CommandLineDir, else the default above) and
// checks that the shipped defaults are there. A missing one is a NotFound error naming the file
// and the ways to point at the folder.
TResult<void> UseContentFolder(const std::optional<FString>& CommandLineDir);
} // namespace Runner
