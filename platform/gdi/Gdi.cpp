// Device contexts, objects and drawing on our own 32-bit memory bitmaps.
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiObjects.h"

namespace gdi {

namespace {
// Draws in software on 32-bit pixel arrays and keeps the set of objects whose handles are valid. A
// handle is the address of an Object; calls take the shared lock, check the handle and then work
// on the bitmap selected into the DC. SelectObject swaps objects in a DC and keeps their selection
// counts, which DeleteObject consults before freeing. Fills and outlines go through FillSpan and
// Line. A window DC draws on a surface supplied by one callback and reports its release through
// another.
std::unordered_set<const Object*>& Live() {
    static auto* live = new std::unordered_set<const Object*>();
    return *live;
}

// Built on first use and shared by all DCs. It is registered like any other object, so a caller
// can pass the handle SelectObject returned back in to restore it.
Brush* StockWhiteBrush() {
    static Brush* brush = [] {
        auto* b = new Brush(RGB(255, 255, 255));
        b->stock = true;
        Register(b);
        return b;
    }();
    return brush;
}

Pen* StockBlackPen() {
    static Pen* pen = [] {
        auto* p = new Pen(PS_SOLID, 0, RGB(0, 0, 0));
        p->stock = true;
        Register(p);
        return p;
    }();
    return pen;
}
}  // namespace

// Recursive because a thread may enter GDI again while it holds the lock, for instance from a
// window callback. The mutex is never destroyed, so it also works while static objects are being
// torn down.
std::recursive_mutex& Lock() {
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}
void Register(Object* object) { Live().insert(object); }
void Unregister(Object* object) { Live().erase(object); }
bool IsLive(const Object* object) { return Live().count(object) != 0; }

// The face is loaded on the first call only. A DC without a font of its own holds null, and
// SelectObject reports this font as the one it replaced.
Font* DefaultFont() {
    static Font* font = [] {
        auto* f = new Font();
        f->stock = true;
        f->logical.lfHeight = 0;
        f->logical.lfWeight = FW_NORMAL;
        f->face = LoadFontFace(f->logical);
        Register(f);
        return f;
    }();
    return font;
}

}  // namespace gdi

using namespace gdi;

namespace {

Dc* ToDc(HDC dc) { return As<Dc>(dc, Kind::Dc); }

Dc* NewDc(bool screen) {
    auto* dc = new Dc();
    dc->screen = screen;
    // The 1 x 1 bitmap a new DC holds belongs to it: it cannot be deleted or selected elsewhere.
    dc->ownBitmap = std::make_unique<Bitmap>(1, 1);
    dc->ownBitmap->stock = true;
    dc->ownBitmap->ownerDc = dc;
    // Counted as one selection, since the DC starts out with this bitmap selected. The count drops
    // to 0 when another bitmap takes its place; stock and ownerDc then still guard it.
    dc->ownBitmap->selections = 1;
    Register(dc->ownBitmap.get());
    dc->bitmap = dc->ownBitmap.get();
    // The stock brush and pen are taken without raising their counts, although Deselect later
    // lowers them, so these counts can fall below zero. DeleteObject tests stock before selections
    // and therefore does not depend on them.
    dc->brush = StockWhiteBrush();
    dc->pen = StockBlackPen();
    dc->font = nullptr;
    Register(dc);
    return dc;
}

void Deselect(Object* o) {
    if (o) --o->selections;
}

// Gives back the DC's selections so that the caller's objects can be deleted afterwards. The own
// bitmap leaves the live set here, because deleting the DC frees it through its unique_ptr.
void DestroyDc(Dc* dc) {
    Deselect(dc->bitmap);
    Unregister(dc->ownBitmap.get());
    Deselect(dc->brush);
    Deselect(dc->pen);
    Deselect(dc->font);
    Unregister(dc);
    delete dc;
}

// Fills [x0, x1) x [y0, y1) clipped to the bitmap.
void FillSpan(Bitmap* bm, int x0, int y0, int x1, int y1, COLORREF colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, bm->width);
    y1 = std::min(y1, bm->height);
    const std::uint32_t p = ToPixel(colour);
    for (int y = y0; y < y1; ++y) {
        // Rows are stored top down without padding, so a row starts at y * width: in a bitmap 100
        // wide, row 2 from x0 = 5 starts at index 205.
        std::fill(bm->pixels.begin() + static_cast<std::ptrdiff_t>(y) * bm->width + x0,
                  bm->pixels.begin() + static_cast<std::ptrdiff_t>(y) * bm->width + x1, p);
    }
}

