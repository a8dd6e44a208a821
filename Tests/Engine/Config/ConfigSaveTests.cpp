// Saving config files: what every save must keep (keys under broken headers, byte order marks,
// line endings, key names with record characters, symbolic links), what it must refuse (a file
// too large to read back), and processes sharing a config folder.

#include "ConfigTestObject.h"
#include "Engine/Config/ConfigCache.h"
#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/Config/ObjectConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

namespace
{
// The brackets are included so that it can be pasted into file text as a header line. FindSection
// takes the name without them.
constexpr const char* Section = "[/Script/ConfigTests.ConfigTestObject]";

// GoogleTest builds a new fixture for each test, so each gets its own Folder. The config cache is
// a process-wide singleton and is not renewed with it, which is why loading goes through a helper
// that clears it first.
class ConfigSaveTest : public ::testing::Test
{
protected:
    UConfigTestObject* NewTestObject() { return NewObject<UConfigTestObject>(); }
    // Loads a new object from disk, as the next process would.
    UConfigTestObject* LoadFromDisk(FConfigResult* OutResult = nullptr)
    {
        // Without this the load could be answered from what the cache remembers, and a test would
        // pass without the file being right.
        FConfigCache::Get().Forget();
        UConfigTestObject* Object = NewTestObject();
        const FConfigResult Result = ObjectConfig::LoadConfig(*Object);
        if (OutResult != nullptr)
        {
            *OutResult = Result;
        }
        return Object;
    }
    FTempConfigFolder Folder;
};

// Counts line feeds, so a CRLF line counts once and a last line without an ending is not counted.
size_t CountLines(const std::string& Text)
{
    return static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n'));
}

// Starts the program named by Args[0] and returns its process id at once, so several can run side
// by side. If the program cannot be started, the child leaves with status 127 through _exit, so it
// never runs on into the rest of the tests or the parent's exit handlers. Each started child
// should be passed to WaitFor.
pid_t Spawn(const std::vector<std::string>& Args)
{
    const pid_t Pid = ::fork();
    if (Pid == 0)
    {
        std::vector<char*> Argv;
        for (const std::string& A : Args)
        {
            // execv wants non-const pointers but does not modify the strings. Args owns the
            // characters and outlives the call.
            Argv.push_back(const_cast<char*>(A.c_str()));
        }
        // execv finds the end of the arguments by this null pointer.
        Argv.push_back(nullptr);
        ::execv(Argv[0], Argv.data());
        ::_exit(127);
    }
    return Pid;
}

// Blocks until the child ends and reaps it. The result is the raw wait status, to be read with
// WIFEXITED and WEXITSTATUS and not compared with an exit code directly.
int WaitFor(pid_t Pid)
{
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    return Status;
}
} // namespace

// If keys were written where a broken header hides them, the next load would miss them and the
// next save would add them again. Repeated save and load rounds expose both the lost values and
// the growing file.
TEST_F(ConfigSaveTest, KeysNextToABrokenHeaderReadBackAndTheFileDoesNotGrow)
{
    const std::string Files[] = {
        // The section is followed by a broken header.
        "[/Script/ConfigTests.ConfigTestObject]\nCount=1\n[Broken\nOther=1\n",
        // The same section again after the broken header.
        std::string("[/Script/ConfigTests.ConfigTestObject]\nCount=1\n[Broken\nOther=1\n") +
            "[/Script/ConfigTests.ConfigTestObject]\nRatio=3.0\n",
        // A broken header before the first section.
        "[Broken\n[/Script/ConfigTests.ConfigTestObject]\nCount=1\n",
    };
    for (const std::string& Text : Files)
    {
        SCOPED_TRACE(Text);
        Folder.WriteUser("ConfigTest", Text);
        size_t Lines = 0;
        for (int32 Save = 0; Save < 5; ++Save)
        {
            UConfigTestObject* Saved = NewTestObject();
            // The values differ in every round, so each save has something to write and the reload
            // cannot pass on the result of an earlier round.
            Saved->Count = 100 + Save;
            Saved->Title = "Saved " + std::to_string(Save);
            Saved->Records = {FConfigTestRecord()};
            ASSERT_TRUE(ObjectConfig::SaveConfig(*Saved).Succeeded());
            const std::string Written = Folder.ReadUser("ConfigTest");
            EXPECT_NE(Written.find("[Broken\n"), std::string::npos) << "the unreadable line is kept";
            if (Save == 0)
            {
                // The first save may add keys the file did not have yet, so its line count is the
                // baseline for the other four.
                Lines = CountLines(Written);
            }
            EXPECT_EQ(CountLines(Written), Lines) << "a save adds nothing once every key is written\n"
                                                  << Written;

            // Besides checking the values, this empties the cache, so the next round's save has to
            // start from the text on disk.
            UConfigTestObject* Loaded = LoadFromDisk();
            EXPECT_EQ(Loaded->Count, 100 + Save) << Written;
            EXPECT_EQ(Loaded->Title, Saved->Title);
            EXPECT_EQ(Loaded->Records.size(), 1u);
        }
    }
}

