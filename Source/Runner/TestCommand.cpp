/*
 * Runs Lua test files and recorded input sessions, one process for each file, and reports the
 * verdicts as text and, on request, as JUnit XML. The same executable plays both roles:
 * RunTestCommand collects the files and starts itself again as a test-worker, and RunTestWorker
 * selects and runs the file's cases and appends one JSON line per event to a results file. When a
 * process has ended, FinishFile turns those lines into FCaseResult entries and adds a failure if
 * the process stopped early. Participants of the worker pool take files in turn and share their
 * counters under one mutex, so results appear in list order whatever order the files finish in.
 */
#include "Runner/TestCommand.h"

#include "Engine/Core/OS/Calendar.h"
#include "Engine/Core/OS/FileStatus.h"
#include "Engine/Core/OS/Process.h"
#include "Engine/Core/Utf8.h"
#include "Engine/Core/WorkerPool.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/ScriptWorld/ScriptWorldLibrary.h"
#include "Runner/Interrupt.h"
#include "Runner/PlayCommand.h"
#include "Runner/ScriptCommand.h"
#include "Runner/ScriptWarnings.h"

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>

namespace Runner
{
namespace
{
namespace fs = std::filesystem;
using FJson = nlohmann::json;
using FClock = std::chrono::steady_clock;

// Applied only when a folder is walked: a file named on the command line is taken whatever its
// name is.
constexpr const char* TestFileSuffix = "_test.lua";
// A recorded session (umbrix play --record-input) that a folder's run replays as a case.
constexpr const char* SessionFileSuffix = "_test.input";

// Decides between replaying a file and loading it as Lua.
bool IsSessionFile(std::string_view File)
{
    // Looks for the wider ".input" and not SessionFileSuffix, so that a recording named
    // explicitly, say "walk.input", is replayed too.
    return File.ends_with(".input");
}

// ---------------------------------------------------------------------------------------------
// Inside the worker: test(), expect(), expect_near()

struct FCaseRun
{
    // Set by RunTestWorker around the call of a case function. test() refuses to run while it is
    // true; expect(), expect_near() and skip() refuse while it is false.
    bool bInCase = false;
    // Messages of the failed checks in the order they failed. They gather here because a failed
    // check does not end the case.
    std::vector<FString> Failures;
    // Set by skip(): the case ended as skipped, for this reason.
    std::optional<FString> Skipped;
};

// The error value skip() raises to end the case; recognised by FCaseRun::Skipped, not by value.
int SkipSentinel = 0;

// The registry key of the table of declared cases ({ {name, function}, ... }).
constexpr const char* CasesKey = "umbrix.test.cases";

// Works only inside the C functions that InstallTestFunctions registers, since it reads the
// pointer bound there as their first upvalue.
FCaseRun& CaseRun(lua_State* L)
{
    return *static_cast<FCaseRun*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// "FILE:LINE: " of the script line that called the running C function.
FString CallerLocation(lua_State* L)
{
    // Level 1 is the function that called the running C function. luaL_where pushes an empty
    // string when that function has no line information, so the result may be empty but is a valid
    // string.
    luaL_where(L, 1);
    // Copied before the pop: once off the stack, the string may be collected by Lua.
    FString Where = lua_tostring(L, -1);
    lua_pop(L, 1);
    return Where;
}

// The optional message argument at Index, as text ("" when absent).
FString MessageArgument(lua_State* L, int Index)
{
    // An explicit nil counts as no message, so a script can pass on an optional value unchecked.
    if (lua_isnoneornil(L, Index))
    {
        return {};
    }
    // luaL_tolstring accepts a value of any type and honours __tostring. It pushes its result,
    // hence the pop below, and the length keeps zero bytes inside the text.
    size_t Length = 0;
    const char* Text = luaL_tolstring(L, Index, &Length);
    FString Message(Text, Length);
    lua_pop(L, 1);
    return Message;
}

// Lua's test(name, function). It only appends an entry to the registry table; RunTestWorker walks
// that table after the whole file has loaded. Names must be unique within a file because the
// filter, the shard and the reports tell cases apart by name.
int DeclareTest(lua_State* L)
{
    if (CaseRun(L).bInCase)
    {
        return luaL_error(L, "test() inside a test case: declare cases at the top level of the file");
    }
    // A number is accepted as a name: luaL_checkstring turns the argument into a string in place,
    // so the value stored below is a string as well.
    const char* Name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_getfield(L, LUA_REGISTRYINDEX, CasesKey);
    // The cases table stays on top of the stack from here to the end. Count also fixes the place
    // of the new entry, Count + 1, which keeps the cases in the order of declaration.
    const lua_Integer Count = luaL_len(L, -1);
    for (lua_Integer I = 1; I <= Count; ++I)
    {
        lua_rawgeti(L, -1, I);
        lua_rawgeti(L, -1, 1);
        const bool bSame = std::string_view(lua_tostring(L, -1)) == Name;
        // Takes off the name and the entry, which leaves the cases table on top for the next
        // round. The comparison has to come first, as it reads the name from the stack.
        lua_pop(L, 2);
        if (bSame)
        {
            return luaL_error(L, "a test case named '%s' is declared twice", Name);
        }
    }
    // { name, function, line of the declaration }
    lua_Debug Caller{};
    // Level 1 is the script function that called test(). The line is 0 when there is no such
    // caller, and WriteJUnitCase leaves out a line that is not positive.
    const int Line =
        lua_getstack(L, 1, &Caller) != 0 && lua_getinfo(L, "l", &Caller) != 0 ? Caller.currentline : 0;
    lua_createtable(L, 3, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, 2);
    lua_pushinteger(L, Line);
    lua_rawseti(L, -2, 3);
    // The finished entry is on top with the cases table right below it, so this stores the entry
    // and leaves the table.
    lua_rawseti(L, -2, Count + 1);
    return 0;
}

// Guards the functions that need a running case. luaL_error does not return, so callers may ignore
// the result: coming back at all means that a case is running.
bool CheckInCase(lua_State* L, const char* Function)
{
    if (!CaseRun(L).bInCase)
    {
        luaL_error(L, "%s() outside a test case: call it inside test(name, function() ... end)", Function);
        return false;
    }
    return true;
}

// Lua's expect(value, message). A failed check is recorded and the case goes on; the boolean
// returned lets the script stop by itself. By Lua's rules only false and nil fail, so 0 and ""
// hold, and a call without arguments fails.
int Expect(lua_State* L)
{
    CheckInCase(L, "expect");
    const bool bHolds = lua_toboolean(L, 1) != 0;
    if (!bHolds)
    {
        const FString Message = MessageArgument(L, 2);
        CaseRun(L).Failures.push_back(CallerLocation(L) + (Message.empty() ? "expectation failed" : Message));
    }
    lua_pushboolean(L, bHolds);
    return 1;
}

// Nine significant digits: 0.1 prints as 0.1 and a third as 0.333333333, so rounding noise in the
// last digits of a double stays out of the messages.
FString Number(lua_Number Value)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof(Buffer), "%.9g", static_cast<double>(Value));
    return Buffer;
}

// Lua's expect_near(a, b, tolerance, message). The bound is inclusive: 1 and 1.5 with a tolerance
// of 0.5 hold. As with expect(), a miss is recorded, the case goes on and the verdict is returned.
int ExpectNear(lua_State* L)
{
    CheckInCase(L, "expect_near");
    const lua_Number A = luaL_checknumber(L, 1);
    const lua_Number B = luaL_checknumber(L, 2);
    const lua_Number Epsilon = luaL_checknumber(L, 3);
    // Written as a negation so that a NaN tolerance is refused too: NaN >= 0 is false.
    if (!(Epsilon >= 0))
    {
        return luaL_error(L, "expect_near: the tolerance must be a number of at least 0, got %f",
                          static_cast<double>(Epsilon));
    }
    // NaN is near nothing.
    const bool bHolds = std::abs(A - B) <= Epsilon;
    if (!bHolds)
    {
        const FString Message = MessageArgument(L, 4);
        CaseRun(L).Failures.push_back(CallerLocation(L) + (Message.empty() ? FString() : Message + ": ") +
                                      "expected " + Number(A) + " to be within " + Number(Epsilon) + " of " +
                                      Number(B) + " (off by " + Number(std::abs(A - B)) + ")");
    }
    lua_pushboolean(L, bHolds);
    return 1;
}

// Lua's skip(reason). It notes the reason and then raises, which unwinds the case function from
// any depth. Checks that failed before the skip still fail the case, because FCaseResult::Passed
// looks at the failures and not at Skipped.
int Skip(lua_State* L)
{
    CheckInCase(L, "skip");
    {
        // Gone before lua_error: it does not return, and a string alive across it would leak.
        FString Reason = MessageArgument(L, 1);
        // Set before the raise, since RunTestWorker looks at this field first to tell a skip from
        // a real error.
        CaseRun(L).Skipped = Reason.empty() ? FString("skipped") : std::move(Reason);
    }
    lua_pushlightuserdata(L, &SkipSentinel);
    return lua_error(L);
}

// Must run before the test file is loaded, because the file calls test() at its top level. The
// functions keep a bare pointer to Run, so Run has to stay at its address for as long as a script
// can call them.
void InstallTestFunctions(lua_State* L, FCaseRun& Run)
{
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, CasesKey);
    for (const auto& [Name, Function] : {std::pair{"test", &DeclareTest}, std::pair{"expect", &Expect},
                                         std::pair{"expect_near", &ExpectNear}, std::pair{"skip", &Skip}})
    {
        lua_pushlightuserdata(L, &Run);
        lua_pushcclosure(L, Function, 1);
        lua_setglobal(L, Name);
    }
}

