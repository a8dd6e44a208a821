// Whole-file writes and the folder lock: what readers and other processes can rely on.

#include "Engine/Core/AtomicFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test
{
protected:
    AtomicFileTest()
    {
        std::random_device Random;
        Root = fs::temp_directory_path() /
               ("umbrix-atomic-" + std::to_string(::getpid()) + "-" + std::to_string(Random()));
        fs::create_directories(Root);
    }
    ~AtomicFileTest() override
    {
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    static std::string Read(const fs::path& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        std::ostringstream Out;
        Out << In.rdbuf();
        return Out.str();
    }

    fs::path Root;
};

TEST_F(AtomicFileTest, WritesNewFilesAndReplacesOldOnesLeavingNoTemporaryFile)
{
    const fs::path File = Root / "Sub" / "A.ini";
    ASSERT_TRUE(AtomicFile::Write(File.string(), "first"));
    EXPECT_EQ(Read(File), "first");
    ASSERT_TRUE(AtomicFile::Write(File.string(), std::string("second\0with nul", 15)));
    EXPECT_EQ(Read(File), std::string("second\0with nul", 15));
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "Sub"), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, KeepsTheReplacedFilesPermissionsAndWritesThroughSymbolicLinks)
{
    const fs::path Real = Root / "Real.ini";
    const fs::path Link = Root / "Link.ini";
    ASSERT_TRUE(AtomicFile::Write(Real.string(), "old"));
    ASSERT_EQ(::chmod(Real.c_str(), 0600), 0);
    fs::create_symlink("Real.ini", Link);

    ASSERT_TRUE(AtomicFile::Write(Link.string(), "new"));
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_EQ(Read(Real), "new");
    struct stat Info = {};
    ASSERT_EQ(::stat(Real.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, AFailedWriteNamesThePathAndLeavesNothingBehind)
{
    // A folder that cannot exist: its parent is a regular file.
    const fs::path Blocker = Root / "NotAFolder";
    ASSERT_TRUE(AtomicFile::Write(Blocker.string(), "x"));
    const TResult<void> Result = AtomicFile::Write((Blocker / "A.ini").string(), "y");
    ASSERT_FALSE(Result);
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Io);
    EXPECT_NE(Result.GetError().Message.find((Blocker / "A.ini").string()), std::string::npos);
    EXPECT_EQ(Read(Blocker), "x");
}

TEST_F(AtomicFileTest, TheFolderLockIsHeldUntilReleased)
{
    {
        TResult<AtomicFile::FFolderLock> First = AtomicFile::FFolderLock::Acquire(Root.string());
        ASSERT_TRUE(First);
        const TResult<AtomicFile::FFolderLock> Second =
            AtomicFile::FFolderLock::Acquire(Root.string(), ".lock", 0.05);
        ASSERT_FALSE(Second);
        EXPECT_EQ(Second.GetError().Kind, EErrorKind::Limit);
    }
    EXPECT_TRUE(AtomicFile::FFolderLock::Acquire(Root.string(), ".lock", 0.05));
}
// A wait for a lock another holder keeps ends as soon as the cancel check says so (Ctrl-C in a
// runner), not at its timeout, and leaves the lock to its holder.
TEST_F(AtomicFileTest, AWaitForTheFolderLockEndsWhenCancelled)
{
    const TResult<AtomicFile::FFolderLock> Holder = AtomicFile::FFolderLock::Acquire(Root.string());
    ASSERT_TRUE(Holder);
    AtomicFile::FFolderLock::SetWaitCancelCheck([] { return true; });
    const auto Start = std::chrono::steady_clock::now();
    const TResult<AtomicFile::FFolderLock> Waiter =
        AtomicFile::FFolderLock::Acquire(Root.string(), ".lock", 10.0);
    const auto Waited = std::chrono::steady_clock::now() - Start;
    AtomicFile::FFolderLock::SetWaitCancelCheck(nullptr);
    ASSERT_FALSE(Waiter);
    EXPECT_EQ(Waiter.GetError().Kind, EErrorKind::Interrupted);
    EXPECT_NE(Waiter.GetError().Message.find("interrupted"), std::string::npos);
    EXPECT_LT(Waited, std::chrono::seconds(5));
}
} // namespace