void Plot(Bitmap* bm, int x, int y, COLORREF colour) {
    if (x < 0 || y < 0 || x >= bm->width || y >= bm->height) return;
    bm->pixels[static_cast<std::size_t>(y) * bm->width + x] = ToPixel(colour);
}

// Pen outline of a width: width 0 and 1 draw one pixel, wider pens a square around it.
void PenPlot(Bitmap* bm, const Pen* pen, int x, int y) {
    const int w = std::max(pen->width, 1);
    // Centres odd widths on the point; even widths reach one pixel further right and down. Width 3
    // covers offsets -1 to 1, width 2 covers 0 to 1 and width 4 covers -1 to 2.
    const int from = -(w - 1) / 2;
    for (int dy = 0; dy < w; ++dy) {
        for (int dx = 0; dx < w; ++dx) Plot(bm, x + from + dx, y + from + dy, pen->colour);
    }
}

// Bresenham line from (x0, y0) to (x1, y1) without the end point.
void Line(Bitmap* bm, const Pen* pen, int x0, int y0, int x1, int y1) {
    if (pen->style == PS_NULL) return;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is held negative, so one error term serves all directions. From (0, 0) to (3, 1), dx = 3,
    // dy = -1 and err starts at 2; the loop plots (0, 0), (1, 0) and (2, 1), then stops at the end
    // point. Equal ends plot nothing.
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        PenPlot(bm, pen, x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

namespace gdiinternal {
// The pixel pointer is borrowed from the bitmap and outlives the lock taken here. It goes stale
// when DeleteObject frees the bitmap or ResizeBitmap replaces its pixels.
bool GetBitmapPixels(HBITMAP bitmap, int* width, int* height, const std::uint32_t** pixels) {
    std::lock_guard guard(gdi::Lock());
    auto* bm = As<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm) return false;
    *width = bm->width;
    *height = bm->height;
    *pixels = bm->pixels.data();
    return true;
}
}  // namespace gdiinternal

namespace {
gdiinternal::WindowSurfaceFunction g_WindowSurface = nullptr;
gdiinternal::WindowDrawnFunction g_WindowDrawn = nullptr;
}  // namespace

// Both callbacks are called with the GDI lock held. Either may be null: without surface, GetDC
// hands out a screen DC, and without drawn, ReleaseDC notifies nobody.
void gdiinternal::SetWindowSurfaces(WindowSurfaceFunction surface, WindowDrawnFunction drawn) {
    std::lock_guard guard(gdi::Lock());
    g_WindowSurface = surface;
    g_WindowDrawn = drawn;
}

HDC GetDC(HWND window) {
    std::lock_guard guard(gdi::Lock());
    if (window && g_WindowSurface) {
        if (auto* surface = As<Bitmap>(g_WindowSurface(window), Kind::Bitmap)) {
            // Several DCs of one window may draw on its surface at once.
            Dc* d = NewDc(false);
            d->window = window;
            Deselect(d->bitmap);
            d->bitmap = surface;
            // This path bypasses SelectObject, so it counts the selection itself. Two open DCs on
            // one window give the surface two selections, and DeleteObject refuses it until both
            // are released.
            ++surface->selections;
            return reinterpret_cast<HDC>(static_cast<Object*>(d));
        }
    }
    return reinterpret_cast<HDC>(static_cast<Object*>(NewDc(true)));
}

int ReleaseDC(HWND, HDC dc) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d || (!d->screen && !d->window)) return 0;
    // Copied out first because DestroyDc frees d. The callback runs after the DC has gone, so the
    // surface no longer counts this DC's selection by then.
    HWND window = d->window;
    DestroyDc(d);
    if (window && g_WindowDrawn) g_WindowDrawn(window);
    return 1;
}

