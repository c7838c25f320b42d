// The in-game menu on the recording device over a stage: its pages and texts, keys and mouse hits,
// the options with their volumes, the ways out of it and the fireworks.
#include <algorithm>
#include <cmath>

#include "projects/game/player/Player.h"
#include "tests/unit/game/menus/MenuScene.h"

using namespace menutest;

namespace {

// Colours are packed as alpha, red, green, blue. IdleWhite is white at alpha 200 of 255, so an
// idle button and a full White number never compare equal.
constexpr DWORD Cream = 0xFFFFE1B9u;
constexpr DWORD IdleWhite = 0xC8FFFFFFu;
constexpr DWORD White = 0xFFFFFFFFu;
constexpr DWORD Grey = 0x969B9B9Bu;
// Key codes are used here as indices into input.keys.
constexpr BYTE KeyEscape = 1;
constexpr BYTE KeySpace = 57;

// One expected print. Positions stay in layout units so the tables read the same at any screen
// size; ExpectTexts does the scaling.
struct Text {
    std::string text;
    float x, y;  // on the 1280 x 1024 layout (at 1024 x 768 scaled by 0.8 and 0.75)
    DWORD colour;
    float scale;
    // 0 starts the text at x, 1 centres it on x, 2 ends it at x, as Printed chooses the font call.
    int align;
};

// Checks texts by bytes: the menu's own font prints the expected text alone, and the vertices
// recorded for it must turn up among those of a whole menu drawing.
class InGameMenuTest : public MenuScene {
protected:
    // Every text is drawn at its place, size and colour, scaled to the 1024 x 768 screen.
    void ExpectTexts(const std::vector<Text>& texts) {
        // The menu is drawn once here for all the texts, so cursor, page and counters must be set
        // before the call.
        const auto draws = MenuTextDraws();
        for (const Text& t : texts) {
            // 0.8 is 1024 / 1280 and 0.75 is 768 / 1024, so a text at 640, 705 is expected at 512,
            // 528.75. The glyph scale follows the width factor alone. The match is byte for byte,
            // so a slightly different position or colour fails.
            const auto expected = Printed(t.text, t.x * 0.8f, t.y * 0.75f, t.colour, t.scale * 0.8f, t.align);
            // Printed returns no bytes when the font drew nothing, and an empty expectation would
            // prove nothing about the text.
            ASSERT_FALSE(expected.empty()) << t.text;
            EXPECT_NE(std::find(draws.begin(), draws.end(), expected), draws.end()) << "\"" << t.text << "\"";
        }
    }
    // Rules out only this exact centred print. The same words at another place, size or colour
    // would still pass, so the arguments must match those the text has where it does appear.
    void ExpectNoText(const std::string& text, float x, float y, DWORD colour, float scale) {
        const auto draws = MenuTextDraws();
        const auto absent = Printed(text, x * 0.8f, y * 0.75f, colour, scale * 0.8f, 1);
        EXPECT_EQ(std::find(draws.begin(), draws.end(), absent), draws.end()) << text;
    }
};

// Titles, lines and the main button of every situation on both pages.
TEST_F(InGameMenuTest, PagesShowTheirSituationsTexts) {
    struct Case {
        const char* what;
        std::uint8_t stageEnded, gameOver;
        bool allCompleted;
        // The index counts from 0 and already names the next stage once one is cleared: index 2
        // goes with "Stage 2 Clear", and index 0, wrapped round after the last stage, with "Stage
        // 4 Clear".
        std::int32_t stageIndex;  // the stage's index when the menu opens
        const char* title;
        const char* line;  // statistics page; null for none
        const char* mainButton;
    } cases[] = {
        {"pause", 0, 0, false, 1, "Game Paused", nullptr, "CONTINUE"},
        {"stage clear", 1, 0, false, 2, "Stage 2 Clear", nullptr, "NEXT STAGE"},
        {"fourth stage cleared", 1, 0, true, 0, "Stage 4 Clear", "You have completed all stages on difficulty level 2",
         "NEXT STAGE"},
        {"game over", 1, 1, false, 1, "GAME OVER", "You have crashed your pteranodon. You will suffer death penalty.",
         "RESTART"},
    };
    // The completion line in the table ends in this level, so the two must be changed together.
    g_Profiles[0].bestDifficulty = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_AllStagesCompleted = c.allCompleted;
        stage->stageIndex = c.stageIndex;
        Open(c.stageEnded, c.gameOver);
        // The corner is outside every button; a hovered one would be drawn in Cream and miss its
        // IdleWhite expectation.
        menu->cursorX = menu->cursorY = 0.0f;
        std::vector<Text> statistics = {
            {std::string(c.title) + " - Statistics", 640, 280, Cream, 1.5f, 1},
            {c.mainButton, 640, 705, IdleWhite, 1.0f, 1},
            {"EXIT", 390, 705, IdleWhite, 1.0f, 1},
            {"OPTIONS", 890, 705, IdleWhite, 1.0f, 1},
            {"Statistics generated basing on current stage progress", 640, 635, Grey, 1.0f, 1},
        };
        if (c.line) statistics.push_back({c.line, 640, 330, Cream, 1.0f, 1});
        ExpectTexts(statistics);
        ExpectNoText("Options will be stored with current profile", 640, 330, Grey, 1.0f);

        // The page is switched directly, without a click, so this test does not depend on the hit
        // boxes.
        menu->optionsPage = 1;
        ExpectTexts({
            {std::string(c.title) + " - Options", 640, 280, Cream, 1.5f, 1},
            {"Options will be stored with current profile", 640, 330, Grey, 1.0f, 1},
            {"STATS", 890, 705, IdleWhite, 1.0f, 1},
        });
        // The situation's line shares its place with the note about the profile, so it must give
        // way on the options page.
        if (c.line) ExpectNoText(c.line, 640, 330, Cream, 1.0f);
        // The menu has to leave the stack before it is deleted: the next case pushes a new one,
        // and TearDown deletes whatever the stack still holds.
        StateStack::Remove(menu);
        delete menu;
    }
}