// One result line of the worker.
void WriteRecord(std::ofstream& Out, const FJson& Record)
{
    // No indentation keeps a record on one line: a newline inside a message is written as an
    // escape. The replace handler substitutes bytes that are not UTF-8, where the default handler
    // would throw.
    Out << Record.dump(-1, ' ', false, FJson::error_handler_t::replace) << '\n';
    // Flushed at once so that the record is in the file even if the process is killed a moment
    // later. FinishFile needs the "started" record to name the case that was running then.
    Out.flush();
}

// ---------------------------------------------------------------------------------------------
// Selecting cases: names, the filter, shards

// A file's path as a dotted class name, as JUnit readers group cases: relative to the current
// folder when the file is below it, no ".lua", folders joined by dots
// ("Tests/Content/Lift_test.lua" -> "Tests.Content.Lift_test"; a session's ".input" likewise).
FString ClassName(const FString& File)
{
    std::error_code Error;
    // Normalised as text only, so "Tests/./Lift_test.lua" and "Tests/Lift_test.lua" give the same
    // class, and with it the same shard.
    fs::path Path = fs::path(File).lexically_normal();
    if (Path.is_absolute())
    {
        const fs::path Relative = Path.lexically_relative(fs::current_path(Error));
        // A first component ".." means that the file lies outside the current folder; the absolute
        // path is then kept.
        if (!Error && !Relative.empty() && *Relative.begin() != "..")
        {
            Path = Relative;
        }
    }
    // relative_path drops the leading root, so "/opt/a_test.lua" becomes "opt.a_test" and not
    // ".opt.a_test".
    FString Name = Path.relative_path().string();
    for (const std::string_view Extension : {".lua", ".input"})
    {
        if (Name.ends_with(Extension))
        {
            Name.resize(Name.size() - Extension.size());
        }
    }
    std::replace(Name.begin(), Name.end(), '/', '.');
    return Name;
}

// Glob match: '*' any run of characters, '?' any one.
bool GlobMatches(std::string_view Pattern, std::string_view Text)
{
    // StarP and StarT remember the last '*' seen and where in Text its run began. Going back to
    // that one star is enough, so there is no recursion.
    size_t P = 0, T = 0, StarP = std::string_view::npos, StarT = 0;
    while (T < Text.size())
    {
        if (P < Pattern.size() && (Pattern[P] == '?' || Pattern[P] == Text[T]))
        {
            ++P;
            ++T;
        }
        else if (P < Pattern.size() && Pattern[P] == '*')
        {
            // The star first stands for an empty run; the branch below lengthens it when the rest
            // does not fit.
            StarP = P++;
            StarT = T;
        }
        else if (StarP != std::string_view::npos)
        {
            // On a mismatch the last star takes one more character and matching resumes right
            // after it. "*ab" against "aab": the star starts empty, 'b' fails on the second 'a',
            // the star then takes the first 'a', and "ab" matches.
            P = StarP + 1;
            T = ++StarT;
        }
        else
        {
            return false;
        }
    }
    // Stars left over match an empty rest, so "Lift*" selects "Lift".
    while (P < Pattern.size() && Pattern[P] == '*')
    {
        ++P;
    }
    return P == Pattern.size();
}