HDC CreateCompatibleDC(HDC dc) {
    std::lock_guard guard(gdi::Lock());
    // Null is accepted and gives a memory DC, but a non-null handle must name a live DC.
    if (dc && !ToDc(dc)) return nullptr;
    return reinterpret_cast<HDC>(static_cast<Object*>(NewDc(false)));
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    // Takes memory DCs only. Those from GetDC must go through ReleaseDC, which in turn refuses
    // memory DCs.
    if (!d || d->screen || d->window) return FALSE;
    DestroyDc(d);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    std::lock_guard guard(gdi::Lock());
    if (!ToDc(dc) || width <= 0 || height <= 0) return nullptr;
    // Multiplied as long long because the product can exceed an int: 65536 x 65536 would overflow
    // 32 bits. The limit of 2^28 pixels amounts to 1 GiB of pixel data.
    if (static_cast<long long>(width) * height > (1LL << 28)) return nullptr;
    auto* bm = new Bitmap(width, height);
    Register(bm);
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(bm));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    std::lock_guard guard(gdi::Lock());
    auto* b = new Brush(colour & 0x00FFFFFFu);
    Register(b);
    return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    std::lock_guard guard(gdi::Lock());
    if (style != PS_SOLID && style != PS_NULL) return nullptr;
    // A negative width becomes 0, which PenPlot draws one pixel wide.
    auto* p = new Pen(style, std::max(width, 0), colour & 0x00FFFFFFu);
    Register(p);
    return reinterpret_cast<HPEN>(static_cast<Object*>(p));
}