TEST_F(InGameMenuTest, StatisticsShowTheStagesCounts) {
    // The score is kept by the player while the other counts are the stage's, so the concrete
    // Player type is needed to set stagePoints.
    auto* player = dynamic_cast<Player*>(stage->player);
    ASSERT_NE(player, nullptr);
    Open(0, 0);
    // Before the first shot the lines read 0 / 0 (0%).
    ExpectTexts({{"0 / 0 (0%)", 930, 520, White, 1.25f, 2}, {"0 / 0 (0%)", 930, 580, White, 1.25f, 2}});
    // Changed while the menu is open: the second drawing must show the new numbers, so the menu
    // may not keep a copy from its opening. 2 of 3 is 66.7 percent and is expected rounded to 67,
    // not cut to 66.
    stage->kills = 7;
    stage->gunShots = 4;
    stage->gunHits = 3;
    stage->missilesFired = 3;
    stage->missileHits = 2;
    player->stagePoints = 4520;
    ExpectTexts({
        {"Kills", 350, 400, Cream, 1.25f, 0},
        {"Score", 350, 460, Cream, 1.25f, 0},
        {"Gun - Hits / Total", 350, 520, Cream, 1.25f, 0},
        {"Missile - Hits / Total", 350, 580, Cream, 1.25f, 0},
        {"7", 930, 400, White, 1.25f, 2},
        {"4520", 930, 460, White, 1.25f, 2},
        {"3 / 4 (75%)", 930, 520, White, 1.25f, 2},
        {"2 / 3 (67%)", 930, 580, White, 1.25f, 2},
    });
}