// GoogleTest's filter form: "POS:POS-NEG:NEG"; no positive pattern selects everything.
bool FilterSelects(std::string_view Filter, std::string_view FullName, std::string_view Name)
{
    // The first '-' ends the positive part, and later ones belong to the negative patterns.
    // "Lift*:Door*-*Slow" takes cases matching Lift* or Door* except those matching *Slow;
    // "-*Slow" has an empty positive part and takes all but the slow ones.
    const size_t Dash = Filter.find('-');
    const std::string_view Positive = Filter.substr(0, Dash);
    const std::string_view Negative =
        Dash == std::string_view::npos ? std::string_view() : Filter.substr(Dash + 1);
    const auto AnyMatches = [&](std::string_view Patterns)
    {
        while (!Patterns.empty())
        {
            // The minimum turns "no colon found" into the end of the text, so the last pattern
            // needs no case of its own.
            const size_t Colon = std::min(Patterns.find(':'), Patterns.size());
            const std::string_view One = Patterns.substr(0, Colon);
            // A pattern may match either the full name, class and case joined by a dot, or the
            // bare case name. Empty patterns, as in "A::B", match nothing.
            if (!One.empty() && (GlobMatches(One, FullName) || GlobMatches(One, Name)))
            {
                return true;
            }
            Patterns.remove_prefix(std::min(Colon + 1, Patterns.size()));
        }
        return false;
    };
    // The negative part wins: a case matched by both parts is left out.
    return (Positive.empty() || AnyMatches(Positive)) && !AnyMatches(Negative);
}

// One part of a split run. The defaults, shard 0 of 1, select everything, since any hash modulo 1
// is 0.
struct FShard
{
    uint64 Index = 0;
    uint64 Count = 1;
};

// "I/N" with 0 <= I < N.
std::optional<FShard> ParseShard(std::string_view Text)
{
    const size_t Slash = Text.find('/');
    if (Slash == std::string_view::npos)
    {
        return std::nullopt;
    }
    FShard Shard;
    const auto Read = [](std::string_view Digits, uint64& Out)
    {
        // from_chars takes no leading space or sign for an unsigned value and reports overflow.
        // The test of End refuses trailing characters, so "1/4x" is not a shard.
        const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Out);
        return Error == std::errc() && End == Digits.data() + Digits.size() && !Digits.empty();
    };
    // "0/4" to "3/4" pass and "4/4" does not. The check for a zero count also protects the modulo
    // in InShard from a division by zero.
    if (!Read(Text.substr(0, Slash), Shard.Index) || !Read(Text.substr(Slash + 1), Shard.Count) ||
        Shard.Count == 0 || Shard.Index >= Shard.Count)
    {
        return std::nullopt;
    }
    return Shard;
}

// The shard of a case (or of the file itself, Name empty): FNV-1a of the file's class name and the
// case's name, so that it depends on nothing but those (not on the order, the machine, the
// folder the run started in or the other cases).
bool InShard(const FShard& Shard, std::string_view Class, std::string_view Name)
{
    // The product wraps modulo 2^64, as FNV-1a expects of a 64-bit hash.
    uint64 Hash = 14695981039346656037ull;
    const auto Mix = [&Hash](std::string_view Text)
    {
        for (const char C : Text)
        {
            // The cast makes bytes above 0x7F hash alike whether char is signed or unsigned on the
            // platform.
            Hash = (Hash ^ static_cast<unsigned char>(C)) * 1099511628211ull;
        }
    };
    Mix(Class);
    // The separator keeps the border between the two texts in the hash: class "ab" with case "c"
    // feeds other bytes than class "a" with case "bc".
    Mix(std::string_view("\n", 1));
    Mix(Name);
    // With four shards, a hash that leaves remainder 2 puts the case in shard 2/4 and in no other,
    // so the shards together run each case once.
    return Hash % Shard.Count == Shard.Index;
}

// ---------------------------------------------------------------------------------------------
// In the parent: files, processes, results

struct FCaseResult
{
    // Equal to FFileRun::File when the result is about the file itself, such as a load error or a
    // process that did not start. PrintFile and ListFile recognise such a result by that equality.
    FString Name;
    std::vector<FString> Failures;
    // Empty when nothing was raised; it may hold several lines.
    FString Error;
    // What kind of error for JUnit readers: "error" (raised), "load" (the file), "timeout",
    // "exit" (the process ended early), "crash" (killed by a signal).
    FString ErrorType = "error";
    // The case was skipped, for this reason.
    std::optional<FString> Skipped;
    int Line = 0;
    double Seconds = 0.0;
    // True for a skipped case as well, so code that tells the two apart must also look at Skipped.
    bool Passed() const { return Failures.empty() && Error.empty(); }
};

// The state of one test file in the parent. While the pool runs, only the participant that took
// the file changes it, up to the point where bDone is set under the mutex; after that the file may
// be printed by any participant.
struct FFileRun
{
    FString File;
    // Scratch folder of this file alone: its config folder, output.log, results.jsonl and, for a
    // session, the replay's trace.
    fs::path Folder;
    int32 Pid = -1;
    FClock::time_point Started;
    // Set just before the process is killed, so that FinishFile reports a timeout and not the
    // signal that ended it.
    bool bTimedOut = false;
    // Lets printing move past this file. Files that an interrupt kept from starting get it too,
    // with no cases to print.
    bool bDone = false;
    std::vector<FCaseResult> Cases;
    FString Output;
    double Seconds = 0.0;
    // When it started, as JUnit's timestamp ("2027-01-04T15:11:47").
    FString Timestamp;
};

// Keeps the order of the given paths and sorts within each folder. Returns false, with a message
// already printed, when a path does not exist or nothing was found. A file given twice is run
// twice.
bool CollectFiles(const std::vector<FString>& Paths, std::vector<FString>& OutFiles)
{
    for (const FString& Path : Paths)
    {
        std::error_code Error;
        if (fs::is_directory(Path, Error))
        {
            std::vector<FString> Found;
            for (auto It = fs::recursive_directory_iterator(Path, Error); !Error && It != fs::end(It);
                 It.increment(Error))
            {
                const FString Name = It->path().filename().string();
                if (It->is_regular_file(Error) &&
                    (Name.ends_with(TestFileSuffix) || Name.ends_with(SessionFileSuffix)))
                {
                    Found.push_back(It->path().string());
                }
            }
            // Directory iteration has no defined order; sorting gives the same run order and
            // report on each machine.
            std::sort(Found.begin(), Found.end());
            OutFiles.insert(OutFiles.end(), Found.begin(), Found.end());
        }
        else if (fs::is_regular_file(Path, Error))
        {
            OutFiles.push_back(Path);
        }
        else
        {
            std::cerr << "umbrix: test: '" << Path << "': no such file or folder\n";
            return false;
        }
    }
    if (OutFiles.empty())
    {
        std::cerr << "umbrix: test: no *" << TestFileSuffix << " or *" << SessionFileSuffix
                  << " file in the given folders\n";
        return false;
    }
    return true;
}