HFONT CreateFontIndirectA(const LOGFONTA* logical) {
    if (!logical) return nullptr;
    std::lock_guard guard(gdi::Lock());
    auto* f = new Font();
    f->logical = *logical;
    // Forces a terminator, since the caller's array may fill all 32 characters without one.
    f->logical.lfFaceName[LF_FACESIZE - 1] = 0;
    f->face = LoadFontFace(f->logical);
    Register(f);
    return reinterpret_cast<HFONT>(static_cast<Object*>(f));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    auto* o = reinterpret_cast<Object*>(object);
    // IsLive must come before the read of kind: it only compares the address, so a handle that was
    // already deleted is refused without being dereferenced.
    if (!d || !o || !IsLive(o) || o->kind == Kind::Dc) return nullptr;
    Object* previous = nullptr;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(o);
        // A bitmap can be selected into one memory DC at a time; window DCs keep their surface.
        if (d->screen || d->window || (bm->selections > 0 && d->bitmap != bm)) return nullptr;
        if (bm->ownerDc && bm->ownerDc != d) return nullptr;
        previous = d->bitmap;
        Deselect(previous);
        d->bitmap = bm;
        break;
    }
    case Kind::Brush:
        previous = d->brush;
        Deselect(previous);
        d->brush = static_cast<Brush*>(o);
        break;
    case Kind::Pen:
        previous = d->pen;
        Deselect(previous);
        d->pen = static_cast<Pen*>(o);
        break;
    case Kind::Font:
        previous = d->font ? d->font : DefaultFont();
        Deselect(d->font);
        d->font = static_cast<Font*>(o);
        break;
    case Kind::Dc:
        return nullptr;
    }
    ++o->selections;
    return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard guard(gdi::Lock());
    auto* o = reinterpret_cast<Object*>(object);
    if (!o || !IsLive(o) || o->kind == Kind::Dc) return FALSE;
    // Stock objects report success but stay alive, because the DCs share them. This covers a DC's
    // own bitmap as well.
    if (o->stock) return TRUE;
    if (o->selections > 0) return FALSE;
    Unregister(o);
    delete o;
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    auto* b = As<Brush>(brush, Kind::Brush);
    if (!d || !b || !rect) return 0;
    FillSpan(d->bitmap, rect->left, rect->top, rect->right, rect->bottom, b->colour);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    // An empty rectangle counts as success and draws nothing.
    if (right - left < 1 || bottom - top < 1) return TRUE;
    FillSpan(d->bitmap, left, top, right, bottom, d->brush->colour);
    if (d->pen->style != PS_NULL) {
        const Pen* p = d->pen;
        // The four lines form a loop in which each starts on the corner the previous one left out.
        // For (10, 10, 14, 13) they draw 3 + 2 + 3 + 2 = 10 pixels, the whole border of a 4 x 3
        // area.
        Line(d->bitmap, p, left, top, right - 1, top);
        Line(d->bitmap, p, right - 1, top, right - 1, bottom - 1);
        Line(d->bitmap, p, right - 1, bottom - 1, left, bottom - 1);
        Line(d->bitmap, p, left, bottom - 1, left, top);
    }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->position;
    d->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d) return FALSE;
    // Starts at the stored position, which then moves to the end point. That pixel is left for the
    // next LineTo, so joined segments do not draw it twice.
    Line(d->bitmap, d->pen, d->position.x, d->position.y, x, y);
    d->position = POINT{x, y};
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d || x < 0 || y < 0 || x >= d->bitmap->width || y >= d->bitmap->height) return CLR_INVALID;
    return ToColour(d->bitmap->pixels[static_cast<std::size_t>(y) * d->bitmap->width + x]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d || x < 0 || y < 0 || x >= d->bitmap->width || y >= d->bitmap->height) return CLR_INVALID;
    Plot(d->bitmap, x, y, colour);
    // Returns the colour without its top byte, so a successful result cannot equal CLR_INVALID.
    return colour & 0x00FFFFFFu;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    std::lock_guard guard(gdi::Lock());
    Dc* dst = ToDc(destination);
    Dc* src = ToDc(source);
    if (!dst || !src || rop != SRCCOPY) return FALSE;
    // Copy through a temporary so that overlapping copies within one bitmap stay right.
    std::vector<std::uint32_t> rows;
    rows.reserve(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0));
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const int sx = sourceX + i, sy = sourceY + j;
            const bool inside = sx >= 0 && sy >= 0 && sx < src->bitmap->width && sy < src->bitmap->height;
            // Source pixels outside the bitmap are stored as 0 (black) rather than skipped, which
            // keeps the j * width + i index of the second pass aligned. A width or height of zero
            // or less copies nothing and still returns TRUE.
            rows.push_back(inside ? src->bitmap->pixels[static_cast<std::size_t>(sy) * src->bitmap->width + sx] : 0u);
        }
    }
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const int dx = x + i, dy = y + j;
            if (dx < 0 || dy < 0 || dx >= dst->bitmap->width || dy >= dst->bitmap->height) continue;
            dst->bitmap->pixels[static_cast<std::size_t>(dy) * dst->bitmap->width + dx] =
                rows[static_cast<std::size_t>(j) * width + i];
        }
    }
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d) return CLR_INVALID;
    const COLORREF old = d->textColour;
    d->textColour = colour & 0x00FFFFFFu;
    return old;
}

int SetBkMode(HDC dc, int mode) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    // 0 is the failure value and is neither of the two modes accepted here.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = d->bkMode;
    d->bkMode = mode;
    return old;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = ToDc(dc);
    if (!d) return CLR_INVALID;
    const COLORREF old = d->bkColour;
    d->bkColour = colour & 0x00FFFFFFu;
    return old;
}
