// Five `umbrix` processes at once on one config folder, each changing a setting or a key binding
// of its own from the files as they all loaded them: every change must survive the others' saves.

#include "Engine/Config/ConfigFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Each test gets a new directory that holds both the config folder the processes share and the
// marker files used to line them up: one ready file for each worker and a single go file for all.
class SharedConfigFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string Template = (fs::temp_directory_path() / "umbrix-shared-XXXXXX").string();
        // mkdtemp writes the unique name over the six X characters in place, so it needs the
        // string's own writable buffer. Root is set only afterwards, from the finished name.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Root = Template;
    }
    void TearDown() override { fs::remove_all(Root); }

    fs::path ConfigDir() const { return Root / "xdg" / "umbrix"; }

    // umbrix script SharedFolderWorker.lua CHANGE ROUND READY GO, with the folder as its config folder.
    pid_t Spawn(const std::string& Change, int Round) const
    {
        // All text is built before the fork. The child gets its own copy of these strings, and
        // they stay alive behind the bare pointers in Argv until execv replaces the process.
        const std::string Xdg = (Root / "xdg").string();
        const std::string Ready = (Root / ("ready-" + Change)).string();
        const std::string Go = (Root / "go").string();
        const std::string RoundText = std::to_string(Round);
        const pid_t Pid = ::fork();
        if (Pid == 0)
        {
            ::setenv("XDG_CONFIG_HOME", Xdg.c_str(), 1);
            // execv needs the closing null to find the end of the list. It returns only on
            // failure, and then the child leaves with 127 through _exit, without running the exit
            // handlers it inherited from the test program. The parent sees the 127 as a failed
            // worker.
            std::vector<const char*> Argv = {UMBRIX,
                                             "script",
                                             UMBRIX_SHARED_FOLDER_WORKER,
                                             Change.c_str(),
                                             RoundText.c_str(),
                                             Ready.c_str(),
                                             Go.c_str(),
                                             nullptr};
            ::execv(Argv[0], const_cast<char* const*>(Argv.data()));
            ::_exit(127);
        }
        return Pid;
    }

    fs::path Root;
};

// Reads the file afresh on each call, so it sees what the workers left on disk. A missing section
// or key gives a marker text that equals none of the expected values, so the comparison fails with
// a readable message.
FString ValueOf(const fs::path& File, const char* Section, const char* Key)
{
    FConfigResult Report;
    const FConfigFile Config = FConfigFile::Load(File.string(), Report);
    const FConfigSection* S = Config.FindSection(Section);
    const FConfigLine* Line = S != nullptr ? S->FindValue(Key) : nullptr;
    return Line != nullptr ? Line->Value : "(missing)";
}

// The key of the first mapping of Action in the user's Input.ini.
FString FirstKeyOf(const fs::path& File, const std::string& Action)
{
    FConfigResult Report;
    const FConfigFile Config = FConfigFile::Load(File.string(), Report);
    const FConfigSection* S = Config.FindSection("/Script/Engine.InputSettings");
    if (S == nullptr)
    {
        return "(no section)";
    }
    const std::string Prefix = "(ActionName=\"" + Action + "\",Key=";
    for (const FConfigLine* Line : S->FindArray("ActionMappings"))
    {
        if (Line->Value.rfind(Prefix, 0) == 0)
        {
            // Takes the text between the prefix and the next comma: for Jump, a value starting
            // (ActionName="Jump",Key=J, gives J. The search starts after the prefix because the
            // prefix itself contains a comma.
            return Line->Value.substr(Prefix.size(), Line->Value.find(',', Prefix.size()) - Prefix.size());
        }
    }
    return "(unbound)";
}
} // namespace

TEST_F(SharedConfigFolderTest, FiveProcessesChangingDifferentThingsLoseNoChange)
{
    const std::vector<std::string> Changes = {"FieldOfView", "bInvertYAxis", "Sensitivity", "Crouch", "Jump"};
    const fs::path Settings = ConfigDir() / "GameUserSettings.ini";
    const fs::path Input = ConfigDir() / "Input.ini";
    const char* Section = "/Script/UmbrixGame.UmbrixGameUserSettings";
    for (int Round = 0; Round < 50; ++Round)
    {
        SCOPED_TRACE("round " + std::to_string(Round));
        // The markers of the previous round have to go before a worker starts. An old go file
        // would release it at once, and an old ready file would count it as loaded too early.
        fs::remove(Root / "go");
        std::vector<pid_t> Workers;
        for (const std::string& Change : Changes)
        {
            fs::remove(Root / ("ready-" + Change));
            Workers.push_back(Spawn(Change, Round));
        }
        // Every process has loaded both files before any of them saves.
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The workers are awaited one after another against a single deadline, so the whole wait
        // is limited to 20 s and not 20 s for each.
        for (const std::string& Change : Changes)
        {
            while (!fs::exists(Root / ("ready-" + Change)) && std::chrono::steady_clock::now() < Deadline)
            {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the parent starts waiting.
            std::ofstream(Root / "go").put('\n');
        }
        for (size_t I = 0; I < Workers.size(); ++I)
        {
            // All the workers must have ended before the files are read, otherwise a save still
            // under way could look like a lost one. A signal or a nonzero exit code fails the
            // test.
            int Status = 0;
            ::waitpid(Workers[I], &Status, 0);
            ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Changes[I] << " failed";
        }
        // The expected values change every round, so a lost save shows up as the previous round's
        // value. Round 0 expects 60.0 and round 1 expects 61.0, while the switches and keys
        // alternate between two values.
        ASSERT_EQ(ValueOf(Settings, Section, "FieldOfView"), std::to_string(60 + Round) + ".0");
        ASSERT_EQ(ValueOf(Settings, Section, "bInvertYAxis"), Round % 2 == 0 ? "True" : "False");
        // Runs from 0.5 in round 0 to 25 in round 49. The text is parsed and compared as a number,
        // so the number of decimals written does not matter.
        const float Sensitivity = 0.5f * static_cast<float>(Round + 1);
        ASSERT_FLOAT_EQ(std::strtof(ValueOf(Settings, Section, "Sensitivity").c_str(), nullptr), Sensitivity);
        ASSERT_EQ(FirstKeyOf(Input, "Crouch"), Round % 2 == 0 ? "C" : "V");
        ASSERT_EQ(FirstKeyOf(Input, "Jump"), Round % 2 == 0 ? "J" : "K");
    }
}