TEST_F(ConfigSaveTest, ByteOrderMarksAndLineEndingsAreKept)
{
    const std::string Bom = "\xEF\xBB\xBF";
    struct FCase
    {
        std::string Prefix;
        const char* Eol;
    };
    // Marks and line endings are varied together, including a doubled mark, which must stay
    // doubled rather than be reduced to one.
    const FCase Cases[] = {{"", "\n"}, {Bom, "\n"}, {Bom + Bom, "\n"}, {"", "\r\n"}, {Bom + Bom, "\r\n"}};
    for (const FCase& Case : Cases)
    {
        // A UTF-8 byte order mark is 3 bytes long, so a prefix of 6 bytes is reported as 2 marks.
        SCOPED_TRACE(std::to_string(Case.Prefix.size() / 3) + " marks, " +
                     (Case.Eol[0] == '\r' ? "CRLF" : "LF"));
        const std::string Eol = Case.Eol;
        Folder.WriteUser("ConfigTest", Case.Prefix + Section + Eol + "Count=5" + Eol + "; note" + Eol);
        FConfigResult Before;
        EXPECT_EQ(LoadFromDisk(&Before)->Count, 5);
        EXPECT_TRUE(Before.IsClean()) << Before.ToString();
        for (int32 Save = 0; Save < 3; ++Save)
        {
            UConfigTestObject* Saved = NewTestObject();
            // The three saves write 6, 7 and 8, hence the 8 expected after the reload.
            Saved->Count = 6 + Save;
            ASSERT_TRUE(ObjectConfig::SaveConfig(*Saved).Succeeded());
        }
        const std::string Written = Folder.ReadUser("ConfigTest");
        EXPECT_TRUE(Written.starts_with(Case.Prefix + Section + Eol)) << Written;
        // starts_with above would also accept an extra mark if the header came later; this looks
        // right behind the original prefix.
        EXPECT_FALSE(Written.substr(Case.Prefix.size()).starts_with(Bom)) << "no mark added";
        const size_t Breaks = CountLines(Written);
        const size_t CrLfs = [&]
        {
            size_t N = 0;
            for (size_t At = Written.find("\r\n"); At != std::string::npos; At = Written.find("\r\n", At + 1))
            {
                ++N;
            }
            return N;
        }();
        // Every CRLF contains one line feed, so equal counts mean that no bare line feed slipped
        // in. For an LF file the CRLF count must be zero.
        EXPECT_EQ(CrLfs, Eol.size() == 2 ? Breaks : 0u) << "every line ends as the file's lines did";
        FConfigResult After;
        EXPECT_EQ(LoadFromDisk(&After)->Count, 8);
        EXPECT_TRUE(After.IsClean()) << After.ToString();
    }
}

