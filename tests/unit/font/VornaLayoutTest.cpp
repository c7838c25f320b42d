// The built "vorna.gly" holds every character the game prints, and every text fits the place the
// HUD (1280 x 1024) and the menus (1024 x 768 and the in-game 1280 x 1024 layout) give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/unit/font/FontTestSupport.h"

using namespace fonttest;

namespace {

struct Box {
    float left, top, right, bottom;
};

class VornaLayout : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        font = std::make_unique<BitmapFont>(device);
        ASSERT_TRUE(font->LoadFromFile(VORNA_GLY_PATH)) << VORNA_GLY_PATH;
        ASSERT_GE(font->pageCount, 2u);
    }
    void TearDown() override {
        font.reset();
        RecordingDeviceTest::TearDown();
    }

    // Where a print puts its glyphs: align 0 left from x, 1 centred on x, 2 ending at x.
    Box Extent(const std::string& text, std::uint8_t page, float x, float y, float scale, int align) {
        const FontPage& p = font->pages[page];
        const float width = font->TextWidth(text.c_str(), static_cast<std::int32_t>(text.size()), page);
        float pen = x - (align == 1 ? 0.5f * scale * width : align == 2 ? scale * width : 0.0f);
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (unsigned char c : text) {
            const FontGlyph* g = p.glyphs[c].get();
            if (!g) {
                EXPECT_EQ(c, ' ') << "no glyph for '" << c << "' on page " << int(page) << " in \"" << text << "\"";
                pen += p.missingAdvance * scale;
                continue;
            }
            const float x0 = pen + g->preAdvance * scale;
            box.left = std::min(box.left, x0);
            box.right = std::max(box.right, x0 + g->width * scale);
            box.top = std::min(box.top, y + g->top * scale);
            box.bottom = std::max(box.bottom, y + g->bottom * scale);
            pen = x0 + (g->width + g->postAdvance) * scale;
        }
        return box;
    }

    void ExpectInside(const std::string& text, std::uint8_t page, float x, float y, float scale, int align,
                      const Box& room) {
        const Box b = Extent(text, page, x, y, scale, align);
        EXPECT_GE(b.left, room.left) << text;
        EXPECT_LE(b.right, room.right) << text;
        EXPECT_GE(b.top, room.top) << text;
        EXPECT_LE(b.bottom, room.bottom) << text;
    }

    std::unique_ptr<BitmapFont> font;
};

TEST_F(VornaLayout, HudNumbersFitTheHud) {
    const Box screen{0, 0, 1280, 1024};
    // Score, ten digits, ending at the top right corner; it stays clear of the centred stage line.
    ExpectInside("8888888888", 0, 1275, 5, 1.0f, 2, Box{700, 0, 1280, 60});
    const Box stage = Extent("Stage - 4   Diff - 99", 1, 640, 10, 1.0f, 1);
    EXPECT_GE(Extent("8888888888", 0, 1275, 5, 1.0f, 2).left, stage.right + 20);
    EXPECT_GE(stage.top, 0.0f);
    EXPECT_LE(stage.bottom, 60.0f);  // above the boss bar
    // Lives, scale 0.75, centred in the lives icon (10, 3) - (61, 57).
    ExpectInside("88", 0, 35, 10, 0.75f, 1, Box{10, 3, 61, 57});
    // Rockets (20 and more) and the two regeneration levels above the bars, inside the screen.
    ExpectInside("88", 0, 640, 976, 1.0f, 1, screen);
    ExpectInside("8", 0, 457, 976, 1.0f, 0, Box{457, 940, 640, 1024});
    ExpectInside("8", 0, 823, 976, 1.0f, 2, Box{640, 940, 823, 1024});
    ExpectInside("CONST", 1, 640, 984, 1.0f, 1, screen);
}

TEST_F(VornaLayout, BossNamesFitTheBossBar) {
    for (const char* name : {"Deriz Oreva", "The SpawnHive", "Merklar Klahr Hkla", "Derodazu Re'Zari"}) {
        ExpectInside(name, 1, 640, 61, 0.75f, 1, Box{440, 60, 840, 90});
    }
}

