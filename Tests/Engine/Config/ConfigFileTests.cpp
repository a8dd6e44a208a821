// The ini file model: what is read, what is reported, and that writing back keeps everything.

#include "Engine/Config/ConfigFile.h"

#include "Engine/Config/ConfigTestSupport.h"

#include <gtest/gtest.h>

// The text mixes comments, blank lines, array lines and blanks around '=', because ToText must
// return the input byte for byte while lookups ignore case and see the value trimmed.
TEST(ConfigFile, WritesBackExactlyWhatItRead)
{
    const std::string Text = "; leading comment\n"
                             "\n"
                             "[First]\n"
                             "A=1\n"
                             "# hash comment\n"
                             "+List=(X=1)\n"
                             "+List=(X=2)\n"
                             "\n"
                             "[Second]\n"
                             "Key = spaced value\n";
    FConfigResult Report;
    const FConfigFile File = FConfigFile::Parse(Text, "Test.ini", Report);
    EXPECT_TRUE(Report.IsClean()) << Report.ToString();
    EXPECT_EQ(File.ToText(), Text);
    const FConfigSection* Second = File.FindSection("second");
    ASSERT_NE(Second, nullptr) << "section names ignore case";
    ASSERT_NE(Second->FindValue("KEY"), nullptr);
    EXPECT_EQ(Second->FindValue("KEY")->GetValue(), "spaced value");
}

