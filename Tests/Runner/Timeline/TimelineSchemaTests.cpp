// Every event of the default level's play against the schema of the timeline's values that the
// README gives (names and types), and its printed line made from the same record.

#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/Registry.h"
#include "Engine/Settings/EngineSettings.h"
#include "Runner/Play/PlaySession.h"
#include "Runner/Play/Timeline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Event name -> value name -> type ("number", "vector", "rotator", "string"), from the README's
// table under "The timeline as JSON lines".
using FSchema = std::map<std::string, std::map<std::string, std::string>>;

// Builds the schema from the README itself, so the tests fail when the document and the timeline
// drift apart. Without the heading or the table after it the result is empty, which the callers'
// checks turn into failures.
FSchema ReadSchema()
{
    std::ifstream In(UMBRIX_README_PATH);
    std::stringstream Text;
    Text << In.rdbuf();
    const std::string Readme = Text.str();
    const size_t Section = Readme.find("**The timeline as JSON lines**");
    const size_t Table = Readme.find("| event | values |", Section);
    FSchema Schema;
    if (Section == std::string::npos || Table == std::string::npos)
    {
        return Schema;
    }
    std::istringstream Lines(Readme.substr(Table));
    std::string Line;
    std::getline(Lines, Line); // the header
    std::getline(Lines, Line); // |---|---|
    const std::regex Name("`([^`]+)`");
    // A value counts only when its name in backquotes is followed by one of the four types. Other
    // prose in the cell is passed over, and so is a value with a misspelt type, which then appears
    // to be missing.
    const std::regex Value("`([a-z_]+)` (number|vector|rotator|string)");
    // The table ends at the first line that does not begin with a bar and a space.
    while (std::getline(Lines, Line) && Line.rfind("| ", 0) == 0)
    {
        // The search starts at 2 to skip the row's opening bar. In a row "| `a` | `x` number |"
        // the bar is found at 5, so Events is "`a`" and Values begins at "`x` number".
        const size_t Bar = Line.find(" | ", 2);
        const std::string Events = Line.substr(2, Bar - 2);
        const std::string Values = Line.substr(Bar + 3);
        std::map<std::string, std::string> Types;
        for (std::sregex_iterator It(Values.begin(), Values.end(), Value), End; It != End; ++It)
        {
            Types[(*It)[1]] = (*It)[2];
        }
        // One row may name several events, and each of them gets the same set of values.
        for (std::sregex_iterator It(Events.begin(), Events.end(), Name), End; It != End; ++It)
        {
            Schema[(*It)[1]] = Types;
        }
    }
    return Schema;
}

// Maps the record's types to the README's words. Labels and literals are both plain strings to a
// reader of the output, so they share one word. The question mark matches nothing in the schema,
// so a type not handled here fails the comparison.
const char* TypeName(FTimelineArg::EType Type)
{
    switch (Type)
    {
    case FTimelineArg::EType::Number:
        return "number";
    case FTimelineArg::EType::Vector:
        return "vector";
    case FTimelineArg::EType::Rotator:
        return "rotator";
    case FTimelineArg::EType::Label:
    case FTimelineArg::EType::Literal:
        return "string";
    }
    return "?";
}
} // namespace

TEST(TimelineSchema, TheReadmeNamesEveryKindOfEventTheTimelineKeeps)
{
    const FSchema Schema = ReadSchema();
    // Count closes the enumeration and is no event itself. A newly added kind is covered without
    // touching this loop, and it fails until the README lists it.
    for (size_t Kind = 0; Kind < static_cast<size_t>(ETimelineEvent::Count); ++Kind)
    {
        const auto Event = static_cast<ETimelineEvent>(Kind);
        if (Event == ETimelineEvent::ConfigFolder || Event == ETimelineEvent::ContentFolder)
        {
            continue; // printed, never kept (FTimeline::PrintSetting)
        }
        EXPECT_TRUE(Schema.count(TimelineEventName(Event))) << TimelineEventName(Event);
    }
}