TEST_F(ConfigSaveTest, KeyNamesReadBackExactlyInTheNextProcess)
{
    // The names cover record delimiters, quotes, '=', backslashes, outer blanks, control bytes and
    // a line break followed by text that looks like a record line. The name with a NUL needs its
    // length of 8 spelled out, or it would end after "Nul".
    const std::string Names[] = {"Odd)Key",
                                 "Quote\"Key",
                                 "Comma,Key",
                                 "(Paren",
                                 "Eq=Key",
                                 "Back\\slash",
                                 " Spaced ",
                                 "New\nLine\n+Records=(Name=\"Injected\",Key=X)",
                                 std::string("Nul\0Byte", 8),
                                 "Ctl\x01\x1f\x7f",
                                 "Tab\tKey",
                                 "SpaceBar"};
    for (const std::string& Name : Names)
    {
        SCOPED_TRACE(Name);
        UConfigTestObject* Saved = NewTestObject();
        // The same name goes into a field of a single record, a plain value and a field of an
        // array element, because each of these is written into different surrounding text.
        Saved->Record.Key = FName(Name);
        Saved->Binding = FName(Name);
        FConfigTestRecord Element;
        Element.Name = "Jump";
        Element.Key = FName(Name);
        // A second element follows the odd one: a delimiter misread in the first would swallow or
        // shift this one.
        FConfigTestRecord After;
        After.Name = "After";
        After.Key = "B";
        Saved->Records = {Element, After};
        ASSERT_TRUE(ObjectConfig::SaveConfig(*Saved).Succeeded());
        const std::string Written = Folder.ReadUser("ConfigTest");
        EXPECT_EQ(Written.find('\0'), std::string::npos) << "no raw control byte in the file";
        // Written raw, the name's line breaks would turn its tail into a line of its own that ends
        // in this text and would be read as an extra record.
        EXPECT_EQ(Written.find("Injected\",Key=X)\n"), std::string::npos) << Written;

        FConfigResult Result;
        UConfigTestObject* Loaded = LoadFromDisk(&Result);
        EXPECT_TRUE(Result.IsClean()) << Result.ToString() << Written;
        EXPECT_EQ(Loaded->Binding.GetFName().ToString(), Name);
        EXPECT_EQ(Loaded->Record.Key.GetFName().ToString(), Name);
        ASSERT_EQ(Loaded->Records.size(), 2u) << Written;
        EXPECT_EQ(Loaded->Records[0].Key.GetFName().ToString(), Name);
        EXPECT_EQ(Loaded->Records[1].Name, FName("After")) << "the next element is not shifted";
        EXPECT_EQ(Loaded->Records[1].Key, FKey("B"));
    }
    // Files written before names were quoted still read.
    Folder.WriteUser("ConfigTest", std::string(Section) + "\n+Records=(Name=\"Jump\",Key=SpaceBar)\n");
    ASSERT_EQ(LoadFromDisk()->Records.size(), 1u);
    EXPECT_EQ(LoadFromDisk()->Records[0].Key, FKey("SpaceBar"));
}

TEST_F(ConfigSaveTest, ASaveTooLargeToReadBackIsRefusedAndTheOldFileKept)
{
    const std::string Old = std::string(Section) + "\nCount=3\n";
    Folder.WriteUser("ConfigTest", Old);
    UConfigTestObject* Object = NewTestObject();
    // The value alone exceeds the cap by one byte, so the file cannot fit whatever else is in it.
    Object->Title = FString(FConfigFile::MaxFileSize + 1, 'x');
    const FConfigResult Result = ObjectConfig::SaveConfig(*Object);
    EXPECT_FALSE(Result.Succeeded());
    // The message must point at the key responsible and its size; 16777217 is the cap of 16777216
    // bytes plus one.
    EXPECT_NE(Result.ToString().find("Title (a value of 16777217 bytes)"), std::string::npos)
        << Result.ToString().substr(0, 500);
    EXPECT_NE(Result.ToString().find("previous file is unchanged"), std::string::npos);
    EXPECT_EQ(Folder.ReadUser("ConfigTest"), Old);

    // The cap applies to the whole file, so 1024 bytes are left for the header and the other keys.
    Object->Title = FString(FConfigFile::MaxFileSize - 1024, 'x');
    EXPECT_TRUE(ObjectConfig::SaveConfig(*Object).Succeeded()) << "just under the cap is written";
    FConfigResult Load;
    EXPECT_EQ(LoadFromDisk(&Load)->Title.size(), FConfigFile::MaxFileSize - 1024);
    EXPECT_TRUE(Load.IsClean()) << Load.ToString().substr(0, 500);
}

