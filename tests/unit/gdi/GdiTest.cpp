/*
 * Exercises the drawing, object and text calls of the GDI layer by drawing into small bitmaps and
 * reading single pixels back. Tests draw through a Canvas, whose DC and bitmap start black, so a
 * coloured pixel proves that a call reached it. The text tests create a font, select it, measure
 * or draw, and compare metrics, ABC widths and extents with each other rather than with fixed
 * glyph sizes. Objects have to be deselected before they can be deleted, which sets the order of
 * the clean-up lines.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

namespace {

// A memory DC holding a black bitmap of the given size.
struct Canvas {
    // Members initialise in declaration order, so screen and dc exist before the constructor
    // creates the bitmap. The bitmap is made compatible with the screen, because a new memory DC
    // holds a monochrome bitmap and a match for it would lose the colours.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap;
    HGDIOBJ previous;
    Canvas(int w, int h) : bitmap(CreateCompatibleBitmap(screen, w, h)) { previous = SelectObject(dc, bitmap); }
    // Puts the DC's first bitmap back before deleting ours, since a selected bitmap refuses
    // deletion.
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
};

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// keeps its terminator even when it is cut. A negative height asks for the em size, a positive one
// for the cell height.
LOGFONTA Face(const char* name, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
    return lf;
}

TEST(GdiDrawing, FillRectCoversLeftTopButNotRightBottom) {
    Canvas c(8, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Covers columns 2 to 4 and rows 3 to 5. Pixel (4,5) is therefore the last one filled, and
    // (5,5) and (4,6) lie just outside.
    RECT r{2, 3, 5, 6};
    EXPECT_EQ(FillRect(c.dc, &r, red), 1);
    EXPECT_EQ(GetPixel(c.dc, 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 4, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 4, 6), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 1, 3), RGB(0, 0, 0));
    // Valid columns are 0 to 7. Outside them the result is CLR_INVALID, which can't be mistaken
    // for the black of an untouched pixel.
    EXPECT_EQ(GetPixel(c.dc, 8, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, -1, 0), CLR_INVALID);
    EXPECT_TRUE(DeleteObject(red));
}

TEST(GdiDrawing, PixelsKeepTheirChannels) {
    Canvas c(2, 2);
    // A COLORREF keeps red in its low byte, so this colour is 0x001E140A as a value, while the
    // bitmap memory checked below has red and blue the other way round.
    EXPECT_EQ(SetPixel(c.dc, 1, 0, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetRValue(GetPixel(c.dc, 1, 0)), 10);
    EXPECT_EQ(GetBValue(GetPixel(c.dc, 1, 0)), 30);
    int w = 0, h = 0;
    const std::uint32_t* px = nullptr;
    ASSERT_TRUE(gdiinternal::GetBitmapPixels(c.bitmap, &w, &h, &px));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Index 1 is column 1 of the top row, so rows run from the top down. With the bottom row first
    // this pixel would be at index 3.
    EXPECT_EQ(px[1], 0x000A141Eu);  // 0x00RRGGBB in memory
}

TEST(GdiDrawing, RectangleFillsWithBrushAndOutlinesWithPen) {
    Canvas c(10, 10);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    // Width 0 gives a line one pixel wide.
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 255, 0));
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    ASSERT_NE(oldBrush, nullptr);
    ASSERT_NE(oldPen, nullptr);
    // The outline runs over columns 1 to 5 and rows 1 to 4, which leaves columns 2 to 4 of rows 2
    // and 3 for the brush.
    EXPECT_TRUE(Rectangle(c.dc, 1, 1, 6, 5));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 255, 0));  // corner
    EXPECT_EQ(GetPixel(c.dc, 5, 4), RGB(0, 255, 0));  // far corner is right - 1, bottom - 1
    EXPECT_EQ(GetPixel(c.dc, 3, 1), RGB(0, 255, 0));  // top edge
    EXPECT_EQ(GetPixel(c.dc, 3, 2), RGB(0, 0, 255));  // inside
    EXPECT_EQ(GetPixel(c.dc, 6, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 3, 5), RGB(0, 0, 0));
    // Selected objects cannot be deleted; after deselecting they can.
    EXPECT_FALSE(DeleteObject(brush));
    // SelectObject returns the object it replaces, so this both frees the brush for deletion and
    // proves that it was the selected one.
    EXPECT_EQ(SelectObject(c.dc, oldBrush), ToGdiObject(brush));
    EXPECT_EQ(SelectObject(c.dc, oldPen), ToGdiObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));  // already gone
}

TEST(GdiDrawing, LineToLeavesOutItsEndPoint) {
    Canvas c(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(c.dc, pen);
    POINT previous{};
    MoveToEx(c.dc, 1, 2, &previous);
    EXPECT_TRUE(LineTo(c.dc, 6, 2));
    for (int x = 1; x < 6; ++x) EXPECT_EQ(GetPixel(c.dc, x, 2), RGB(255, 255, 255)) << x;
    EXPECT_EQ(GetPixel(c.dc, 6, 2), RGB(0, 0, 0));
    // The current position moved to the end: the next line continues from there.
    LineTo(c.dc, 6, 6);
    // The first line left this pixel black as its end point; the second draws it as its start
    // point.
    EXPECT_EQ(GetPixel(c.dc, 6, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 6, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc, 6, 6), RGB(0, 0, 0));
    MoveToEx(c.dc, 0, 0, &previous);
    // MoveToEx reports the position it replaces. That is (6,6), although LineTo did not draw that
    // pixel.
    EXPECT_EQ(previous.x, 6);
    EXPECT_EQ(previous.y, 6);
    LineTo(c.dc, 4, 4);
    EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(255, 255, 255));
    SelectObject(c.dc, old);
    DeleteObject(pen);
}

TEST(GdiDrawing, BitBltCopiesPixels) {
    Canvas a(4, 4), b(4, 4);
    SetPixel(a.dc, 1, 1, RGB(1, 2, 3));
    // Source (0,0) maps to target (2,2), so source pixel (1,1) lands on (3,3). Target (1,1) lies
    // outside the copied square and stays black.
    EXPECT_TRUE(BitBlt(b.dc, 2, 2, 2, 2, a.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(b.dc, 3, 3), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(b.dc, 1, 1), RGB(0, 0, 0));
}

TEST(GdiObjects, InvalidHandlesFail) {
    Canvas c(2, 2);
    EXPECT_EQ(SelectObject(c.dc, static_cast<HGDIOBJ>(nullptr)), nullptr);
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    // A bitmap with a zero side gives null instead of a default bitmap.
    EXPECT_EQ(CreateCompatibleBitmap(c.dc, 0, 5), nullptr);
    // A bitmap lives in one DC at a time.
    HDC other = CreateCompatibleDC(c.screen);
    EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);
    DeleteDC(other);
    // The refused delete must leave the bitmap usable, because the Canvas destructor still
    // deselects and deletes it.
    EXPECT_FALSE(DeleteObject(c.bitmap));  // still selected
}

TEST(GdiText, HeightFollowsTheWindowsSignConvention) {
    Canvas c(4, 4);
    struct Case {
        LONG height;
    } cases[] = {{-20}, {-13}, {24}, {40}};
    for (const auto& k : cases) {
        LOGFONTA lf = Face("DejaVu Sans", k.height);
        HFONT font = CreateFontIndirectA(&lf);
        ASSERT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(c.dc, font);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        if (k.height > 0) {
            // A positive height is the whole cell: 24 gives tmHeight 24, internal leading
            // included. For -20 the cell is larger than 20 by that leading.
            EXPECT_EQ(tm.tmHeight, k.height);
        } else {
            // The em is the character height: the cell adds the internal leading.
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -k.height);
            EXPECT_GT(tm.tmInternalLeading, 0);
        }
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        // Restoring the old font frees this one for deletion and gives the next pass the same
        // starting state.
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
}

TEST(GdiText, AbcWidthsAddUpToTheExtent) {
    Canvas c(4, 4);
    LOGFONTA lf = Face("DejaVu Sans", -20);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(c.dc, font);
    ABC abc[256];
    // The range starts at 0, so a character's code is also its index in abc.
    ASSERT_TRUE(GetCharABCWidthsA(c.dc, 0, 255, abc));
    const char* text = "Wavy, 0123!";
    LONG sum = 0;
    for (const char* p = text; *p; ++p) {
        const ABC& w = abc[static_cast<unsigned char>(*p)];
        // abcB is unsigned while abcA and abcC can be negative, as when a glyph overhangs its
        // neighbour. The cast keeps the sum signed.
        sum += w.abcA + static_cast<LONG>(w.abcB) + w.abcC;
    }
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, text, static_cast<int>(std::strlen(text)), &extent));
    // Equality also means that no kerning is applied: pairs such as "Wa" and "av" advance by their
    // own widths alone.
    EXPECT_EQ(extent.cx, sum);
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(extent.cy, tm.tmHeight);
    // Control codes have no width; a space is all advance; high bytes are Windows-1252 letters.
    EXPECT_EQ(abc[1].abcB, 0u);
    EXPECT_EQ(abc[1].abcA + abc[1].abcC, 0);
    EXPECT_EQ(abc[static_cast<unsigned char>(' ')].abcB, 0u);
    EXPECT_GT(abc[static_cast<unsigned char>(' ')].abcC, 0);
    EXPECT_GT(abc[0xE9].abcB, 0u);  // e acute
    EXPECT_GT(abc[0x80].abcB, 0u);  // euro sign
    for (int ch = 'A'; ch <= 'Z'; ++ch) EXPECT_GT(abc[ch].abcB, 0u) << ch;
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST(GdiText, WeightAndItalicPickOtherFaces) {
    Canvas c(4, 4);
    // Measures one character in a temporary font. First and last character are the same, so a
    // single ABC is written, and it is returned by value after the font is gone.
    auto widthOf = [&](LONG weight, BYTE italic, char ch) {
        LOGFONTA lf = Face("DejaVu Sans", -30, weight, italic);
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(c.dc, font);
        ABC abc{};
        GetCharABCWidthsA(c.dc, static_cast<unsigned char>(ch), static_cast<unsigned char>(ch), &abc);
        SelectObject(c.dc, old);
        DeleteObject(font);
        return abc;
    };
    const ABC normal = widthOf(FW_NORMAL, 0, 'l');
    const ABC bold = widthOf(FW_BOLD, 0, 'l');
    const ABC italic = widthOf(FW_NORMAL, 1, 'l');
    EXPECT_GT(bold.abcB, normal.abcB);    // a bold stem is wider
    EXPECT_GT(italic.abcB, normal.abcB);  // a slanted stem covers more columns
}

TEST(GdiText, TextOutDrawsAntialiasedInTheTextColour) {
    Canvas c(64, 40);
    LOGFONTA lf = Face("DejaVu Sans", -24);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(c.dc, font);
    ABC abc{};
    GetCharABCWidthsA(c.dc, 'O', 'O', &abc);
    // With no background fill, each pixel is red blended over black. Its red channel then shows
    // the glyph's coverage, and green and blue have to stay 0.
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(255, 0, 0));
    // Ink starts abcA to the right of the given x, so passing -abcA puts it at column 0. With abcA
    // = 2, for example, x is -2.
    ASSERT_TRUE(TextOutA(c.dc, -abc.abcA, 0, "O", 1));
    int full = 0, partial = 0, outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 64; ++x) {
            const COLORREF p = GetPixel(c.dc, x, y);
            EXPECT_EQ(GetGValue(p), 0);
            EXPECT_EQ(GetBValue(p), 0);
            const int r = GetRValue(p);
            if (r == 255) ++full;
            if (r > 0 && r < 255) ++partial;
            if (r > 0 && x >= static_cast<int>(abc.abcB)) ++outside;
        }
    }
    EXPECT_GT(full, 10);
    EXPECT_GT(partial, 4);  // antialiased edges
    EXPECT_EQ(outside, 0);  // the ink starts at column 0 and is abcB wide
    // Opaque mode fills the cell behind the text with the background colour.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 200));
    // A space has no ink, so any colour found inside its cell comes from the background fill.
    TextOutA(c.dc, 40, 0, " ", 1);
    EXPECT_EQ(GetPixel(c.dc, 41, 1), RGB(0, 0, 200));
    SelectObject(c.dc, old);
    DeleteObject(font);
}

TEST(GdiText, UnknownFaceFallsBackToAnInstalledOne) {
    Canvas c(4, 4);
    LOGFONTA lf = Face("No Such Face At All", -16);
    HFONT font = CreateFontIndirectA(&lf);
    // Creation succeeds for a face name that matches nothing; the metrics then show that a usable
    // face stands behind the handle.
    ASSERT_NE(font, nullptr);
    SelectObject(c.dc, font);
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(c.dc, &tm));
    EXPECT_GT(tm.tmHeight, 0);
}

}  // namespace