TEST(TimelineSchema, EveryEventOfTheDefaultPlayHasTheValuesOfTheSchemaAndPrintsFromItsRecord)
{
    const FSchema Schema = ReadSchema();
    ASSERT_FALSE(Schema.empty()) << UMBRIX_README_PATH << ": no schema table";
    Registry::ProcessNewlyLoadedObjects();
    // The process id keeps test programs running at the same time apart. The folder is cleared
    // first in case an earlier run with the same id left files behind, since saved settings would
    // change the play.
    const fs::path Folder =
        fs::temp_directory_path() / ("umbrix-timeline-schema-" + std::to_string(::getpid()));
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // The folder is switched before the settings are reset, so they are next loaded from the empty
    // folder and not from the one of the person running the test.
    FConfigCache::Get().SetConfigDir(Folder.string());
    EngineSettings::ResetGameUserSettings();
    // An unnamed temporary file, which the system removes when it is closed.
    std::FILE* Printed = std::tmpfile();
    ASSERT_NE(Printed, nullptr);
    std::vector<FString> Lines;
    {
        // The inner scope ends the session before the printed file is read back. Lines is declared
        // outside it because the comparison comes afterwards.
        FPlaySessionOptions Options;
        Options.TimelineOut = Printed;
        FPlaySession Session(std::move(Options));
        TResult<void> Played = Session.Start();
        // Stops at the first step that fails, leaving its error in Played for the check below. A
        // failed start skips the loop in the same way.
        for (int Frame = 0; Played && Frame < 2400; ++Frame)
        {
            Played = Session.Step();
        }
        ASSERT_TRUE(Played) << Played.GetError().Message;
        ASSERT_TRUE(Session.Finish());
        const FTimeline& Timeline = Session.GetTimeline();
        std::set<std::string> Seen;
        for (const FTimelineEntry& Entry : Timeline.GetEntries())
        {
            const std::string Event = TimelineEventName(Entry.Kind);
            Seen.insert(Event);
            SCOPED_TRACE(Event + ": " + Timeline.FormatDetails(Entry));
            const auto Found = Schema.find(Event);
            ASSERT_NE(Found, Schema.end()) << "an event the README's schema does not list";
            // Collected anew for each entry, because a name may be used only once within one
            // event.
            std::set<std::string> Names;
            for (size_t I = 0; I < Entry.NumArgs; ++I)
            {
                const FTimelineArg& Arg = Entry.Args[I];
                ASSERT_NE(Arg.Name, nullptr) << "value " << I + 1 << " has no name";
                EXPECT_TRUE(Names.insert(Arg.Name).second) << Arg.Name << " twice";
                const auto Type = Found->second.find(Arg.Name);
                // An unknown name is reported and skipped, as there is no type to compare and the
                // end iterator must not be read. The check runs one way: a value the README lists
                // but the event lacks is not reported.
                if (Type == Found->second.end())
                {
                    ADD_FAILURE() << "'" << Arg.Name << "' is not a value of " << Event << " in the schema";
                    continue;
                }
                EXPECT_EQ(Type->second, TypeName(Arg.Type)) << Arg.Name;
            }
            // The line as the timeline prints it, from this record.
            char Head[128];
            // Repeats the timeline's own column widths, so a time of 1.5 becomes "1.500" with four
            // spaces before it. A change to the printed format has to be made here as well.
            std::snprintf(Head, sizeof(Head), "%9.3f  %-20s  %-22s ", Entry.Time,
                          Timeline.GetLabel(Entry.Actor).c_str(), Event.c_str());
            Lines.push_back(Head + Timeline.FormatDetails(Entry) + "\n");
        }
        // The default level shows most kinds; the check above is only as good as what it saw.
        for (const char* Event : {"lands", "leans", "path segment", "task finished", "lift rider added",
                                  "drops", "game paused", "volume changed", "saved", "level changed"})
        {
            EXPECT_TRUE(Seen.count(Event)) << Event;
        }
    }
    // What was printed: the config and content folders first (not kept), then each kept event.
    std::rewind(Printed);
    std::vector<FString> Out;
    char Buffer[1024];
    // fgets keeps the line break, which is why one is added to the expected lines above. A printed
    // line of more than 1023 characters would arrive in pieces and upset the count below.
    while (std::fgets(Buffer, sizeof(Buffer), Printed) != nullptr)
    {
        Out.emplace_back(Buffer);
    }
    std::fclose(Printed);
    // Has to stop the test on a mismatch, because the loop below reads Out two places further on
    // than Lines.
    ASSERT_EQ(Out.size(), Lines.size() + 2);
    for (size_t I = 0; I < Lines.size(); ++I)
    {
        EXPECT_EQ(Out[I + 2], Lines[I]);
    }
    fs::remove_all(Folder);
}
