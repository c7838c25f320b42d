// The main menu's IS NAME UNIQUE? and UPLOAD against a real MariaDB server that this program starts
// once: the messages and the upload-result screen show the server's answers, and a first upload's
// number reaches the profile (and "save.dat") through the main thread.
#include <chrono>
#include <thread>

#include "platform/win32/KeyCodes.h"
#include "projects/game/frontend/SaveFile.h"
#include "tests/support/ranking/RankingServerSuite.h"
#include "tests/unit/game/frontend/FrontEndScene.h"

using namespace frontendtest;

namespace {

class MainMenuRankingTest : public RankingServerSuite<FrontEndScene, false> {
protected:
    MenuState* OpenRankingMenu() {
        OpenMenu();
        menu->rankingConfig = server->PlayerConfig();
        return menu;
    }
    // Frames until the worker has ended and the menu has read it (at most 10 s).
    void FramesUntilRead() {
        for (int i = 0; i < 10000 && menu->WorkerRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
        }
        Frame();
    }
    void CheckName(const char* typed) {
        ClickRect(MenuButton::New);
        for (const char* c = typed; *c != 0; ++c) {
            Key(static_cast<BYTE>(*c == 'k' ? DIK_K : DIK_J));
            Frame();
        }
        ClickRect(MenuButton::IsNameUnique);
        ASSERT_NE(menu->rankingThread, nullptr);
        FramesUntilRead();
        ASSERT_EQ(menu->rankingThread, nullptr);
        Point(5, 5);
    }
};

TEST_F(MainMenuRankingTest, NameCheckShowsWhatTheServerHolds) {
    OpenRankingMenu();
    CheckName("kj");
    EXPECT_EQ(menu->rankingSuccess, 1);
    EXPECT_EQ(menu->nameUnique, 1);
    EXPECT_TRUE(Shows(TextDraws(), "kj is unique on server", 368, 385, White, false, 1));
    ASSERT_TRUE(RankingServer::Run(admin.get(), "INSERT INTO ranking.Profiles VALUES (' ', 'jk', 1, 0, 5)"));
    ClickRect(MenuButton::Cancel);
    CheckName("jk");
    EXPECT_EQ(menu->rankingSuccess, 1);
    EXPECT_EQ(menu->nameUnique, 0);
    EXPECT_TRUE(Shows(TextDraws(), "jk is not unique on server", 368, 385, White, false, 1));
}

TEST_F(MainMenuRankingTest, UploadsShowTheServerNameAndThePlace) {
    ASSERT_TRUE(RankingServer::Run(admin.get(), "INSERT INTO ranking.Profiles VALUES (' ', 'ace', 1, 3, 900)"));
    AddProfiles(2);
    g_Profiles[1].name = g_Profiles[0].name;  // two players of one name on this machine
    g_Profiles[0].score = 1000;
    g_Profiles[1].score = 50;
    struct Case {
        std::int32_t profile;
        const char* serverName;
        const char* placeLine;
        std::int32_t nameNum;
    };
    const Case cases[] = {
        {0, "Your server name is pilot0", "Your Place in the Online Ranking: 1", 1},
        {1, "Your server name is pilot0(2)", "Your Place in the Online Ranking: 3", 2},
        {0, "Your server name is pilot0", "Your Place in the Online Ranking: 1", 1},  // a later upload
    };
    OpenRankingMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverName);
        g_CurrentProfile = c.profile;
        ClickRect(MenuButton::Upload);
        ASSERT_NE(menu->rankingThread, nullptr);
        FramesUntilRead();
        ASSERT_EQ(menu->screen, MenuScreen::UploadResult);
        EXPECT_EQ(menu->rankingSuccess, 1);
        EXPECT_EQ(g_Profiles[static_cast<std::size_t>(c.profile)].Name_num, c.nameNum);
        Point(5, 5);
        const auto texts = TextDraws();
        EXPECT_TRUE(Shows(texts, "Upload Successful", 368, 270, Highlight, true, 1));
        EXPECT_TRUE(Shows(texts, c.serverName, 368, 325, Normal, false, 1));
        EXPECT_TRUE(Shows(texts, c.placeLine, 368, 475, PlaceLine, false, 1));
        Click(5, 5);  // leaves the result screen and deletes the worker
        EXPECT_EQ(menu->screen, MenuScreen::Profiles);
        EXPECT_EQ(menu->rankingThread, nullptr);
    }
    // The numbers the server gave reach the save file.
    StateStack::DeleteAll();
    std::vector<ProfileRecord> saved;
    const auto bytes = archive_fixtures::ReadWholeFile(savePath);
    ASSERT_TRUE(DecodeProfiles(bytes.data(), bytes.size(), &saved));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].Name_num, 1);
    EXPECT_EQ(saved[1].Name_num, 2);
}

TEST_F(MainMenuRankingTest, AnUploadOfARowThatIsGoneIsUnsuccessful) {
    AddProfiles(1);
    g_Profiles[0].Name_num = 7;  // a number this server never gave
    g_CurrentProfile = 0;
    OpenRankingMenu();
    ClickRect(MenuButton::Upload);
    FramesUntilRead();
    ASSERT_EQ(menu->screen, MenuScreen::UploadResult);
    EXPECT_EQ(menu->rankingSuccess, 0);
    EXPECT_EQ(g_Profiles[0].Name_num, 7);
    Point(5, 5);
    const auto texts = TextDraws();
    EXPECT_TRUE(Shows(texts, "Upload Unsuccessful", 368, 270, Highlight, true, 1));
    EXPECT_TRUE(Shows(texts, "Could not connect to 127.0.0.1", 368, 325, Normal, false, 1));
}

}  // namespace
