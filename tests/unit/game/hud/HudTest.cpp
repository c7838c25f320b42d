// The stage's head-up display on the recording device at 1280 x 1024 (its layout size) and at
// 1024 x 768: every element at its scaled place in its colour and texture, the texts, the rocket
// row and its count, the power-up displays, the score tint, the lock marker, the boss bar and the
// state captions.
#include <cmath>

#include "projects/game/objects/GameObject.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/unit/game/hud/HudScene.h"

namespace {

using hudtest::ScreenDraw;

// Tolerance in pixels. Scaled positions are float products, so they are compared closely rather
// than exactly.
constexpr float Near = 0.01f;

// A boss that answers the two questions of the boss bar.
class TestBoss : public GameObject {
public:
    // The tests set these directly, and OnMessage hands them out unclamped, so negative or
    // oversized health reaches the boss bar as it is.
    std::int32_t hp = 0, maxHp = 0;
    bool Update(double, const InputState*) override { return true; }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Enemy; }
    std::int32_t OnMessage(std::int32_t message, std::int32_t, void*) override {
        if (message == GameMessage::GetHp) return hp;
        if (message == GameMessage::GetMaxHp) return maxHp;
        return 0;
    }
};

class HudTest : public hudtest::HudScene {
protected:
    // Compares bounds only: Read reduces the vertices to their minimum and maximum, so the order
    // of the corners or a mirrored quad does not show here.
    void ExpectRect(const ScreenDraw& d, float x0, float y0, float x1, float y1) {
        EXPECT_NEAR(d.x0, x0, Near);
        EXPECT_NEAR(d.y0, y0, Near);
        EXPECT_NEAR(d.x1, x1, Near);
        EXPECT_NEAR(d.y1, y1, Near);
    }
    // A text at its scaled place: left edge, top and scale of its 10-wide glyphs, and its page.
    void ExpectText(const std::vector<ScreenDraw>& draws, const std::string& text, float left, float top, float scale,
                    std::uint32_t colour, int page) {
        SCOPED_TRACE(text);
        const ScreenDraw* d = FindText(draws, text);
        // A failed ASSERT leaves only this helper, not the calling test, so the remaining texts
        // are still checked.
        ASSERT_NE(d, nullptr);
        EXPECT_NEAR(d->x0, left, Near);
        // Every glyph is 10 wide, so the right edge follows from the length: ten digits at scale
        // 0.8 span 80 pixels.
        EXPECT_NEAR(d->x1, left + scale * hudtest::GlyphWidth * static_cast<float>(text.size()), Near);
        EXPECT_NEAR(d->y0, top, Near);
        EXPECT_EQ(d->colour, colour);
        // The test font puts page 0 in v 0 to 0.5 and page 1 in 0.5 to 1, so the top v alone tells
        // which page was used.
        EXPECT_EQ(d->v0 >= 0.5f ? 1 : 0, page);
        EXPECT_EQ(d->texture, FontTexture());
        EXPECT_EQ(d->srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(d->destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    }
    // Gives the offset for aligned texts: callers subtract the whole width to align right, or half
    // of it to centre.
    float TextWidth(const std::string& text, float scale) {
        return scale * hudtest::GlyphWidth * static_cast<float>(text.size());
    }
};

TEST_P(HudTest, CursorLivesIconAndBarsSitAtTheirScaledPlacesInTheirColours) {
    stage->cursorX = 300.0f;
    stage->cursorY = 200.0f;
    pilot->health = 12.5f;
    pilot->energy = 7.0f;
    const std::vector<ScreenDraw> draws = DrawHud();

    // The cursor keeps its screen position; only its size is scaled. Additive, the atlas bound.
    const auto cursor = QuadsAt(draws, 0.00390625f, 0.254f, 0.246f);
    ASSERT_EQ(cursor.size(), 1u);
    // The half size is 31 layout units on each axis. At 1024 x 768, with sx 0.8 and sy 0.75, the
    // quad reaches 24.8 pixels sideways and 23.25 up and down from the unscaled point 300, 200.
    ExpectRect(cursor[0], 300 - 31 * sx, 200 - 31 * sy, 300 + 31 * sx, 200 + 31 * sy);
    EXPECT_NEAR(cursor[0].v1, 0.496f, 1e-4f);
    EXPECT_EQ(cursor[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(cursor[0].texture, Gui());
    EXPECT_EQ(cursor[0].srcBlend, static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(cursor[0].destBlend, static_cast<DWORD>(D3DBLEND_ONE));

    const auto lives = QuadsAt(draws, 0.281f, 0.0f, 0.53f);
    ASSERT_EQ(lives.size(), 1u);
    ExpectRect(lives[0], 10 * sx, 3 * sy, 61 * sx, 57 * sy);
    EXPECT_EQ(lives[0].colour, 0x64FFE1B9u);
    EXPECT_EQ(lives[0].texture, Gui());
    EXPECT_EQ(lives[0].srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(lives[0].destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(lives[0].cull, static_cast<DWORD>(D3DCULL_NONE));

    // Five rockets, centred on 640 with a pitch of 10.
    const auto rockets = QuadsAt(draws, 0.148f, 0.0f, 0.25f);
    ASSERT_EQ(rockets.size(), 5u);
    for (std::size_t k = 0; k < rockets.size(); ++k) {
        SCOPED_TRACE(k);
        const float x = 602.0f + 10.0f * static_cast<float>(k);
        ExpectRect(rockets[k], x * sx, 987 * sy, (x + 26) * sx, 1019 * sy);
        EXPECT_EQ(rockets[k].colour, 0x50FAFAFAu);
    }

    // Health 12.5 lights segments 0 to 12; energy 7 lights 0 to 6, drawn from the right.
    const auto segments = QuadsAt(draws, 0.0f, 0.0f, 0.145f);
    ASSERT_EQ(segments.size(), 60u);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // The two bars are recorded alternately, health segment i and then energy segment i, so
        // even indices are health and odd ones energy.
        const ScreenDraw& health = segments[2 * i];
        const ScreenDraw& energy = segments[2 * i + 1];
        // Segments are 18 wide with a pitch of 15 and so overlap by 3. The energy bar mirrors the
        // health bar about the layout width: 5 to 23 becomes 1257 to 1275.
        ExpectRect(health, (5.0f + 15 * i) * sx, 987 * sy, (23.0f + 15 * i) * sx, 1019 * sy);
        // A segment is lit while its index is below the value. With 12.5, index 12 is still lit;
        // with exactly 7, index 7 is dark.
        EXPECT_EQ(health.colour, i <= 12 ? 0x96C80000u : 0x96322B20u);
        ExpectRect(energy, (1257.0f - 15 * i) * sx, 987 * sy, (1275.0f - 15 * i) * sx, 1019 * sy);
        EXPECT_EQ(energy.colour, i < 7 ? 0x96003296u : 0x96322B20u);
    }
    // Nothing of the boss bar, the lock marker or a caption in plain play.
    EXPECT_TRUE(QuadsAt(draws, 0.81f, 0.0f, 0.822f).empty());
    EXPECT_TRUE(OfKind(draws, ScreenDraw::Line).empty());
    for (const ScreenDraw& d : draws) EXPECT_NE(d.texture, Captions());
}

TEST_P(HudTest, TextsShowScoreLivesRegenerationLevelsAndTheStageLine) {
    const std::vector<ScreenDraw> draws = DrawHud();
    // The score is padded with zeros to ten digits and aligned right at 1275, so at 1280 x 1024
    // its left edge is 1275 - 100 = 1175.
    ExpectText(draws, "0000012345", 1275 * sx - TextWidth("0000012345", sx), 5 * sy, sx, 0xFFE1CDA5u, 0);
    ExpectText(draws, "3", 35 * sx - 0.5f * TextWidth("3", 0.75f * sx), 10 * sy, 0.75f * sx, 0xFFFFE1B9u, 0);
    ExpectText(draws, "4", 457 * sx, 976 * sy, sx, 0x96C80000u, 0);
    ExpectText(draws, "7", 823 * sx - TextWidth("7", sx), 976 * sy, sx, 0x96003296u, 0);
    // SetUp builds the stage with the arguments 1 and 2, and the line shows both one higher.
    const std::string line = "Stage - 2   Diff - 3";
    ExpectText(draws, line, 640 * sx - 0.5f * TextWidth(line, sx), 10 * sy, sx, 0xFFFFE1B9u, 1);
    // Below 20 rockets only the icons show the count.
    EXPECT_EQ(FindText(draws, "5"), nullptr);

    // A lost last life shows as 0 lives, never a negative count.
    pilot->lives = -1;
    // FindText matches whole texts, so the zeros in the score cannot satisfy this. The returned
    // pointer refers to a temporary list and is only compared with null, never followed.
    EXPECT_NE(FindText(DrawHud(), "0"), nullptr);
}

TEST_P(HudTest, RocketRowShowsUpToTwentyIconsAndTheCountFromTwenty) {
    struct Case {
        std::int32_t rockets;
        float freeRockets;  // the power-up's timer
        std::size_t icons;
        const char* text;  // null: no count text
    };
    const Case cases[] = {
        {25, -1, 20, "25"},
        {20, -1, 20, "20"},
        {19, -1, 19, nullptr},
        {0, -1, 0, nullptr},
        {-4, -1, 0, nullptr},
        {3, 10.0f, 20, "CONST"},
        // In its last seconds the power-up blinks: hidden while sin(25 t) is not above 0.
        {3, 0.2f, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rockets);
        SCOPED_TRACE(c.freeRockets);
        pilot->rockets = c.rockets;
        pilot->powerUpTimers[PowerUpTimer::FreeRockets] = c.freeRockets;
        const std::vector<ScreenDraw> draws = DrawHud();
        const auto icons = QuadsAt(draws, 0.148f, 0.0f, 0.25f);
        ASSERT_EQ(icons.size(), c.icons);
        // Holds for the 10 s case only. At 0.2 s, sin(25 x 0.2) = sin(5) is about -0.96, so the
        // display is hidden and the row falls back to the three real rockets.
        const bool free = c.freeRockets > 3.0f;
        if (!icons.empty()) {
            // Each icon fewer moves the left end right by half a pitch: 20 icons start at 527, 19
            // at 532. The power-up row has 20 icons and therefore also starts at 527.
            const float first = free ? 527.0f : static_cast<float>(627 - 5 * static_cast<std::int32_t>(c.icons));
            EXPECT_NEAR(icons[0].x0, first * sx, Near);
            EXPECT_NEAR(icons.back().x0, (first + 10.0f * static_cast<float>(c.icons - 1)) * sx, Near);
            EXPECT_EQ(icons[0].colour, free ? 0x96B4E1FFu : 0x50FAFAFAu);
        }
        if (!c.text) {
            // "3" is left out of this list on purpose of the match: the lives text already shows a
            // 3, so it would be found whatever the rocket row does.
            for (const char* t : {"CONST", "19", "0", "-4"}) EXPECT_EQ(FindText(draws, t), nullptr) << t;
            continue;
        }
        const std::string text = c.text;
        if (free) {
            ExpectText(draws, text, 640 * sx - 0.5f * TextWidth(text, sx), 984 * sy, sx, 0xC8FFE1B4u, 1);
        } else {
            ExpectText(draws, text, 640 * sx - 0.5f * TextWidth(text, sx), 976 * sy, sx, 0x9BFFE1B9u, 0);
        }
    }
}

TEST_P(HudTest, ShieldAndUnlimitedEnergyLightTheirWholeBarWhileVisible) {
    struct Case {
        float timer;
        bool lit;
    };
    // Above 3 s always shown; below, shown exactly while sin(25 t) > 0; expired: off.
    const Case cases[] = {{10.0f, true}, {0.1f, true}, {0.2f, false}, {-1.0f, false}};
    // With both values at zero no segment is lit by health or energy, so a lit one can only come
    // from the power-up timers.
    pilot->health = 0.0f;
    pilot->energy = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        pilot->powerUpTimers[PowerUpTimer::Shield] = c.timer;
        pilot->powerUpTimers[PowerUpTimer::UnlimitedEnergy] = c.timer;
        const auto segments = QuadsAt(DrawHud(), 0.0f, 0.0f, 0.145f);
        ASSERT_EQ(segments.size(), 60u);
        for (int i = 0; i < 30; ++i) {
            // The power-up colours differ from the ordinary lit ones, so this also shows that the
            // whole bar changed its colour and did not merely fill up. At 0.1 s, sin(2.5) is about
            // 0.6 and the bar is lit.
            EXPECT_EQ(segments[2 * i].colour, c.lit ? 0xE6FF3C32u : 0x96322B20u) << i;
            EXPECT_EQ(segments[2 * i + 1].colour, c.lit ? 0xC82896FFu : 0x96322B20u) << i;
        }
    }
}

TEST_P(HudTest, ScoreIsTintedWhileItFlashesAndTheFlashIsBoundedToItsRange) {
    struct Case {
        float flash;
        std::uint32_t colour;
    };
    // The tint runs from 225, 205, 165 to 200, 225, 255. Without the bound, a flash of 3 would
    // push blue to 165 + 3 x 90 = 435. Negative values and NaN keep the plain colour.
    const Case cases[] = {
        {0.0f, 0xFFE1CDA5u}, {-0.5f, 0xFFE1CDA5u},
        {1.0f, 0xFFC8E1FFu}, {0.5f, 0xFFD5D7D2u},  // 225 - 12, 205 + 10, 165 + 45
        {3.0f, 0xFFC8E1FFu},                       // never past full: blue would leave its byte
        {NAN, 0xFFE1CDA5u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flash);
        stage->scoreFlash = c.flash;
        const std::vector<ScreenDraw> draws = DrawHud();
        const ScreenDraw* score = FindText(draws, "0000012345");
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->colour, c.colour);
    }
}

TEST_P(HudTest, LockMarkerDrawsTheTargetsHealthFractionUnderTheCursor) {
    struct Case {
        std::int32_t hp, maxHp;
        float fraction;
    };
    // An emptied target shows an empty red part; a fraction outside 0..1 is clamped.
    const Case cases[] = {{30, 120, 0.25f}, {0, 120, 0.0f}, {150, 120, 1.0f}, {-5, 120, 0.0f}, {30, 0, 0.0f}};
    stage->cursorX = 400.0f;
    stage->cursorY = 300.0f;
    stage->lockAlpha = 0.5f;
    // The marker starts on whole pixels, 40 units left of the cursor and 20 below it. At 1024 x
    // 768 that is 368, 315, with a size of 64 x 3.75; at 1280 x 1024 it is 360, 320 and 80 x 5.
    const float cx = std::trunc(400.0f - 40.0f * sx);
    const float cy = std::trunc(300.0f + 20.0f * sy);
    const float w = 80.0f * sx, h = 5.0f * sy;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        SCOPED_TRACE(c.maxHp);
        stage->lockedHp = c.hp;
        stage->lockedMaxHp = c.maxHp;
        const std::vector<ScreenDraw> draws = DrawHud();
        std::vector<ScreenDraw> marker;
        for (const ScreenDraw& d : draws) {
            // The marker's quads are drawn with no texture bound, which sets them apart from the
            // quads cut from the atlas.
            if (d.kind == ScreenDraw::Quad && d.texture == nullptr) marker.push_back(d);
        }
        ASSERT_EQ(marker.size(), 2u);
        // The red part and the rest share one split. At 1280 x 1024 a quarter of the health gives
        // red from 360 to 380 and the rest from 380 to 440. A maximum of 0 must give fraction 0,
        // not a division by zero.
        ExpectRect(marker[0], cx, cy, cx + c.fraction * w, cy + h);
        EXPECT_EQ(marker[0].colour, 0x64FF3232u);  // alpha trunc(0.5 x 200)
        ExpectRect(marker[1], cx + c.fraction * w, cy, cx + w, cy + h);
        EXPECT_EQ(marker[1].colour, 0x64FFE1B9u);
        const auto lines = OfKind(draws, ScreenDraw::Line);
        ASSERT_EQ(lines.size(), 4u);
        // The outline comes in the order top, bottom, left, right. Its left and top lie one real
        // pixel outside the marker, an offset that is not scaled with the screen.
        ExpectRect(lines[0], cx - 1, cy - 1, cx + w + 1, cy - 1);
        ExpectRect(lines[1], cx - 1, cy + h, cx + w + 1, cy + h);
        ExpectRect(lines[2], cx - 1, cy - 1, cx - 1, cy + h);
        ExpectRect(lines[3], cx + w, cy - 1, cx + w, cy + h);
        for (const ScreenDraw& line : lines) EXPECT_EQ(line.colour, 0x64FFE1B9u);
    }

    // A held target turns the rest of the marker and its outline blue and the cursor to its held cell.
    stage->lockHoldTime = 0.5f;
    // The player serves as the target because the stage already has it; the pointer is cleared
    // again before the last draw.
    stage->lockedTarget = stage->player;
    const std::vector<ScreenDraw> held = DrawHud();
    const auto lines = OfKind(held, ScreenDraw::Line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].colour, 0x640064FFu);
    // The held cursor cell lies below the normal one in the atlas, with its top at v 0.504 instead
    // of 0.254.
    EXPECT_EQ(QuadsAt(held, 0.00390625f, 0.504f, 0.246f).size(), 1u);
    stage->lockedTarget = nullptr;

    // Faded out: no marker.
    stage->lockAlpha = 0.0f;
    EXPECT_TRUE(OfKind(DrawHud(), ScreenDraw::Line).empty());
}

TEST_P(HudTest, BossBarAndNameShowOnlyInTheBossPhaseWithACurrentBoss) {
    // The boss lives on this test's stack while g_CurrentBoss is global. The last case sets the
    // pointer to null, and TearDown clears it before the stage goes if an assertion ends the test
    // early.
    TestBoss boss;
    stage->director = new WaveDirector(100.0f);
    const std::string name = "The SpawnHive";  // stage index 1

    struct Case {
        std::uint8_t bossPhase;
        bool boss;
        std::int32_t hp, maxHp;
        float fraction;  // negative: no bar
    };
    // The first four rows cover a normal fraction, negative health, health above the maximum and a
    // maximum of 0. The last two each take away one condition, the phase or the boss, and then
    // nothing may be drawn.
    const Case cases[] = {
        {1, true, 300, 1200, 0.25f}, {1, true, -50, 1200, 0.0f},  {1, true, 2000, 1200, 1.0f},
        {1, true, 300, 0, 0.0f},     {0, true, 300, 1200, -1.0f}, {1, false, 300, 1200, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        SCOPED_TRACE(c.maxHp);
        SCOPED_TRACE(c.bossPhase);
        stage->director->bossPhase = c.bossPhase;
        boss.hp = c.hp;
        boss.maxHp = c.maxHp;
        g_CurrentBoss = c.boss ? &boss : nullptr;
        const std::vector<ScreenDraw> draws = DrawHud();
        const auto bar = QuadsAt(draws, 0.81f, 0.0f, 0.822f);
        const auto lines = OfKind(draws, ScreenDraw::Line);
        if (c.fraction < 0.0f) {
            EXPECT_TRUE(bar.empty());
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(FindText(draws, name), nullptr);
            continue;
        }
        // The bar spans 400 layout units from 440, so 300 of 1200 splits it at 540, which is pixel
        // 432 when sx is 0.8.
        const float split = 440.0f + 400.0f * c.fraction;
        ASSERT_EQ(bar.size(), 2u);
        ExpectRect(bar[0], 440 * sx, 60 * sy, split * sx, 90 * sy);
        EXPECT_EQ(bar[0].colour, 0x50FF3232u);
        ExpectRect(bar[1], split * sx, 60 * sy, 840 * sx, 90 * sy);
        EXPECT_EQ(bar[1].colour, 0x50FFE1B9u);
        EXPECT_EQ(bar[0].texture, Gui());
        ASSERT_EQ(lines.size(), 4u);
        // The outline is checked for colour, missing texture and staying within the bar; its exact
        // positions are left open, unlike those of the lock marker.
        for (const ScreenDraw& line : lines) {
            EXPECT_EQ(line.colour, 0x50FFE1B9u);
            EXPECT_EQ(line.texture, nullptr);
            EXPECT_GE(line.x0, 440 * sx - Near);
            EXPECT_LE(line.x1, 840 * sx + Near);
            EXPECT_GE(line.y0, 60 * sy - Near);
            EXPECT_LE(line.y1, 90 * sy + Near);
        }
        ExpectText(draws, name, 640 * sx - 0.5f * TextWidth(name, 0.75f * sx), 61 * sy, 0.75f * sx, 0x9BFFE1B9u, 1);
    }
}

TEST_P(HudTest, CaptionOfEachStateShowsFadesAndBlinksByItsTime) {
    struct Case {
        std::uint8_t state;
        float t;
        bool bossPhase;
        bool shown;
        float y0, y1, v0, v1;
        std::uint32_t colour;
    };
    // Hidden rows omit the remaining fields, which become zero and are not read. Cleared at 0.5 s
    // has alpha trunc(127.5) = 0x7F, and PlayerDead at 0.25 s has trunc(63.75) = 0x3F. Warning
    // steps by trunc(2t) mod 3: 1.6 s gives 3 mod 3 = 0, so it shows again after the hidden step
    // at 1.2 s.
    const Case cases[] = {
        {StageState::Intro, 0.5f, false, true, 462, 562, 0.0f, 0.175f, 0xFFFFFFFFu},
        {StageState::Intro, 2.5f, false, true, 462, 562, 0.0f, 0.175f, 0x80FFFFFFu},  // 255 - 127
        {StageState::Intro, 0.0f, false, false},
        {StageState::Intro, 3.0f, false, false},
        {StageState::Cleared, 0.5f, false, true, 462, 562, 0.175f, 0.35f, 0x7FFFFFFFu},
        {StageState::Cleared, 4.0f, false, true, 462, 562, 0.175f, 0.35f, 0xFFFFFFFFu},
        {StageState::PlayerDead, 0.25f, false, true, 457, 567, 0.35f, 0.552f, 0x3FFFFFFFu},
        {StageState::PlayerDead, 0.0f, false, false},
        {StageState::Warning, 0.25f, false, true, 447, 577, 0.552f, 0.814f, 0xFFFFFFFFu},
        {StageState::Warning, 0.75f, true, true, 447, 577, 0.552f, 0.814f, 0xFFFF0000u},
        {StageState::Warning, 1.2f, false, false},  // trunc(2.4) mod 3 = 2: hidden
        {StageState::Warning, 1.6f, false, true, 447, 577, 0.552f, 0.814f, 0xFFFFFFFFu},
        {StageState::Play, 1.0f, false, false},
    };
    stage->director = new WaveDirector(100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        SCOPED_TRACE(c.t);
        stage->state = c.state;
        stage->stateTime = c.t;
        stage->director->bossPhase = c.bossPhase ? 1 : 0;
        std::vector<ScreenDraw> captions;
        for (const ScreenDraw& d : DrawHud()) {
            // Captions are recognised by their texture, so a caption drawn with the wrong cell is
            // still collected and then fails on its v range.
            if (d.texture == Captions()) captions.push_back(d);
        }
        if (!c.shown) {
            EXPECT_TRUE(captions.empty());
            continue;
        }
        ASSERT_EQ(captions.size(), 1u);
        // All captions are 500 units wide about 640, and each pair of y values is centred on 512,
        // as in 447 and 577. At 1024 x 768 the x range is 312 to 712.
        ExpectRect(captions[0], 390 * sx, c.y0 * sy, 890 * sx, c.y1 * sy);
        EXPECT_NEAR(captions[0].v0, c.v0, 1e-4f);
        EXPECT_NEAR(captions[0].v1, c.v1, 1e-4f);
        EXPECT_FLOAT_EQ(captions[0].u0, 0.0f);
        EXPECT_FLOAT_EQ(captions[0].u1, 1.0f);
        EXPECT_EQ(captions[0].colour, c.colour);
    }
}

// The second size scales x by 0.8 and y by 0.75, so a factor used on the wrong axis shows up
// there; at 1280 x 1024 both are 1 and would hide it.
INSTANTIATE_TEST_SUITE_P(Screens, HudTest,
                         ::testing::Values(hudtest::ScreenSize{1280, 1024}, hudtest::ScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<hudtest::ScreenSize>& info) {
                             // The suffix must be unique and, for GoogleTest, contain only
                             // letters, digits and underscores, hence an "x" between the numbers,
                             // as in 1024x768.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
