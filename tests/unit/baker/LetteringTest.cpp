// Lettering for textures: text masks cropped to their ink and padded, sized by the em, and grown for outlines.
#include <gtest/gtest.h>

#include "tools/baker/Lettering.h"

namespace {

// Rows or columns of a mask that hold any coverage.
int InkRows(const baker::TextMask& m) {
    int rows = 0;
    for (int y = 0; y < m.height; ++y) {
        bool any = false;
        for (int x = 0; x < m.width; ++x) any = any || m.At(x, y) > 0;
        rows += any;
    }
    return rows;
}

TEST(Lettering, MasksAreCroppedToTheInkAndScaleWithTheEm) {
    const baker::TextMask small = baker::RenderText("DejaVu Sans", true, 40, "WAR", 3);
    ASSERT_FALSE(small.Empty());
    // Capitals only: the ink is about the cap height (0.73 em for this face) tall, the margin is clear.
    EXPECT_NEAR(InkRows(small), 0.73 * 40, 3);
    EXPECT_EQ(small.height, InkRows(small) + 6);
    for (int x = 0; x < small.width; ++x) EXPECT_EQ(small.At(x, 0) + small.At(x, small.height - 1), 0.0f);

    const baker::TextMask large = baker::RenderText("DejaVu Sans", true, 80, "WAR", 3);
    EXPECT_NEAR(large.width - 6, 2 * (small.width - 6), 4);
    const baker::TextMask longer = baker::RenderText("DejaVu Sans", true, 40, "WARNING", 3);
    EXPECT_GT(longer.width, 2 * small.width);
    // Tracking adds its pixels between the letters only.
    const baker::TextMask spaced = baker::RenderText("DejaVu Sans", true, 40, "WAR", 3, 5);
    EXPECT_NEAR(spaced.width, small.width + 10, 1);

    EXPECT_TRUE(baker::RenderText("DejaVu Sans", true, 40, "", 3).Empty());
    EXPECT_TRUE(baker::RenderText("DejaVu Sans", true, 40, "   ", 3).Empty());
    EXPECT_TRUE(baker::RenderText("DejaVu Sans", true, 0, "WAR", 3).Empty());
}

TEST(Lettering, DilationGrowsTheInkByItsRadius) {
    baker::TextMask dot;
    dot.width = dot.height = 21;
    dot.coverage.assign(21 * 21, 0.0f);
    dot.coverage[10 * 21 + 10] = 1.0f;
    const baker::TextMask grown = baker::Dilate(dot, 4);
    EXPECT_EQ(grown.At(10, 10), 1.0f);
    EXPECT_EQ(grown.At(14, 10), 1.0f);
    EXPECT_EQ(grown.At(10, 6), 1.0f);
    EXPECT_GT(grown.At(13, 13), 0.0f);  // 4.24 away: on the soft rim
    EXPECT_LT(grown.At(13, 13), 1.0f);
    EXPECT_EQ(grown.At(16, 10), 0.0f);
    EXPECT_EQ(grown.At(10, 10 - 6), 0.0f);
}

}  // namespace
