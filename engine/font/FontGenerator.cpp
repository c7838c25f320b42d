// The font-texture generator: renders the pages' characters with GDI, packs their cells into one
// texture with a binary-tree packer, draws them (with an optional shadow) and fills the glyph
// tables; the preview modes put the packed bitmap on the clipboard instead.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/diag/Diagnostics.h"
#include "engine/diag/ToolDialogs.h"
#include "engine/font/BitmapFont.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/Gdi.h"

namespace {

// Everything GenerateTexture opens, closed in one place.
struct GdiWork {
    HWND window = nullptr;
    HDC screen = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    std::vector<HFONT> fonts;

    ~GdiWork() {
        if (memory && previousBitmap) SelectObject(memory, previousBitmap);
        for (HFONT f : fonts) {
            if (f) DeleteObject(f);
        }
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        if (screen) ReleaseDC(window, screen);
    }
};

bool IsInk(COLORREF pixel) { return pixel != CLR_INVALID && (pixel & 0x00FFFFFFu) != 0; }

void PutBitmapOnClipboard(HWND window, HBITMAP bitmap) {
    if (!OpenClipboard(window)) return;
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
}

void DrawCharacter(HDC dc, int x, int y, char ch, COLORREF colour) {
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, &ch, 1);
}

// The drawing surface: a memory DC over a bitmap of the texture's size, white text, no
// background. False when any part of it cannot be made (gdi closes what was).
bool OpenDrawingSurface(GdiWork* gdi, HWND window, std::int32_t width, std::int32_t height) {
    gdi->window = window;
    gdi->screen = GetDC(window);
    gdi->bitmap = gdi->screen ? CreateCompatibleBitmap(gdi->screen, width, height) : nullptr;
    gdi->memory = gdi->bitmap ? CreateCompatibleDC(gdi->screen) : nullptr;
    if (!gdi->memory) return false;
    gdi->previousBitmap = SelectObject(gdi->memory, gdi->bitmap);
    SetTextColor(gdi->memory, RGB(255, 255, 255));
    SetBkMode(gdi->memory, TRANSPARENT);
    return true;
}

// Draws the character of `r` alone at the top left of the surface (the font is selected) and
// finds its first inked row from the top and its last from the bottom; a glyph without ink keeps
// one row at the top. Sets the record's ink rows and the size of its packed cell.
void MeasureInkRows(HDC dc, const TEXTMETRICA& tm, const FontPageDescriptor& d, GlyphPackRecord* r) {
    FillRectangleGdi(dc, 0, 0, tm.tmMaxCharWidth + 1, tm.tmHeight + 1, RGB(0, 0, 0));
    DrawCharacter(dc, -r->a, 0, static_cast<char>(r->code), RGB(255, 255, 255));
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < r->b; ++x) {
            if (IsInk(GetPixel(dc, x, y))) return true;
        }
        return false;
    };
    int inkTop = 0;
    bool found = false;
    for (int y = 0; y <= tm.tmHeight && !found; ++y) {
        if (rowHasInk(y)) {
            inkTop = y;
            found = true;
        }
    }
    int lastRow = inkTop;
    for (int y = tm.tmHeight; found && y >= 1; --y) {
        if (rowHasInk(y)) {
            lastRow = y;
            break;
        }
    }
    lastRow = std::max(lastRow, inkTop);
    r->inkTop = inkTop;
    r->inkBottomMargin = tm.tmHeight - lastRow;
    const int inkHeight = tm.tmHeight - r->inkTop - r->inkBottomMargin + 1;
    r->packedWidth = r->b + d.padLeft + d.padRight + d.effect + 1;
    r->packedHeight = inkHeight + d.padTop + d.padBottom + d.effect + 1;
}