TEST_F(ConfigSaveTest, ASymlinkedFileIsWrittenThrough)
{
    const std::string Target = Folder.ConfigDir() + "/Real.ini";
    FTempConfigFolder::Write(Target, std::string(Section) + "\nCount=1\n");
    // The link target is relative and resolves against the folder that holds the link, where
    // Real.ini lies.
    std::filesystem::create_symlink("Real.ini", Folder.UserFile("ConfigTest"));
    UConfigTestObject* Object = NewTestObject();
    Object->Count = 42;
    ASSERT_TRUE(ObjectConfig::SaveConfig(*Object).Succeeded());
    // Renaming a new file onto the link's own path would replace the link with a regular file and
    // leave Real.ini outdated. The link must survive and the new value must be found in its
    // target.
    EXPECT_TRUE(std::filesystem::is_symlink(Folder.UserFile("ConfigTest")));
    EXPECT_NE(FTempConfigFolder::Read(Target).find("Count=42\n"), std::string::npos);
    EXPECT_EQ(LoadFromDisk()->Count, 42);
}

TEST_F(ConfigSaveTest, ASaveThatChangesNothingLeavesTheFileAsItWas)
{
    FConfigCache& Cache = FConfigCache::Get();
    const std::string Original = "; the user's comment\n[S]\nK=V\n";
    Folder.WriteUser("Other", Original);
    // A file replaced by another gets a different inode, and one rewritten in place gets a new
    // modification time, so the pair reveals either. The time is combined into nanoseconds because
    // whole seconds would hide a quick rewrite.
    auto Identity = [&]
    {
        struct stat Info = {};
        EXPECT_EQ(::stat(Folder.UserFile("Other").c_str(), &Info), 0);
        return std::pair(Info.st_ino, Info.st_mtim.tv_sec * 1000000000LL + Info.st_mtim.tv_nsec);
    };
    const auto Before = Identity();
    int32 Observed = 0;
    // A success adds 1 and a failure 100, so a total of 1 can only mean one successful save and no
    // failed one.
    Cache.SetSaveObserver([&](const FString&, const FConfigResult& Result)
                          { Observed += Result.Succeeded() ? 1 : 100; });
    const int32 Writes = Cache.GetWriteCount();

    EXPECT_TRUE(Cache.Save("Other", "S", {{"K", false, {"V"}, {}}}).IsClean());
    EXPECT_EQ(Identity(), Before) << "the same values: the file is neither replaced nor touched";
    EXPECT_EQ(Folder.ReadUser("Other"), Original);
    EXPECT_EQ(Cache.GetWriteCount() - Writes, 1) << "it still counts as a save that wrote its file";
    EXPECT_EQ(Observed, 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.ConfigDir()),
                            std::filesystem::directory_iterator()),
              2)
        << "the file and the folder's lock file, no temporary file";

    EXPECT_TRUE(Cache.Save("Other", "S", {{"K", false, {"W"}, {}}}).IsClean());
    EXPECT_NE(Identity().first, Before.first) << "a changed value replaces the file";
    EXPECT_TRUE(HasLine(Folder.ReadUser("Other"), "K=W"));
    // The cache outlives this test, and the observer holds references to its local variables, so
    // it has to be removed before they go.
    Cache.SetSaveObserver({});
}

