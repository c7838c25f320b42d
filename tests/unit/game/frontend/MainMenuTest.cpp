// The main menu on the recording device: texts, colours and places per screen at two screen sizes,
// hover, typing through the keyboard layout, scrolling long lists, the stage rules, the ranking
// worker, starting play, and the way back from play.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/win32/KeyCodes.h"
#include "platform/win32/Win32KeysLayout.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/frontend/SaveFile.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/stage/Stage.h"
#include "tests/unit/game/frontend/FrontEndScene.h"

using namespace frontendtest;

namespace {

// One text the menu is expected to draw. The same x and y serve the 1024x768 and the 800x600 run,
// so they are units of the 1024x768 layout and not screen pixels. The remaining fields go straight
// into Shows.
struct Text {
    std::string text;
    float x, y;
    DWORD colour;
    bool large;
    int align;
};

class MainMenuSizes : public FrontEndScene, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Opens the scene at the size of the current parameter, as width and then height. It replaces
    // the base SetUp without calling it.
    void SetUp() override { OpenScene(GetParam().first, GetParam().second); }
};

// Every screen's texts at their places, sizes and colours, with the cursor away from all buttons.
TEST_P(MainMenuSizes, EveryScreenShowsItsTextsScaledToTheScreen) {
    // The list shows difficulty and stage counted from 1, so bestDifficulty 1 and bestStage 2 are
    // expected as "2 (3)".
    ProfileRecord best;
    best.name = "Rin";
    best.Name_num = 2;
    best.bestDifficulty = 1;
    best.bestStage = 2;
    best.score = 4520;
    g_Profiles = {best};
    g_Profiles.push_back(best);
    g_Profiles[1].name = "Ode";
    // A Name_num of 1 adds nothing to the name: this profile is expected as "Ode", while the first
    // one with number 2 is expected as "Rin(2)".
    g_Profiles[1].Name_num = 1;
    OpenMenu();
    ASSERT_NE(menu->font, nullptr);
    // One screen to set up and the texts it must contain. The selection becomes g_CurrentProfile,
    // with -1 for none. Texts that are drawn but not listed do not fail the test, so later entries
    // name just the lines that differ or matter.
    struct Screen {
        const char* what;
        std::uint8_t screen;
        std::int32_t selection;
        std::vector<Text> texts;
    } screens[] = {
        {"profiles without a selection",
         MenuScreen::Profiles,
         -1,
         {{"Full Ver. 1.2", 1015, 730, Disabled, false, 2},
          {"START", 847, 233, Disabled, false, 1},
          {"CREDITS", 847, 282, Normal, false, 1},
          {"HELP", 847, 332, Normal, false, 1},
          {"EXIT", 847, 382, Normal, false, 1},
          {"Profile Name", 66, 195, Highlight, false, 0},
          {"Diff. Level", 360, 195, Highlight, false, 0},
          {"Score", 650, 195, Highlight, false, 2},
          {"NEW", 66, 688, Normal, false, 0},
          {"DELETE", 146, 688, Disabled, false, 0},
          {"UPLOAD", 650, 688, Disabled, false, 2},
          {"Rin(2)", 66, 240, Normal, false, 0},
          {"2 (3)", 390, 240, Normal, false, 0},
          {"4520", 650, 240, Normal, false, 2},
          {"Ode", 66, 271, Normal, false, 0}}},
        {"profiles with the second selected",
         MenuScreen::Profiles,
         1,
         {{"START", 847, 233, Normal, false, 1},
          {"DELETE", 146, 688, Normal, false, 0},
          {"UPLOAD", 650, 688, Normal, false, 2},
          {"Rin(2)", 66, 240, Normal, false, 0},
          {"Ode", 66, 271, Selected, false, 0},
          {"2 (3)", 390, 271, Selected, false, 0}}},
        {"new profile",
         MenuScreen::NewProfile,
         0,
         {{"New Profile", 368, 195, Highlight, false, 1},
          {"Enter Name", 368, 270, Highlight, true, 1},
          {"_", 368, 325, Normal, false, 1},
          {"IS NAME UNIQUE?", 368, 688, Disabled, false, 1},
          {"ACCEPT", 66, 688, Disabled, false, 0},
          {"CANCEL", 650, 688, Normal, false, 2},
          {"START", 847, 233, Disabled, false, 1}}},
        {"start game",
         MenuScreen::StartGame,
         0,
         {{"Start Game", 368, 195, Highlight, false, 1},
          {"Select Difficulty ( Max Achieved: 2 )", 368, 270, Highlight, true, 1},
          {"2", 368, 325, Normal, false, 1},
          {"Select Stage To Start From", 368, 425, Highlight, true, 1},
          {"Stage 1 - Nebula", 368, 480, Normal, false, 1},
          {"Stage 2 - Bio", 368, 510, Normal, false, 1},
          {"Stage 3 - Warp", 368, 540, Selected, false, 1},
          {"Stage 4 - Ion Storm", 368, 570, Disabled, false, 1},
          {"START", 847, 233, Normal, false, 1}}},
        {"credits",
         MenuScreen::Credits,
         0,
         {{"Credits", 368, 195, Highlight, false, 1},
          {"Harrowdeep Interactive", 368, 270, Highlight, true, 1},
          {"Programming - Maren Oskvik", 368, 308, Normal, false, 1},
          {"Art and Music - Teodor Lindqvist", 368, 338, Normal, false, 1},
          {"Visit us on the web", 368, 425, Normal, false, 1},
          {DefaultMakerWebAddress, 368, 455, Normal, false, 1}}},
    };
    // The menu is moved between screens by writing its fields, not by clicking. Each round
    // therefore sets everything the listed texts depend on, or a value from the round before would
    // show through.
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        menu->screen = s.screen;
        g_CurrentProfile = s.selection;
        // Both values count from 0: difficulty 1 is expected as "2", and stage 2 puts the Selected
        // colour on "Stage 3 - Warp". Stage 4 stays Disabled because the profile's best at this
        // same difficulty is stage index 2.
        menu->difficulty = 1;
        menu->stage = s.screen == MenuScreen::StartGame ? 2 : -1;
        Point(5, 5);
        const auto draws = TextDraws();
        for (const Text& t : s.texts) EXPECT_TRUE(Shows(draws, t.text, t.x, t.y, t.colour, t.large, t.align)) << t.text;
    }
}

