#include "Runner/TestCommand.h"

#include "Engine/Core/Utf8.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/ScriptWorld/ScriptWorldLibrary.h"
#include "Runner/Interrupt.h"
#include "Runner/ScriptCommand.h"
#include "Runner/ScriptWarnings.h"

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

extern char** environ;

namespace Runner
{
namespace
{
namespace fs = std::filesystem;
using FJson = nlohmann::json;
using FClock = std::chrono::steady_clock;

constexpr const char* TestFileSuffix = "_test.lua";

// ---------------------------------------------------------------------------------------------
// Inside the worker: test(), expect(), expect_near()

struct FCaseRun
{
    bool bInCase = false;
    std::vector<FString> Failures;
};

// The registry key of the table of declared cases ({ {name, function}, ... }).
constexpr const char* CasesKey = "umbrix.test.cases";

FCaseRun& CaseRun(lua_State* L)
{
    return *static_cast<FCaseRun*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// "FILE:LINE: " of the script line that called the running C function.
FString CallerLocation(lua_State* L)
{
    luaL_where(L, 1);
    FString Where = lua_tostring(L, -1);
    lua_pop(L, 1);
    return Where;
}

// The optional message argument at Index, as text ("" when absent).
FString MessageArgument(lua_State* L, int Index)
{
    if (lua_isnoneornil(L, Index))
    {
        return {};
    }
    size_t Length = 0;
    const char* Text = luaL_tolstring(L, Index, &Length);
    FString Message(Text, Length);
    lua_pop(L, 1);
    return Message;
}

int DeclareTest(lua_State* L)
{
    if (CaseRun(L).bInCase)
    {
        return luaL_error(L, "test() inside a test case: declare cases at the top level of the file");
    }
    const char* Name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_getfield(L, LUA_REGISTRYINDEX, CasesKey);
    const lua_Integer Count = luaL_len(L, -1);
    for (lua_Integer I = 1; I <= Count; ++I)
    {
        lua_rawgeti(L, -1, I);
        lua_rawgeti(L, -1, 1);
        const bool bSame = std::string_view(lua_tostring(L, -1)) == Name;
        lua_pop(L, 2);
        if (bSame)
        {
            return luaL_error(L, "a test case named '%s' is declared twice", Name);
        }
    }
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, 2);
    lua_rawseti(L, -2, Count + 1);
    return 0;
}

bool CheckInCase(lua_State* L, const char* Function)
{
    if (!CaseRun(L).bInCase)
    {
        luaL_error(L, "%s() outside a test case: call it inside test(name, function() ... end)", Function);
        return false;
    }
    return true;
}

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

FString Number(lua_Number Value)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof(Buffer), "%.9g", static_cast<double>(Value));
    return Buffer;
}

int ExpectNear(lua_State* L)
{
    CheckInCase(L, "expect_near");
    const lua_Number A = luaL_checknumber(L, 1);
    const lua_Number B = luaL_checknumber(L, 2);
    const lua_Number Epsilon = luaL_checknumber(L, 3);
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

void InstallTestFunctions(lua_State* L, FCaseRun& Run)
{
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, CasesKey);
    for (const auto& [Name, Function] : {std::pair{"test", &DeclareTest}, std::pair{"expect", &Expect},
                                         std::pair{"expect_near", &ExpectNear}})
    {
        lua_pushlightuserdata(L, &Run);
        lua_pushcclosure(L, Function, 1);
        lua_setglobal(L, Name);
    }
}

// One result line of the worker.
void WriteRecord(std::ofstream& Out, const FJson& Record)
{
    Out << Record.dump(-1, ' ', false, FJson::error_handler_t::replace) << '\n';
    Out.flush();
}

// ---------------------------------------------------------------------------------------------
// In the parent: files, processes, results

struct FCaseResult
{
    FString Name;
    std::vector<FString> Failures;
    FString Error;
    double Seconds = 0.0;
    bool Passed() const { return Failures.empty() && Error.empty(); }
};

struct FFileRun
{
    FString File;
    fs::path Folder;
    pid_t Pid = -1;
    FClock::time_point Started;
    bool bTimedOut = false;
    bool bDone = false;
    std::vector<FCaseResult> Cases;
    FString Output;
    double Seconds = 0.0;
};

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
                if (It->is_regular_file(Error) && Name.ends_with(TestFileSuffix))
                {
                    Found.push_back(It->path().string());
                }
            }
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
        std::cerr << "umbrix: test: no *" << TestFileSuffix << " file in the given folders\n";
        return false;
    }
    return true;
}