fs::path SelfExecutable()
{
    const FString Self = OS::ExecutablePath();
    return Self.empty() ? fs::path("umbrix") : fs::path(Self);
}

// The wall clock now, as JUnit's timestamp (UTC, to the second).
FString TimestampNow()
{
    const OS::FUtcTime Now = OS::UtcNow();
    char Buffer[80];
    // The buffer fits even odd values: six ints of at most 11 characters, five separators and the
    // closing zero make 72.
    std::snprintf(Buffer, sizeof(Buffer), "%04d-%02d-%02dT%02d:%02d:%02d", Now.Year, Now.Month, Now.Day,
                  Now.Hour, Now.Minute, Now.Second);
    return Buffer;
}

// Starts the worker process for one file with its own folder, environment and output file. On
// failure it adds a result that fails the file and returns false, so the caller must not wait for
// a process.
bool StartFile(FFileRun& Run, const fs::path& Self, const FTestSelection& Selection)
{
    // Creates Run.Folder on the way, which the output and results files below need.
    fs::create_directories(Run.Folder / "config");
    OS::FSpawn Spawn;
    for (const char* const* Entry = OS::Environment(); *Entry != nullptr; ++Entry)
    {
        // The inherited entry is dropped before the new one is added, since with two entries of
        // one name it would be open which one a process reads. A config folder per worker keeps
        // tests away from the user's settings and from each other's.
        if (!std::string_view(*Entry).starts_with("XDG_CONFIG_HOME="))
        {
            Spawn.Environment.emplace_back(*Entry);
        }
    }
    Spawn.Environment.push_back("XDG_CONFIG_HOME=" + (Run.Folder / "config").string());

    const FString Program = Self.string();
    const FString Results = (Run.Folder / "results.jsonl").string();
    Spawn.OutputFile = (Run.Folder / "output.log").string();
    std::vector<FString>& Args = Spawn.Args;
    // The order is that of the test-worker command: program, command, test file, results file. The
    // options follow, and empty ones are left out.
    Args = {Program, "test-worker", Run.File, Results};
    for (const auto& [Option, Value] :
         {std::pair{"--filter", &Selection.Filter}, std::pair{"--shard", &Selection.Shard}})
    {
        if (!Value->empty())
        {
            Args.insert(Args.end(), {Option, *Value});
        }
    }
    if (Selection.bList)
    {
        Args.emplace_back("--list");
    }
    int Status = 0;
    Run.Pid = OS::SpawnProcess(Spawn, Status);
    // The timeout counts from here, so the time a file spent waiting for a free participant is not
    // charged to it.
    Run.Started = FClock::now();
    Run.Timestamp = TimestampNow();
    if (Status != 0)
    {
        Run.Pid = -1;
        FCaseResult NotStarted;
        NotStarted.Name = Run.File;
        NotStarted.Error = "cannot start the test process: " + FString(std::strerror(Status));
        NotStarted.ErrorType = "crash";
        Run.Cases.push_back(std::move(NotStarted));
        return false;
    }
    return true;
}

// Returns an empty text when the file cannot be opened, so a missing file and an empty one look
// the same to callers.
FString ReadWholeFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

FString SecondsText(double Value)
{
    char Buffer[32];
    std::snprintf(Buffer, sizeof(Buffer), "%g", Value);
    return Buffer;
}

// Reads the worker's results once its process has ended as Wait says. A case that started
// and has no result was running when the process ended: the timeout or early end is its failure.
void FinishFile(FFileRun& Run, const OS::FChildWait& Wait, double TimeoutSeconds)
{
    Run.Seconds = std::chrono::duration<double>(FClock::now() - Run.Started).count();
    Run.Output = ReadWholeFile(Run.Folder / "output.log");
    std::ifstream In(Run.Folder / "results.jsonl");
    bool bFinished = false;
    std::optional<FCaseResult> Running;
    for (FString Line; std::getline(In, Line);)
    {
        // Parsing without exceptions: a line cut off when the process was killed gives a value
        // that is not an object and is passed over.
        const FJson Record = FJson::parse(Line, nullptr, false);
        if (!Record.is_object())
        {
            continue;
        }
        if (Record.contains("finished"))
        {
            bFinished = true;
            continue;
        }
        FCaseResult Case;
        Case.Name = Record.value("name", FString());
        Case.Line = Record.value("line", 0);
        if (Record.contains("started"))
        {
            // Held back until the result arrives. If none does, this entry supplies the name and
            // line of the case that was cut short.
            Running = std::move(Case);
            continue;
        }
        // The worker runs one case at a time, so a result settles whichever case was started last.
        Running.reset();
        Case.Error = Record.value("error", FString());
        Case.ErrorType = Record.value("errorType", FString("error"));
        Case.Seconds = Record.value("seconds", 0.0);
        for (const FJson& Failure : Record.value("failures", FJson::array()))
        {
            Case.Failures.push_back(Failure.get<FString>());
        }
        if (Record.contains("skipped"))
        {
            Case.Skipped = Record.value("skipped", FString());
        }
        Run.Cases.push_back(std::move(Case));
    }
    // Both conditions are needed: a process can write its last record and still crash or exit with
    // another status.
    if (bFinished && Wait.bExited && Wait.ExitCode == 0)
    {
        return;
    }
    // After Ctrl-C the worker writes the interrupted case and leaves without a "finished" record.
    // That case already shows what happened, so no second failure is added.
    const bool bStoppedByCtrlC = Wait.bExited && Wait.ExitCode == InterruptedExitStatus &&
                                 !Run.Cases.empty() && Run.Cases.back().Error == "interrupted";
    if (bStoppedByCtrlC)
    {
        return;
    }
    FCaseResult Ended;
    if (Running)
    {
        Ended = std::move(*Running);
    }
    else
    {
        // No case was running, for example because the process ended while loading the file, so
        // the failure is charged to the file.
        Ended.Name = Run.File;
    }
    // Tested before the signal, because a timed-out process is killed and would otherwise be
    // reported as a crash.
    if (Run.bTimedOut)
    {
        Ended.Error = "timed out after " + SecondsText(TimeoutSeconds) + " s (--timeout " +
                      SecondsText(TimeoutSeconds) + "): the test process was stopped";
        Ended.ErrorType = "timeout";
    }
    else if (Wait.Signal != 0)
    {
        Ended.Error = "the test process was killed by signal " + std::to_string(Wait.Signal) + " (" +
                      strsignal(Wait.Signal) + ")";
        Ended.ErrorType = "crash";
    }
    else
    {
        Ended.Error = "the test process ended with status " + std::to_string(Wait.ExitCode) +
                      " before its cases finished (os.exit?)";
        Ended.ErrorType = "exit";
    }
    Run.Cases.push_back(std::move(Ended));
}