// No worker runs here. The outcome fields are filled in by hand, so both results can be checked
// without a server.
TEST_P(MainMenuSizes, UploadResultsShowTheWorkersOutcome) {
    ProfileRecord p;
    p.name = "Rin";
    p.Name_num = 3;
    g_Profiles = {p};
    g_CurrentProfile = 0;
    OpenMenu();
    menu->screen = MenuScreen::UploadResult;
    menu->rankingPlace = 17;
    menu->rankingConfig.host = "rank.example";
    Point(5, 5);
    menu->rankingSuccess = 1;
    auto draws = TextDraws();
    for (const Text& t : std::vector<Text>{{"Upload Result", 368, 195, Highlight, false, 1},
                                           {"Upload Successful", 368, 270, Highlight, true, 1},
                                           {"Your server name is Rin(3)", 368, 325, Normal, false, 1},
                                           {"Click below to visit the ranking site", 368, 375, Normal, false, 1},
                                           {DefaultRankingSiteAddress, 368, 405, Normal, false, 1},
                                           {"Your Place in the Online Ranking: 17", 368, 475, PlaceLine, false, 1},
                                           {"Click Mouse LB or hit ESC to return", 368, 570, Normal, false, 1}}) {
        EXPECT_TRUE(Shows(draws, t.text, t.x, t.y, t.colour, t.large, t.align)) << t.text;
    }
    // TextDraws gives the texts of the menu as it is now, so changing this one field is enough to
    // get the other result. rankingPlace keeps its 17, which means the last check shows that a
    // failure hides the place line, not that there was no place to show.
    menu->rankingSuccess = 0;
    draws = TextDraws();
    for (const Text& t : std::vector<Text>{{"Upload Unsuccessful", 368, 270, Highlight, true, 1},
                                           {"Could not connect to rank.example", 368, 325, Normal, false, 1},
                                           {"Please check your internet connection", 368, 375, Normal, false, 1},
                                           {"and try again later...", 368, 405, Normal, false, 1}}) {
        EXPECT_TRUE(Shows(draws, t.text, t.x, t.y, t.colour, t.large, t.align)) << t.text;
    }
    EXPECT_FALSE(Shows(draws, "Your Place in the Online Ranking: 17", 368, 475, PlaceLine, false, 1));
}