TEST_F(VornaLayout, InGameMenuTextsFitThePanel) {
    const Box panel{240, 262, 1040, 762};
    for (const char* title : {"Game Paused - Statistics", "Game Paused - Options", "Stage 4 Clear - Statistics",
                              "GAME OVER - Statistics"}) {
        ExpectInside(title, 1, 640, 280, 1.5f, 1, panel);
    }
    for (const char* line : {"You have completed all stages on difficulty level 99",
                             "You have crashed your pteranodon. You will suffer death penalty.",
                             "Options will be stored with current profile"}) {
        ExpectInside(line, 1, 640, 330, 1.0f, 1, panel);
    }
    ExpectInside("Statistics generated basing on current stage progress", 1, 640, 635, 1.0f, 1, panel);
    // Buttons inside their hit boxes.
    for (const char* main : {"CONTINUE", "NEXT STAGE", "RESTART"}) {
        ExpectInside(main, 1, 640, 705, 1.0f, 1, Box{580, 700, 700, 740});
    }
    ExpectInside("EXIT", 1, 390, 705, 1.0f, 1, Box{350, 700, 430, 740});
    ExpectInside("OPTIONS", 1, 890, 705, 1.0f, 1, Box{840, 700, 940, 740});
    ExpectInside("STATS", 1, 890, 705, 1.0f, 1, Box{840, 700, 940, 740});
    // Statistics rows 60 apart: labels from 350 and values ending at 930 do not meet.
    const Box label = Extent("Missile - Hits / Total", 1, 350, 580, 1.25f, 0);
    const Box value = Extent("9999 / 9999 (100%)", 1, 930, 580, 1.25f, 2);
    EXPECT_LT(label.right + 10, value.left);
    EXPECT_LT(label.bottom - label.top, 60.0f);
    // Option columns (L2 x 354, 512, 670 at 1.25 px per unit) with their values at scale 1.25.
    for (float column : {354.0f, 512.0f, 670.0f}) {
        const Box v = Extent("10 / 10", 1, column * 1.25f, 335 * 1024.0f / 768.0f, 1.25f, 1);
        EXPECT_LT(v.right - v.left, 158 * 1.25f - 10) << column;
        const Box caption = Extent("Music vol.", 1, column * 1.25f, 450 * 1024.0f / 768.0f, 1.0f, 1);
        EXPECT_LT(caption.right - caption.left, 158 * 1.25f - 10) << column;
    }
}

TEST_F(VornaLayout, MainMenuTextsFitTheMenu) {
    const Box left{66, 150, 650, 768};
    for (const char* large : {"Select Difficulty ( Max Achieved: 99 )", "Select Stage To Start From", "Enter Name",
                              "Upload Unsuccessful"}) {
        ExpectInside(large, 1, 368, 270, 1.25f, 1, left);
    }
    for (const char* normal : {"Click Mouse LB or hit ESC to return", "Your Place in the Online Ranking: 99999",
                               "Please check your internet connection", "Click below to visit the ranking site",
                               "Your server name is WWWWWWWWWWWWWW(99)", "WWWWWWWWWWWWWW is not unique on server",
                               "You already have a profile 'WWWWWWWWWWWWWW'", "Stage 4 - Ion Storm"}) {
        ExpectInside(normal, 1, 368, 325, 1.0f, 1, left);
    }
    // The name field (168, 322) - (568, 358) holds a 14-letter name and its underscore.
    ExpectInside("WWWWWWWWWWWWWW_", 1, 368, 325, 1.0f, 1, Box{168, 322, 568, 358});
    // Profile rows 31 apart: name column ends before the level column at 390 (360 for its heading).
    const Box name = Extent("WWWWWWWWWWWWWW(99)", 1, 66, 240, 1.0f, 0);
    EXPECT_LT(name.right, 385.0f);
    EXPECT_LT(name.bottom - name.top, 31.0f);
    const Box level = Extent("99 (4)", 1, 390, 240, 1.0f, 0);
    EXPECT_LT(level.right, Extent("2147483647", 1, 650, 240, 1.0f, 2).left);
    ExpectInside("Diff. Level", 1, 360, 195, 1.0f, 0, Box{360, 150, 550, 240});
    // Stage lines 30 apart stay apart.
    const Box stage = Extent("Stage 4 - Ion Storm", 1, 368, 480, 1.0f, 1);
    EXPECT_LT(stage.bottom - stage.top, 30.0f);
    // Side buttons, Large when hovered, centred on 847 inside the screen.
    for (const char* side : {"START", "CREDITS", "HELP", "EXIT"}) {
        ExpectInside(side, 1, 847, 229, 1.25f, 1, Box{700, 200, 1024, 280});
    }
    ExpectInside("Full Ver. 1.2", 1, 1015, 730, 1.0f, 2, Box{700, 700, 1024, 768});
    ExpectInside("WAIT ...", 1, 1000, 740, 1.25f, 1, Box{800, 700, 1200, 800});
}

TEST_F(VornaLayout, PagesCarryTheirCharacters) {
    for (int c = '0'; c <= '9'; ++c) EXPECT_NE(font->pages[0].glyphs[c], nullptr) << c;
    for (int c = 33; c <= 126; ++c) EXPECT_NE(font->pages[1].glyphs[c], nullptr) << c;
    EXPECT_EQ(font->pages[1].glyphs[static_cast<unsigned char>(' ')], nullptr);
    EXPECT_GT(font->pages[1].missingAdvance, 3.0f);
    // Everything lies on the texture.
    for (std::uint32_t p = 0; p < font->pageCount; ++p) {
        for (const auto& g : font->pages[p].glyphs) {
            if (!g) continue;
            EXPECT_GE(g->uLeft, 0.0f);
            EXPECT_LE(g->uRight, 1.0f);
            EXPECT_GE(g->vTop, 0.0f);
            EXPECT_LE(g->vBottom, 1.0f);
        }
    }
}

}  // namespace