void PrintFile(const FFileRun& Run)
{
    for (const FCaseResult& Case : Run.Cases)
    {
        const bool bFileItself = Case.Name == Run.File;
        // A failure outranks a skip: a case with a failed check followed by skip() shows as FAIL.
        const char* Verdict = !Case.Passed() ? "FAIL" : Case.Skipped ? "SKIP" : "PASS";
        std::printf("%s  %s%s%s", Verdict, Run.File.c_str(), bFileItself ? "" : ": ",
                    bFileItself ? "" : Case.Name.c_str());
        if (Case.Passed() && Case.Skipped)
        {
            std::printf(" (%s)", Case.Skipped->c_str());
        }
        std::printf("\n");
        for (const FString& Failure : Case.Failures)
        {
            std::printf("      %s\n", Failure.c_str());
        }
        if (!Case.Error.empty())
        {
            // An error may bring a traceback, so it is split and each line indented under its
            // case.
            std::istringstream Lines(Case.Error);
            for (FString Line; std::getline(Lines, Line);)
            {
                std::printf("      %s\n", Line.c_str());
            }
        }
    }
    // The log is shown only when something in the file failed, which keeps a passing run to one
    // line per case.
    const bool bAnyFailed =
        std::any_of(Run.Cases.begin(), Run.Cases.end(), [](const FCaseResult& C) { return !C.Passed(); });
    if (bAnyFailed && !Run.Output.empty())
    {
        std::printf("      --- output of %s ---\n", Run.File.c_str());
        std::istringstream Lines(Run.Output);
        for (FString Line; std::getline(Lines, Line);)
        {
            std::printf("      %s\n", Line.c_str());
        }
    }
    // Makes finished files visible at once even when standard output is a pipe or a file, where it
    // would be held back in a buffer.
    std::fflush(stdout);
}

// --list: the full name of every selected case, one a line; a file that fails to load is
// listed as itself with its error, as a run would show it.
void ListFile(const FFileRun& Run)
{
    const FString Class = ClassName(Run.File);
    for (const FCaseResult& Case : Run.Cases)
    {
        if (Case.Name == Run.File)
        {
            // Only the first line of the error, so that a traceback does not break the
            // one-entry-per-line form of the list.
            std::printf("%s: %s\n", Run.File.c_str(), Case.Error.substr(0, Case.Error.find('\n')).c_str());
        }
        else
        {
            // The same full name that the filter is matched against, so a listed line can be given
            // back to --filter.
            std::printf("%s.%s\n", Class.c_str(), Case.Name.c_str());
        }
    }
    std::fflush(stdout);
}

// Text for XML: the five special characters escaped; control characters XML cannot hold dropped,
// bytes that are not UTF-8 (a script may print anything) shown as '?'.
FString XmlText(std::string_view Text)
{
    FString Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size();)
    {
        const size_t Length = Utf8::SequenceLength(Text, I);
        // A byte that starts no valid sequence. Moving on by a single byte lets the valid text
        // after it survive.
        if (Length == 0)
        {
            Out += '?';
            ++I;
            continue;
        }
        if (Length > 1)
        {
            Out.append(Text.substr(I, Length));
            I += Length;
            continue;
        }
        const char C = Text[I++];
        switch (C)
        {
        case '&':
            Out += "&amp;";
            break;
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '"':
            Out += "&quot;";
            break;
        case '\'':
            Out += "&apos;";
            break;
        default:
            // An escape character, for instance, is dropped while the printable rest of a colour
            // code stays: ESC followed by "[31m" leaves "[31m".
            if (static_cast<unsigned char>(C) >= 0x20 || C == '\n' || C == '\t' || C == '\r')
            {
                Out += C;
            }
        }
    }
    return Out;
}

FString Seconds(double Value)
{
    char Buffer[32];
    std::snprintf(Buffer, sizeof(Buffer), "%.3f", Value);
    return Buffer;
}

// A case's verdict counted as JUnit counts it: a failure (failed checks), an error (raised, a
// timeout, an early end) or skipped.
struct FJUnitCounts
{
    size_t Tests = 0, Failures = 0, Errors = 0, Skipped = 0;

    // Sorts a case into at most one of the three groups. With both failed checks and an error it
    // counts as an error only, so the groups never add up to more than Tests.
    void Add(const FCaseResult& Case)
    {
        ++Tests;
        Failures += !Case.Failures.empty() && Case.Error.empty();
        Errors += !Case.Error.empty();
        Skipped += Case.Passed() && Case.Skipped.has_value();
    }
    void Write(std::ostream& Xml) const
    {
        Xml << " tests=\"" << Tests << "\" failures=\"" << Failures << "\" errors=\"" << Errors
            << "\" skipped=\"" << Skipped << "\"";
    }
};