// Saves inside a batch are collected and written when the outermost batch finishes. Three saves to
// two files therefore give two writes and two observer calls, in the order in which the files were
// first saved.
TEST_F(ConfigSaveTest, ABatchWritesEachFileOnceAndReportsItsWrites)
{
    FConfigCache& Cache = FConfigCache::Get();
    std::vector<std::string> Observed;
    Cache.SetSaveObserver([&](const FString& Path, const FConfigResult& Result)
                          { Observed.push_back(Path + (Result.Succeeded() ? " ok" : " failed")); });
    const int32 Before = Cache.GetWriteCount();
    {
        FConfigSaveBatch Outer;
        UConfigTestObject* Object = NewTestObject();
        Object->Count = 1;
        EXPECT_TRUE(ObjectConfig::SaveConfig(*Object).IsClean());
        {
            FConfigSaveBatch Inner;
            Object->Count = 2;
            EXPECT_TRUE(ObjectConfig::SaveConfig(*Object).IsClean());
            // Finishing the inner batch reports no error but writes nothing while the outer one is
            // open; the check below that the file does not exist proves it.
            EXPECT_TRUE(Inner.Finish().IsClean());
        }
        EXPECT_EQ(Cache.Save("Other", "S", {{"K", false, {"V"}, {}}}).Succeeded(), true);
        EXPECT_FALSE(Folder.UserFileExists("ConfigTest")) << "nothing is written before the batch ends";
        EXPECT_TRUE(Outer.Finish().Succeeded());
    }
    EXPECT_EQ(Cache.GetWriteCount() - Before, 2);
    EXPECT_EQ(Observed, (std::vector<std::string>{Folder.UserFile("ConfigTest") + " ok",
                                                  Folder.UserFile("Other") + " ok"}));
    EXPECT_EQ(LoadFromDisk()->Count, 2) << "the last save of a key wins";

    // A failed write is the batch's result, and counted.
    const int32 FailedBefore = Cache.GetFailedSaveCount();
    // A folder where the lock file would be: the save cannot start, even as root.
    std::filesystem::remove(Folder.ConfigDir() + "/.lock");
    // The lock file left by the saves above had to be removed first, because a directory cannot be
    // created where a file already stands.
    std::filesystem::create_directory(Folder.ConfigDir() + "/.lock");
    FConfigSaveBatch Failing;
    // Inside a batch the save itself still reports clean. The error appears only in the result of
    // Finish, so a caller that ignores that result would miss it.
    EXPECT_TRUE(ObjectConfig::SaveConfig(*NewTestObject()).IsClean());
    const FConfigResult Result = Failing.Finish();
    EXPECT_FALSE(Result.Succeeded());
    EXPECT_NE(Result.ToString().find("ConfigTest.ini"), std::string::npos) << Result.ToString();
    EXPECT_EQ(Cache.GetFailedSaveCount(), FailedBefore + 1);
    EXPECT_EQ(Observed.back(), Folder.UserFile("ConfigTest") + " failed");
    Cache.SetSaveObserver({});
}

TEST_F(ConfigSaveTest, TwoProcessesSavingInALoopEndWithAValidFileAndNoFalseFailure)
{
    // Both writers are started before either is waited for, so that their saves can overlap. Each
    // writes its own key into the same section of the same file.
    const pid_t A = Spawn({UMBRIX_CONFIG_SAVER, Folder.ConfigDir(), "WriterA", "3"});
    const pid_t B = Spawn({UMBRIX_CONFIG_SAVER, Folder.ConfigDir(), "WriterB", "3"});
    const int StatusA = WaitFor(A);
    const int StatusB = WaitFor(B);
    EXPECT_TRUE(WIFEXITED(StatusA) && WEXITSTATUS(StatusA) == 0) << "a save failed in writer A";
    EXPECT_TRUE(WIFEXITED(StatusB) && WEXITSTATUS(StatusB) == 0) << "a save failed in writer B";
    FConfigResult Report;
    // Loading the file directly bypasses this process's cache and shows what the two writers left
    // on disk.
    const FConfigFile File = FConfigFile::Load(Folder.UserFile("Shared"), Report);
    EXPECT_TRUE(Report.IsClean()) << Report.ToString();
    const FConfigSection* S = File.FindSection("/Script/Test.Shared");
    ASSERT_NE(S, nullptr);
    // A writer that saved from an outdated copy would drop the other's key, so both have to be
    // present in the end.
    EXPECT_NE(S->FindValue("WriterA"), nullptr) << "neither writer lost the other's keys";
    EXPECT_NE(S->FindValue("WriterB"), nullptr);
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.ConfigDir()))
    {
        const std::string Name = Entry.path().filename().string();
        EXPECT_TRUE(Name == "Shared.ini" || Name == ".lock") << "left behind: " << Name;
    }
}

