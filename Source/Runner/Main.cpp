// umbrix: plays levels headless, runs content scripts and shows the reflection registry.
//
// Command-line conventions: `umbrix [play options]` is `umbrix play [play options]`; a usage
// error prints "umbrix: <what>" and the help hint on standard error and exits with 2; --help and
// --version print to standard output and exit with 0. The exit statuses are listed in
// ExitStatusHelp (shown by --help) and in README.md.

#include "Engine/Core/NameSuggestion.h"
#include "Engine/Core/OS/Process.h"
#include "Engine/Object/Registry.h"
#include "Runner/ContentFolder.h"
#include "Runner/ExitStatus.h"
#include "Runner/PlayCommand.h"
#include "Runner/RegistryDump.h"
#include "Runner/ScriptCommand.h"
#include "Runner/TestCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string_view>

namespace
{
constexpr const char* ExitStatusHelp =
    "Exit status:\n"
    "  0    the command did its job\n"
    "  1    it failed: a bad level or script, missing shipped defaults, "
    "a file that could not be read or written (the message says which)\n"
    "  2    usage error: an unknown command or option, a bad option value\n"
    "  4    it ran to its end, but a save of the user's settings failed (the timeline and standard "
    "error say which)\n"
    "  130  stopped by Ctrl-C\n"
    "  N    umbrix script: the script called os.exit(N)\n";

// An option value that names a folder or file may not be empty: "" would silently mean a default.
const CLI::Validator NotEmpty([](std::string& Value)
                              { return Value.empty() ? std::string("must not be empty") : std::string(); },
                              "");

// For the counts and budgets parsed as unsigned numbers: CLI11 would wrap "-3" around to a huge
// count, which reads as "no limit".
const CLI::Validator
    NotNegative([](std::string& Value)
                { return Value.starts_with('-') ? std::string("must not be negative") : std::string(); },
                "");

// Options of every command that reads content.
void AddContentOptions(CLI::App& Command, std::optional<FString>& ContentDir)
{
    Command
        .add_option_function<FString>(
            "--content-dir", [&ContentDir](const FString& Dir) { ContentDir = Dir; },
            "The content folder (shipped defaults, levels, scripts); default: $UMBRIX_CONTENT_DIR, else "
            "share/umbrix/Content beside the program's folder")
        ->check(NotEmpty);
}

// The options of `umbrix play`, given both to the play command and to `umbrix` itself (whose
// default job is play). A new play option goes here, once.
void AddPlayOptions(CLI::App& Command, Runner::FPlayCommandOptions& Play, std::optional<FString>& ContentDir)
{
    Command.add_option("--seconds", Play.Seconds, "Seconds to play (paused ones included)")
        ->capture_default_str()
        ->each([&Play](const std::string&) { Play.bSecondsGiven = true; });
    Command.add_option("--dt", Play.DeltaSeconds, "The fixed time step in seconds")->capture_default_str();
    Command
        .add_option("--trace", Play.TracePath,
                    "Write the per-frame state of every actor as CSV (units below)")
        ->check(NotEmpty);
    Command
        .add_option("--audio-out", Play.AudioOutPath,
                    "Render the mix offline into a WAV file (48 kHz float stereo, 48000 x DT frames a frame)")
        ->check(NotEmpty);
    Command
        .add_option_function<FString>(
            "--config-dir", [&Play](const FString& Dir) { Play.ConfigDir = Dir; },
            "Read and write the user's ini files in DIR (default: $XDG_CONFIG_HOME/umbrix or "
            "~/.config/umbrix; the embedded default level, played headless, uses a scratch folder "
            "removed at exit)")
        ->check(NotEmpty);
    Command.add_flag("-q,--quiet", Play.bQuiet, "Print only the summary (no timeline, no progress)");
    Command
        .add_option("--script-budget", Play.ScriptLimits.InstructionBudget,
                    "Lua instructions one call into a level script may run (0: no limit)")
        ->capture_default_str()
        ->check(NotNegative);
    Command
        .add_option_function<uint64>(
            "--script-memory",
            [&Play](const uint64& MiB) { Play.ScriptLimits.MemoryLimit = FScriptLimits::MiB(MiB); },
            "MiB a level's script state may hold (0: no limit)")
        ->default_str(std::to_string(Play.ScriptLimits.MemoryLimit >> 20))
        ->check(NotNegative);
    Command
        .add_option("--script-time", Play.ScriptLimits.TimeBudgetMs,
                    "Milliseconds one call into a level script may run, its engine calls (spawning, "
                    "ticking, building navigation) included (0: no limit)")
        ->capture_default_str()
        ->check(NotNegative);
    Command
        .add_option_function<uint64>(
            "--max-objects",
            [&Play](const uint64& Count)
            { Play.ScriptLimits.MaxWorldObjects = static_cast<int64>(std::min<uint64>(Count, INT64_MAX)); },
            "Actors, and static boxes, the world may hold when a level script adds one (0: no limit)")
        ->default_str(std::to_string(Play.ScriptLimits.MaxWorldObjects))
        ->check(NotNegative);
    Runner::AddPictureOptions(Command, Play);
    Runner::AddFrameOptions(Command, Play);
    Command.add_flag_function(
        "--no-nav-cache", [&Play](int64_t) { Play.bNavMeshCache = false; },
        "Build the navmeshes afresh instead of loading them from the navmesh cache");
    Command
        .add_option("--script", Play.ScriptFile,
                    "Run this Lua file as the level's script instead of the level's own")
        ->check(NotEmpty);
    AddContentOptions(Command, ContentDir);
    // The exit statuses under what the play options added (the units of the trace and pictures).
    Command.footer(Command.get_footer() + "\n\n" + ExitStatusHelp);
}

// The command named by the first argument, or empty when it names none (no argument, or an
// option first: umbrix's own play options). Every command's options are built before parsing
// (CLI11 makes each option's parser, checks and help text up front, a tenth of the start-up of a
// short command), so the play options, which are most of them, are built only where they can be
// given: umbrix's own when no command comes first, the play command's unless another one does.
constexpr std::string_view Commands[] = {"play", "registry", "script", "test"};

std::string_view FirstCommand(int argc, char** argv)
{
    if (argc < 2)
    {
        return {};
    }
    const std::string_view First = argv[1];
    if (First == "test-worker")
    {
        return First;
    }
    for (const std::string_view Command : Commands)
    {
        if (First == Command)
        {
            return Command;
        }
    }
    return {};
}

// What a numeric option expects, in its error when the value is not a number.
std::string_view Expected(std::string_view Option)
{
    static constexpr std::pair<std::string_view, std::string_view> Expectations[] = {
        {"--seconds", "a number of seconds"},
        {"--dt", "a time step in seconds"},
        {"--script-budget", "a number of Lua instructions"},
        {"--script-memory", "a number of MiB"},
        {"--script-time", "a number of milliseconds"},
        {"--max-objects", "a number of objects"},
        {"--jobs", "a number of files to run at once"},
        {"--timeout", "a number of seconds"},
    };
    for (const auto& [Name, What] : Expectations)
    {
        if (Name == Option)
        {
            return What;
        }
    }
    return "a number";
}

// The long and short names ("--seconds", "-q") of the options a command takes.
std::vector<FString> OptionNames(const CLI::App& Command)
{
    std::vector<FString> Names;
    for (const CLI::Option* Option : Command.get_options())
    {
        for (const std::string& Long : Option->get_lnames())
        {
            Names.push_back("--" + Long);
        }
        for (const std::string& Short : Option->get_snames())
        {
            Names.push_back("-" + Short);
        }
    }
    return Names;
}

// The arguments CLI11 did not take, in the order they were given. Its message lists them, but
// not in that order.
std::vector<std::string_view> UnexpectedArguments(std::string_view Message, int argc, char** argv)
{
    const size_t Colon = Message.find(": ");
    if (Colon == std::string_view::npos)
    {
        return {};
    }
    std::set<std::string_view> Listed;
    std::string_view Rest = Message.substr(Colon + 2);
    while (!Rest.empty())
    {
        const size_t Space = std::min(Rest.find(' '), Rest.size());
        Listed.insert(Rest.substr(0, Space));
        Rest.remove_prefix(std::min(Space + 1, Rest.size()));
    }
    std::vector<std::string_view> Arguments;
    for (int I = 1; I < argc; ++I)
    {
        if (Listed.count(argv[I]) != 0)
        {
            Arguments.emplace_back(argv[I]);
        }
    }
    return Arguments;
}

// A usage error in the product's words, with a suggestion where a name was mistyped. CLI11's own
// messages name its parser's notions ("Could not convert", "The following argument was not
// expected"); each kind the command line can raise is worded here once.
FString DescribeUsageError(const CLI::ParseError& Error, const CLI::App& Command, int argc, char** argv)
{
    const std::string_view Message = Error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&Error) != nullptr)
    {
        const std::vector<std::string_view> Unexpected = UnexpectedArguments(Message, argc, argv);
        // An unknown option first: an option misspelled is the likelier mistake than a value.
        const auto Option = std::find_if(Unexpected.begin(), Unexpected.end(),
                                         [](std::string_view A) { return A.size() > 1 && A[0] == '-'; });
        if (Option != Unexpected.end())
        {
            const FString Name(Option->substr(0, Option->find('=')));
            return "unknown option '" + Name + "'" + SuggestName(Name, OptionNames(Command));
        }
        if (!Unexpected.empty() && Unexpected.front() == argv[1])
        {
            const std::vector<FString> Known(std::begin(Commands), std::end(Commands));
            return "unknown command '" + FString(Unexpected.front()) + "'" + SuggestName(argv[1], Known);
        }
        if (!Unexpected.empty())
        {
            return "unexpected argument '" + FString(Unexpected.front()) + "'";
        }
    }
    constexpr std::string_view NotConverted = "Could not convert: ";
    if (dynamic_cast<const CLI::ConversionError*>(&Error) != nullptr && Message.starts_with(NotConverted))
    {
        // "Could not convert: --seconds = abc"
        const std::string_view Rest = Message.substr(NotConverted.size());
        const size_t Equals = Rest.find(" = ");
        if (Equals != std::string_view::npos)
        {
            const std::string_view Name = Rest.substr(0, Equals);
            // The value as it was given, at the end of the line.
            return FString(Name) + " expects " + FString(Expected(Name)) + ", got " +
                   FString(Rest.substr(Equals + 3));
        }
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&Error) != nullptr)
    {
        // "--seconds: At Most 1 required but received 2", "--seconds: 1 required NUMBER missing"
        const std::string_view Name = Message.substr(0, Message.find(':'));
        return Message.find("received") != std::string_view::npos ? FString(Name) + " may be given only once"
                                                                  : FString(Name) + " expects a value";
    }
    if (dynamic_cast<const CLI::RequiredError*>(&Error) != nullptr)
    {
        if (Message.starts_with("file "))
        {
            return "umbrix script expects a script file (FILE.lua, or - for standard input)";
        }
        if (Message.starts_with("paths "))
        {
            return "umbrix test expects test files or folders";
        }
    }
    return FString(Message);
}