// Writes one testcase element. It tests error, failure and skip in the same order of precedence as
// FJUnitCounts::Add, so the elements agree with the totals; change both together.
void WriteJUnitCase(std::ostream& Xml, const FFileRun& Run, const FString& Class, const FCaseResult& Case)
{
    Xml << "    <testcase classname=\"" << XmlText(Class) << "\" name=\"" << XmlText(Case.Name)
        << "\" file=\"" << XmlText(Run.File) << "\"";
    if (Case.Line > 0)
    {
        Xml << " line=\"" << Case.Line << "\"";
    }
    Xml << " time=\"" << Seconds(Case.Seconds) << "\"";
    if (Case.Passed() && !Case.Skipped)
    {
        Xml << "/>\n";
        return;
    }
    Xml << ">\n";
    if (!Case.Error.empty())
    {
        // The attribute gets only the first line, and the element's text carries the whole error
        // with its traceback.
        const FString First = Case.Error.substr(0, Case.Error.find('\n'));
        Xml << "      <error type=\"" << XmlText(Case.ErrorType) << "\" message=\"" << XmlText(First) << "\">"
            << XmlText(Case.Error) << "</error>\n";
    }
    else if (!Case.Failures.empty())
    {
        FString All;
        for (const FString& Failure : Case.Failures)
        {
            All += Failure + "\n";
        }
        Xml << "      <failure type=\"expectation\" message=\"" << XmlText(Case.Failures.front()) << "\">"
            << XmlText(All) << "</failure>\n";
    }
    else
    {
        // Reached only by a case that passed, and the early return above has taken those without a
        // reason, so Skipped holds a value here.
        Xml << "      <skipped message=\"" << XmlText(*Case.Skipped) << "\"/>\n";
    }
    Xml << "    </testcase>\n";
}

// Builds the whole document in memory and then writes it in one go. The totals are counted first
// because they are attributes of the root element, which precedes the suites.
bool WriteJUnit(const FString& Path, const std::vector<FFileRun>& Runs)
{
    FJUnitCounts All;
    for (const FFileRun& Run : Runs)
    {
        for (const FCaseResult& Case : Run.Cases)
        {
            All.Add(Case);
        }
    }
    std::ostringstream Xml;
    Xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"umbrix test\"";
    All.Write(Xml);
    Xml << ">\n";
    for (const FFileRun& Run : Runs)
    {
        FJUnitCounts File;
        for (const FCaseResult& Case : Run.Cases)
        {
            File.Add(Case);
        }
        const FString Class = ClassName(Run.File);
        Xml << "  <testsuite name=\"" << XmlText(Class) << "\"";
        File.Write(Xml);
        Xml << " time=\"" << Seconds(Run.Seconds) << "\" timestamp=\"" << Run.Timestamp << "\" file=\""
            << XmlText(Run.File) << "\">\n";
        for (const FCaseResult& Case : Run.Cases)
        {
            WriteJUnitCase(Xml, Run, Class, Case);
        }
        Xml << "    <system-out>" << XmlText(Run.Output) << "</system-out>\n  </testsuite>\n";
    }
    Xml << "</testsuites>\n";
    std::error_code Ignored;
    // The path is empty for a bare file name, which needs no folder. An error is ignored here
    // because opening the file below then fails and is reported.
    if (const fs::path Folder = fs::path(Path).parent_path(); !Folder.empty())
    {
        fs::create_directories(Folder, Ignored);
    }
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Xml.str();
    // Closed before the check, so that a failure while flushing the last buffer, such as a full
    // disk, shows in the stream's state.
    Out.close();
    if (!Out)
    {
        std::cerr << "umbrix test: " << Path << ": cannot write the JUnit file\n";
        return false;
    }
    return true;
}
} // namespace

namespace
{
// The first line at which two texts differ (1-based), or 0 when they are the same.
size_t FirstDifferentLine(const FString& A, const FString& B)
{
    if (A == B)
    {
        return 0;
    }
    // Compares only up to the shorter length, which keeps the iterator into B in range. If one
    // text is a prefix of the other, Common is that shorter length.
    const size_t Common = static_cast<size_t>(
        std::mismatch(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(std::min(A.size(), B.size())),
                      B.begin())
            .first -
        A.begin());
    return static_cast<size_t>(std::count(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(Common), '\n')) +
           1;
}

// A recorded session as one case, "replay": it replays headless as `umbrix play --input` does,
// on the level beside it of the same name (NAME.json; else the embedded default level), and
// passes when the play ends well and, when NAME.csv is beside it, its trace is that file's,
// byte for byte.
void RunSessionCase(const FString& File, const fs::path& Folder, std::ofstream& Results)
{
    const FString Name = "replay";
    // Written before the replay, so that a crash or a timeout during it is charged to this case.
    WriteRecord(Results, {{"started", true}, {"name", Name}, {"line", 1}});
    const fs::path Session(File);
    FPlayCommandOptions Play;
    Play.InputPath = File;
    Play.bQuiet = true;
    std::error_code Error;
    if (fs::path Level = fs::path(Session).replace_extension(".json"); fs::is_regular_file(Level, Error))
    {
        Play.LevelFile = Level.string();
    }
    const fs::path Expected = fs::path(Session).replace_extension(".csv");
    const bool bCompare = fs::is_regular_file(Expected, Error);
    // A trace is recorded only when there is one to compare with, and into the scratch folder, so
    // the expected file is not touched.
    if (bCompare)
    {
        Play.TracePath = (Folder / "replay.csv").string();
    }
    const FClock::time_point Start = FClock::now();
    const int Status = RunPlayCommand(Play);
    std::vector<FString> Failures;
    FJson Record = {{"name", Name}, {"line", 1}};
    // A replay that did not end well is reported by its status alone; its trace is not compared.
    if (Status != 0)
    {
        Record["error"] = "the replay ended with status " + std::to_string(Status) + " (its output below)";
    }
    else if (bCompare)
    {
        if (const size_t Line = FirstDifferentLine(ReadWholeFile(Expected), ReadWholeFile(Play.TracePath));
            Line != 0)
        {
            Failures.push_back(File + ": the replay's trace differs from " + Expected.string() + " at line " +
                               std::to_string(Line));
        }
    }
    Record["failures"] = Failures;
    Record["seconds"] = std::chrono::duration<double>(FClock::now() - Start).count();
    WriteRecord(Results, Record);
}
} // namespace

