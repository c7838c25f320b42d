// The captions and the in-game menu's pictures as baked: each strip of napisy.png holds its caption well inside
// the strip (filtering must not pull a neighbour's letters in), the pictures of menu_gui.png stay inside their
// quarters, the panel pattern wraps without a seam and the frame leaves the panel it is added over black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3dx9/ImageDecoder.h"

namespace {

struct Picture {
    d3dx9::DecodedImage image;
    int Width() const { return static_cast<int>(image.header.width); }
    int Height() const { return static_cast<int>(image.header.height); }
    int Channel(int x, int y, int c) const {  // c: 0 red, 1 green, 2 blue, 3 alpha
        static const int kOrder[4] = {2, 1, 0, 3};
        return image.pixels[(static_cast<std::size_t>(y) * Width() + x) * 4 + kOrder[c]];
    }
    int Luma(int x, int y) const { return (Channel(x, y, 0) * 3 + Channel(x, y, 1) * 6 + Channel(x, y, 2)) / 10; }
};

bool Load(const std::string& name, Picture* out) {
    std::ifstream file(std::string(SKYVORN_DATA_STAGING) + "/" + name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !bytes.empty() && d3dx9::DecodeImage(bytes.data(), bytes.size(), &out->image);
}

// Largest alpha in the rows [y0, y1) and columns [x0, x1).
int MaxAlpha(const Picture& p, int x0, int y0, int x1, int y1) {
    int m = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m = std::max(m, p.Channel(x, y, 3));
    return m;
}

TEST(MenuArt, CaptionsFillTheirStripsAndKeepClearOfTheEdges) {
    Picture p;
    ASSERT_TRUE(Load("napisy.png", &p));
    ASSERT_EQ(p.Width(), 512);
    ASSERT_EQ(p.Height(), 512);
    // The strips as the game's texture coordinates cut them.
    const float edges[] = {0, 0.175f, 0.35f, 0.552f, 0.814f, 1};
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        const int y0 = static_cast<int>(std::ceil(edges[s] * 512)), y1 = static_cast<int>(edges[s + 1] * 512);
        // Two texel rows at each cut are clear.
        EXPECT_EQ(MaxAlpha(p, 0, std::max(0, y0 - 2), 512, std::min(512, y0 + 2)), 0);
        // The letters: opaque, bright texels spanning most of the width.
        int inkX0 = 512, inkX1 = -1, inkY0 = 512, inkY1 = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 512; ++x)
                if (p.Channel(x, y, 3) == 255 && p.Luma(x, y) > 200) {
                    inkX0 = std::min(inkX0, x);
                    inkX1 = std::max(inkX1, x);
                    inkY0 = std::min(inkY0, y);
                    inkY1 = std::max(inkY1, y);
                }
        ASSERT_GE(inkX1, 0);
        EXPECT_GT(inkX1 - inkX0, 300);
        // Letters at least 36 texels (about 40 screen pixels) tall and a third of the strip, whatever the length.
        EXPECT_GE(inkY1 - inkY0, std::max(36, (y1 - y0) / 3));
        // Centred across: the margins either side differ by a few texels at most.
        EXPECT_LE(std::abs(inkX0 - (511 - inkX1)), 6);
        // Clear texels are black or the outline's near-black, so that filtering at the outline does not halo.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 512; ++x)
                if (p.Channel(x, y, 3) == 0) ASSERT_LE(p.Luma(x, y), 16) << x << ", " << y;
    }
}

TEST(MenuArt, PointerAndArrowStayInsideTheirQuarters) {
    Picture p;
    ASSERT_TRUE(Load("menu_gui.png", &p));
    const int w = p.Width(), h = p.Height();
    // The right half is unused and clear; the two quarters on the left each hold a picture.
    EXPECT_EQ(MaxAlpha(p, w / 2, 0, w, h), 0);
    EXPECT_EQ(MaxAlpha(p, 0, h / 2 - 1, w / 2, h / 2 + 1), 0);
    EXPECT_EQ(MaxAlpha(p, w / 2 - 1, 0, w / 2, h), 0);
    EXPECT_EQ(MaxAlpha(p, 0, 0, w / 2, h / 2), 255);
    EXPECT_EQ(MaxAlpha(p, 0, h / 2, w / 2, h), 255);
    // The pointer's tip is its top-left corner: the picture is drawn right and down from the cursor.
    EXPECT_GT(MaxAlpha(p, 0, 0, w / 16, h / 16), 0);
    // The up arrow is left-right symmetric and wider at its head (upper part) than at its stem.
    int widthAt[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
        const int y = h / 2 + (part == 0 ? h / 5 : h * 2 / 5);
        for (int x = 0; x < w / 2; ++x) widthAt[part] += p.Channel(x, y, 3) > 128;
        for (int x = 0; x < w / 4; ++x) EXPECT_NEAR(p.Channel(x, y, 3), p.Channel(w / 2 - 1 - x, y, 3), 40);
    }
    EXPECT_GT(widthAt[0], widthAt[1]);
}

TEST(MenuArt, PanelPatternWrapsAndStaysDark) {
    Picture p;
    ASSERT_TRUE(Load("ingame_pattern.jpg", &p));
    const int w = p.Width(), h = p.Height();
    // Across the wrap the texels differ no more than neighbours inside the tile do.
    double inside = 0, wrap = 0, sum = 0;
    for (int i = 0; i < h; ++i) {
        inside += std::abs(p.Luma(w / 2, i) - p.Luma(w / 2 - 1, i)) + std::abs(p.Luma(i, h / 2) - p.Luma(i, h / 2 - 1));
        wrap += std::abs(p.Luma(0, i) - p.Luma(w - 1, i)) + std::abs(p.Luma(i, 0) - p.Luma(i, h - 1));
    }
    EXPECT_LE(wrap, inside * 1.5 + h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += p.Luma(x, y);
    // Cream text is written over it: the mean stays dark.
    EXPECT_LT(sum / (w * h), 255 * 0.25);
}

TEST(MenuArt, FrameLeavesThePanelBlack) {
    Picture p;
    ASSERT_TRUE(Load("ingame_ramka.jpg", &p));
    const int w = p.Width(), h = p.Height();
    // The frame is stretched over 850 x 574 screen pixels around the 800 x 500 panel, 25 and 37 pixels in.
    const int x0 = static_cast<int>(w * 45.0f / 850), x1 = static_cast<int>(w * 805.0f / 850);
    const int y0 = static_cast<int>(h * 57.0f / 574), y1 = static_cast<int>(h * 517.0f / 574);
    int inner = 0, border = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inner = std::max(inner, p.Luma(x, y));
    EXPECT_LE(inner, 4);  // added over the panel: only JPEG noise there
    for (int x = 0; x < w; ++x) border = std::max(border, p.Luma(x, static_cast<int>(h * (37.0f - 8) / 574)));
    EXPECT_GT(border, 150);
}

}  // namespace