int UsageError(const CLI::ParseError& Error, const CLI::App& Command, int argc, char** argv)
{
    std::fprintf(stderr, "umbrix: %s\nTry 'umbrix --help' for more information.\n",
                 DescribeUsageError(Error, Command, argc, argv).c_str());
    return Runner::UsageErrorExitStatus;
}

// Points the engine at the content folder; on failure the message and exit status 1.
bool UseContent(const std::optional<FString>& ContentDir)
{
    if (const TResult<void> Used = Runner::UseContentFolder(ContentDir); !Used)
    {
        std::fprintf(stderr, "umbrix: %s\n", Used.GetError().Message.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    CLI::App App{"umbrix: the UmbrixGame module on a headless engine (with no command: play the default "
                 "level; the play options work without the command too)"};
    App.require_subcommand(0, 1);
    App.set_version_flag("--version", "umbrix " UMBRIX_VERSION);

    const std::string_view Command = FirstCommand(argc, argv);
    Runner::FPlayCommandOptions Play;
    std::optional<FString> ContentDir;
    FString LevelFile;
    if (Command.empty())
    {
        AddPlayOptions(App, Play, ContentDir);
    }
    CLI::App* PlayCmd =
        App.add_subcommand("play", "Play a level headless and print its timeline (default: the "
                                   "embedded default level)");
    PlayCmd->add_option("level", LevelFile, "The level file (LEVEL.json)")->check(NotEmpty);
    // A command's options are made only where they can be given: with no command named first
    // (the line may still name any), or for the command named (CLI11 makes each option's parser,
    // checks and help text up front).
    const auto MayBeGiven = [&](std::string_view Name) { return Command.empty() || Command == Name; };
    if (MayBeGiven("play"))
    {
        AddPlayOptions(*PlayCmd, Play, ContentDir);
    }

    bool bJson = false;
    CLI::App* RegistryCmd =
        App.add_subcommand("registry", "Print the reflection registry (classes, enums, records)");
    RegistryCmd->add_flag("--json", bJson, "Print one JSON object instead of text");

    FString ScriptFile;
    CLI::App* ScriptCmd = App.add_subcommand("script", "Run a Lua content script in a fresh world");
    Runner::FScriptCommandOptions Script;
    if (MayBeGiven("script"))
    {
        ScriptCmd->add_flag("--sandbox", Script.bSandbox,
                            "Run the script as a level script runs (sandbox, limits)");
        ScriptCmd
            ->add_option("--script-budget", Script.InstructionBudget,
                         "Lua instructions one call into the script may run (0: no limit)")
            ->check(NotNegative);
        ScriptCmd
            ->add_option("--script-memory", Script.MemoryMiB, "MiB the script state may hold (0: no limit)")
            ->check(NotNegative);
        ScriptCmd
            ->add_option(
                "--script-time", Script.TimeBudgetMs,
                "Milliseconds one call into the script may run, its engine calls included (0: no limit)")
            ->check(NotNegative);
        ScriptCmd
            ->add_option(
                "--max-objects", Script.MaxWorldObjects,
                "Actors, and static boxes, the world may hold when the script adds one (0: no limit)")
            ->check(NotNegative);
        AddContentOptions(*ScriptCmd, ContentDir);
        ScriptCmd->add_option("file", ScriptFile, "The script (FILE.lua)")->required()->check(NotEmpty);
    }
    // Everything after the file belongs to the script (its `arg` table), options included.
    ScriptCmd->prefix_command();

    Runner::FTestCommandOptions Test;
    CLI::App* TestCmd = App.add_subcommand(
        "test", "Run Lua content tests (FILE_test.lua, or every *_test.lua in a folder), each file in a "
                "fresh process");
    if (MayBeGiven("test"))
    {
        TestCmd->add_option("paths", Test.Paths, "Test files and folders")->required();
        TestCmd->add_option("--junit", Test.JUnitPath, "Write the results as JUnit XML to FILE");
        TestCmd->add_option("-j,--jobs", Test.Jobs, "Run N files at once")->capture_default_str();
        TestCmd->add_option("--timeout", Test.TimeoutSeconds, "Stop a file's process after S seconds")
            ->capture_default_str();
        TestCmd->add_option("--filter", Test.Selection.Filter,
                            "Run the cases whose full name (CLASS.name) or name matches: globs with * and ?, "
                            "separated by ':', those after a '-' left out");
        TestCmd->add_option(
            "--shard", Test.Selection.Shard,
            "Run shard I of N (I/N, from 0; default: $GTEST_SHARD_INDEX/$GTEST_TOTAL_SHARDS)");
        TestCmd->add_flag("--list", Test.Selection.bList, "List the selected cases instead of running them");
        AddContentOptions(*TestCmd, ContentDir);
    }
    // The process `umbrix test` starts for each file.
    FString WorkerFile;
    FString WorkerResults;
    CLI::App* WorkerCmd = App.add_subcommand("test-worker", "")->group("");
    Runner::FTestSelection WorkerSelection;
    if (MayBeGiven("test-worker"))
    {
        WorkerCmd->add_option("file", WorkerFile)->required();
        WorkerCmd->add_option("results", WorkerResults)->required();
        WorkerCmd->add_option("--filter", WorkerSelection.Filter);
        WorkerCmd->add_option("--shard", WorkerSelection.Shard);
        WorkerCmd->add_flag("--list", WorkerSelection.bList);
    }

    try
    {
        App.parse(argc, argv);
    }
    catch (const CLI::CallForHelp& Help)
    {
        return App.exit(Help);
    }
    catch (const CLI::CallForAllHelp& Help)
    {
        return App.exit(Help);
    }
    catch (const CLI::CallForVersion& Version)
    {
        return App.exit(Version);
    }
    catch (const CLI::ParseError& Error)
    {
        // The options a suggestion is taken from: those of the command the line names.
        const CLI::App* Named = &App;
        for (const CLI::App* Sub : {PlayCmd, RegistryCmd, ScriptCmd, TestCmd})
        {
            if (Command == Sub->get_name())
            {
                Named = Sub;
            }
        }
        return UsageError(Error, *Named, argc, argv);
    }

    Registry::ProcessNewlyLoadedObjects();
    if (*RegistryCmd)
    {
        if (bJson)
        {
            Runner::WriteRegistryJson(std::cout);
        }
        else
        {
            Runner::WriteRegistryText(std::cout);
        }
        return 0;
    }
    if (!UseContent(ContentDir))
    {
        return 1;
    }
    if (*ScriptCmd)
    {
        return Runner::RunScriptCommand(ScriptFile, ScriptCmd->remaining(), Script);
    }
    if (*TestCmd)
    {
        // The processes it starts for the files find the same content folder.
        if (ContentDir)
        {
            OS::SetEnvironmentVariable("UMBRIX_CONTENT_DIR", ContentDir->c_str());
        }
        return Runner::RunTestCommand(Test);
    }
    if (*WorkerCmd)
    {
        return Runner::RunTestWorker(WorkerFile, WorkerResults, WorkerSelection);
    }
    // `umbrix play`, and the default job: the default level with the given options.
    if (!LevelFile.empty())
    {
        Play.LevelFile = LevelFile;
    }
    return Runner::RunPlayCommand(Play);
}