TEST_F(ConfigSaveTest, AKillDuringSavesLeavesTheOldOrTheNewFile)
{
    // The fixed seed repeats the same delays in every run, though where in a save each kill lands
    // still depends on the machine's timing.
    std::mt19937 Random(12345);
    std::uniform_int_distribution<int> DelayMs(1, 40);
    int64 LastSeen = 0;
    for (int32 Kill = 0; Kill < 15; ++Kill)
    {
        SCOPED_TRACE(Kill);
        const pid_t Saver = Spawn({UMBRIX_CONFIG_SAVER, Folder.ConfigDir(), "Writer", "5"});
        std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs(Random)));
        ::kill(Saver, SIGKILL);
        // The signal only requests the end of the process. Waiting makes sure it is gone, and can
        // no longer touch the file, before the file is examined.
        WaitFor(Saver);
        if (!Folder.UserFileExists("Shared"))
        {
            continue; // killed before its first save
        }
        FConfigResult Report;
        const FConfigFile File = FConfigFile::Load(Folder.UserFile("Shared"), Report);
        EXPECT_TRUE(Report.IsClean()) << Report.ToString();
        const FConfigSection* S = File.FindSection("/Script/Test.Shared");
        ASSERT_NE(S, nullptr);
        ASSERT_NE(S->FindValue("Writer"), nullptr);
        ASSERT_NE(S->FindValue("WriterPadding"), nullptr);
        // The padding spreads a save over 64 KiB, so a file cut off partway would show as a short
        // value or a missing key.
        EXPECT_EQ(S->FindValue("WriterPadding")->Value.size(), 64u * 1024u) << "a whole file, never a part";
        // A value that is not a number makes stoll throw, which also fails the test.
        LastSeen = std::stoll(S->FindValue("Writer")->Value);
        EXPECT_GE(LastSeen, 1);
    }
}

// A killed process cannot clean up after itself, so the job falls to whichever save comes next in
// that folder.
TEST_F(ConfigSaveTest, TheSaveAfterKilledSavesLeavesNoTemporaryFile)
{
    std::mt19937 Random(777);
    std::uniform_int_distribution<int> DelayMs(1, 25);
    for (int32 Kill = 0; Kill < 20; ++Kill)
    {
        const pid_t Saver = Spawn({UMBRIX_CONFIG_SAVER, Folder.ConfigDir(), "Writer", "5"});
        std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs(Random)));
        ::kill(Saver, SIGKILL);
        WaitFor(Saver);
    }
    // The next save, whether it changes the file or not, clears what the killed ones left.
    for (const char* Value : {"1", "1"})
    {
        SCOPED_TRACE(Value);
        // A leftover is planted in each round, since the kills may not have produced one. The
        // stream is a temporary that closes at the end of the statement, so the file exists before
        // the save starts. Both rounds save the same value: the second changes nothing in the file
        // and must still clear the leftover.
        std::ofstream(Folder.UserFile("Shared") + ".tmp-Killed") << "left by a kill";
        ASSERT_TRUE(FConfigCache::Get()
                        .Save("Shared", "/Script/Test.Shared", {{"After", false, {Value}, {}}})
                        .Succeeded());
        for (const auto& Entry : std::filesystem::directory_iterator(Folder.ConfigDir()))
        {
            const std::string Name = Entry.path().filename().string();
            EXPECT_TRUE(Name == "Shared.ini" || Name == ".lock") << "left behind: " << Name;
        }
    }
}

