/*
 * Checks the launcher's button table and its hit test without opening a window. One test probes
 * fixed points around each button's edges through LauncherButtonAt; the other walks the table and
 * ties each hit range to its picture rectangle.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "projects/game/frontend/Launcher.h"

namespace {

TEST(LauncherButtons, HitRangesStartAPixelInsideThePictures) {
    struct Case {
        int x, y;
        LauncherButton expected;
    };
    // Both ends of a range count as hits: PLAY reaches from 170 to 327 across and from 186 to 225
    // down, so 328 and 226 already miss.
    const Case cases[] = {
        {169, 185, LauncherButton::None},    {170, 186, LauncherButton::Play},    {327, 225, LauncherButton::Play},
        {328, 225, LauncherButton::None},    {327, 226, LauncherButton::None},    {179, 245, LauncherButton::None},
        {180, 246, LauncherButton::Options}, {307, 285, LauncherButton::Options}, {308, 285, LauncherButton::None},
        {160, 306, LauncherButton::Readme},  {337, 345, LauncherButton::Readme},  {159, 306, LauncherButton::None},
        {200, 366, LauncherButton::Exit},    {297, 405, LauncherButton::Exit},    {298, 405, LauncherButton::None},
        {50, 456, LauncherButton::WebLink},  {447, 484, LauncherButton::WebLink}, {49, 456, LauncherButton::None},
        {447, 485, LauncherButton::None},    {250, 100, LauncherButton::None},    {-1, -1, LauncherButton::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LauncherButtonAt(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
}

TEST(LauncherButtons, EveryHitRangeLiesInsideItsPictureAndTheSheetPositionsDiffer) {
    for (const LauncherButtonLayout& b : LauncherButtons) {
        EXPECT_EQ(b.hitLeft, b.x + 1);
        EXPECT_EQ(b.hitTop, b.y + 1);
        // The right edge may stop short of the picture, while the other three sides are fixed
        // exactly. PLAY's picture starts at 185 and its last hit row is 225, which makes it 41
        // pixels high.
        EXPECT_LE(b.hitRight, b.x + b.width - 1);
        EXPECT_EQ(b.hitBottom, b.y + b.height - 1);
        EXPECT_FALSE(LauncherButtonHit(b, b.x, b.y));
        EXPECT_TRUE(LauncherButtonHit(b, b.hitRight, b.hitBottom));
        EXPECT_FALSE(LauncherButtonHit(b, b.hitRight + 1, b.hitBottom));
        EXPECT_FALSE(LauncherButtonHit(b, b.hitRight, b.hitBottom + 1));
        EXPECT_EQ(LauncherButtonAt(b.x + b.width / 2, b.y + b.height / 2), b.button);
    }
    for (std::size_t i = 0; i < std::size(LauncherButtons); ++i) {
        for (std::size_t j = i + 1; j < std::size(LauncherButtons); ++j) {
            // One differing coordinate is enough; two buttons sharing both would take their
            // picture from the same place on the sheet.
            EXPECT_TRUE(LauncherButtons[i].sheetX != LauncherButtons[j].sheetX ||
                        LauncherButtons[i].sheetY != LauncherButtons[j].sheetY);
        }
    }
}

}  // namespace
