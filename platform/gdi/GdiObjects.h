// The objects behind GDI handles. Private to platform/gdi.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi {

enum class Kind { Dc, Bitmap, Brush, Pen, Font };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;  // never deleted
    int selections = 0;  // number of DCs that hold it selected
};

struct Bitmap : Object {
    Bitmap(int w, int h) : Object(Kind::Bitmap), width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0u) {}
    int width;
    int height;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top down
    const Object* ownerDc = nullptr;    // set for the 1 x 1 bitmap a DC was created with
};

struct Brush : Object {
    explicit Brush(COLORREF c) : Object(Kind::Brush), colour(c) {}
    COLORREF colour;
};

struct Pen : Object {
    Pen(int s, int w, COLORREF c) : Object(Kind::Pen), style(s), width(w), colour(c) {}
    int style;
    int width;
    COLORREF colour;
};

// One rendered character: 8-bit coverage, placed relative to the pen and the baseline.
struct GlyphImage {
    bool present = false;  // the face maps the character
    int advance = 0;       // whole pixels
    int left = 0;          // pen to the first column
    int top = 0;           // baseline up to the first row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

class FontFace;

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA logical{};
    std::shared_ptr<FontFace> face;  // null when no face could be loaded
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool screen = false;
    HWND window = nullptr;  // a window DC drawing on that window's surface bitmap
    Bitmap* bitmap = nullptr;
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    std::unique_ptr<Bitmap> ownBitmap;  // the 1 x 1 bitmap a new DC holds
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT position{0, 0};
};

// Metrics and rendered characters of one face at one size (shared by fonts of equal LOGFONTA).
class FontFace {
public:
    virtual ~FontFace() = default;
    TEXTMETRICA metrics{};
    // The character of a byte (Windows-1252); the image stays valid as long as the face.
    virtual const GlyphImage& Glyph(unsigned char code) = 0;
};

// Loads the face that fontconfig matches to the logical font; null when none can be loaded.
std::shared_ptr<FontFace> LoadFontFace(const LOGFONTA& logical);

// Registry of live objects: handles are checked against it.
std::recursive_mutex& Lock();
void Register(Object* object);
void Unregister(Object* object);
bool IsLive(const Object* object);

template <class T>
T* As(const void* handle, Kind kind) {
    auto* o = static_cast<Object*>(const_cast<void*>(handle));
    if (!o || !IsLive(o) || o->kind != kind) return nullptr;
    return static_cast<T*>(o);
}

// The font a DC uses when none was selected.
Font* DefaultFont();

// Blends one coverage value of colour into a pixel (0x00RRGGBB).
inline std::uint32_t Blend(std::uint32_t dst, COLORREF colour, unsigned alpha) {
    const unsigned sr = GetRValue(colour), sg = GetGValue(colour), sb = GetBValue(colour);
    const unsigned dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
    const unsigned inv = 255 - alpha;
    const unsigned r = (sr * alpha + dr * inv + 127) / 255;
    const unsigned g = (sg * alpha + dg * inv + 127) / 255;
    const unsigned b = (sb * alpha + db * inv + 127) / 255;
    return (r << 16) | (g << 8) | b;
}

inline std::uint32_t ToPixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}
inline COLORREF ToColour(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

}  // namespace gdi