// A three-way merge: what this process loaded, what the file holds now, and what the object holds
// now. A value changed here wins, and one left alone here takes the file's current state. Records
// are merged in groups by name, other arrays as a whole.
TEST_F(ConfigSaveTest, ASaveKeepsWhatAnotherProcessChangedAndThisOneDidNot)
{
    const std::string Header = std::string(Section) + "\n";
    Folder.WriteUser("ConfigTest", Header +
                                       "Count=1\nTitle=Old\nRatio=0.25\n"
                                       "+Records=(Name=\"A\",Scale=1.0)\n+Records=(Name=\"B\",Scale=1.0)\n"
                                       "+Records=(Name=\"D\",Scale=1.0)\n+Names=x\n+Names=y\n");
    // This load fixes the state against which later changes in Mine are judged. Loading again
    // after the other process's write would replace that state and leave nothing to merge.
    UConfigTestObject* Mine = LoadFromDisk();
    ASSERT_EQ(Mine->Records.size(), 3u);

    // Another process saves: Count, Ratio (unreadable here), A's and D's records and Names
    // change, C is added.
    Folder.WriteUser("ConfigTest", Header +
                                       "Count=2\nTitle=Other\nRatio=banana\n"
                                       "+Records=(Name=\"a\",Scale=5.0)\n+Records=(Name=\"B\",Scale=1.0)\n"
                                       "+Records=(Name=\"C\",Scale=3.0)\n+Records=(Name=\"D\",Scale=4.0)\n"
                                       "+Names=z\n");
    // This one changes Title and B's record, and removes D's.
    Mine->Title = "Mine";
    // Index 1 is B, which the other process left as it was, so 9.0 has to win over the file's 1.0.
    Mine->Records[1].Scale = 9.f;
    // Index 2 is D, which the other process changed to 4.0. The removal here must win over that
    // change.
    Mine->Records.erase(Mine->Records.begin() + 2);
    ASSERT_TRUE(ObjectConfig::SaveConfig(*Mine).Succeeded());

    const std::string Written = Folder.ReadUser("ConfigTest");
    UConfigTestObject* Next = LoadFromDisk();
    EXPECT_EQ(Next->Count, 2) << "unchanged here: the other process's value\n" << Written;
    EXPECT_EQ(Next->Title, "Mine") << "changed here: this process's value";
    EXPECT_EQ(Next->Ratio, 0.25f) << "the file's value does not read: this process's";
    EXPECT_NE(Written.find("kept for reference: Ratio=banana"), std::string::npos) << Written;
    ASSERT_EQ(Next->Records.size(), 3u) << Written;
    // The other process spells the name "a" where this one loaded "A". They count as the same
    // group, so one record results and not two, with the file's spelling and its scale of 5.0.
    EXPECT_EQ(Next->Records[0].Name, FName("a"));
    EXPECT_EQ(Next->Records[0].Scale, 5.f) << "A's records, unchanged here, are the other's";
    EXPECT_EQ(Next->Records[1].Name, FName("B"));
    EXPECT_EQ(Next->Records[1].Scale, 9.f);
    EXPECT_EQ(Next->Records[2].Name, FName("C")) << "a group the other added stays; D, removed here, is gone";
    // Names was not touched here, so the other's list replaces x and y completely and is not
    // joined with them.
    EXPECT_EQ(Next->Names, (TArray<FString>{"z"}));

    // Nothing changed here since: the next save leaves the file as it is.
    ASSERT_TRUE(ObjectConfig::SaveConfig(*Mine).Succeeded());
    // Mine was not reloaded, yet saving it again must not undo values taken from the other process
    // or bring D back.
    EXPECT_EQ(Folder.ReadUser("ConfigTest"), Written);
}