// Body of the worker process. Returns 0 also when cases failed, because the verdicts travel in the
// records; other values mean that the results file could not be opened or that Ctrl-C stopped a
// case.
int RunTestWorker(const FString& File, const FString& ResultsPath, const FTestSelection& Selection)
{
    InstallInterruptHandler();
    std::ofstream Results(ResultsPath, std::ios::trunc);
    if (!Results)
    {
        std::cerr << "umbrix test-worker: " << ResultsPath << ": cannot write the results\n";
        return 1;
    }
    const FShard Shard = ParseShard(Selection.Shard).value_or(FShard{});
    const FString Class = ClassName(File);
    if (IsSessionFile(File))
    {
        // The name must stay the same as in RunSessionCase, or listing, filtering and running
        // would disagree.
        if (InShard(Shard, Class, "replay") && FilterSelects(Selection.Filter, Class + ".replay", "replay"))
        {
            if (Selection.bList)
            {
                WriteRecord(Results, {{"name", "replay"}, {"line", 1}});
            }
            else
            {
                RunSessionCase(File, fs::path(ResultsPath).parent_path(), Results);
            }
        }
        WriteRecord(Results, {{"finished", true}});
        return 0;
    }
    {
        // The order of these locals matters: they are destroyed in reverse, so the levels go
        // before the state that holds their worlds, and the warning sink goes before the state it
        // refers to.
        FScriptState State;
        const Diagnostics::FScopedSink Warnings(MakeScriptWarningSink(State, "umbrix test"));
        const FScopedScriptLevels Levels;
        lua_State* L = State.GetLuaState();
        FCaseRun Run;
        InstallTestFunctions(L, Run);

        // Runs the top level of the file, which declares the cases; the case functions are called
        // further down.
        const FScriptRunResult Loaded = State.RunFile(File);
        if (!Loaded)
        {
            // The file itself fails, in its own shard.
            if (InShard(Shard, Class, {}))
            {
                const FError& Error = Loaded.GetError();
                WriteRecord(Results, {{"name", File},
                                      {"errorType", "load"},
                                      {"error", Error.Kind == EErrorKind::Interrupted ? "interrupted"
                                                                                      : Error.Message}});
            }
            // A failed load is an orderly end for the process. Without this record FinishFile
            // would add a second failure for the same file.
            WriteRecord(Results, {{"finished", true}});
            return 0;
        }
        lua_getfield(L, LUA_REGISTRYINDEX, CasesKey);
        const lua_Integer Count = luaL_len(L, -1);
        lua_pop(L, 1);
        if (Count == 0 && InShard(Shard, Class, {}))
        {
            WriteRecord(Results,
                        {{"name", File},
                         {"errorType", "load"},
                         {"error", "the file declares no test case (test(name, function() ... end))"}});
        }
        for (lua_Integer I = 1; I <= Count; ++I)
        {
            // The pushes add up as table, entry, name, line and function. lua_setglobal takes the
            // function, and the pop of 4 clears the rest, so each round leaves the stack as it
            // found it.
            lua_getfield(L, LUA_REGISTRYINDEX, CasesKey);
            lua_rawgeti(L, -1, I);
            lua_rawgeti(L, -1, 1);
            const FString Name = lua_tostring(L, -1);
            lua_rawgeti(L, -2, 3);
            const int Line = static_cast<int>(lua_tointeger(L, -1));
            lua_rawgeti(L, -3, 2);
            // RunString takes source text, so the function is handed to it through a global that
            // the text calls.
            lua_setglobal(L, "_UMBRIX_TEST_CASE");
            lua_pop(L, 4);
            if (!InShard(Shard, Class, Name) || !FilterSelects(Selection.Filter, Class + "." + Name, Name))
            {
                continue;
            }
            if (Selection.bList)
            {
                WriteRecord(Results, {{"name", Name}, {"line", Line}});
                continue;
            }
            WriteRecord(Results, {{"started", true}, {"name", Name}, {"line", Line}});

            // Each selected case starts in a new world. The Lua state is shared by the file's
            // cases, though, so globals and file-level locals changed by one case are seen by the
            // next.
            ScriptWorld::NewWorld(State);
            Run.bInCase = true;
            Run.Failures.clear();
            Run.Skipped.reset();
            const FClock::time_point Start = FClock::now();
            const FScriptRunResult Ran = State.RunString("return _UMBRIX_TEST_CASE()", "=test case");
            // Cleared as soon as the call is back, whether it returned or raised.
            Run.bInCase = false;
            FJson Record = {{"name", Name},
                            {"line", Line},
                            {"failures", Run.Failures},
                            {"seconds", std::chrono::duration<double>(FClock::now() - Start).count()}};
            if (Run.Skipped)
            {
                // skip() ended the case: its raise is no error.
                Record["skipped"] = *Run.Skipped;
            }
            else if (!Ran)
            {
                const FError& Error = Ran.GetError();
                Record["error"] =
                    Error.Kind == EErrorKind::Interrupted ? FString("interrupted") : Error.Message;
            }
            WriteRecord(Results, Record);
            // Checked after the record is written, because FinishFile recognises a stop by Ctrl-C
            // from a last case whose error is "interrupted".
            if (FScriptState::IsInterruptRequested())
            {
                return InterruptedExitStatus;
            }
        }
        lua_pushnil(L);
        lua_setglobal(L, "_UMBRIX_TEST_CASE");
    }
    // Written after the block has torn down the levels and the script state, so a crash during
    // that teardown leaves no such record and is reported as a failure.
    WriteRecord(Results, {{"finished", true}});
    return 0;
}