// The cursor is a 32-unit quad from its position, scaled like everything else.
TEST_P(MainMenuSizes, CursorAndArrowsScaleWithTheScreen) {
    // One more than the 14 rows that fit, so there is something to scroll to and both arrows are
    // drawn white.
    AddProfiles(15);
    OpenMenu();
    // The cursor position is in screen pixels, unlike the layout units used for texts. Only the
    // size of its quad scales: the left edge is expected at 50 in both runs, while the width is 32
    // at 1024x768 and 25 at 800x600.
    menu->cursorX = 50;
    menu->cursorY = 60;
    // Empties the recording so that it holds this one Draw. The checks below count from its end:
    // the cursor is the last draw, with the down arrow and the up arrow before it.
    D3D9ClearRecording(GetDevice());
    menu->Draw();
    const auto& draws = D3D9GetRecording(GetDevice())->draws;
    ASSERT_GE(draws.size(), 3u);
    const float sx = GetScreenWidth() / 1024.0f, sy = GetScreenHeight() / 768.0f;
    const auto* cursor = reinterpret_cast<const ScreenVertex*>(draws.back().vertexData.data());
    // Taking the bounds over all four corners keeps the size checks independent of the order in
    // which the quad's vertices are written.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, cursor[i].x), maxX = std::max(maxX, cursor[i].x);
        minY = std::min(minY, cursor[i].y), maxY = std::max(maxY, cursor[i].y);
    }
    EXPECT_NEAR(minX, 50, 0.6f);
    EXPECT_NEAR(maxX - minX, 32 * sx, 0.6f);
    EXPECT_NEAR(maxY - minY, 32 * sy, 0.6f);
    EXPECT_EQ(cursor[0].colour, White);
    // The two list arrows before it, white with more than 14 profiles; the lower one flipped.
    const auto* up = reinterpret_cast<const ScreenVertex*>(draws[draws.size() - 3].vertexData.data());
    const auto* down = reinterpret_cast<const ScreenVertex*>(draws[draws.size() - 2].vertexData.data());
    EXPECT_NEAR(up[0].x, 666 * sx, 0.6f);
    EXPECT_EQ(up[0].colour, White);
    // Both start at 2, which neither check accepts, so a corner that is not found at the expected
    // height fails the test. The v at the top edge tells the arrows apart: 0.5 on the upper one
    // and 1.0 on the lower, which uses the same texture rows upside down.
    float upTopV = 2, downTopV = 2;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(up[i].y - 197 * sy) < 0.6f) upTopV = up[i].v;
        if (std::fabs(down[i].y - 692 * sy) < 0.6f) downTopV = down[i].v;
    }
    EXPECT_FLOAT_EQ(upTopV, 0.5f);
    EXPECT_FLOAT_EQ(downTopV, 1.0f);
}

