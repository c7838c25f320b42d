/*
 * Checks the path from a typeface to a font texture: packing glyph cells into a rectangle, then
 * generating pages, metrics and texels. The packer tests insert hand-made records into a
 * RectPackNode tree and read the placement written back into them. The generator tests describe
 * pages with Page, run GenerateTexture and compare the result with FreeType's own advances, with
 * the texels, or with what the test dialog backend recorded. Mode 0 builds a font; modes 1 and 2
 * put a picture on the clipboard and return false. The DejaVu Sans font must be installed.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/dialogs/Dialogs.h"
#include "tests/unit/font/FontTestSupport.h"

using namespace fonttest;

namespace {

// Fields not set here stay zero, including the placement that Insert fills in.
GlyphPackRecord Cell(int w, int h) {
    GlyphPackRecord r{};
    r.packedWidth = w;
    r.packedHeight = h;
    r.included = 1;
    return r;
}

TEST(RectPacker, FourCellsFillTheirSquare) {
    RectPackNode root(0, 0, 20, 20);
    GlyphPackRecord cells[4] = {Cell(10, 10), Cell(10, 10), Cell(10, 10), Cell(10, 10)};
    bool seen[2][2] = {};
    for (int i = 0; i < 4; ++i) {
        RectPackNode* node = root.Insert(&cells[i]);
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->item, &cells[i]);
        EXPECT_EQ(cells[i].placedRight - cells[i].placedLeft, 10);
        EXPECT_EQ(cells[i].placedBottom - cells[i].placedTop, 10);
        // Dividing by the cell size gives the quadrant: a cell at left 0, top 10 sets seen[1][0].
        // Four cells that set all four flags cannot overlap.
        seen[cells[i].placedTop / 10][cells[i].placedLeft / 10] = true;
    }
    EXPECT_EQ(cells[0].placedLeft, 0);
    EXPECT_EQ(cells[0].placedTop, 0);
    EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]);
    // The square is full, so even a single pixel finds no room.
    GlyphPackRecord fifth = Cell(1, 1);
    EXPECT_EQ(root.Insert(&fifth), nullptr);
}

// A 4 by 10 cell leaves 6 columns and no rows, so the second child starts at x = 4. A 10 by 4 cell
// leaves 6 rows, so it starts at y = 4. On a tie, as with 5 by 5, the split goes by columns.
TEST(RectPacker, SplitsAlongTheLargerLeftover) {
    struct Case {
        int w, h;
        int secondLeft, secondTop;  // where the node's second child starts
    } cases[] = {{4, 10, 4, 0}, {10, 4, 0, 4}, {5, 5, 5, 0}};
    for (const Case& k : cases) {
        RectPackNode root(0, 0, 10, 10);
        GlyphPackRecord r = Cell(k.w, k.h);
        ASSERT_NE(root.Insert(&r), nullptr);
        ASSERT_NE(root.second, nullptr);
        EXPECT_EQ(root.second->left, k.secondLeft) << k.w << "x" << k.h;
        EXPECT_EQ(root.second->top, k.secondTop) << k.w << "x" << k.h;
        EXPECT_EQ(r.placedLeft, 0);
        EXPECT_EQ(r.placedTop, 0);
    }
}

TEST(RectPacker, CellLargerThanTheTextureDoesNotFit) {
    RectPackNode root(0, 0, 16, 16);
    GlyphPackRecord wide = Cell(17, 1), tall = Cell(1, 17);
    EXPECT_EQ(root.Insert(&wide), nullptr);
    EXPECT_EQ(root.Insert(&tall), nullptr);
    // The cells are one pixel too large, and a failed Insert must leave the node unsplit.
    EXPECT_EQ(root.first, nullptr);
}

// A result of -1 puts the first record in front. Width decides before height, so 5 by 1 comes
// before 4 by 9 although its area is smaller.
TEST(RectPacker, SortOrderIsWiderThenTaller) {
    struct Case {
        int w1, h1, w2, h2, expect;
    } cases[] = {{5, 1, 4, 9, -1}, {4, 9, 5, 1, 1}, {5, 6, 5, 5, -1}, {5, 5, 5, 6, 1}, {5, 5, 5, 5, 0}};
    for (const Case& k : cases) {
        GlyphPackRecord x = Cell(k.w1, k.h1), y = Cell(k.w2, k.h2);
        EXPECT_EQ(CompareGlyphSize(&x, &y), k.expect);
    }
}

// ---- The generator on real fonts ----------------------------------------------------------------

FontPageDescriptor Page(const char* face, LONG height, LONG weight, const char* chars, std::uint8_t effect = 0,
                        std::uint8_t strength = 0, int pad = 0, std::uint8_t spacing = 0) {
    FontPageDescriptor d{};
    // A negative lfHeight asks for the height of the em, not of the line cell, so -20 matches 20
    // pixels per em in FreeType.
    d.font.lfHeight = height;
    d.font.lfWeight = weight;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated even when it is cut.
    std::strncpy(d.font.lfFaceName, face, LF_FACESIZE - 1);
    d.effect = effect;
    d.effectStrength = strength;
    d.padLeft = d.padTop = d.padRight = d.padBottom = pad;
    d.spacing = spacing;
    // The cast keeps codes above 127 from becoming negative indices. The list ends at the first
    // zero, so code 0 cannot be included.
    for (const char* c = chars; *c; ++c) d.include[static_cast<unsigned char>(*c)] = 1;
    return d;
}

class FontGenerator : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        DialogsUseTestBackend();
    }
    // Tests compare this count before and after a call, so boxes from earlier tests do not matter.
    int Boxes() { return Win32TestLastMessageBox().count; }
};

// The advance FreeType gives a character of DejaVu Sans at an em of ppem pixels.
int FreeTypeAdvance(const char* file, int ppem, char ch) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // EXPECT is used because GoogleTest's fatal assertions need a function that returns void.
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, file, 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    // The load flags choose the hinting, which can change the advance, and the tests compare
    // advances for equality.
    FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    // FreeType gives advances in 1/64 pixel, and adding 32 rounds to the nearest pixel: 13.5 is
    // 864, and (864 + 32) >> 6 = 14.
    const int advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return advance;
}

TEST_F(FontGenerator, RealFontLoadsAndPrintsWithFreeTypeAdvances) {
    const char* chars = "HeloWrd0123456789";
    const FontPageDescriptor pages[2] = {Page("DejaVu Sans", -20, FW_NORMAL, chars, 0, 0, 0, 0),
                                         Page("DejaVu Sans", -20, FW_NORMAL, chars, 1, 200, 1, 2)};
    BitmapFont font(device);
    ASSERT_TRUE(font.GenerateTexture(256, 128, 2, pages, window, 0, -1));
    ASSERT_EQ(font.pageCount, 2u);
    ASSERT_NE(font.texture, nullptr);
    EXPECT_STREQ(font.pages[0].faceName, "DejaVu Sans");
    EXPECT_GE(font.pages[0].lineHeight, 20);
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    for (const char* c = chars; *c; ++c) {
        for (int p = 0; p < 2; ++p) {
            const FontGlyph* g = font.pages[p].glyphs[static_cast<unsigned char>(*c)].get();
            ASSERT_NE(g, nullptr) << *c;
            // Padding and effect widen the glyph box but must not move the pen. Page 1 has both,
            // yet its advance grows only by its spacing of 2; pre- and post-advance have to make
            // up for the rest.
            EXPECT_EQ(g->preAdvance + g->width + g->postAdvance, FreeTypeAdvance(file, 20, *c) + pages[p].spacing)
                << *c << " page " << p;
            EXPECT_LT(g->top, g->bottom);
            EXPECT_GT(g->uRight, g->uLeft);
            EXPECT_GT(g->vBottom, g->vTop);
            EXPECT_LE(g->uRight, 1.0f);
            EXPECT_LE(g->vBottom, 1.0f);
        }
    }
    EXPECT_EQ(font.pages[0].glyphs[static_cast<unsigned char>('x')], nullptr);  // not in the set
    // The space is not in the set either, and its advance serves for characters without a glyph.
    EXPECT_FLOAT_EQ(font.pages[0].missingAdvance, static_cast<float>(FreeTypeAdvance(file, 20, ' ')));

    // Saved and loaded again, it prints on the device with the same advances.
    const std::string path = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_generated.gly";
    ASSERT_TRUE(font.SaveToFile(path.c_str()));
    BitmapFont loaded(device);
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
    std::remove(path.c_str());
    BindQuads(loaded);
    loaded.Print(100.0f, 50.0f, "Hello World", 0, 0xFFFFFFFFu, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_EQ(Recording().draws[0].primitiveCount, 20u);  // ten glyphs, the space has none
    const auto lefts = QuadLefts(0);
    ASSERT_EQ(lefts.size(), 10u);
    // Walks the text with FreeType's advances, apart from the font's own sums, so an error in the
    // stored metrics shows as a drift between pen and quads.
    float pen = 100.0f;
    std::size_t quad = 0;
    for (const char* c = "Hello World"; *c; ++c) {
        const FontGlyph* g = loaded.pages[0].glyphs[static_cast<unsigned char>(*c)].get();
        if (!g) {
            pen += FreeTypeAdvance(file, 20, *c);
            continue;
        }
        EXPECT_FLOAT_EQ(lefts[quad++], pen + g->preAdvance) << *c;
        pen += FreeTypeAdvance(file, 20, *c);
    }
}

TEST_F(FontGenerator, TexelsCarryInkAsWhiteAndShadowAsBlack) {
    const FontPageDescriptor page = Page("DejaVu Sans", -28, FW_BOLD, "W", 2, 255, 1);
    BitmapFont font(device);
    ASSERT_TRUE(font.GenerateTexture(64, 64, 1, &page, window, 0, -1));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(font.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int white = 0, shadow = 0, other = 0;
    for (int y = 0; y < 64; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 64; ++x) {
            const std::uint16_t t = row[x];
            // The texel has four bits each for alpha, red, green and blue from the top. 0xF000 is
            // opaque black and counts as shadow, 0xF888 counts as other, and 0 is an untouched
            // texel.
            const unsigned a = t >> 12, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
            EXPECT_TRUE(r == g && g == b);  // always a grey level
            if (t == 0xFFFF)
                ++white;
            else if (a > 0 && r == 0)
                ++shadow;
            else if (t != 0)
                ++other;
        }
    }
    font.texture->UnlockRect(0);
    EXPECT_GT(white, 20);
    EXPECT_GT(shadow, 10);
    EXPECT_GT(other, 0);  // antialiased edges blend ink over shadow
}

TEST_F(FontGenerator, EffectsWidenTheCells) {
    // The packed cell spans from placedLeft to placedRight; the texture coordinates give it back.
    auto cellSize = [&](std::uint8_t effect, int* w, int* h, int* glyphWidth) {
        // The strength is 100 for all three effects, so differences in size come from the effect
        // number alone.
        const FontPageDescriptor page = Page("DejaVu Sans", -24, FW_NORMAL, "M", effect, 100, 2);
        BitmapFont font(device);
        ASSERT_TRUE(font.GenerateTexture(128, 128, 1, &page, window, 0, -1));
        const FontGlyph* g = font.pages[0].glyphs[static_cast<unsigned char>('M')].get();
        ASSERT_NE(g, nullptr);
        *w = static_cast<int>(std::lround((g->uRight - g->uLeft) * 128.0f)) + 1;
        *h = static_cast<int>(std::lround((g->vBottom - g->vTop) * 128.0f)) + 1;
        *glyphWidth = g->width;
        // The height in pixels and the height in texels must agree, or the glyph would be
        // stretched when drawn at scale 1.
        EXPECT_EQ(g->bottom - g->top + 1, *h);
    };
    int w0, h0, b0, w1, h1, b1, w2, h2, b2;
    cellSize(0, &w0, &h0, &b0);
    cellSize(1, &w1, &h1, &b1);
    cellSize(2, &w2, &h2, &b2);
    // Ink plus padding plus effect plus one, each way.
    EXPECT_EQ(w1, w0 + 1);
    EXPECT_EQ(h1, h0 + 1);
    // Effect 2 adds two pixels each way where effect 1 adds one.
    EXPECT_EQ(w2, w0 + 2);
    EXPECT_EQ(h2, h0 + 2);
    EXPECT_EQ(b0 + 1, w0);  // the glyph spans b + pads + effect; its cell is one more
    EXPECT_EQ(b2, b0 + 2);
}

TEST_F(FontGenerator, ControlCodesGetNoGlyph) {
    // Page reads this array as a string, so the closing zero is needed.
    const char set[] = {'\x01', '\x09', 'A', ' ', 0};
    const FontPageDescriptor page = Page("DejaVu Sans", -16, FW_NORMAL, set);
    BitmapFont font(device);
    ASSERT_TRUE(font.GenerateTexture(64, 64, 1, &page, window, 0, -1));
    EXPECT_EQ(font.pages[0].glyphs[1], nullptr);
    EXPECT_EQ(font.pages[0].glyphs[9], nullptr);
    EXPECT_EQ(font.pages[0].glyphs[static_cast<unsigned char>(' ')], nullptr);  // no ink: advances by missingAdvance
    EXPECT_NE(font.pages[0].glyphs[static_cast<unsigned char>('A')], nullptr);
    EXPECT_GT(font.pages[0].missingAdvance, 0.0f);
}

TEST_F(FontGenerator, CellLargerThanTheTextureFails) {
    const int before = Boxes();
    // "W" is wider than the texture; "." fits and is not counted.
    const FontPageDescriptor page = Page("DejaVu Sans", -40, FW_NORMAL, "W.");
    BitmapFont font(device);
    EXPECT_FALSE(font.GenerateTexture(16, 64, 1, &page, window, 0, -1));
    // One cell that does not fit fails the whole texture, and the user sees a single box with the
    // count.
    EXPECT_EQ(Boxes(), before + 1);
    EXPECT_STREQ(Win32TestLastMessageBox().caption, "Packing outcome");
    EXPECT_NE(std::strstr(Win32TestLastMessageBox().text, "Number of characters not fit: 1"), nullptr);
    EXPECT_EQ(font.pageCount, 0u);
    EXPECT_EQ(font.pages, nullptr);
    EXPECT_EQ(font.texture, nullptr);
    EXPECT_EQ(TestDialogsRecord().clipboardWrites, 0);  // mode 0 puts nothing on the clipboard
}

TEST_F(FontGenerator, PreviewModesFillTheClipboardInstead) {
    struct Shot {
        int lit = 0;         // pixels that are not black
        int white = 0;       // full ink
        int shadowGrey = 0;  // shadow passes in grey (strength 200: 100 first, 200 last)
        int blueOnly = 0;    // the shadow of the texture build (black with blue alpha)
    };
    const FontPageDescriptor page = Page("DejaVu Sans", -30, FW_BOLD, "OX", 2, 200, 1);
    auto preview = [&](std::uint8_t mode, std::int32_t onlyPage) {
        const UINT textures = D3D9LiveResourceCount(device, D3DPOOL_MANAGED);
        const int writes = TestDialogsRecord().clipboardWrites;
        BitmapFont font(device);
        // False is expected although the preview works: the result is the clipboard picture, and
        // the font stays empty.
        EXPECT_FALSE(font.GenerateTexture(96, 48, 1, &page, window, mode, onlyPage));
        EXPECT_EQ(font.pageCount, 0u);
        EXPECT_EQ(font.texture, nullptr);
        EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_MANAGED), textures);
        const TestDialogRecord& clip = TestDialogsRecord();
        EXPECT_EQ(clip.clipboardWrites, writes + 1);
        EXPECT_EQ(clip.clipboardWidth, 96);
        EXPECT_EQ(clip.clipboardHeight, 48);
        Shot shot;
        // Pixels are 0xRRGGBB. 0x646464 has 100 in each channel and counts as shadow grey;
        // 0x0000C8 counts as blue only.
        for (std::uint32_t p : clip.clipboardPixels) {
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            shot.lit += p != 0;
            shot.white += p == 0xFFFFFFu;
            shot.shadowGrey += r == g && g == b && (r == 100 || r == 200);
            shot.blueOnly += r == 0 && g == 0 && b > 0;
        }
        return shot;
    };
    const Shot plain = preview(1, -1);
    const Shot grey = preview(2, -1);
    const Shot none = preview(2, 3);  // no such page: everything is packed, nothing drawn
    EXPECT_GT(plain.white, 50);
    EXPECT_EQ(plain.blueOnly, 0);
    EXPECT_GT(grey.white, 50);
    EXPECT_GT(grey.shadowGrey, 10);
    // Compared with the other mode and not with zero, because an antialiased ink edge can also
    // happen to have grey 100 or 200.
    EXPECT_LT(plain.shadowGrey, grey.shadowGrey);
    EXPECT_GT(grey.lit, plain.lit + 20);  // the shadow lights pixels beside the ink
    EXPECT_EQ(grey.blueOnly, 0);
    EXPECT_EQ(none.lit, 0);
}

TEST_F(FontGenerator, NoTextureFromTheDeviceFails) {
    const int before = Boxes();
    const FontPageDescriptor page = Page("DejaVu Sans", -12, FW_NORMAL, "a");
    // Without a device the cells still fit, but no texture can be made. The box has a different
    // caption from the one for failed packing.
    BitmapFont font(nullptr);
    EXPECT_FALSE(font.GenerateTexture(32, 32, 1, &page, window, 0, -1));
    EXPECT_EQ(Boxes(), before + 1);
    EXPECT_STREQ(Win32TestLastMessageBox().caption, "Font Texture Generator");
    EXPECT_EQ(font.pageCount, 0u);
}

}  // namespace
