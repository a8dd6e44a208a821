// The operating system's door (Engine/Core/OS/): the calls that callers could get subtly wrong
// on their own (a unique folder's permissions, a pipe whose reader is gone, PATH's corners).

#include "Engine/Core/OS/Calendar.h"
#include "Engine/Core/OS/File.h"
#include "Engine/Core/OS/FileStatus.h"
#include "Engine/Core/OS/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{
struct FScratch
{
    fs::path Path;
    FScratch()
    {
        FString Template = (fs::temp_directory_path() / "umbrix-os-test-XXXXXX").string();
        EXPECT_EQ(OS::MakeUniqueFolder(Template), 0);
        Path = Template;
    }
    ~FScratch()
    {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
};

// PATH for the length of a test.
struct FScopedPath
{
    FString Before;
    bool bHad = false;
    explicit FScopedPath(const FString& Value)
    {
        if (const char* Old = std::getenv("PATH"))
        {
            Before = Old;
            bHad = true;
        }
        OS::SetEnvironmentVariable("PATH", Value.c_str());
    }
    ~FScopedPath()
    {
        if (bHad)
        {
            OS::SetEnvironmentVariable("PATH", Before.c_str());
        }
    }
};

void WriteScript(const fs::path& Path, const char* Text, fs::perms Permissions)
{
    std::ofstream(Path) << Text;
    fs::permissions(Path, Permissions);
}
} // namespace

TEST(OSFiles, UniqueFoldersAreNewPrivateAndTheTemplateMustEndInSixX)
{
    const FScratch Scratch;
    FString First = (Scratch.Path / "run-XXXXXX").string();
    FString Second = First;
    ASSERT_EQ(OS::MakeUniqueFolder(First), 0);
    ASSERT_EQ(OS::MakeUniqueFolder(Second), 0);
    EXPECT_NE(First, Second);
    OS::FFileStatus Status;
    ASSERT_EQ(OS::PathStatus(First.c_str(), Status), 0);
    EXPECT_TRUE(Status.bDirectory);
    EXPECT_EQ(Status.Permissions, 0700u);

    FString NoX = (Scratch.Path / "run-XXXXX").string();
    EXPECT_EQ(OS::MakeUniqueFolder(NoX), EINVAL);
    FString Missing = (Scratch.Path / "no-such-folder" / "run-XXXXXX").string();
    EXPECT_EQ(OS::MakeUniqueFolder(Missing), ENOENT);
}

TEST(OSCalendar, UtcNowIsTheSystemClocksDate)
{
    const auto Before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const OS::FUtcTime Now = OS::UtcNow();
    const auto After = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::chrono::sys_seconds Read =
        std::chrono::sys_days(std::chrono::year(Now.Year) /
                              std::chrono::month(static_cast<unsigned>(Now.Month)) /
                              std::chrono::day(static_cast<unsigned>(Now.Day))) +
        std::chrono::hours(Now.Hour) + std::chrono::minutes(Now.Minute) + std::chrono::seconds(Now.Second);
    EXPECT_LE(Before, Read);
    EXPECT_LE(Read, After);
}

TEST(OSProcess, FindProgramTakesTheFirstExecutableFileAlongPath)
{
    const FScratch Scratch;
    const fs::path NotRunnable = Scratch.Path / "a";
    const fs::path Runnable = Scratch.Path / "b";
    fs::create_directories(NotRunnable);
    fs::create_directories(Runnable);
    fs::create_directories(NotRunnable / "tool-dir"); // a folder of the name is no program
    WriteScript(NotRunnable / "tool", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
    WriteScript(Runnable / "tool", "#!/bin/sh\n", fs::perms::owner_all);
    {
        const FScopedPath Path(NotRunnable.string() + "::" + Runnable.string());
        EXPECT_EQ(OS::FindProgram("tool"), (Runnable / "tool").string());
        EXPECT_EQ(OS::FindProgram("tool-dir"), "");
        EXPECT_EQ(OS::FindProgram("no-such-tool"), "");
    }
    {
        // An empty entry is the current folder.
        const fs::path Before = fs::current_path();
        fs::current_path(Runnable);
        const FScopedPath Path(NotRunnable.string() + ":");
        EXPECT_EQ(OS::FindProgram("tool"), "./tool");
        fs::current_path(Before);
    }
}

TEST(OSProcess, AChildReadsThePipeAndAGoneReaderIsAnErrorNotTheEndOfTheProcess)
{
    const FScratch Scratch;
    const fs::path Copy = Scratch.Path / "copy";
    {
        OS::FFile Input;
        int Error = 0;
        const int32 Child =
            OS::SpawnWithInputPipe({"/bin/sh", "-c", "cat > \"$0\"", Copy.string()}, Input, Error);
        ASSERT_GT(Child, 0) << std::strerror(Error);
        EXPECT_EQ(Input.WriteAllToPipe("frames"), 0);
        Input = OS::FFile(); // the end of the input: cat ends
        const OS::FChildWait Ended = OS::WaitForChild(Child, 30.0, nullptr);
        EXPECT_TRUE(Ended.bExited);
        EXPECT_EQ(Ended.ExitCode, 0);
        std::ifstream Read(Copy);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Read), {}), "frames");
    }
    {
        OS::FFile Input;
        int Error = 0;
        const int32 Child = OS::SpawnWithInputPipe({"/bin/sh", "-c", "exit 3"}, Input, Error);
        ASSERT_GT(Child, 0) << std::strerror(Error);
        const OS::FChildWait Ended = OS::WaitForChild(Child, 30.0, nullptr);
        EXPECT_EQ(Ended.ExitCode, 3);
        // Larger than a pipe holds, so the write meets the gone reader.
        const std::string Bytes(1 << 20, 'x');
        EXPECT_EQ(Input.WriteAllToPipe(Bytes), EPIPE);
    }
    {
        OS::FFile Input;
        int Error = 0;
        EXPECT_EQ(OS::SpawnWithInputPipe({(Scratch.Path / "no-such-program").string()}, Input, Error), -1);
        EXPECT_EQ(Error, ENOENT);
        EXPECT_FALSE(Input.IsOpen());
        EXPECT_EQ(OS::SpawnWithInputPipe({}, Input, Error), -1);
        EXPECT_EQ(Error, EINVAL);
    }
}
