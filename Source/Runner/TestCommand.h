#pragma once

// `umbrix test PATH... [--junit FILE] [-j N] [--timeout S]`: runs Lua content test files. A
// folder stands for every `*_test.lua` below it (sorted by path). Each file runs in a process of
// its own (`umbrix test-worker`), with a fresh world and a config folder of its own (emptied
// before and removed after), the way `umbrix script` runs a script. Inside a file:
//
//   test("name", function() ... end)        declares a case; cases run in order, after the file's
//                                           top level, each in a fresh world (umbrix.world)
//   expect(cond [, message])                 a check: when cond is false or nil the case fails
//                                           with "FILE:LINE: message" and goes on
//   expect_near(a, b, eps [, message])       a check that |a - b| <= eps
//
// A case also fails when it raises an error (the message and traceback are kept). A file that
// cannot be loaded, raises at its top level, declares no case, or whose process ends early
// (os.exit, a crash, the timeout) counts as one failed case named after the file.
//
// Output: one line per case ("PASS  FILE: name", "FAIL  FILE: name" and the failures below it),
// then "N passed, M failed". --junit FILE writes JUnit XML: a testsuite per file, a testcase per
// case, <failure> for failed checks and <error> for a raised error, the process's output in
// <system-out>. Exit status 0 when every case passed, 1 when any failed, 2 for a usage error (a
// path that does not exist, no test file found), 130 when Ctrl-C stopped the run (the files
// running are stopped too; no JUnit file is written).

#include "Engine/Core/CoreTypes.h"

#include <vector>

namespace Runner
{
struct FTestCommandOptions
{
    std::vector<FString> Paths;
    FString JUnitPath;
    // Files run at once.
    int Jobs = 1;
    // A file's process is stopped after this long (seconds).
    double TimeoutSeconds = 600.0;
};

int RunTestCommand(const FTestCommandOptions& Options);

// The per-file process: runs File's cases and writes one JSON object per line into
// ResultsPath. Exit status 0 when it got to the end (whatever the cases did).
int RunTestWorker(const FString& File, const FString& ResultsPath);
} // namespace Runner