TEST_F(InGameMenuTest, OptionsPageShowsTheProfilesValuesAndHoveredButtonsInCream) {
    g_Profiles[0].mouseSensitivity = 3;
    g_Profiles[0].soundVolume = 0;
    g_Profiles[0].musicVolume = 10;
    Open(0, 0);
    menu->optionsPage = 1;
    // 512, 540 is the centre of the main button, which makes CONTINUE Cream while EXIT stays
    // IdleWhite.
    menu->cursorX = 640 * 0.8f;
    menu->cursorY = 720 * 0.75f;
    // The columns are laid out on 1024 x 768, so 1.25 and 4/3 convert them to the units of Text.
    // ExpectTexts scales them back: 354 x 1.25 x 0.8 is 354 again.
    ExpectTexts({
        {"Mouse sens.", 354 * 1.25f, 450 * 4.0f / 3.0f, Cream, 1.0f, 1},
        {"Sound vol.", 512 * 1.25f, 450 * 4.0f / 3.0f, Cream, 1.0f, 1},
        {"Music vol.", 670 * 1.25f, 450 * 4.0f / 3.0f, Cream, 1.0f, 1},
        {"3 / 10", 354 * 1.25f, 335 * 4.0f / 3.0f, White, 1.25f, 1},
        {"0 / 10", 512 * 1.25f, 335 * 4.0f / 3.0f, White, 1.25f, 1},
        {"10 / 10", 670 * 1.25f, 335 * 4.0f / 3.0f, White, 1.25f, 1},
        {"CONTINUE", 640, 705, Cream, 1.0f, 1},
        {"EXIT", 390, 705, IdleWhite, 1.0f, 1},
    });

    // The arrows: grey where the value cannot move that way (sound at 0 down, music at 10 up).
    D3D9ClearRecording(GetDevice());
    // Drawn again here because MenuTextDraws keeps only the font's draws and clears the recording
    // when it is done.
    menu->Draw();
    std::vector<DWORD> arrowColours;
    for (const D3D9RecordedDraw& d : D3D9GetRecording(GetDevice())->draws) {
        if (d.textures[0] != reinterpret_cast<IDirect3DBaseTexture9*>(menu->guiTexture->texture)) continue;
        ASSERT_GE(d.vertexData.size(), sizeof(ScreenVertex));
        ScreenVertex v;
        // The first vertex's colour stands for the whole quad. It is copied out because the
        // recording holds plain bytes.
        std::memcpy(&v, d.vertexData.data(), sizeof(v));
        arrowColours.push_back(v.colour);
    }
    // Raise and lower of each column, then the cursor.
    const std::vector<DWORD> expected = {White, White, White, Grey, Grey, White, White};
    // Comparing the whole list also fixes the number of quads and their order, so a further quad
    // from the menu's GUI texture needs an entry here.
    EXPECT_EQ(arrowColours, expected);
}

// Every box of both layouts at a screen that scales them, edges and insides.
class InGameMenuHitTest : public InGameMenuTest {
protected:
    // This size scales x and y by different factors, 1.25 and about 0.88 for the 1280 x 1024
    // layout, so a swapped or forgotten factor moves a box visibly.
    void SetUp() override { OpenScene(1600, 900); }
};

