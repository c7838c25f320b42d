/*
 * Checks how a BitmapFont reads .gly data and what it draws. The print tests build a small font in
 * memory with GlyBytes, load it, call BindQuads and then print; the draws land in the device's
 * recording, from which the tests read back vertices, quad positions and triangle counts. That
 * recording is shared state, so a test that prints more than once clears it with
 * D3D9ClearRecording in between. The load tests feed whole, cut and patched bytes to the loader
 * and check its fields, its texture and the count of live resources.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/unit/font/FontTestSupport.h"

using namespace fonttest;

namespace {

class BitmapFontPrint : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        // Page 0: 'A' with bearings, '0'-'9' 10 wide without bearings, two high bytes; no space.
        PageSpec p;
        // The arguments are pre-advance, width, post-advance, top and bottom, then left u, top v,
        // right u and bottom v. Here 1 + 8 + 2 gives an advance of 11.
        p.glyphs[static_cast<unsigned char>('A')] = Glyph(1, 8, 2, 3, 15, 0.25f, 0.5f, 0.375f, 0.75f);
        for (int c = '0'; c <= '9'; ++c) p.glyphs[c] = Glyph(0, 10, 0, 0, 12);
        for (int c = 'a'; c <= 'z'; ++c) p.glyphs[c] = Glyph(0, 10, 0, 0, 12);
        // Codes above 127 become negative indices if a text byte is read as a signed char. The
        // advances are 2 + 6 + 1 = 9 here and 4 for the next one.
        p.glyphs[0xE9] = Glyph(2, 6, 1, 0, 12);
        p.glyphs[0xFF] = Glyph(0, 4, 0, 0, 12);
        bytes = GlyBytes({p}, 4, 2);
        font = std::make_unique<BitmapFont>(device);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test prints with a
        // font that did not load.
        ASSERT_TRUE(font->LoadFromMemory(bytes.data(), bytes.size()));
        BindQuads(*font);
    }
    void TearDown() override {
        // The font was built on the base fixture's device, so it goes before the base class tears
        // down.
        font.reset();
        RecordingDeviceTest::TearDown();
    }
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<BitmapFont> font;
};

TEST_F(BitmapFontPrint, GlyphQuadsFollowThePen) {
    font->Print(10.0f, 20.0f, "AA", 0, 0x80FF0000u, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    const D3D9RecordedDraw& d = Recording().draws[0];
    EXPECT_EQ(d.primitiveType, D3DPT_TRIANGLELIST);
    // The whole text is one draw: two glyphs of two triangles each, and 4 * 3 = 12 vertices
    // because corners are repeated, not shared.
    EXPECT_EQ(d.primitiveCount, 4u);
    EXPECT_EQ(d.fvf, ScreenVertexFVF);
    const auto v = Vertices(0);
    ASSERT_EQ(v.size(), 12u);
    // (x0, yt), (x1, yt), (x0, yb), (x0, yb), (x1, yt), (x1, yb) with their texture corners.
    const float expect[6][4] = {{11, 23, 0.25f, 0.5f},  {19, 23, 0.375f, 0.5f}, {11, 35, 0.25f, 0.75f},
                                {11, 35, 0.25f, 0.75f}, {19, 23, 0.375f, 0.5f}, {19, 35, 0.375f, 0.75f}};
    // Corners are the print position plus the glyph's box: x0 = 10 + 1 = 11, x1 = 11 + 8 = 19, top
    // = 20 + 3 = 23, bottom = 20 + 15 = 35.
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, expect[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].y, expect[k][1]) << k;
        EXPECT_FLOAT_EQ(v[k].u, expect[k][2]) << k;
        EXPECT_FLOAT_EQ(v[k].v, expect[k][3]) << k;
        EXPECT_FLOAT_EQ(v[k].z, 0.0f);
        EXPECT_FLOAT_EQ(v[k].rhw, 1.0f);
        EXPECT_EQ(v[k].colour, 0x80FF0000u);
    }
    // Pen after the first glyph: x0 + b + c = 11 + 8 + 2 = 21, plus a = 1.
    EXPECT_FLOAT_EQ(v[6].x, 22.0f);
}

TEST_F(BitmapFontPrint, MissingGlyphsOnlyAdvance) {
    font->Print(0.0f, 0.0f, "A?!A", 0, 0xFFFFFFFFu, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_EQ(Recording().draws[0].primitiveCount, 4u);
    // The first 'A' advances 11, the two missing characters 5 each, and the second 'A' adds its
    // pre-advance of 1, so its left edge is at 22.
    EXPECT_EQ(QuadLefts(0), (std::vector<float>{1.0f, 11.0f + 10.0f + 1.0f}));
    // A text without any glyph draws nothing.
    D3D9ClearRecording(device);
    font->Print(0.0f, 0.0f, "?? !", 0, 0xFFFFFFFFu, 0);
    // No draw at all is expected, not a draw of zero triangles.
    EXPECT_TRUE(Recording().draws.empty());
    EXPECT_FLOAT_EQ(font->TextWidth("?? !", 0, 0), 4 * 5.0f);
}

TEST_F(BitmapFontPrint, LengthLimitsTheText) {
    // A length of 0 in the other tests prints up to the terminating zero; a length of 2 stops
    // after "01", which is two quads.
    font->Print(0.0f, 0.0f, "0123", 2, 0xFFFFFFFFu, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_EQ(Recording().draws[0].primitiveCount, 4u);
}

TEST_F(BitmapFontPrint, HighBytesAreUnsigned) {
    const char text[] = "\xE9\xFF\xE9";
    font->Print(0.0f, 0.0f, text, 0, 0xFFFFFFFFu, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_EQ(Recording().draws[0].primitiveCount, 6u);
    // Each left edge is the pen plus the pre-advance: 0 + 2, then 9 + 0, then 9 + 4 + 2 = 15.
    EXPECT_EQ(QuadLefts(0), (std::vector<float>{2.0f, 9.0f, 15.0f}));
    // The counting pass of the aligned prints reads them the same way.
    D3D9ClearRecording(device);
    font->PrintScaledRightAligned(100.0f, 0.0f, text, 0, 0xFFFFFFFFu, 1.0f, 0);
    ASSERT_EQ(Recording().draws.size(), 1u);
    EXPECT_EQ(Recording().draws[0].primitiveCount, 6u);
    // The text is 22 wide, so it starts at 78 and its first quad at 80. A count that looked up
    // other glyphs would shift this start.
    EXPECT_FLOAT_EQ(QuadLefts(0)[0], 100.0f - (9 + 4 + 9) + 2.0f);
}

TEST_F(BitmapFontPrint, AlignedAndScaledPrints) {
    // Ten glyphs of advance 10: a 100-wide text.
    const char* text = "0123456789";
    // The left edge follows from the scaled width. At scale 2 the text is 200 wide: centred on 300
    // it starts at 200, right-aligned at 100. At scale 0.5 it is 50 wide and right-aligned starts
    // at 250.
    struct Case {
        int kind;  // 0 scaled, 1 centred, 2 right-aligned
        float scale;
        float firstLeft;
    } cases[] = {{0, 2.0f, 300.0f}, {1, 2.0f, 200.0f}, {1, 1.0f, 250.0f}, {2, 2.0f, 100.0f}, {2, 0.5f, 250.0f}};
    for (const Case& k : cases) {
        D3D9ClearRecording(device);
        if (k.kind == 0) font->PrintScaled(300.0f, 40.0f, text, 0, 0xFFFFFFFFu, k.scale, 0);
        if (k.kind == 1) font->PrintScaledCentred(300.0f, 40.0f, text, 0, 0xFFFFFFFFu, k.scale, 0);
        if (k.kind == 2) font->PrintScaledRightAligned(300.0f, 40.0f, text, 0, 0xFFFFFFFFu, k.scale, 0);
        ASSERT_EQ(Recording().draws.size(), 1u);
        const auto v = Vertices(0);
        ASSERT_EQ(v.size(), 60u);
        EXPECT_FLOAT_EQ(v[0].x, k.firstLeft) << k.kind << " " << k.scale;
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, 10.0f * k.scale);  // widths scale
        EXPECT_FLOAT_EQ(v[2].y, 40.0f + 12.0f * k.scale);   // bottoms scale, y does not
        // Vertex 6 opens the second quad, so this difference is one advance.
        EXPECT_FLOAT_EQ(v[6].x - v[0].x, 10.0f * k.scale);  // advances scale
    }
}

TEST_F(BitmapFontPrint, PageNotBelowTheCountPrintsNothing) {
    // The font has one page, so 0 is its only valid index. Page 1 tests the boundary, 7 and 255
    // lie far beyond it, and each print method is tried because each takes its own page argument.
    for (auto print : {0, 1, 2, 3, 4}) {
        D3D9ClearRecording(device);
        switch (print) {
        case 0:
            font->Print(0, 0, "A", 0, 0xFFFFFFFFu, 1);
            break;
        case 1:
            font->PrintScaled(0, 0, "A", 0, 0xFFFFFFFFu, 1.0f, 7);
            break;
        case 2:
            font->PrintScaledCentred(0, 0, "A", 0, 0xFFFFFFFFu, 1.0f, 255);
            break;
        case 3:
            font->PrintScaledRightAligned(0, 0, "A", 0, 0xFFFFFFFFu, 1.0f, 1);
            break;
        case 4:
            font->PrintInRect(0, 0, 500, 500, "A", 0, 0, 0xFFFFFFFFu, 1);
            break;
        }
        EXPECT_TRUE(Recording().draws.empty()) << print;
    }
}

// PrintInRect: glyphs 10 wide, a space without a glyph advancing 10 (set below), line height 20.
class BitmapFontRect : public BitmapFontPrint {
protected:
    // Calls the base SetUp directly and skips the one of BitmapFontPrint, which would build its
    // own font first. The members and TearDown are still inherited from there.
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        PageSpec p;
        p.missingAdvance = 10.0f;
        for (int c = 'a'; c <= 'z'; ++c) p.glyphs[c] = Glyph(0, 10, 0, 0, 12);
        bytes = GlyBytes({p}, 2, 2);
        font = std::make_unique<BitmapFont>(device);
        ASSERT_TRUE(font->LoadFromMemory(bytes.data(), bytes.size()));
        BindQuads(*font);
    }
    // (first quad's left, top, glyph count) per draw.
    struct Line {
        float left;
        float top;
        unsigned glyphs;
        // Exact comparison works here because the expected positions are whole numbers that a
        // float holds exactly.
        bool operator==(const Line& o) const { return left == o.left && top == o.top && glyphs == o.glyphs; }
    };
    // Relies on PrintInRect sending one draw per text line. Vertex 0 is the top left corner of the
    // first quad; as these glyphs have no pre-advance and a top of 0, it is also where the line
    // starts.
    std::vector<Line> Lines() {
        std::vector<Line> lines;
        for (std::size_t i = 0; i < Recording().draws.size(); ++i) {
            const auto v = Vertices(i);
            lines.push_back(Line{v.at(0).x, v.at(0).y, Recording().draws[i].primitiveCount / 2});
        }
        return lines;
    }
};

TEST_F(BitmapFontRect, WrapsAtTheCharacterWithoutAGlyph) {
    // The box leaves 50 pixels: five characters.
    font->PrintInRect(100, 200, 152, 300, "abc def", 0, FontRectWrap, 0xFFFFFFFFu, 0);
    // "abc d" fills the 50 pixels and 'e' would reach 60, so the line goes back to the space. The
    // space itself is dropped: the next line starts with 'd' at the left edge, 20 lower.
    EXPECT_EQ(Lines(), (std::vector<Line>{{100, 200, 3}, {100, 220, 3}}));
}

TEST_F(BitmapFontRect, FlagsPlaceTheLines) {
    // The loop fixes left, top and right, so w = 152 - 100 - 2 = 50 and only h = bottom - 200 - 2
    // varies: 98, 38 or 8. Centring puts a 30-wide line at 126 - 15 = 111; right alignment puts it
    // at 150 - 30 = 120 and the 20-wide "de" at 130.
    struct Case {
        const char* text;
        std::uint32_t flags;
        float bottom;
        std::vector<Line> lines;
    } cases[] = {
        // Without wrapping the line so far is printed and the rest dropped.
        {"abc def", 0, 300, {{100, 200, 4}}},
        // Centred on left + 1 + w / 2 = 126: "abc " is 30 wide (the width before the break).
        {"abc def", FontRectWrap | FontRectCentre, 300, {{111, 200, 3}, {111, 220, 3}}},
        // Right-aligned lines end at left + w.
        {"abc de", FontRectWrap | FontRectRight, 300, {{120, 200, 3}, {130, 220, 2}}},
        // From the vertical middle: top + 1 + h / 2 = 200 + 1 + 49.
        {"ab", FontRectMiddle, 300, {{100, 250, 2}}},
        // A word longer than the line is cut where it overflows; nothing is lost.
        {"abcdefgh", FontRectWrap, 300, {{100, 200, 5}, {100, 220, 3}}},
        // Room for one line only (h = 38): the second line is not printed.
        {"abc def", FontRectWrap, 240, {{100, 200, 3}}},
        // Room for no line at all.
        {"abc", FontRectWrap, 210, {}},
    };
    for (const Case& k : cases) {
        D3D9ClearRecording(device);
        font->PrintInRect(100, 200, 152, k.bottom, k.text, 0, k.flags, 0xFFFFFFFFu, 0);
        EXPECT_EQ(Lines(), k.lines) << k.text << " flags " << k.flags << " bottom " << k.bottom;
    }
}

TEST_F(BitmapFontRect, TooNarrowBoxPrintsNothing) {
    // w = 9 is below the page's average width of 10.
    font->PrintInRect(0, 0, 11, 100, "a", 0, 0, 0xFFFFFFFFu, 0);
    EXPECT_TRUE(Recording().draws.empty());
}

// ---- Loading ---------------------------------------------------------------------------------------

using BitmapFontLoad = RecordingDeviceTest;

// A file with zero pages is valid: the load succeeds and makes the texture. Page 0 is then not
// below the count, so printing draws nothing.
TEST_F(BitmapFontLoad, NoPagesStillMakesTheTexture) {
    const auto bytes = GlyBytes({}, 8, 4);
    BitmapFont font(device);
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(font.pageCount, 0u);
    ASSERT_NE(font.texture, nullptr);
    D3DSURFACE_DESC desc{};
    font.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(font.texture->GetLevelCount(), 1u);
    BindQuads(font);
    font.Print(0, 0, "abc", 0, 0xFFFFFFFFu, 0);
    EXPECT_TRUE(Recording().draws.empty());
}

TEST_F(BitmapFontLoad, TexelsAndPagesArriveAsStored) {
    PageSpec a, b;
    a.face = "First";
    a.missingAdvance = 7.5f;
    a.lineHeight = 33;
    a.glyphs[static_cast<unsigned char>('x')] = Glyph(-1, 9, 3, 2, 20, 0.1f, 0.2f, 0.3f, 0.4f);
    b.face = "Second";
    b.glyphs[200] = Glyph(4, 5, 6, 7, 8);
    // Unequal sides, 3 by 5, make a mix-up of width and height visible.
    const auto bytes = GlyBytes({a, b}, 3, 5);
    BitmapFont font(device);
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(font.pageCount, 2u);
    EXPECT_STREQ(font.pages[0].faceName, "First");
    EXPECT_STREQ(font.pages[1].faceName, "Second");
    EXPECT_FLOAT_EQ(font.pages[0].missingAdvance, 7.5f);
    EXPECT_EQ(font.pages[0].lineHeight, 33);
    ASSERT_NE(font.pages[0].glyphs[static_cast<unsigned char>('x')], nullptr);
    // A negative pre-advance has to survive loading, so the stored value must be read as signed.
    EXPECT_EQ(font.pages[0].glyphs[static_cast<unsigned char>('x')]->preAdvance, -1);
    EXPECT_FLOAT_EQ(font.pages[0].glyphs[static_cast<unsigned char>('x')]->vBottom, 0.4f);
    EXPECT_EQ(font.pages[0].glyphs[static_cast<unsigned char>('y')], nullptr);
    ASSERT_NE(font.pages[1].glyphs[200], nullptr);
    EXPECT_EQ(font.pages[1].glyphs[200]->bottom, 8);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(font.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 5; ++y) {
        // Rows start Pitch bytes apart, which may be more than the 6 bytes of three texels. The
        // step is therefore taken on a byte pointer before the cast.
        const auto* row =
            reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        // Texel n in row order holds n * 7 + 1, from 1 up to 14 * 7 + 1 = 99, so a shifted row
        // gives wrong values.
        for (int x = 0; x < 3; ++x) EXPECT_EQ(row[x], (y * 3 + x) * 7 + 1);
    }
    font.texture->UnlockRect(0);
}

TEST_F(BitmapFontLoad, SavedFileMatchesTheLoadedOne) {
    PageSpec a;
    a.glyphs[static_cast<unsigned char>('q')] = Glyph(1, 2, 3, 4, 5, 0.5f, 0.5f, 0.75f, 1.0f);
    a.glyphs[255] = Glyph(0, 1, 0, 0, 1);
    // The second page has no glyphs, so the round trip also covers an empty page.
    const auto bytes = GlyBytes({a, PageSpec{}}, 6, 3);
    BitmapFont font(device);
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size()));
    // The process id keeps test processes running at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_saved_font.gly";
    ASSERT_TRUE(font.SaveToFile(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, bytes);
    BitmapFont again(device);
    EXPECT_TRUE(again.LoadFromFile(path.c_str()));
    EXPECT_EQ(again.pageCount, 2u);
    std::remove(path.c_str());
    // The file is gone by now, and the failed load must also drop the two pages read before.
    EXPECT_FALSE(again.LoadFromFile(path.c_str()));
    EXPECT_EQ(again.pageCount, 0u);
    EXPECT_FALSE(font.SaveToFile("/nonexistent-folder/x.gly"));
}

TEST_F(BitmapFontLoad, DamagedFilesFailWithoutResources) {
    PageSpec a;
    a.glyphs[static_cast<unsigned char>('a')] = Glyph(0, 10, 0, 0, 12);
    a.glyphs[static_cast<unsigned char>('b')] = Glyph(0, 10, 0, 0, 12);
    const auto good = GlyBytes({a}, 4, 4);
    // The byte where the glyph records start, and where the texels start.
    const std::size_t glyphs = 9 + 32 + 4 + 6;
    // The file ends with 4 by 4 texels of two bytes each.
    const std::size_t texels = good.size() - 4 * 4 * 2;
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + at);
        return b;
    };
    // Byte 0 holds the page count, bytes 1 to 4 the width and 5 to 8 the height, low byte first.
    // Each code then has a flag byte, followed by a 24-byte record if the flag is set. So the flag
    // of 'c' lies at 'c' + 48, behind the records of 'a' and 'b', and the cut at 'a' + 10 leaves
    // nine bytes of the first record.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", cut(7)},
        {"page record cut", cut(glyphs + 50)},
        {"glyph record cut", cut(glyphs + 'a' + 10)},
        {"texel block cut", cut(good.size() - 1)},
        {"more pages than records", patched(0, {3})},
        {"zero width", patched(1, {0, 0, 0, 0})},
        {"negative height", patched(5, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"huge texture", patched(1, {0xFF, 0xFF, 0x00, 0x00})},
        {"a present flag without its record", patched(glyphs + 'c' + 48, {1})},
        {"glyph records beyond the entry",
         [&] {
             // Keeps the 51 bytes before the glyph records, then sets every flag. Full records
             // would need 256 * 25 = 6400 bytes, but the resize shortens the data to where the
             // texels began, so reading has to stop at the end of the data.
             auto b = cut(glyphs);
             b.insert(b.end(), 256 * 25, 1);
             b.resize(texels, 1);
             return b;
         }()},
    };
    for (const Case& k : cases) {
        BitmapFont font(device);
        // An equal count after the failed load shows that no managed texture was left behind.
        const UINT before = D3D9LiveResourceCount(device, D3DPOOL_MANAGED);
        EXPECT_FALSE(font.LoadFromMemory(k.bytes.data(), k.bytes.size())) << k.what;
        EXPECT_EQ(font.pageCount, 0u) << k.what;
        EXPECT_EQ(font.pages, nullptr) << k.what;
        EXPECT_EQ(font.texture, nullptr) << k.what;
        EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_MANAGED), before) << k.what;
    }
    // A failed load also empties a font that held one before.
    BitmapFont font(device);
    ASSERT_TRUE(font.LoadFromMemory(good.data(), good.size()));
    // Passing texels as the size keeps the page complete and drops only the texel block, so the
    // failure comes late in the load.
    EXPECT_FALSE(font.LoadFromMemory(good.data(), texels));
    EXPECT_EQ(font.pageCount, 0u);
    EXPECT_EQ(font.texture, nullptr);
}

TEST_F(BitmapFontLoad, NoDeviceFailsTheLoad) {
    const auto bytes = GlyBytes({PageSpec{}}, 2, 2);
    // The bytes are valid; only the missing device makes this load fail.
    BitmapFont font(nullptr);
    EXPECT_FALSE(font.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(font.pageCount, 0u);
}

}  // namespace
