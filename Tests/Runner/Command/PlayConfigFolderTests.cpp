// Which config folder a play uses, and the scratch folder's life.

#include "Runner/PlayConfigFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using Runner::EPlayConfigFolder;
using Runner::FPlayConfigFolder;
using Runner::FPlayConfigRequest;

// Each row gives the three inputs of the choice and the folder expected from them.
TEST(PlayConfigFolder, ANamedFolderWinsThenAWindowOrALevelFileUsesTheUsersFolder)
{
    struct FCase
    {
        bool bNamed;
        bool bEmbeddedDefaultLevel;
        bool bShowsWindow;
        EPlayConfigFolder Expected;
    };
    // Scratch needs all three at once: no named folder, the embedded default level and no window.
    // Changing just one of them, as {false, true, true} does by showing a window, gives the user's
    // folder, or the named one if a name is set.
    const FCase Cases[] = {
        {true, true, false, EPlayConfigFolder::Named}, {true, false, true, EPlayConfigFolder::Named},
        {false, true, true, EPlayConfigFolder::User},  {false, false, false, EPlayConfigFolder::User},
        {false, false, true, EPlayConfigFolder::User}, {false, true, false, EPlayConfigFolder::Scratch},
    };
    for (const FCase& Case : Cases)
    {
        // A fresh request for each row keeps a name set by an earlier row from leaking into the
        // next.
        FPlayConfigRequest Request;
        if (Case.bNamed)
        {
            Request.Named = "/somewhere/mine";
        }
        Request.bEmbeddedDefaultLevel = Case.bEmbeddedDefaultLevel;
        Request.bShowsWindow = Case.bShowsWindow;
        EXPECT_EQ(Runner::ChoosePlayConfigFolder(Request), Case.Expected)
            << "named " << Case.bNamed << ", default level " << Case.bEmbeddedDefaultLevel << ", window "
            << Case.bShowsWindow;
    }
}

TEST(PlayConfigFolder, AScratchFolderIsEmptyAndGoesWithWhatWasSavedInIt)
{
    const std::filesystem::path Temporary =
        std::filesystem::path(::testing::TempDir()) / "scratch-config-test";
    // Clears what an earlier run may have left; a folder that does not exist is no error here.
    std::filesystem::remove_all(Temporary);
    std::filesystem::create_directories(Temporary);
    ::setenv("TMPDIR", Temporary.c_str(), 1);
    FPlayConfigRequest Request;
    Request.bEmbeddedDefaultLevel = true;
    // Declared outside the block because the path is still needed after the folder object is gone.
    std::filesystem::path Made;
    {
        TResult<FPlayConfigFolder> Folder = FPlayConfigFolder::Make(Request);
        ASSERT_TRUE(Folder) << Folder.GetError();
        ASSERT_TRUE(Folder.GetValue().IsScratch());
        Made = Folder.GetValue().GetPath();
        EXPECT_EQ(Made.parent_path(), Temporary);
        EXPECT_TRUE(std::filesystem::is_empty(Made));
        // The temporary stream closes at the end of this statement, so the file is on disk and the
        // folder is no longer empty when it comes to be removed.
        std::ofstream(Made / "Input.ini") << "[/Script/Engine.InputSettings]\n";
        // Moved into the caller's hands, it is removed once, by its last owner.
        FPlayConfigFolder Moved = std::move(Folder.GetValue());
        EXPECT_TRUE(std::filesystem::exists(Made / "Input.ini"));
    }
    // Both the moved-to object and the moved-from one have been destroyed by now, and the saved
    // file went with the folder.
    EXPECT_FALSE(std::filesystem::exists(Made));

    // A temporary folder that cannot take one names itself and the way out.
    ::setenv("TMPDIR", (Temporary / "missing").c_str(), 1);
    // TMPDIR points at a subfolder that was never created, so no scratch folder can be made in it.
    const TResult<FPlayConfigFolder> Refused = FPlayConfigFolder::Make(Request);
    ::unsetenv("TMPDIR");
    ASSERT_FALSE(Refused);
    EXPECT_NE(Refused.GetError().Message.find("missing"), FString::npos) << Refused.GetError();
    EXPECT_NE(Refused.GetError().Message.find("--config-dir"), FString::npos) << Refused.GetError();

    // The user's folder and a named one are never removed.
    Request.Named = Temporary.string();
    {
        // The request still asks for the embedded default level without a window, which gave a
        // scratch folder above; the name alone changes the outcome.
        const TResult<FPlayConfigFolder> Named = FPlayConfigFolder::Make(Request);
        ASSERT_TRUE(Named);
        EXPECT_FALSE(Named.GetValue().IsScratch());
        EXPECT_EQ(Named.GetValue().GetPath(), Temporary.string());
    }
    EXPECT_TRUE(std::filesystem::exists(Temporary));
}