TEST_F(InGameMenuHitTest, ButtonsAreHitStrictlyInsideTheirScaledBoxes) {
    Open(0, 0);
    // Buttons are placed on a 1280 x 1024 layout and the option arrows on a 1024 x 768 one, hence
    // two pairs of factors.
    const float sx1 = 1600.0f / 1280.0f, sy1 = 900.0f / 1024.0f;
    const float sx2 = 1600.0f / 1024.0f, sy2 = 900.0f / 768.0f;
    // The main box spans 580..700 by 700..740 in layout units, which is 725..875 by about 615..650
    // on this screen. A cursor exactly on a border misses. The unscaled point 640, 720 lies left
    // of and below that box.
    struct Case {
        const char* what;
        float x, y;
        bool main, exit, toggle, raiseSound, lowerMusic;
    } cases[] = {
        {"main centre", 640 * sx1, 720 * sy1, true, false, false, false, false},
        {"main left edge", 580 * sx1, 720 * sy1, false, false, false, false, false},
        {"main right edge", 700 * sx1, 720 * sy1, false, false, false, false, false},
        {"main top edge", 640 * sx1, 700 * sy1, false, false, false, false, false},
        {"main bottom edge", 640 * sx1, 740 * sy1, false, false, false, false, false},
        {"main just inside", 580 * sx1 + 0.5f, 740 * sy1 - 0.5f, true, false, false, false, false},
        {"exit", 390 * sx1, 720 * sy1, false, true, false, false, false},
        {"exit edge", 430 * sx1, 720 * sy1, false, false, false, false, false},
        {"toggle", 890 * sx1, 720 * sy1, false, false, true, false, false},
        {"toggle edge", 840 * sx1, 720 * sy1, false, false, false, false, false},
        {"sound raise", 512 * sx2, 311 * sy2, false, false, false, true, false},
        {"sound raise edge", 528 * sx2, 311 * sy2, false, false, false, false, false},
        {"music lower", 670 * sx2, 391 * sy2, false, false, false, false, true},
        {"music lower edge", 670 * sx2, 407 * sy2, false, false, false, false, false},
        {"unscaled place of main", 640, 720, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->cursorX = c.x;
        menu->cursorY = c.y;
        // The hit tests are asked directly, with no frame run. The arrows answer although the
        // options page was never opened, so they report the place alone and not whether the arrow
        // is showing.
        EXPECT_EQ(menu->OverMainButton(), c.main);
        EXPECT_EQ(menu->OverExitButton(), c.exit);
        EXPECT_EQ(menu->OverPageToggle(), c.toggle);
        EXPECT_EQ(menu->OverRaiseArrow(InGameMenuState::SoundVolume), c.raiseSound);
        EXPECT_EQ(menu->OverLowerArrow(InGameMenuState::MusicVolume), c.lowerMusic);
    }
}

TEST_F(InGameMenuHitTest, ClicksActOnlyWithThePressedBitAndInsideTheBox) {
    Open(0, 0);
    const float sx1 = 1600.0f / 1280.0f, sy1 = 900.0f / 1024.0f;
    Click(580 * sx1, 720 * sy1);  // on the main button's edge
    EXPECT_TRUE(MenuOpen());
    menu->cursorX = 640 * sx1;
    menu->cursorY = 720 * sy1;
    // Set by hand because Click always adds the pressed bit. Without it, a button still down from
    // before must not trigger what lies under the cursor.
    input.mouseButtons[MouseLeft] = KeyHeld;  // held from an earlier frame
    Frame();
    EXPECT_TRUE(MenuOpen());
    Click(640 * sx1, 720 * sy1);
    // MenuOpen only compares pointers, so it can be asked after the menu has closed.
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(g_StateStackTop, fader);
}

TEST_F(InGameMenuTest, UpdateHoldsTheStageAndMovesTheCursorBySensitivity) {
    // The cursor opens at 100, 100: 10 counts right give 120, and 5 counts up give 90.
    g_Profiles[0].mouseSensitivity = 5;  // 2 pixels per count
    Open(0, 0);
    const float stageTime = stage->stateTime;
    input.mouseDX = 10;
    input.mouseDY = -5;
    Frame(0.5);
    EXPECT_FLOAT_EQ(menu->cursorX, 120.0f);
    EXPECT_FLOAT_EQ(menu->cursorY, 90.0f);
    EXPECT_FLOAT_EQ(menu->scroll, 0.01f);
    EXPECT_EQ(stage->stateTime, stageTime) << "the stage below is not updated";
    // Far more movement than the screen holds: the cursor stops at the right and top borders, and
    // the full width of 1024 is itself a permitted position.
    input.mouseDX = 100000;
    input.mouseDY = -100000;
    Frame();
    EXPECT_EQ(menu->cursorX, 1024.0f);
    EXPECT_EQ(menu->cursorY, 0.0f);
}

TEST_F(InGameMenuTest, ToggleSwitchesPagesWithAClick) {
    Open(0, 0);
    // The menu clicks as it opens, so that sound is stopped first; otherwise ClickPlaying would be
    // true whatever the toggle did.
    StopClick();
    Click(890 * 0.8f, 720 * 0.75f);
    EXPECT_EQ(menu->optionsPage, 1);
    EXPECT_TRUE(ClickPlaying());
    StopClick();
    Click(890 * 0.8f, 720 * 0.75f);
    EXPECT_EQ(menu->optionsPage, 0);
    EXPECT_TRUE(ClickPlaying());
    StopClick();
    Click(10, 10);
    EXPECT_FALSE(ClickPlaying()) << "a click on nothing is silent";
}

// The options change the profile, which the stage follows, within 0..10; each change clicks at the
// new sound volume through the sound layer's curve.
TEST_F(InGameMenuTest, ArrowsChangeTheProfileWithinItsRange) {
    g_Profiles[0].soundVolume = 1;
    g_Profiles[0].musicVolume = 10;
    g_Profiles[0].mouseSensitivity = 0;
    stage->soundVolume = 1;  // the stage's copies, as the stage took them from the profile
    stage->musicVolume = 10;
    stage->mouseSensitivity = 0;
    Open(0, 0);
    menu->optionsPage = 1;
    // At 1024 x 768 the factors cancel out: soundX is 512 and raiseY is 311, up to rounding.
    const float soundX = 512 * 0.8f * 1.25f, musicX = 670 * 0.8f * 1.25f, sensX = 354 * 0.8f * 1.25f;
    const float raiseY = 311 * 0.75f * 4.0f / 3.0f, lowerY = 391 * 0.75f * 4.0f / 3.0f;
    // A click followed by the values expected after it. The steps build on each other, so
    // reordering or removing one changes what the later ones must expect.
    struct Step {
        float x, y;
        std::int32_t sound, music, sensitivity;
        bool clicks;
    } steps[] = {
        {soundX, lowerY, 0, 10, 0, true},       // 1 -> 0
        {soundX, lowerY, 0, 10, 0, false},      // at 0: ignored
        {musicX, raiseY, 0, 10, 0, false},      // at 10: ignored
        {musicX, lowerY, 0, 9, 0, true},        // 10 -> 9
        {sensX, lowerY, 0, 9, 0, false},        // at 0: ignored
        {sensX, raiseY, 0, 9, 1, true},         // 0 -> 1
        {soundX, raiseY, 1, 9, 1, true},        // 0 -> 1
        {soundX, raiseY - 16, 1, 9, 1, false},  // on the raise arrow's top edge
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        // Silences the previous step's click, so that ClickPlaying below speaks for this step
        // alone.
        StopClick();
        Click(s.x, s.y);
        EXPECT_EQ(g_Profiles[0].soundVolume, s.sound);
        EXPECT_EQ(g_Profiles[0].musicVolume, s.music);
        EXPECT_EQ(g_Profiles[0].mouseSensitivity, s.sensitivity);
        // The stage works from its own copies, so a change must reach both the profile and the
        // stage.
        EXPECT_EQ(stage->soundVolume, s.sound);
        EXPECT_EQ(stage->musicVolume, s.music);
        EXPECT_EQ(stage->mouseSensitivity, s.sensitivity);
        EXPECT_EQ(ClickPlaying(), s.clicks);
        if (s.clicks) {
            // After the first step the level is 0: the click still plays, but at the silent
            // volume.
            EXPECT_EQ(ClickVolume(), VolumeFromLevel(s.sound));
        }
    }
    EXPECT_TRUE(MenuOpen());
}

// Volume 0 is silence and 10 full volume for the click, as for every sound of the stage.
TEST_F(InGameMenuTest, ClickPlaysAtTheSoundLayersVolumeForTheLevel) {
    struct Case {
        std::int32_t level;
        // In hundredths of a decibel, as DirectSound counts: 0 is unattenuated and -10000 is
        // silence.
        LONG volume;
    } cases[] = {{0, -10000}, {10, 0}, {5, VolumeFromLevel(5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Must be set before Open, since the click under test is the one played on opening.
        g_Profiles[0].soundVolume = c.level;
        Open(0, 0);
        ASSERT_NE(ClickBuffer(), nullptr);
        EXPECT_TRUE(ClickPlaying()) << "the menu clicks when it opens";
        EXPECT_EQ(ClickVolume(), c.volume);
        StateStack::Remove(menu);
        delete menu;
    }
    EXPECT_EQ(VolumeFromLevel(0), -10000);
}

TEST_F(InGameMenuTest, EscapeAndSpaceResumeAndTheMenuGivesItsResourcesBack) {
    // Taken before the menu exists, because others may hold the font too; only the difference of
    // one belongs to the menu.
    const std::int32_t fontReferences = References("vorna.gly");
    for (BYTE key : {KeyEscape, KeySpace}) {
        SCOPED_TRACE(int(key));
        Open(0, 0);
        EXPECT_EQ(References("vorna.gly"), fontReferences + 1);
        EXPECT_EQ(References("menu_gui.png"), 1);
        stage->kills = 5;
        input.keys[key] = KeyHeld | KeyPressed;
        Frame();
        EXPECT_EQ(g_StateStackTop, fader);
        // Closing must give back exactly what opening took, or the count would grow with each
        // pause.
        EXPECT_EQ(References("vorna.gly"), fontReferences);
        EXPECT_EQ(References("menu_gui.png"), 0);
        EXPECT_EQ(References("menu_click.wav"), 0);
        EXPECT_EQ(stage->kills, 5) << "a pause keeps the statistics";
        // Read after the closing frame, so the difference is the next frame's 0.25 s alone.
        const float before = stage->stateTime;
        Frame(0.25);
        EXPECT_FLOAT_EQ(stage->stateTime, before + 0.25f) << "play goes on from the next frame";
    }
}

TEST_F(InGameMenuTest, ResumeAfterGameOverOrClearResetsThePlayerAndStatistics) {
    // The stage has ended in both rounds: 0 is a cleared stage, 1 a game over. Unlike after a
    // pause, the counters must start again from zero.
    for (std::uint8_t gameOver : {0, 1}) {
        SCOPED_TRACE(int(gameOver));
        Open(1, gameOver);
        stage->kills = 9;
        stage->gunShots = 3;
        // The pressed bit alone is enough; the held bit is not needed.
        input.keys[KeyEscape] = KeyPressed;
        Frame();
        EXPECT_EQ(g_StateStackTop, fader);
        EXPECT_EQ(stage->kills, 0);
        EXPECT_EQ(stage->gunShots, 0);
    }
}

// Leaving play deletes the stage and the state below it and, with no main menu yet, ends the
// program; the fader stays on the stack.
TEST_F(InGameMenuTest, ExitDeletesTheStageAndItsBackgroundAndEndsTheProgram) {
    g_EngineWindow = engineWindow;
    // TearDown destroys engineWindow if it is still set, so ownership is handed over here to avoid
    // destroying the window twice.
    engineWindow = nullptr;  // the quit destroys it
    Open(1, 1);
    Click(390 * 0.8f, 720 * 0.75f);
    // From here on the fixture's stage pointer is stale, so the checks use globals, the backdrop's
    // flag and the archive's counts.
    EXPECT_EQ(g_Stage, nullptr);
    EXPECT_TRUE(backdropDeleted);
    EXPECT_EQ(g_StateStackTop, fader);
    // Top and bottom being the same state shows that nothing else is left on the stack.
    EXPECT_EQ(g_StateStackBottom, fader);
    EXPECT_EQ(g_EngineWindow, nullptr) << "the program was asked to end";
    EXPECT_EQ(References("menu_gui.png"), 0);
    // References gives -1 for an unknown name, so 0 also shows that the entry was found.
    EXPECT_EQ(References("shots.jpg"), 0) << "the stage gave its textures back";
    EXPECT_EQ(g_Profiles.size(), 1u);
}

TEST_F(InGameMenuTest, FireworksRunOnlyAfterTheLastStage) {
    // Fireworks need all three conditions: the stage ended, no game over, and all stages
    // completed. Each of the last three rows breaks just one of them.
    struct Case {
        std::uint8_t stageEnded, gameOver;
        bool allCompleted;
        bool fireworks;
    } cases[] = {{1, 0, true, true}, {1, 0, false, false}, {1, 1, true, false}, {0, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stageEnded) << int(c.gameOver) << c.allCompleted);
        g_AllStagesCompleted = c.allCompleted;
        // The same stage serves every case, so effects and particles of the previous one are
        // cleared or they would be counted again.
        stage->ClearList(ObjectList::Effects);
        ParticleSystem::Instance()->KillAll();
        Open(c.stageEnded, c.gameOver);
        for (int frame = 0; frame < 8; ++frame) Frame(0.1);  // one burst after 0.4 s, a second after 0.8 s
        int effects = 0;
        // Each burst adds one effect to the stage's linked list, so two bursts in 0.8 s make two.
        for (GameObject* o = stage->lists[ObjectList::Effects]; o; o = o->next) ++effects;
        EXPECT_EQ(effects, c.fireworks ? 2 : 0);
        EXPECT_EQ(ParticleSystem::Instance()->active != nullptr, c.fireworks);
        StateStack::Remove(menu);
        delete menu;
    }
}

}  // namespace