// Measures every character of page `p`: makes the page's font (kept in gdi->fonts[p]), takes the
// face name, the ABC widths and the page metrics, and fills the page's 256 records with the rows
// each included glyph inks, which give the size of its packed cell.
void MeasurePage(GdiWork* gdi, std::uint32_t p, const FontPageDescriptor& d, FontPage* page, GlyphPackRecord* records) {
    std::memset(page->faceName, 0, sizeof(page->faceName));
    std::strncpy(page->faceName, d.font.lfFaceName, sizeof(page->faceName) - 1);
    gdi->fonts[p] = CreateFontIndirectA(&d.font);
    HGDIOBJ previousFont = SelectObject(gdi->memory, gdi->fonts[p]);
    ABC abc[256];
    if (!GetCharABCWidthsA(gdi->memory, 0, 255, abc)) {
        for (int c = 0; c < 256; ++c) {
            const char ch = static_cast<char>(c);
            SIZE extent{};
            abc[c] = ABC{0, GetTextExtentPoint32A(gdi->memory, &ch, 1, &extent) ? static_cast<UINT>(extent.cx) : 0u, 0};
        }
    }
    TEXTMETRICA tm{};
    GetTextMetricsA(gdi->memory, &tm);
    page->lineHeight = static_cast<std::uint16_t>(tm.tmHeight);
    page->averageWidth = static_cast<std::uint16_t>(tm.tmAveCharWidth);
    page->maximumWidth = static_cast<std::uint16_t>(tm.tmMaxCharWidth);
    for (int c = 0; c < 256; ++c) {
        GlyphPackRecord& r = records[c];
        r = GlyphPackRecord{};
        r.a = abc[c].abcA;
        r.b = static_cast<std::int32_t>(abc[c].abcB);
        r.c = abc[c].abcC;
        r.code = static_cast<std::uint8_t>(c);
        r.page = static_cast<std::uint8_t>(p);
        r.included = d.include[c] ? 1 : 0;
        if (!r.included) continue;
        if (r.b == 0) {
            r.included = 0;  // nothing to draw (a control code)
            continue;
        }
        MeasureInkRows(gdi->memory, tm, d, &r);
    }
    SelectObject(gdi->memory, previousFont);
}

// The included records, largest cells first (wider, then taller; equal cells keep their code order).
std::vector<GlyphPackRecord*> PackingOrder(std::vector<GlyphPackRecord>& records) {
    std::vector<GlyphPackRecord*> order;
    for (GlyphPackRecord& r : records) {
        if (r.included) order.push_back(&r);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const GlyphPackRecord* x, const GlyphPackRecord* y) { return CompareGlyphSize(x, y) < 0; });
    return order;
}

// Draws a placed character in its cell with the page's font selected: first its shadow (lighter
// passes, then the full-strength one; not in the preview without effects), then the character.
// The shadow goes to the blue channel (grey in the effects preview) and becomes the texture's alpha.
void DrawPlacedCharacter(HDC dc, const GlyphPackRecord& r, const FontPageDescriptor& d, std::uint8_t mode) {
    const int x0 = r.placedLeft + d.padLeft - r.a;
    const int y0 = r.placedTop + d.padTop - r.inkTop;
    const char ch = static_cast<char>(r.code);
    if (d.effect != 0 && mode != 1) {
        const BYTE half = static_cast<BYTE>(d.effectStrength / 2);
        const BYTE full = d.effectStrength;
        const COLORREF firstColour = mode == 2 ? RGB(half, half, half) : RGB(0, 0, half);
        const COLORREF lastColour = mode == 2 ? RGB(full, full, full) : RGB(0, 0, full);
        if (d.effect == 1) {
            DrawCharacter(dc, x0 + 1, y0, ch, firstColour);
            DrawCharacter(dc, x0, y0 + 1, ch, firstColour);
        } else {
            DrawCharacter(dc, x0 + 2, y0 + 2, ch, firstColour);
            DrawCharacter(dc, x0 + 1, y0, ch, firstColour);
            DrawCharacter(dc, x0, y0 + 1, ch, firstColour);
        }
        DrawCharacter(dc, x0 + 1, y0 + 1, ch, lastColour);
    }
    DrawCharacter(dc, x0, y0, ch, RGB(255, 255, 255));
}

// Clears the surface, places each cell in a packing tree of the texture's size and draws its
// character there (only the characters of onlyPage when it is not negative). A cell that does not
// fit is dropped from the font; returns how many were dropped. The tree is freed on return; the
// records keep their places.
int PackAndDraw(const GdiWork& gdi, const std::vector<GlyphPackRecord*>& order, const FontPageDescriptor* descriptors,
                std::int32_t width, std::int32_t height, std::uint8_t mode, std::int32_t onlyPage) {
    FillRectangleGdi(gdi.memory, 0, 0, width, height, RGB(0, 0, 0));
    int notFitted = 0;
    RectPackNode root(0, 0, width, height);
    for (GlyphPackRecord* r : order) {
        if (!root.Insert(r)) {
            r->included = 0;
            ++notFitted;
            continue;
        }
        if (onlyPage >= 0 && onlyPage != r->page) continue;
        HGDIOBJ previousFont = SelectObject(gdi.memory, gdi.fonts[r->page]);
        DrawPlacedCharacter(gdi.memory, *r, descriptors[r->page], mode);
        SelectObject(gdi.memory, previousFont);
    }
    return notFitted;
}

