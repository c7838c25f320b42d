/*
 * Checks the screen fader's clock, its rules for which effect may replace another, and the colour
 * it lays over the screen. Apart from the colour table, the tests build a fader, which makes
 * itself reachable through g_ScreenFader, start an effect with StartFade or Flash, and advance it
 * with Update. FaderColour works from mode, flash colour and times alone, so the table needs no
 * fader.
 */
#include "projects/game/menus/ScreenFader.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFaderTest, IsTheOneFaderAndStartsIdle) {
    ScreenFader fader;
    EXPECT_EQ(g_ScreenFader, &fader);
    EXPECT_TRUE(fader.IsIdle());
    EXPECT_TRUE(fader.Update(0.5, nullptr));
    EXPECT_TRUE(fader.IsIdle());
}

// Update adds the step first and then ends the fade if the clock is above the duration: the fourth
// update leaves 2.0 against 2.0, the fifth 2.5.
TEST(ScreenFaderTest, FadeIsIdleAfterTheFifthHalfSecondUpdate) {
    ScreenFader fader;
    fader.StartFade(FaderMode::FadeOut, 2.0f);
    for (int update = 1; update <= 4; ++update) {
        fader.Update(0.5, nullptr);
        EXPECT_EQ(fader.mode, FaderMode::FadeOut) << update;  // 2.0 is not above 2.0
    }
    fader.Update(0.5, nullptr);
    EXPECT_TRUE(fader.IsIdle());
    fader.Update(0.5, nullptr);
    EXPECT_FLOAT_EQ(fader.elapsed, 3.0f) << "the clock runs on while idle";
}

TEST(ScreenFaderTest, FlashesGiveWayToFadesButNotTheOtherWayRound) {
    ScreenFader fader;
    fader.StartFade(FaderMode::FadeIn, 2.0f);
    fader.Flash(0.5f, 0.0f, 0);
    EXPECT_EQ(fader.mode, FaderMode::FadeIn);
    EXPECT_EQ(fader.duration, 2.0f);

    // Starting the Idle mode drops the running fade; without this the next flash would be ignored
    // like the one above.
    fader.StartFade(FaderMode::Idle, 0.0f);
    fader.Flash(0.5f, 0.0f, 0);
    fader.Update(0.1, nullptr);
    fader.Flash(0.25f, 0.1f, 1);  // restarts with the new values
    EXPECT_EQ(fader.mode, FaderMode::Flash);
    EXPECT_EQ(fader.elapsed, 0.1f);
    EXPECT_EQ(fader.duration, 0.25f);
    EXPECT_EQ(fader.flashColour, 1);
    fader.StartFade(FaderMode::FadeOut, 2.0f);  // replaces the flash at once
    EXPECT_EQ(fader.mode, FaderMode::FadeOut);
    EXPECT_EQ(fader.elapsed, 0.0f);
}

// The table follows c = 255 * elapsed / duration, cut to a whole number: half-way gives 127.5, so
// 127. Fade-out uses c as its alpha, fade-in 255 - c, which is 128 or 0x80.
TEST(ScreenFaderTest, ColoursPerModeAndTime) {
    struct Case {
        std::uint8_t mode, colour;
        float elapsed, duration;
        DWORD argb;
        const char* what;
    } cases[] = {
        {FaderMode::FadeOut, 0, 0.0f, 2.0f, 0x00000000u, "fade-out starts clear"},
        {FaderMode::FadeOut, 0, 1.0f, 2.0f, 0x7F000000u, "half-way: c = 127"},
        {FaderMode::FadeOut, 0, 2.0f, 2.0f, 0xFF000000u, "ends black"},
        {FaderMode::FadeIn, 0, 0.0f, 2.0f, 0xFF000000u, "fade-in starts black"},
        {FaderMode::FadeIn, 0, 1.0f, 2.0f, 0x80000000u, "half-way"},
        {FaderMode::Flash, 0, 0.0f, 0.5f, 0xFFFFFFFFu, "warm flash starts white"},
        // c = 178: alpha 77, red 255 - 44, green 255 - 89, blue 77.
        {FaderMode::Flash, 0, 0.35f, 0.5f, 0x4DD3A64Du, "warm flash at 0.35 of 0.5 s"},
        // c = 178: alpha, red and green 77, blue 255 - 89.
        {FaderMode::Flash, 1, 0.35f, 0.5f, 0x4D4D4DA6u, "cold flash at 0.35 of 0.5 s"},
        {FaderMode::Idle, 0, 0.0f, 1.0f, 0x00000000u, "idle draws nothing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FaderColour(c.mode, c.colour, c.elapsed, c.duration), c.argb) << c.what;
    }
}

TEST(ScreenFaderTest, RocketHitFlashBeginsDimmedAndLastsTheRest) {
    ScreenFader fader;
    fader.Flash(0.5f, 0.35f, 1);
    // The second argument of Flash sets the starting clock, so the alpha in the top byte is
    // already down from 255 to 77.
    EXPECT_EQ(fader.Colour() >> 24, 77u);
    fader.Update(0.1, nullptr);
    EXPECT_EQ(fader.mode, FaderMode::Flash);
    // The clock goes from 0.35 to 0.45 and then to 0.51, which is above 0.5.
    fader.Update(0.06, nullptr);
    EXPECT_TRUE(fader.IsIdle());
}

TEST(ScreenFaderTest, DrawWithoutADeviceDoesNothingAndSucceeds) {
    ScreenFader fader;
    fader.StartFade(FaderMode::FadeOut, 1.0f);
    EXPECT_TRUE(fader.Draw());
}

}  // namespace