// Returns 0 when no case failed, 1 for a failed case, an unwritable JUnit file or no temporary
// folder, 2 for bad arguments, and InterruptedExitStatus after Ctrl-C.
int RunTestCommand(const FTestCommandOptions& Options)
{
    std::vector<FString> Files;
    if (!CollectFiles(Options.Paths, Files))
    {
        return 2;
    }
    if (Options.Jobs < 1)
    {
        std::cerr << "umbrix: test: -j expects a number of files to run at once, at least 1\n";
        return 2;
    }
    // The negated comparison also refuses NaN, and isfinite refuses infinity.
    if (!(Options.TimeoutSeconds > 0.0) || !std::isfinite(Options.TimeoutSeconds))
    {
        std::cerr << "umbrix: test: --timeout expects a number of seconds greater than 0\n";
        return 2;
    }
    // A copy, since the shard may be filled in below. An explicit --shard takes precedence over
    // the environment.
    FTestSelection Selection = Options.Selection;
    if (Selection.Shard.empty())
    {
        // GoogleTest's sharding variables, as CI farms set them for each job.
        const char* Index = std::getenv("GTEST_SHARD_INDEX");
        const char* Total = std::getenv("GTEST_TOTAL_SHARDS");
        if (Index != nullptr && Total != nullptr)
        {
            // Index "1" and total "4" give "1/4", which then passes the same check as the option.
            Selection.Shard = FString(Index) + "/" + Total;
        }
    }
    if (!Selection.Shard.empty())
    {
        if (!ParseShard(Selection.Shard))
        {
            std::cerr << "umbrix: test: --shard expects I/N with 0 <= I < N, got " << Selection.Shard << "\n";
            return 2;
        }
        // The runner's word that it shards, as GoogleTest gives it.
        if (const char* Status = std::getenv("GTEST_SHARD_STATUS_FILE"); Status != nullptr && *Status != '\0')
        {
            // Opening and closing the file is the whole signal: it has to exist, and nothing is
            // written to it.
            std::ofstream{Status};
        }
    }
    FString TempPattern = (fs::temp_directory_path() / "umbrix-test-XXXXXX").string();
    if (const int Error = OS::MakeUniqueFolder(TempPattern); Error != 0)
    {
        std::cerr << "umbrix test: cannot make a temporary folder in " << fs::temp_directory_path() << ": "
                  << std::strerror(Error) << "\n";
        return 1;
    }
    const fs::path Root = TempPattern;
    const fs::path Self = SelfExecutable();

    // Sized once and not resized afterwards, because participants keep pointers to its elements
    // while they run.
    std::vector<FFileRun> Runs(Files.size());
    for (size_t I = 0; I < Files.size(); ++I)
    {
        Runs[I].File = Files[I];
        // Named by position and not by file name, so files of the same name in different folders
        // do not share a folder.
        Runs[I].Folder = Root / std::to_string(I);
    }
    // Each of the pool's participants takes the next file, starts its process and waits for it
    // to end, for its timeout or for Ctrl-C; files are printed in order as they finish. Ctrl-C:
    // the running files are told (a terminal tells them too) and waited for, the others are not
    // started.
    InstallInterruptHandler();
    // Guards bInterrupted, both counters and the bDone flags while the pool is running.
    std::mutex Mutex;
    bool bInterrupted = false;
    size_t NextToStart = 0;
    size_t NextToPrint = 0;
    // Prints the unbroken row of finished files from NextToPrint on; in the pool it must be called
    // with Mutex held. If files 1 and 2 end before file 0, nothing appears until file 0 is done,
    // and then all three do.
    const auto PrintFinished = [&]
    {
        while (NextToPrint < Runs.size() && Runs[NextToPrint].bDone)
        {
            const FFileRun& Done = Runs[NextToPrint++];
            Selection.bList ? ListFile(Done) : PrintFile(Done);
        }
    };
    const auto RunFiles = [&](int32, int32)
    {
        for (;;)
        {
            FFileRun* Run = nullptr;
            {
                std::lock_guard Lock(Mutex);
                bInterrupted = bInterrupted || FScriptState::IsInterruptRequested();
                if (bInterrupted || NextToStart == Runs.size())
                {
                    return;
                }
                // Taken under the lock, so no two participants get the same file. The process is
                // started and waited for outside it, which lets the others carry on.
                Run = &Runs[NextToStart++];
            }
            if (StartFile(*Run, Self, Selection))
            {
                bool bTold = false;
                for (;;)
                {
                    // Worked out anew each round, so being told of Ctrl-C does not give the file
                    // fresh time.
                    const double Left = Options.TimeoutSeconds -
                                        std::chrono::duration<double>(FClock::now() - Run->Started).count();
                    // After a timeout the wait is only for the killed process to end, hence the
                    // very long limit. Once the process has been told of Ctrl-C the flag is no
                    // longer passed, because it stays raised and would end each wait at once.
                    const OS::FChildWait Wait = OS::WaitForChild(Run->Pid, Run->bTimedOut ? 1e9 : Left,
                                                                 bTold ? nullptr : &InterruptFlag());
                    if (Wait.Outcome == OS::FChildWait::EOutcome::Ended)
                    {
                        FinishFile(*Run, Wait, Options.TimeoutSeconds);
                        break;
                    }
                    if (Wait.Outcome == OS::FChildWait::EOutcome::TimedOut)
                    {
                        Run->bTimedOut = true;
                        // The loop goes on after the kill: the next wait collects the ended
                        // process, and FinishFile then reads what it had written.
                        OS::SendSignal(Run->Pid, OS::ESignal::Kill);
                    }
                    else
                    {
                        bTold = true;
                        OS::SendSignal(Run->Pid, OS::ESignal::Interrupt);
                    }
                }
            }
            std::lock_guard Lock(Mutex);
            // Set for a file that could not be started too; otherwise printing would stall at it.
            Run->bDone = true;
            PrintFinished();
        }
    };
    // No more participants than files. The code below uses Runs without the lock, so it relies on
    // Run coming back only after the participants have returned.
    FWorkerPool::Process().Run(
        static_cast<int32>(std::min<size_t>(static_cast<size_t>(Options.Jobs), Runs.size())), RunFiles);
    bInterrupted = bInterrupted || FScriptState::IsInterruptRequested();
    // Files that were never started count as done, so that finished files behind them are still
    // printed.
    for (; NextToStart < Runs.size(); ++NextToStart)
    {
        Runs[NextToStart].bDone = true;
    }
    PrintFinished();
    std::error_code Ignored;
    // Removed only now, when FinishFile has read the logs and results into Runs.
    fs::remove_all(Root, Ignored);
    // An interrupted run ends without totals and without a JUnit file, since its results are
    // incomplete.
    if (bInterrupted)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "umbrix test: interrupted\n");
        return InterruptedExitStatus;
    }

    if (Selection.bList)
    {
        std::fflush(stdout);
        return 0;
    }
    size_t Passed = 0, Failed = 0, Skipped = 0;
    for (const FFileRun& Run : Runs)
    {
        for (const FCaseResult& Case : Run.Cases)
        {
            // The conditional picks which counter to increment. A failure is tested first, so a
            // case that both failed and skipped counts as failed.
            ++(!Case.Passed() ? Failed : Case.Skipped ? Skipped : Passed);
        }
    }
    if (Skipped == 0)
    {
        std::printf("%zu passed, %zu failed\n", Passed, Failed);
    }
    else
    {
        std::printf("%zu passed, %zu failed, %zu skipped\n", Passed, Failed, Skipped);
    }
    std::fflush(stdout);
    // Only a note on standard error: an empty selection has no failures, so the exit status stays
    // 0.
    if (Passed + Failed + Skipped == 0 && !Selection.Filter.empty())
    {
        std::fprintf(stderr, "umbrix test: no case matches --filter %s\n", Selection.Filter.c_str());
    }
    // Written after the summary, and a failure to write it makes the run return 1 even if the
    // cases passed.
    if (!Options.JUnitPath.empty() && !WriteJUnit(Options.JUnitPath, Runs))
    {
        return 1;
    }
    return Failed == 0 ? 0 : 1;
}
} // namespace Runner