// The A4R4G4B4 texture of the drawn surface: alpha from the blue channel, grey level from the red
// one. Null when the device cannot make it.
IDirect3DTexture9* MakeGlyphTexture(IDirect3DDevice9* device, HDC memory, std::int32_t width, std::int32_t height) {
    IDirect3DTexture9* tex = nullptr;
    if (!device ||
        FAILED(device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_A4R4G4B4,
                                     D3DPOOL_MANAGED, &tex, nullptr)) ||
        !tex) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(tex->LockRect(0, &locked, nullptr, 0)) && locked.pBits) {
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                         static_cast<std::ptrdiff_t>(y) * locked.Pitch);
            for (int x = 0; x < width; ++x) {
                const COLORREF px = GetPixel(memory, x, y);
                const unsigned alpha = GetBValue(px) >> 4;
                const unsigned grey = GetRValue(px) >> 4;
                row[x] = static_cast<std::uint16_t>((alpha << 12) | (grey << 8) | (grey << 4) | grey);
            }
        }
        tex->UnlockRect(0);
    }
    return tex;
}

// The glyph table of one page: each placed cell becomes a glyph with its advances, ink rows and
// texture coordinates; the space's advance becomes the page's advance for characters without a glyph.
void FillGlyphTable(FontPage* page, const FontPageDescriptor& d, const GlyphPackRecord* records, std::int32_t width,
                    std::int32_t height) {
    for (int c = 0; c < 256; ++c) {
        const GlyphPackRecord& r = records[c];
        if (c == ' ') page->missingAdvance = static_cast<float>(std::max(r.b + r.c, 0));
        if (!r.included) continue;
        auto g = std::make_unique<FontGlyph>();
        g->preAdvance = static_cast<std::int8_t>(r.a - d.padLeft);
        g->width = static_cast<std::int8_t>(r.b + d.padLeft + d.padRight + d.effect);
        g->postAdvance = static_cast<std::int8_t>(r.c + d.spacing - d.padRight - d.effect);
        g->top = static_cast<std::int8_t>(r.inkTop - d.padTop);
        g->bottom = static_cast<std::int8_t>(r.inkTop + r.packedHeight - d.padTop - 1);
        g->uLeft = (static_cast<float>(r.placedLeft) + 0.5f) / static_cast<float>(width);
        g->vTop = (static_cast<float>(r.placedTop) + 0.5f) / static_cast<float>(height);
        g->uRight = (static_cast<float>(r.placedRight) - 0.5f) / static_cast<float>(width);
        g->vBottom = (static_cast<float>(r.placedBottom) - 0.5f) / static_cast<float>(height);
        page->glyphs[c] = std::move(g);
    }
}

}  // namespace

bool BitmapFont::GenerateTexture(std::int32_t width, std::int32_t height, std::uint8_t count,
                                 const FontPageDescriptor* descriptors, HWND window, std::uint8_t mode,
                                 std::int32_t onlyPage) {
    // Start from a fresh set of pages and no texture.
    FreePages();
    if (texture) {
        texture->Release();
        texture = nullptr;
    }
    pages = std::make_unique<FontPage[]>(count);
    pageCount = count;
    textureWidth = width;
    textureHeight = height;
    auto fail = [&] {
        FreePages();
        return false;
    };
    if (count > 0 && !descriptors) return fail();

    GdiWork gdi;  // closes the drawing surface and the fonts on every return
    if (!OpenDrawingSurface(&gdi, window, width, height)) return fail();
    std::vector<GlyphPackRecord> records(static_cast<std::size_t>(count) * 256);
    gdi.fonts.resize(count, nullptr);
    for (std::uint32_t p = 0; p < count; ++p) MeasurePage(&gdi, p, descriptors[p], &pages[p], &records[p * 256]);
    const int notFitted = PackAndDraw(gdi, PackingOrder(records), descriptors, width, height, mode, onlyPage);

    // Characters that did not fit fail the build with a message; the preview modes end here too,
    // with the packed bitmap on the clipboard.
    if (notFitted > 0) {
        ShowMessage(window, 0, "Packing outcome",
                    "Some characters did not fit onto the texture.\nTry smaller font size or drop some "
                    "characters.\n\nNumber of characters not fit: %d",
                    notFitted);
        if (mode != 0) PutBitmapOnClipboard(window, gdi.bitmap);
        return fail();
    }
    if (mode != 0) {
        PutBitmapOnClipboard(window, gdi.bitmap);
        return fail();
    }

    texture = MakeGlyphTexture(device, gdi.memory, width, height);
    if (!texture) {
        ShowMessage(window, 0, "Font Texture Generator", "The device was not able to create the desired texture");
        return fail();
    }
    for (std::uint32_t p = 0; p < count; ++p)
        FillGlyphTable(&pages[p], descriptors[p], &records[p * 256], width, height);
    return true;
}
