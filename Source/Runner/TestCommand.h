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
//   skip(reason)                             ends the case as skipped (unless a check failed)
//
// A recorded session (`umbrix play --record-input`; a folder's `*_test.input`, or any `.input` file
// given) is one case, "replay": it replays headless on the level of the same name beside it
// (NAME.json; else the embedded default level) and passes when the play ends well and, when
// NAME.csv is beside it, gives that trace byte for byte.
//
// A case also fails when it raises an error (the message and traceback are kept). A file that
// cannot be loaded, raises at its top level, declares no case, or whose process ends early
// (os.exit, a crash, the timeout) counts as one failed case named after the file.
//
// A timeout or a process that ends early fails the case that was running (named, with the
// limit); the cases before it keep their results.
//
// Selecting cases: --filter PATTERN (GoogleTest's form: globs with * and ? separated by ':', those
// after a '-' excluded) matched against a case's full name, "CLASS.name" with CLASS its file's
// path as a dotted name (Tests/Content/Lift_test.lua: "Tests.Content.Lift_test"), or its name;
// --shard I/N (or GTEST_SHARD_INDEX and GTEST_TOTAL_SHARDS) runs the cases of shard I of N, each
// case in exactly one shard, by a hash of its file and name (the same on every machine); --list
// prints the full names of the selected cases without running them.
//
// Output: one line per case ("PASS  FILE: name", "FAIL  FILE: name" and the failures below it,
// "SKIP  FILE: name (reason)"), then "N passed, M failed" (", K skipped" when some were).
// --junit FILE writes JUnit XML: a testsuite per file (with its file and timestamp), a testcase
// per case (classname, name, file, line, time), <failure type="expectation"> for failed checks,
// <error type="..."> for a raised error, a timeout or an early end, <skipped> for a skipped case,
// the process's output in <system-out>. Exit status 0 when every case passed (or was skipped),
// 1 when any failed, 2 for a usage error (a path that does not exist, no test file found, a bad
// shard), 130 when Ctrl-C stopped the run (the files running are stopped too; no JUnit file is
// written).

#include "Engine/Core/CoreTypes.h"

#include <vector>

namespace Runner
{
// Which cases of a file run.
struct FTestSelection
{
    // --filter's pattern; empty: every case.
    FString Filter;
    // The shard as "I/N" (--shard); empty: GTEST_SHARD_INDEX and GTEST_TOTAL_SHARDS, else all.
    FString Shard;
    // List the selected cases instead of running them.
    bool bList = false;
};

struct FTestCommandOptions
{
    std::vector<FString> Paths;
    FString JUnitPath;
    // Files run at once.
    int Jobs = 1;
    // A file's process is stopped after this long (seconds).
    double TimeoutSeconds = 600.0;
    FTestSelection Selection;
};

int RunTestCommand(const FTestCommandOptions& Options);

// The per-file process: runs File's selected cases and writes one JSON object per line into
// ResultsPath. Exit status 0 when it got to the end (whatever the cases did).
int RunTestWorker(const FString& File, const FString& ResultsPath, const FTestSelection& Selection);
} // namespace Runner