fs::path SelfExecutable()
{
    std::error_code Error;
    const fs::path Self = fs::read_symlink("/proc/self/exe", Error);
    return Error ? fs::path("umbrix") : Self;
}

bool StartFile(FFileRun& Run, const fs::path& Self)
{
    fs::create_directories(Run.Folder / "config");
    const FString ConfigHome = "XDG_CONFIG_HOME=" + (Run.Folder / "config").string();
    std::vector<char*> Environment;
    for (char** Entry = environ; *Entry != nullptr; ++Entry)
    {
        if (!std::string_view(*Entry).starts_with("XDG_CONFIG_HOME="))
        {
            Environment.push_back(*Entry);
        }
    }
    Environment.push_back(const_cast<char*>(ConfigHome.c_str()));
    Environment.push_back(nullptr);

    const FString Program = Self.string();
    const FString Results = (Run.Folder / "results.jsonl").string();
    const FString Output = (Run.Folder / "output.log").string();
    std::vector<FString> Args = {Program, "test-worker", Run.File, Results};
    std::vector<char*> Argv;
    for (FString& Arg : Args)
    {
        Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int Status =
        posix_spawn(&Run.Pid, Program.c_str(), &Actions, nullptr, Argv.data(), Environment.data());
    posix_spawn_file_actions_destroy(&Actions);
    Run.Started = FClock::now();
    if (Status != 0)
    {
        Run.Pid = -1;
        Run.Cases.push_back(
            {Run.File, {}, "cannot start the test process: " + FString(std::strerror(Status))});
        return false;
    }
    return true;
}

FString ReadWholeFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Reads the worker's results once its process has ended with WaitStatus.
void FinishFile(FFileRun& Run, int WaitStatus)
{
    Run.Seconds = std::chrono::duration<double>(FClock::now() - Run.Started).count();
    Run.Output = ReadWholeFile(Run.Folder / "output.log");
    std::ifstream In(Run.Folder / "results.jsonl");
    bool bFinished = false;
    for (FString Line; std::getline(In, Line);)
    {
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
        Case.Error = Record.value("error", FString());
        Case.Seconds = Record.value("seconds", 0.0);
        for (const FJson& Failure : Record.value("failures", FJson::array()))
        {
            Case.Failures.push_back(Failure.get<FString>());
        }
        Run.Cases.push_back(std::move(Case));
    }
    if (bFinished && WIFEXITED(WaitStatus) && WEXITSTATUS(WaitStatus) == 0)
    {
        return;
    }
    const bool bStoppedByCtrlC = WIFEXITED(WaitStatus) && WEXITSTATUS(WaitStatus) == InterruptedExitStatus &&
                                 !Run.Cases.empty() && Run.Cases.back().Error == "interrupted";
    if (bStoppedByCtrlC)
    {
        return;
    }
    FString Why;
    if (Run.bTimedOut)
    {
        Why = "timed out: the test process was stopped";
    }
    else if (WIFSIGNALED(WaitStatus))
    {
        Why = "the test process was killed by signal " + std::to_string(WTERMSIG(WaitStatus)) + " (" +
              strsignal(WTERMSIG(WaitStatus)) + ")";
    }
    else
    {
        Why = "the test process ended with status " + std::to_string(WEXITSTATUS(WaitStatus)) +
              " before its cases finished (os.exit?)";
    }
    Run.Cases.push_back({Run.File, {}, Why});
}

void PrintFile(const FFileRun& Run)
{
    for (const FCaseResult& Case : Run.Cases)
    {
        const bool bFileItself = Case.Name == Run.File;
        std::printf("%s  %s%s%s\n", Case.Passed() ? "PASS" : "FAIL", Run.File.c_str(),
                    bFileItself ? "" : ": ", bFileItself ? "" : Case.Name.c_str());
        for (const FString& Failure : Case.Failures)
        {
            std::printf("      %s\n", Failure.c_str());
        }
        if (!Case.Error.empty())
        {
            std::istringstream Lines(Case.Error);
            for (FString Line; std::getline(Lines, Line);)
            {
                std::printf("      %s\n", Line.c_str());
            }
        }
    }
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

bool WriteJUnit(const FString& Path, const std::vector<FFileRun>& Runs)
{
    size_t Tests = 0, Failures = 0, Errors = 0;
    for (const FFileRun& Run : Runs)
    {
        for (const FCaseResult& Case : Run.Cases)
        {
            ++Tests;
            Failures += !Case.Failures.empty() && Case.Error.empty();
            Errors += !Case.Error.empty();
        }
    }
    std::ostringstream Xml;
    Xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"umbrix test\" tests=\"" << Tests << "\" failures=\"" << Failures
        << "\" errors=\"" << Errors << "\">\n";
    for (const FFileRun& Run : Runs)
    {
        size_t FileFailures = 0, FileErrors = 0;
        for (const FCaseResult& Case : Run.Cases)
        {
            FileFailures += !Case.Failures.empty() && Case.Error.empty();
            FileErrors += !Case.Error.empty();
        }
        Xml << "  <testsuite name=\"" << XmlText(Run.File) << "\" tests=\"" << Run.Cases.size()
            << "\" failures=\"" << FileFailures << "\" errors=\"" << FileErrors << "\" time=\""
            << Seconds(Run.Seconds) << "\">\n";
        for (const FCaseResult& Case : Run.Cases)
        {
            Xml << "    <testcase classname=\"" << XmlText(Run.File) << "\" name=\"" << XmlText(Case.Name)
                << "\" time=\"" << Seconds(Case.Seconds) << "\"";
            if (Case.Passed())
            {
                Xml << "/>\n";
                continue;
            }
            Xml << ">\n";
            if (!Case.Error.empty())
            {
                const FString First = Case.Error.substr(0, Case.Error.find('\n'));
                Xml << "      <error message=\"" << XmlText(First) << "\">" << XmlText(Case.Error)
                    << "</error>\n";
            }
            else
            {
                FString All;
                for (const FString& Failure : Case.Failures)
                {
                    All += Failure + "\n";
                }
                Xml << "      <failure message=\"" << XmlText(Case.Failures.front()) << "\">" << XmlText(All)
                    << "</failure>\n";
            }
            Xml << "    </testcase>\n";
        }
        Xml << "    <system-out>" << XmlText(Run.Output) << "</system-out>\n  </testsuite>\n";
    }
    Xml << "</testsuites>\n";
    std::error_code Ignored;
    if (const fs::path Folder = fs::path(Path).parent_path(); !Folder.empty())
    {
        fs::create_directories(Folder, Ignored);
    }
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Xml.str();
    Out.close();
    if (!Out)
    {
        std::cerr << "umbrix test: " << Path << ": cannot write the JUnit file\n";
        return false;
    }
    return true;
}
} // namespace

int RunTestWorker(const FString& File, const FString& ResultsPath)
{
    InstallInterruptHandler();
    std::ofstream Results(ResultsPath, std::ios::trunc);
    if (!Results)
    {
        std::cerr << "umbrix test-worker: " << ResultsPath << ": cannot write the results\n";
        return 1;
    }
    {
        FScriptState State;
        const Diagnostics::FScopedSink Warnings(MakeScriptWarningSink(State, "umbrix test"));
        const FScopedScriptLevels Levels;
        lua_State* L = State.GetLuaState();
        FCaseRun Run;
        InstallTestFunctions(L, Run);

        const FScriptRunResult Loaded = State.RunFile(File);
        if (!Loaded)
        {
            const FError& Error = Loaded.GetError();
            WriteRecord(Results,
                        {{"name", File},
                         {"error", Error.Kind == EErrorKind::Interrupted ? "interrupted" : Error.Message}});
            WriteRecord(Results, {{"finished", true}});
            return 0;
        }
        lua_getfield(L, LUA_REGISTRYINDEX, CasesKey);
        const lua_Integer Count = luaL_len(L, -1);
        lua_pop(L, 1);
        if (Count == 0)
        {
            WriteRecord(Results,
                        {{"name", File},
                         {"error", "the file declares no test case (test(name, function() ... end))"}});
        }
        for (lua_Integer I = 1; I <= Count; ++I)
        {
            lua_getfield(L, LUA_REGISTRYINDEX, CasesKey);
            lua_rawgeti(L, -1, I);
            lua_rawgeti(L, -1, 1);
            const FString Name = lua_tostring(L, -1);
            lua_rawgeti(L, -2, 2);
            lua_setglobal(L, "_UMBRIX_TEST_CASE");
            lua_pop(L, 3);

            ScriptWorld::NewWorld(State);
            Run.bInCase = true;
            Run.Failures.clear();
            const FClock::time_point Start = FClock::now();
            const FScriptRunResult Ran = State.RunString("return _UMBRIX_TEST_CASE()", "=test case");
            Run.bInCase = false;
            FJson Record = {{"name", Name},
                            {"failures", Run.Failures},
                            {"seconds", std::chrono::duration<double>(FClock::now() - Start).count()}};
            if (!Ran)
            {
                const FError& Error = Ran.GetError();
                Record["error"] =
                    Error.Kind == EErrorKind::Interrupted ? FString("interrupted") : Error.Message;
            }
            WriteRecord(Results, Record);
            if (FScriptState::IsInterruptRequested())
            {
                return InterruptedExitStatus;
            }
        }
        lua_pushnil(L);
        lua_setglobal(L, "_UMBRIX_TEST_CASE");
    }
    WriteRecord(Results, {{"finished", true}});
    return 0;
}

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
    FString TempPattern = (fs::temp_directory_path() / "umbrix-test-XXXXXX").string();
    if (mkdtemp(TempPattern.data()) == nullptr)
    {
        std::cerr << "umbrix test: cannot make a temporary folder in " << fs::temp_directory_path() << "\n";
        return 1;
    }
    const fs::path Root = TempPattern;
    const fs::path Self = SelfExecutable();

    std::vector<FFileRun> Runs(Files.size());
    for (size_t I = 0; I < Files.size(); ++I)
    {
        Runs[I].File = Files[I];
        Runs[I].Folder = Root / std::to_string(I);
    }
    // Ctrl-C: the running files are told (a terminal tells them too) and waited for, the others
    // are not started.
    InstallInterruptHandler();
    bool bInterrupted = false;
    size_t NextToStart = 0;
    size_t NextToPrint = 0;
    size_t Running = 0;
    while (NextToPrint < Runs.size())
    {
        if (!bInterrupted && FScriptState::IsInterruptRequested())
        {
            bInterrupted = true;
            for (FFileRun& Run : Runs)
            {
                if (Run.Pid > 0 && !Run.bDone)
                {
                    kill(Run.Pid, SIGINT);
                }
            }
            for (; NextToStart < Runs.size(); ++NextToStart)
            {
                Runs[NextToStart].bDone = true;
            }
        }
        while (Running < static_cast<size_t>(Options.Jobs) && NextToStart < Runs.size())
        {
            FFileRun& Run = Runs[NextToStart++];
            if (StartFile(Run, Self))
            {
                ++Running;
            }
            else
            {
                Run.bDone = true;
            }
        }
        int WaitStatus = 0;
        const pid_t Ended = waitpid(-1, &WaitStatus, WNOHANG);
        if (Ended > 0)
        {
            for (FFileRun& Run : Runs)
            {
                if (Run.Pid == Ended && !Run.bDone)
                {
                    FinishFile(Run, WaitStatus);
                    Run.bDone = true;
                    --Running;
                }
            }
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const FClock::time_point Now = FClock::now();
        for (FFileRun& Run : Runs)
        {
            if (Run.Pid > 0 && !Run.bDone && !Run.bTimedOut &&
                std::chrono::duration<double>(Now - Run.Started).count() > Options.TimeoutSeconds)
            {
                Run.bTimedOut = true;
                kill(Run.Pid, SIGKILL);
            }
        }
        while (NextToPrint < Runs.size() && Runs[NextToPrint].bDone)
        {
            PrintFile(Runs[NextToPrint++]);
        }
    }
    std::error_code Ignored;
    fs::remove_all(Root, Ignored);
    if (bInterrupted)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "umbrix test: interrupted\n");
        return InterruptedExitStatus;
    }

    size_t Passed = 0, Failed = 0;
    for (const FFileRun& Run : Runs)
    {
        for (const FCaseResult& Case : Run.Cases)
        {
            ++(Case.Passed() ? Passed : Failed);
        }
    }
    std::printf("%zu passed, %zu failed\n", Passed, Failed);
    std::fflush(stdout);
    if (!Options.JUnitPath.empty() && !WriteJUnit(Options.JUnitPath, Runs))
    {
        return 1;
    }
    return Failed == 0 ? 0 : 1;
}
} // namespace Runner
