// Whole-file writes and the folder lock: what readers and other processes can rely on.

#include "Engine/Core/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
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
} // namespace

TEST_F(AtomicFileTest, AWriteRemovesTheTemporaryFilesOfKilledWritesAndNothingElse)
{
    const fs::path File = Root / "A.ini";
    ASSERT_TRUE(AtomicFile::Write(File.string(), "old"));
    const auto Make = [&](const std::string& Name)
    {
        std::ofstream(Root / Name) << "a temporary file's contents";
        return Root / Name;
    };
    // What killed writers left: unlocked, with the name a write gives.
    const fs::path Left1 = Make("A.ini.tmp-Ab3dE9");
    const fs::path Left2 = Make("A.ini.tmp-000000");
    // A write in progress in a live process: its lock is held (flock locks belong to the open
    // file, so this process's own descriptor stands for another process's).
    const fs::path Live = Make("A.ini.tmp-LiveOn");
    const int LiveFd = ::open(Live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(LiveFd, 0);
    ASSERT_EQ(::flock(LiveFd, LOCK_EX), 0);
    // Not ours: other names, another file's temporaries, a link, a folder.
    const std::vector<fs::path> Others = {Make("A.ini.backup"),     Make("A.ini.tmp-short"),
                                          Make("A.ini.tmp-12345"),  Make("A.ini.tmp-abc.de"),
                                          Make("B.ini.tmp-Ab3dE9"), Make("A.ini.orig")};
    fs::create_symlink("A.ini.backup", Root / "A.ini.tmp-Link01");
    fs::create_directory(Root / "A.ini.tmp-Folder");

    ASSERT_TRUE(AtomicFile::Write(File.string(), "new"));
    EXPECT_EQ(Read(File), "new");
    EXPECT_FALSE(fs::exists(Left1));
    EXPECT_FALSE(fs::exists(Left2));
    EXPECT_TRUE(fs::exists(Live)) << "a live writer's file is kept";
    for (const fs::path& Other : Others)
    {
        EXPECT_TRUE(fs::exists(Other)) << Other;
    }
    EXPECT_TRUE(fs::is_symlink(Root / "A.ini.tmp-Link01"));
    EXPECT_TRUE(fs::is_directory(Root / "A.ini.tmp-Folder"));

    // Once its writer is gone, the next clean-up takes it.
    ::close(LiveFd);
    EXPECT_EQ(AtomicFile::RemoveStaleTemporaries(File.string()), 1);
    EXPECT_FALSE(fs::exists(Live));
}

TEST_F(AtomicFileTest, ADanglingLinkIntoAMissingFolderFailsAndCreatesNoFolder)
{
    const fs::path Link = Root / "Config" / "A.ini";
    fs::create_directories(Link.parent_path());
    const fs::path Outside = Root / "Elsewhere" / "Deep" / "A.ini";
    fs::create_symlink(Outside, Link);
    const TResult<void> Result = AtomicFile::Write(Link.string(), "x");
    ASSERT_FALSE(Result);
    EXPECT_NE(Result.GetError().Message.find(Link.string()), std::string::npos) << Result.GetError().Message;
    EXPECT_FALSE(fs::exists(Root / "Elsewhere")) << "no folder is made outside the link's own";
    EXPECT_TRUE(fs::is_symlink(Link));

    // A dangling link into a folder that exists is written through, as before.
    fs::create_directories(Outside.parent_path());
    ASSERT_TRUE(AtomicFile::Write(Link.string(), "y"));
    EXPECT_EQ(Read(Outside), "y");
}