// Each case puts one bad line between good ones and checks both halves of the contract: the report
// names file, line and reason, and the text survives unchanged.
TEST(ConfigFile, MalformedLinesAreReportedWithTheirLineAndKept)
{
    struct FCase
    {
        const char* Line;
        const char* Reason;
    };
    const FCase Cases[] = {
        {"NoEqualsSign", "has no '='"},
        {"=NoKey", "no key"},
        {"[Unclosed", "closing ']'"},
        {"[]", "closing ']'"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        const std::string Text = std::string("[S]\nGood=1\n") + Case.Line + "\nAfter=2\n";
        FConfigResult Report;
        const FConfigFile File = FConfigFile::Parse(Text, "Bad.ini", Report);
        // Only the first message is examined, since a broken header can cause further messages for
        // the keys below it.
        ASSERT_FALSE(Report.GetMessages().empty());
        EXPECT_EQ(Report.GetMessages()[0].File, "Bad.ini");
        EXPECT_EQ(Report.GetMessages()[0].Line, 3);
        EXPECT_NE(Report.GetMessages()[0].Text.find(Case.Reason), std::string::npos) << Report.ToString();
        EXPECT_EQ(File.ToText(), Text) << "an unreadable line is written back as it was";
    }
}

TEST(ConfigFile, KeysBeforeAnySectionOrUnderABrokenHeaderAreNotRead)
{
    FConfigResult Report;
    const FConfigFile File =
        FConfigFile::Parse("Orphan=1\n[Broken\nHidden=2\n[S]\nSeen=3\n", "F.ini", Report);
    // One message each for the orphan key, the broken header and the key below that header. Hidden
    // must not fall into a neighbouring section, and the broken header must not count as a
    // section.
    EXPECT_EQ(Report.GetMessages().size(), 3u) << Report.ToString();
    const FConfigSection* S = File.FindSection("S");
    ASSERT_NE(S, nullptr);
    EXPECT_NE(S->FindValue("Seen"), nullptr);
    EXPECT_EQ(S->FindValue("Hidden"), nullptr);
    EXPECT_EQ(File.GetSections().size(), 1u);
}

// Operations apply in file order. The clear drops a and b, then c, d and e are added, and the last
// line removes d. That c survives shows that a plain L=d adds to the list here and does not
// replace it.
TEST(ConfigFile, ArrayLinesAddRemoveAndClear)
{
    FConfigResult Report;
    const FConfigFile File =
        FConfigFile::Parse("[S]\n+L=a\n+L=b\n!L=ClearArray\n+L=c\nL=d\n+L=e\n-L=d\n", "F.ini", Report);
    std::vector<std::string> Values;
    for (const FConfigLine* Line : File.FindSection("S")->FindArray("L"))
    {
        Values.emplace_back(Line->GetValue());
    }
    EXPECT_EQ(Values, (std::vector<std::string>{"c", "e"}));
}

TEST(ConfigFile, ReplacingAKeyKeepsItsPlaceAndCommentsOutWhatItsOwnerCannotRead)
{
    FConfigResult Report;
    FConfigFile File = FConfigFile::Parse("[S]\nA=1\nN=oops\nB=2\n", "F.ini", Report);
    FConfigSection& S = *File.FindSection("S");
    // The predicate tells whether the old value can be read by the key's owner. It rejects "oops",
    // so the old line stays as a comment directly above N=5, and both keep their place between A
    // and B.
    S.SetValue("N", "5", [](std::string_view V) { return V != "oops"; });
    S.SetArray("L", {"x", "y"});
    // An empty array has no element lines, so a clear line is written to keep the key present in
    // the file.
    S.SetArray("Empty", {});
    EXPECT_EQ(File.ToText(), "[S]\nA=1\n; unreadable, kept for reference: N=oops\nN=5\nB=2\n+L=x\n+L=y\n"
                             "!Empty=ClearArray\n");
}

// Lines are views into the file's text and into the text a section owns: moving the file, and
// sections moving as the file grows, must leave every line reading what it did.
TEST(ConfigFile, LinesReadTheSameAfterTheFileMovesAndGrows)
{
    FConfigResult Report;
    FConfigFile File = FConfigFile::Parse("[S]\r\n  +L = a \r\nK=short\r\n", "F.ini", Report);
    // This value lives on the heap, while the short ones added below may sit inside the string
    // object itself. Characters of the second kind change address when their string moves, which
    // would break a view that was not renewed.
    File.FindSection("S")->SetValue("Added", "a value longer than any small string buffer");
    std::string Expected =
        "[S]\r\n  +L = a \r\nK=short\r\nAdded=a value longer than any small string buffer\r\n";
    for (int I = 0; I < 100; ++I)
    {
        const std::string Name = "T" + std::to_string(I);
        File.FindOrAddSection(Name).SetArray("L", {"v" + std::to_string(I)});
        // A section added at the end is set off by a blank line, and its lines take the CRLF
        // endings of the parsed text.
        Expected += "\r\n[" + Name + "]\r\n+L=v" + std::to_string(I) + "\r\n";
    }
    // The move comes after all edits, so every lookup below depends on views that went through
    // both section growth and the move of the whole file.
    const FConfigFile Moved = std::move(File);
    const FConfigSection* S = Moved.FindSection("S");
    ASSERT_NE(S, nullptr);
    ASSERT_EQ(S->FindArray("L").size(), 1u);
    EXPECT_EQ(S->FindArray("L")[0]->GetKey(), "L") << "the key without its prefix and blanks";
    EXPECT_EQ(S->FindArray("L")[0]->GetValue(), "a");
    EXPECT_EQ(S->FindValue("added")->GetValue(), "a value longer than any small string buffer");
    EXPECT_EQ(Moved.FindSection("t99")->FindArray("L")[0]->GetValue(), "v99");
    EXPECT_EQ(Moved.FindSection("T7")->Name, "T7");
    EXPECT_EQ(Moved.ToText(), Expected);
}

// The repeated header is reported once, yet its keys join the first section, so a single lookup
// finds both A and B.
TEST(ConfigFile, DuplicateSectionsMerge)
{
    FConfigResult Report;
    const FConfigFile File = FConfigFile::Parse("[S]\nA=1\n[T]\nX=0\n[S]\nB=2\n", "F.ini", Report);
    EXPECT_EQ(Report.GetMessages().size(), 1u);
    const FConfigSection* S = File.FindSection("S");
    ASSERT_NE(S, nullptr);
    EXPECT_NE(S->FindValue("A"), nullptr);
    EXPECT_NE(S->FindValue("B"), nullptr);
}

TEST(ConfigFile, FilesThatAreNotTextOrTooLargeAreUnusable)
{
    FTempConfigFolder Folder;
    const std::string Binary = Folder.ConfigDir() + "/Binary.ini";
    // The explicit length is needed because construction from a plain C string would stop at the
    // NUL after eight bytes. The 12 bytes are the text, the NUL, two control bytes and the
    // literal's own terminator.
    FTempConfigFolder::Write(Binary, std::string("[S]\nA=1\n\0\x01\x02", 12));
    FConfigResult Report;
    EXPECT_FALSE(FConfigFile::Load(Binary, Report).IsUsable());
    ASSERT_EQ(Report.GetMessages().size(), 1u);
    EXPECT_NE(Report.GetMessages()[0].Text.find("not a text file"), std::string::npos);

    const std::string Huge = Folder.ConfigDir() + "/Huge.ini";
    // One byte over the limit is the smallest size that must be refused.
    FTempConfigFolder::Write(Huge, std::string(FConfigFile::MaxFileSize + 1, 'x'));
    FConfigResult HugeReport;
    EXPECT_FALSE(FConfigFile::Load(Huge, HugeReport).IsUsable());
    EXPECT_NE(HugeReport.ToString().find("larger than"), std::string::npos);

    FConfigResult MissingReport;
    // A missing file is an ordinary state, not an error: it gives a usable file and an empty
    // report.
    EXPECT_TRUE(FConfigFile::Load(Folder.ConfigDir() + "/Missing.ini", MissingReport).IsUsable());
    EXPECT_TRUE(MissingReport.IsClean());
}

// The failure has to name the temporary file and the target, and must leave the old content alone.
// The same write then succeeds once descriptors are available, which shows that the limit caused
// the failure.
TEST(ConfigFile, AtomicWriteThatCannotCreateItsTemporaryFileLeavesTheOldFile)
{
    FTempConfigFolder Folder;
    const std::string Path = Folder.ConfigDir() + "/Target.ini";
    FTempConfigFolder::Write(Path, "[Old]\nKeep=1\n");
    {
        // No descriptor left for the temporary file: creating it fails, even as root.
        const FTempDescriptorLimit NoMoreFiles;
        // The descriptor limit lasts until this block closes. The checks that read the target have
        // to stay outside it, because they need to open files themselves.
        const FConfigResult Result = WriteFileAtomically(Path, "[New]\n");
        EXPECT_FALSE(Result.Succeeded());
        EXPECT_NE(Result.ToString().find("temporary file"), std::string::npos) << Result.ToString();
        EXPECT_NE(Result.ToString().find("Target.ini"), std::string::npos) << Result.ToString();
    }
    EXPECT_EQ(FTempConfigFolder::Read(Path), "[Old]\nKeep=1\n");

    EXPECT_TRUE(WriteFileAtomically(Path, "[New]\n").Succeeded());
    EXPECT_EQ(FTempConfigFolder::Read(Path), "[New]\n");
    // Counting directory entries catches a leftover under any name: only the target may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.ConfigDir()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left behind";
}