// The first size has a scale of 1 on both axes. The second has 800/1024 = 600/768 = 0.78125, so a
// place that is not scaled fails there.
INSTANTIATE_TEST_SUITE_P(Screens, MainMenuSizes, ::testing::Values(std::make_pair(1024, 768), std::make_pair(800, 600)),
                         [](const auto& info) {
                             // Names each run after its size, for example "800x600". The test
                             // library allows only letters, digits and underscores here, hence the
                             // x.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

using MainMenuTest = FrontEndScene;

TEST_F(MainMenuTest, HoveredButtonsGrowAndRiseButStartStaysGreyWithoutASelection) {
    AddProfiles(2);
    OpenMenu();
    struct Case {
        const char* text;
        MenuRect rect;
        float y;
    } cases[] = {
        {"CREDITS", MenuButton::Credits, 282}, {"HELP", MenuButton::Help, 332}, {"EXIT", MenuButton::Exit, 382}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Point((c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2);
        const auto draws = TextDraws();
        // A hovered button is drawn 4 units higher, large and in Highlight: CREDITS moves from 282
        // to 278. The check after it makes sure that the plain version is not drawn as well.
        EXPECT_TRUE(Shows(draws, c.text, 847, c.y - 4, Highlight, true, 1));
        EXPECT_FALSE(Shows(draws, c.text, 847, c.y, Normal, false, 1));
    }
    // The cursor now rests on START and stays there while the selection changes, so the selection
    // alone decides between the grey text and the raised one.
    Point(845, 250);
    auto draws = TextDraws();
    EXPECT_TRUE(Shows(draws, "START", 847, 233, Disabled, false, 1));
    EXPECT_FALSE(Shows(draws, "START", 847, 229, Highlight, true, 1));
    g_CurrentProfile = 1;
    draws = TextDraws();
    EXPECT_TRUE(Shows(draws, "START", 847, 229, Highlight, true, 1));
    // Rows: hovered in Highlight, the selected one stays Selected under the cursor; edges do not count.
    Point(300, 255);
    // Row texts are 31 units apart, at 240 and 271, so y 255 falls within the first row and 286
    // within the second.
    draws = TextDraws();
    EXPECT_TRUE(Shows(draws, "pilot0", 66, 240, Highlight, false, 0));
    Point(300, 286);
    draws = TextDraws();
    EXPECT_TRUE(Shows(draws, "pilot1", 66, 271, Selected, false, 0));
    // Exactly the y of the first row, which counts as outside it, so the name goes back to Normal.
    Point(300, 240);
    draws = TextDraws();
    EXPECT_TRUE(Shows(draws, "pilot0", 66, 240, Normal, false, 0));
}

TEST_F(MainMenuTest, TypingFollowsTheLayoutShiftAndTheLengthLimit) {
    OpenMenu();
    ClickRect(MenuButton::New);
    ASSERT_EQ(menu->screen, MenuScreen::NewProfile);
    // Exchanges A and Q, so a menu that took letters from key codes instead of the layout would
    // type "qA" where "aQ" is expected.
    const char swaps[][2] = {{'A', 'Q'}};
    Win32TestSetLetterSwaps(swaps, 1);
    Key(DIK_Q);  // the key that types A under the swapped layout
    Frame();
    // Shift is set again before each frame that needs it. The Minus two frames on relies on this
    // hold having ended, since it must type nothing.
    input.keys[DIK_LSHIFT] = KeyHeld;
    Key(DIK_A);
    Frame();
    Key(DIK_MINUS);  // no Shift: nothing
    Frame();
    input.keys[DIK_RSHIFT] = KeyHeld;
    Key(DIK_MINUS);
    Frame();
    // Puts the plain layout back, because the swap is set through a free function and is not part
    // of the menu.
    Win32TestSetLetterSwaps(nullptr, 0);
    EXPECT_EQ(std::string(menu->typedName), "aQ_");
    // Several letters in one frame, in alphabetical order, stop at 14.
    for (BYTE key : {DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I, DIK_J, DIK_K, DIK_L, DIK_M, DIK_N})
        Key(key);
    Frame();
    // Three characters were there already, so 11 of the 13 letters fit, b to l. M and N are
    // dropped.
    EXPECT_EQ(std::string(menu->typedName), "aQ_bcdefghijkl");
    EXPECT_EQ(menu->typedLength, 14);
    // Underscore comes from Shift and Minus and not from a letter key, so the limit of 14 is tried
    // for it separately.
    input.keys[DIK_LSHIFT] = KeyHeld;
    Key(DIK_MINUS);
    Frame();
    EXPECT_EQ(menu->typedLength, 14);
    Key(DIK_BACK);
    Frame();
    EXPECT_EQ(std::string(menu->typedName), "aQ_bcdefghijk");
    // Return accepts without the click; the new profile is selected and in view.
    Key(DIK_RETURN);
    Frame();
    EXPECT_EQ(menu->screen, MenuScreen::Profiles);
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(g_Profiles[0].name, "aQ_bcdefghijk");
    EXPECT_EQ(g_CurrentProfile, 0);
}

TEST_F(MainMenuTest, AcceptingAKnownNameShowsTheDuplicateMessageFadingInItsLastSecond) {
    AddProfiles(1);
    OpenMenu();
    ClickRect(MenuButton::New);
    for (BYTE key : {DIK_P, DIK_I, DIK_L, DIK_O, DIK_T, DIK_0}) Key(key);
    Frame();
    ASSERT_EQ(std::string(menu->typedName), "ilopt");  // letters only, in the order A to Z
    // The keys above gave neither the typed order nor the digit, so "pilot0" is written into the
    // buffer directly. typedLength has to be set along with it, as nothing else counts these
    // characters.
    std::strcpy(menu->typedName, "pilot0");
    menu->typedLength = 6;
    ClickRect(MenuButton::Accept);
    EXPECT_EQ(menu->screen, MenuScreen::NewProfile);
    EXPECT_EQ(g_Profiles.size(), 1u);
    // The full three seconds are still left after the click, so the frame that starts the message
    // takes no time off it.
    EXPECT_FLOAT_EQ(menu->messageTimer, 3.0f);
    Point(5, 5);
    EXPECT_TRUE(Shows(TextDraws(), "You already have a profile 'pilot0'", 368, 385, White, false, 1));
    menu->messageTimer = 0.5f;
    // Half a second left means half opacity: 0.5 * 255 rounds to 128, which is 0x80 in the top
    // byte of the colour. The white below it does not change.
    EXPECT_TRUE(Shows(TextDraws(), "You already have a profile 'pilot0'", 368, 385, 0x80FFFFFFu, false, 1));
    menu->messageTimer = 0.0f;
    EXPECT_FALSE(Shows(TextDraws(), "You already have a profile 'pilot0'", 368, 385, White, false, 1));
}

// Long lists: the scroll buttons, a click on a shown row, and the selection kept in view.
TEST_F(MainMenuTest, LongListsScrollAndKeepTheSelectionInView) {
    AddProfiles(20);
    OpenMenu();
    for (int i = 0; i < 3; ++i) ClickRect(MenuButton::ScrollDown);
    EXPECT_EQ(menu->firstRow, 3);
    // Rows are counted from the first one shown, so row 0 with firstRow 3 is profile 3.
    ClickRect(MenuButton::ProfileRow(0));
    EXPECT_EQ(g_CurrentProfile, 3);
    for (int i = 0; i < 10; ++i) ClickRect(MenuButton::ScrollDown);
    EXPECT_EQ(menu->firstRow, 6);  // 20 - 14
    ClickRect(MenuButton::ScrollUp);
    EXPECT_EQ(menu->firstRow, 5);

    // 1,000 profiles: Down from no selection, then to the end; the selection never leaves the rows.
    g_Profiles.clear();
    AddProfiles(1000);
    // Clearing the list does not reset the selection, which is still 3 from the click above.
    g_CurrentProfile = -1;
    // Far away from profile 0 on purpose: choosing it with Down must also bring the view back to
    // the top.
    menu->firstRow = 500;
    Key(DIK_DOWN);
    Frame();
    EXPECT_EQ(g_CurrentProfile, 0);
    EXPECT_EQ(menu->firstRow, 0);
    // 999 presses reach the last profile from the first. The other 201 check that the selection
    // stops there and does not wrap around.
    for (int i = 0; i < 1200; ++i) {
        Key(DIK_DOWN);
        Frame();
        // Fourteen rows are shown, so the selection has to lie between firstRow and firstRow + 13
        // after every press.
        ASSERT_GE(g_CurrentProfile, menu->firstRow);
        ASSERT_LE(g_CurrentProfile, menu->firstRow + 13);
    }
    EXPECT_EQ(g_CurrentProfile, 999);
    // The last full page of 1000 profiles starts at 1000 - 14 = 986. After the five deletions
    // below it starts at 995 - 14 = 981.
    EXPECT_EQ(menu->firstRow, 986);
    // Deleting the last ones keeps firstRow within the list.
    for (int i = 0; i < 5; ++i) {
        g_CurrentProfile = static_cast<std::int32_t>(g_Profiles.size()) - 1;
        ClickRect(MenuButton::Delete);
    }
    EXPECT_EQ(g_Profiles.size(), 995u);
    EXPECT_EQ(menu->firstRow, 981);
    // A short list: a click on an empty row selects nothing.
    g_Profiles.resize(3);
    g_CurrentProfile = -1;
    // The list was cut behind the menu's back with firstRow at 981. A single frame must bring it
    // back into range, here to 0.
    Frame();
    EXPECT_EQ(menu->firstRow, 0);
    ClickRect(MenuButton::ProfileRow(5));
    EXPECT_EQ(g_CurrentProfile, -1);
    // Up without a selection does nothing, whereas Down in the same state chose the first profile.
    Key(DIK_UP);
    Frame();
    EXPECT_EQ(g_CurrentProfile, -1);
}

TEST_F(MainMenuTest, NamesOfArbitraryBytesPrintWithoutReadingPastThem) {
    ProfileRecord p;
    // Since 37 is odd, the 255 bytes all differ: 11, 48, 85 and so on. Many are above 0x7F and so
    // negative where char is signed, which would give a bad index if used unconverted.
    for (int i = 0; i < 255; ++i) p.name.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    // A zero near the front: code that took the name for a C string would print three characters,
    // while the check asks for the whole name.
    p.name[3] = 0;
    g_Profiles = {p};
    OpenMenu();
    Point(5, 5);
    const auto draws = TextDraws();
    EXPECT_TRUE(Shows(draws, p.name, 66, 240, Normal, false, 0));
}

// Below the profile's best difficulty all four stages are open. At the best difficulty they are
// open up to and including bestStage: best 2 with stage 1 allows stages 0 and 1 at difficulty 2,
// but best 2 with stage 0 allows all of them at difficulty 1.
TEST_F(MainMenuTest, StagesFollowTheProfilesBestStageAndDifficulty) {
    struct Case {
        std::uint8_t bestDifficulty, bestStage, difficulty;
        bool allowed[4];
    } cases[] = {
        {0, 0, 0, {true, false, false, false}}, {0, 1, 0, {true, true, false, false}},
        {0, 2, 0, {true, true, true, false}},   {0, 3, 0, {true, true, true, true}},
        {2, 0, 1, {true, true, true, true}},    {2, 1, 2, {true, true, false, false}},
    };
    g_Profiles = {ProfileRecord{}};
    g_CurrentProfile = 0;
    OpenMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bestDifficulty) << "/" << int(c.bestStage) << "/"
                                        << int(c.difficulty));
        g_Profiles[0].bestDifficulty = c.bestDifficulty;
        g_Profiles[0].bestStage = c.bestStage;
        menu->screen = MenuScreen::StartGame;
        menu->difficulty = c.difficulty;
        for (int s = 0; s < 4; ++s) {
            // Cleared before each click, so a refused stage reads as -1 and not as the one chosen
            // in the round before.
            menu->stage = -1;
            ClickRect(MenuButton::StageLine(s));
            EXPECT_EQ(menu->stage, c.allowed[s] ? s : -1) << "stage " << s;
        }
    }
    // Changing the difficulty clears the stage; the down arrow's box reaches past its arrow.
    g_Profiles[0].bestDifficulty = 2;
    menu->difficulty = 2;
    menu->stage = 1;
    Click(320, 340);
    EXPECT_EQ(menu->difficulty, 1);
    EXPECT_EQ(menu->stage, -1);
    ClickRect(MenuButton::DifficultyUp);
    EXPECT_EQ(menu->difficulty, 2);
    // A second press at 2 must change nothing; 2 is also this profile's best difficulty.
    ClickRect(MenuButton::DifficultyUp);
    EXPECT_EQ(menu->difficulty, 2);
    // START does nothing without a stage.
    ClickRect(MenuButton::Start);
    // The fader on top with the menu right below it is the stack as it was, so no stage was
    // entered.
    EXPECT_EQ(g_StateStackTop, fader);
    EXPECT_EQ(fader->next, menu);
}

TEST_F(MainMenuTest, StartEntersTheChosenStageAndABestStageBeyondTheLastStartsNone) {
    ProfileRecord p;
    p.bestStage = 7;  // from a save file: no such stage
    g_Profiles = {p};
    g_CurrentProfile = 0;
    OpenMenu();
    // START has two roles. From the list it opens the stage choice; on that screen it starts play,
    // but only once a stage is chosen. This is why the second click leaves the menu in place and
    // the third does not.
    ClickRect(MenuButton::Start);
    ASSERT_EQ(menu->screen, MenuScreen::StartGame);
    EXPECT_EQ(menu->stage, -1);
    ClickRect(MenuButton::Start);
    ASSERT_EQ(fader->next, menu);
    ClickRect(MenuButton::StageLine(1));
    ASSERT_EQ(menu->stage, 1);
    ClickRect(MenuButton::Start);
    // The stack now reads background, stage, fader; the menu saved the profiles as it went.
    ASSERT_EQ(g_StateStackTop, fader);
    ASSERT_NE(g_Stage, nullptr);
    // The menu is no longer on the stack, so these checks go through fader and g_Stage and do not
    // touch the menu pointer.
    EXPECT_EQ(fader->next, g_Stage);
    EXPECT_EQ(g_Stage->stageIndex, 1);
    EXPECT_NE(g_Stage->next, nullptr);
    EXPECT_EQ(g_StateStackBottom, g_Stage->next);
    std::vector<ProfileRecord> saved;
    const auto bytes = archive_fixtures::ReadWholeFile(savePath);
    ASSERT_TRUE(DecodeProfiles(bytes.data(), bytes.size(), &saved));
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(MainMenuTest, PlaysExitPushesANewMainMenu) {
    g_Profiles = {ProfileRecord{}};
    g_CurrentProfile = 0;
    // This test opens no menu itself. The one checked at the end is created by leaving play, after
    // this registration.
    RegisterMainMenu();
    // Builds the stack by hand in the order that starting a game leaves it: background, stage,
    // fader. The pause menu then goes on top.
    StateStack::Push(CreateStageBackground(0));
    StateStack::Push(new Stage(0, 0, CurrentProfile()));
    StateStack::Push(fader);
    auto* pause = new InGameMenuState(0, 0);
    StateStack::Push(pause);
    // The cursor takes pixels, so the point (390, 720) is multiplied by the two scale factors and
    // becomes (312, 540).
    pause->cursorX = 390 * 0.8f;
    pause->cursorY = 720 * 0.75f;
    input.mouseButtons[MouseLeft] = KeyHeld | KeyPressed;
    Frame();
    ASSERT_EQ(g_StateStackTop, fader);
    auto* next = dynamic_cast<MenuState*>(fader->next);
    ASSERT_NE(next, nullptr);
    // Nothing lies below the new menu, so background, stage and pause menu have all left the
    // stack.
    EXPECT_EQ(next->next, nullptr);
    EXPECT_EQ(g_Stage, nullptr);
}

// A server that takes the connection and never answers: a worker on it runs until its time-out.
class SilentServer {
public:
    // Listens on the loopback address without ever calling accept. The system completes the
    // connection from the listen queue, so a client gets through and then waits for a greeting
    // that does not come.
    SilentServer() {
        socketFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        // The port in the zeroed address is 0, which lets the system pick a free one; getsockname
        // reads it back and must come last. If a step fails, port stays 0, and the tests check for
        // that before using the server.
        if (socketFd < 0 || bind(socketFd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(socketFd, 4) != 0 || getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        // Also closes a socket whose bind or listen failed, since the constructor returns normally
        // in that case.
        if (socketFd >= 0) close(socketFd);
    }
    RankingConfig Config() const {
        RankingConfig config;
        config.host = "127.0.0.1";
        config.port = port;
        config.user = "player";
        config.tls = RankingTls::Off;
        // Kept short because a worker on this server ends only by a time-out, and the tests wait
        // for that.
        config.connectTimeout = config.readTimeout = config.writeTimeout = 1;
        return config;
    }
    int socketFd = -1;
    std::uint16_t port = 0;
};

// Frames until the worker has gone or has finished and been read (at most 10 s).
void FramesUntilWorkerDone(FrontEndScene& scene, MenuState* menu, const std::function<void()>& frame) {
    for (int i = 0; i < 10000 && menu->WorkerRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }
    // The worker can end after the loop's last frame has looked at it. This further frame lets the
    // menu read the result.
    frame();
    (void)scene;
}

TEST_F(MainMenuTest, NoInputIsHandledWhileTheWorkerRunsAndItsResultFollows) {
    SilentServer server;
    ASSERT_NE(server.port, 0);
    OpenMenu();
    menu->rankingConfig = server.Config();
    ClickRect(MenuButton::New);
    Key(DIK_K);
    Frame();
    ClickRect(MenuButton::IsNameUnique);
    ASSERT_TRUE(menu->WorkerRunning());
    // Escape, a click on CANCEL and a letter are each tried while the worker is busy. Any of them
    // getting through would change the screen or the typed name checked below.
    Key(DIK_ESCAPE);
    Frame();
    ClickRect(MenuButton::Cancel);
    Key(DIK_J);
    Frame();
    // Inputs that were ignored prove something only if the worker was still running after the last
    // of them.
    ASSERT_TRUE(menu->WorkerRunning()) << "the worker ended before the inputs were tried";
    EXPECT_EQ(menu->screen, MenuScreen::NewProfile);
    EXPECT_EQ(std::string(menu->typedName), "k");
    // The text follows the cursor, whose pixels are converted back to layout units because Shows
    // expects those.
    EXPECT_TRUE(Shows(TextDraws(), "WAIT ...", menu->cursorX * 1024.0f / GetScreenWidth(),
                      menu->cursorY * 768.0f / GetScreenHeight(), Normal, true, 1));
    FramesUntilWorkerDone(*this, menu, [&] { Frame(); });
    // A name check gives up its worker as soon as the result is read. An upload keeps it until the
    // result screen is left.
    ASSERT_EQ(menu->rankingThread, nullptr);
    EXPECT_EQ(menu->rankingSuccess, 0);
    EXPECT_EQ(menu->serverCheckName, "k");
    Point(5, 5);
    EXPECT_TRUE(Shows(TextDraws(), "Could not connect to 127.0.0.1", 368, 385, White, false, 1));
}

// Leaving with an upload still running: the menu waits for the worker, then saves the list.
TEST_F(MainMenuTest, DestroyingTheMenuWaitsForARunningWorker) {
    SilentServer server;
    ASSERT_NE(server.port, 0);
    AddProfiles(2);
    g_CurrentProfile = 1;
    OpenMenu();
    menu->rankingConfig = server.Config();
    ClickRect(MenuButton::Upload);
    ASSERT_TRUE(menu->WorkerRunning());
    // This has to block until the worker times out. The server object is destroyed only at the end
    // of the test, so it outlives the worker.
    StateStack::DeleteAll();
    std::vector<ProfileRecord> saved;
    const auto bytes = archive_fixtures::ReadWholeFile(savePath);
    ASSERT_TRUE(DecodeProfiles(bytes.data(), bytes.size(), &saved));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].Name_num, 0) << "a failed upload gives no number";
}

TEST_F(MainMenuTest, WithoutAServerTheCheckAndTheUploadReportTheFailure) {
    AddProfiles(1);
    g_CurrentProfile = 0;
    OpenMenu();
    menu->rankingConfig = RankingConfig{};  // no host: nothing is tried
    ClickRect(MenuButton::Upload);
    FramesUntilWorkerDone(*this, menu, [&] { Frame(); });
    ASSERT_EQ(menu->screen, MenuScreen::UploadResult);
    EXPECT_EQ(menu->rankingSuccess, 0);
    EXPECT_EQ(g_Profiles[0].Name_num, 0);
    Point(5, 5);
    // With no host there is no name to put into the message, so a general wording takes its place.
    EXPECT_TRUE(Shows(TextDraws(), "Could not connect to the ranking server", 368, 325, Normal, false, 1));
    std::string opened;
    // The callback is a lambda without captures, so it can reach the local string only through a
    // static pointer.
    static std::string* s_opened = nullptr;
    s_opened = &opened;
    g_OpenWebAddress = [](const char* address) {
        *s_opened = address;
    };
    // The click does three things at once: it opens the address, returns to the list and drops the
    // finished worker.
    ClickRect(MenuButton::RankingLink);
    EXPECT_EQ(menu->screen, MenuScreen::Profiles);
    EXPECT_EQ(menu->rankingThread, nullptr);
    EXPECT_EQ(opened, std::string(DefaultRankingSiteAddress) + "/rank.php");
    ClickRect(MenuButton::Credits);
    ASSERT_EQ(menu->screen, MenuScreen::Credits);
    ClickRect(MenuButton::MakerLink);
    EXPECT_EQ(opened, DefaultMakerWebAddress);
    EXPECT_EQ(menu->screen, MenuScreen::Profiles);
}

TEST_F(MainMenuTest, EscapeLeavesEachScreenAndEndsTheProgramFromTheList) {
    AddProfiles(1);
    g_CurrentProfile = 0;
    OpenMenu();
    for (std::uint8_t s :
         {MenuScreen::Credits, MenuScreen::NewProfile, MenuScreen::StartGame, MenuScreen::UploadResult}) {
        // Each screen is set directly, so UploadResult is left here without any worker having run,
        // and Escape has to cope with that.
        menu->screen = s;
        Key(DIK_ESCAPE);
        Frame();
        EXPECT_EQ(menu->screen, MenuScreen::Profiles) << int(s);
    }
    Key(DIK_ESCAPE);
    // Update is called directly, not through Frame, because its return value is what counts: false
    // on leaving the program.
    EXPECT_FALSE(menu->Update(1.0 / 60, &input));
    MSG message;
    // Empties the whole queue and remembers whether a quit message was among the others.
    // PeekMessageA returns true for WM_QUIT too, unlike GetMessage, so the loop gets to see it.
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) quit = quit || message.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

}  // namespace
