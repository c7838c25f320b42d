// Fonts and text: faces matched by fontconfig, rendered by FreeType with antialiasing.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"

using namespace gdi;

namespace {

// Characters 0x80 .. 0x9F of Windows code page 1252; the other bytes are Latin-1.
constexpr unsigned short kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns 0 for the five bytes whose table entry is 0 (0x81, 0x8D, 0x8F, 0x90, 0x9D), which Glyph
// takes as "no such character". Byte 0x80 gives entry 0, U+20AC; byte 0xE9 is outside the table's
// range and stays 0xE9.
unsigned CodePoint(unsigned char code) {
    if (code >= 0x80 && code < 0xA0) return kCp1252High[code - 0x80];
    return code;
}

// The static initialiser runs once, on the first call. A failed start is remembered as null and
// not tried again, so each later Load then returns null as well.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// Converts a length in the font's design units to whole pixels at ppem pixels per em. With 2048
// units per em, 1901 units at 16 ppem are 14.85 pixels and give 15. The caller must have ruled out
// unitsPerEm == 0.
long RoundScaled(long fontUnits, long ppem, long unitsPerEm) {
    return static_cast<long>(std::lround(static_cast<double>(fontUnits) * ppem / unitsPerEm));
}

// Renders characters on first use and keeps them in an array indexed by byte. The array is part of
// the object and never resized, which is why references returned by Glyph hold until the face is
// destroyed. The object owns the FT_Face handed to it.
class FreeTypeFace : public FontFace {
public:
    FreeTypeFace(FT_Face face, bool emboldenedWeight) : face(face), embolden(emboldenedWeight) {}
    ~FreeTypeFace() override { FT_Done_Face(face); }

    const GlyphImage& Glyph(unsigned char code) override {
        GlyphImage& g = glyphs[code];
        if (done[code]) return g;
        // Set before any step that can fail, so a character that cannot be rendered is tried once
        // and afterwards returned as absent, with advance 0.
        done[code] = true;
        const unsigned cp = CodePoint(code);
        // Index 0 is the font's own "missing glyph" picture. It counts as absent here, so no box
        // is drawn for an unmapped character.
        const FT_UInt index = (cp != 0) ? FT_Get_Char_Index(face, cp) : 0;
        if (index == 0) return g;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        // Has to sit between loading and rendering: it thickens the loaded glyph, and the bitmap
        // and the advance read below then include the extra weight.
        if (embolden) FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
        g.present = true;
        // FreeType advances are in 1/64 pixel; adding 32 rounds to the nearest pixel. 600 (9.375
        // pixels) gives 632 >> 6 = 9, and 610 (9.53 pixels) gives 642 >> 6 = 10.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y) {
            // FreeType's rows are pitch bytes apart, which need not equal the width. Copying row
            // by row packs them, so coverage can be indexed as row * width + col, as TextOutA
            // does.
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
        }
        // A character with no ink (a space) is all advance.
        bool ink = false;
        for (auto c : g.coverage) ink = ink || c != 0;
        // Width 0 is the sign GetCharABCWidthsA tests to report a blank character as pure advance.
        // The character stays present and its advance is kept.
        if (!ink) {
            g.width = 0;
            g.rows = 0;
            g.left = 0;
            g.coverage.clear();
        }
        return g;
    }

private:
    FT_Face face;
    bool embolden;
    GlyphImage glyphs[256];
    bool done[256] = {};
};

// Returns the path of the best matching font file, or an empty string. The two outputs are written
// only when the match carries the value, so the caller has to preset them.
std::string MatchFile(const LOGFONTA& logical, int* index, int* matchedWeight) {
    // fontconfig's state is released at exit so that leak checkers see a clean process.
    static bool ready = [] {
        const bool ok = FcInit() != FcFalse;
        if (ok) std::atexit(FcFini);
        return ok;
    }();
    if (!ready) return {};
    FcPattern* pattern = FcPatternCreate();
    const char* family = logical.lfFaceName[0] ? logical.lfFaceName : "DejaVu Sans";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // An unspecified weight is treated as normal and others are limited to 1..1000 before
    // conversion, because fontconfig counts weights on a scale of its own.
    const int weight = logical.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(logical.lfWeight, 1, 1000);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, logical.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the configured rules
    // (aliases, fallback families), the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            // The path belongs to the match pattern, so it is copied before that pattern is
            // destroyed.
            file = reinterpret_cast<const char*>(path);
        }
        int i = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch) *index = i;
        int w = 0;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &w) == FcResultMatch) *matchedWeight = FcWeightToOpenType(w);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// Matches a file, opens it, derives the pixel size from lfHeight, then fills the metrics. From
// FT_New_Face until the FreeTypeFace is made, each failing exit must release the face itself;
// after that the object's destructor does it.
std::shared_ptr<FontFace> Load(const LOGFONTA& logical) {
    FT_Library library = Library();
    if (!library) return nullptr;
    int index = 0;
    int matchedWeight = FW_NORMAL;
    const std::string file = MatchFile(logical, &index, &matchedWeight);
    if (file.empty()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    const long upem = face->units_per_EM;
    long ascentUnits = face->ascender;
    // FreeType gives the descender as a negative number below the baseline; the code here works
    // with a positive distance.
    long descentUnits = -face->descender;
    long averageUnits = 0;
    // Version 0xFFFF marks an OS/2 table that the font does not really have. When the table is
    // there, its Windows ascent and descent replace the general ones, provided their sum is
    // positive.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        }
        averageUnits = os2->xAvgCharWidth;
    }
    // Puts the whole em above the baseline when the font gives no usable extent, which also keeps
    // the divisor below above zero.
    if (ascentUnits + descentUnits <= 0) {
        ascentUnits = upem;
        descentUnits = 0;
    }
    // Windows sign convention: a negative height is the em size, a positive one the cell height.
    long ppem = 16;
    // With 2048 units per em, ascent 1901 and descent 483, a height of -16 gives 16 ppem, while
    // +16 gives 16 * 2048 / 2384 = 13.7, so 14. Height 0 keeps 16.
    if (logical.lfHeight < 0) {
        ppem = -static_cast<long>(logical.lfHeight);
    } else if (logical.lfHeight > 0) {
        ppem = std::lround(static_cast<double>(logical.lfHeight) * upem / (ascentUnits + descentUnits));
    }
    ppem = std::clamp<long>(ppem, 1, 1000);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    const int wantedWeight = logical.lfWeight == FW_DONTCARE ? FW_NORMAL : logical.lfWeight;
    // Bold is synthesised only when it was asked for and the matched file is lighter than
    // semibold; a file that is already bold is not thickened again.
    const bool embolden = wantedWeight >= FW_SEMIBOLD && matchedWeight < FW_SEMIBOLD;
    auto result = std::make_shared<FreeTypeFace>(face, embolden);
    TEXTMETRICA& m = result->metrics;
    m.tmAscent = RoundScaled(ascentUnits, ppem, upem);
    m.tmDescent = RoundScaled(descentUnits, ppem, upem);
    // For a cell height the descent takes what the ascent leaves, so that rounding both cannot
    // miss the requested height: at 14 ppem the ascent above is 13, and 16 - 13 = 3. An ascent
    // larger than the height leaves a descent of 0.
    if (logical.lfHeight > 0) m.tmDescent = std::max<LONG>(logical.lfHeight - m.tmAscent, 0);
    m.tmHeight = m.tmAscent + m.tmDescent;
    m.tmInternalLeading = std::max<LONG>(m.tmHeight - ppem, 0);
    m.tmExternalLeading = 0;
    m.tmWeight = wantedWeight;
    m.tmItalic = logical.lfItalic ? 1 : 0;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFF;
    m.tmDefaultChar = 0x1F;
    m.tmBreakChar = 0x20;
    m.tmCharSet = ANSI_CHARSET;
    m.tmDigitizedAspectX = 96;
    m.tmDigitizedAspectY = 96;
    // Widest ink or advance of any character we can print, so that a cell of this width holds
    // every glyph.
    long widest = RoundScaled(face->max_advance_width, ppem, upem);
    long averageSum = 0, averageCount = 0;
    // Renders all 256 bytes now, so later Glyph calls on this face only look up finished images.
    for (int c = 0; c < 256; ++c) {
        const GlyphImage& g = result->Glyph(static_cast<unsigned char>(c));
        if (!g.present) continue;
        widest = std::max<long>(widest, std::max(g.advance, g.width));
        if (c >= 'a' && c <= 'z') {
            averageSum += g.advance;
            ++averageCount;
        }
    }
    m.tmMaxCharWidth = static_cast<LONG>(widest);
    // Without an average width from the font, the mean advance of a to z is used, rounded to
    // nearest; it is 1 when none of those letters is present.
    if (averageUnits > 0) {
        m.tmAveCharWidth = std::max<LONG>(RoundScaled(averageUnits, ppem, upem), 1);
    } else {
        m.tmAveCharWidth = averageCount ? static_cast<LONG>((averageSum + averageCount / 2) / averageCount) : 1;
    }
    return result;
}

Font* DcFont(Dc* d) { return d->font ? d->font : DefaultFont(); }

}  // namespace

namespace gdi {
// The cache holds weak references: a face lives as long as some font uses it, and an expired entry
// is replaced by a new load. Failed loads are not stored, so the next request tries again.
std::shared_ptr<FontFace> LoadFontFace(const LOGFONTA& logical) {
    // Fonts of equal description share one face.
    static std::map<std::string, std::weak_ptr<FontFace>> cache;
    std::string key(reinterpret_cast<const char*>(&logical), sizeof(LOGFONTA));
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto face = it->second.lock()) return face;
    }
    auto face = Load(logical);
    if (face) cache[key] = face;
    return face;
}
}  // namespace gdi

// The range includes both ends, so widths needs last - first + 1 entries. Absent characters are
// reported as all zero and do not make the call fail.
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = As<Dc>(dc, Kind::Dc);
    if (!d || !widths || first > last || last > 255) return FALSE;
    Font* f = DcFont(d);
    if (!f->face) return FALSE;
    for (UINT c = first; c <= last; ++c) {
        const GlyphImage& g = f->face->Glyph(static_cast<unsigned char>(c));
        ABC& w = widths[c - first];
        if (!g.present) {
            w = ABC{0, 0, 0};
        } else if (g.width == 0) {
            w = ABC{0, 0, g.advance};
        } else {
            w.abcA = g.left;
            w.abcB = static_cast<UINT>(g.width);
            // The three parts add up to the advance. Left 1, width 7 and advance 9 leave C = 1;
            // with width 9, C is -1 because the ink reaches past the advance.
            w.abcC = g.advance - g.left - g.width;
        }
    }
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = As<Dc>(dc, Kind::Dc);
    if (!d || !metrics) return FALSE;
    Font* f = DcFont(d);
    if (!f->face) return FALSE;
    *metrics = f->face->metrics;
    return TRUE;
}

// The width is the plain sum of advances, the same sum TextOutA uses for its background, without
// kerning. Empty text gives width 0 and the full line height.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = As<Dc>(dc, Kind::Dc);
    if (!d || !size || length < 0 || (length > 0 && !text)) return FALSE;
    Font* f = DcFont(d);
    if (!f->face) return FALSE;
    LONG width = 0;
    for (int i = 0; i < length; ++i) width += f->face->Glyph(static_cast<unsigned char>(text[i])).advance;
    size->cx = width;
    size->cy = f->face->metrics.tmHeight;
    return TRUE;
}

// x and y name the top left corner of the text cell. The background is painted first, then each
// character is blended over it; parts outside the bitmap are clipped.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    std::lock_guard guard(gdi::Lock());
    Dc* d = As<Dc>(dc, Kind::Dc);
    if (!d || length < 0 || (length > 0 && !text)) return FALSE;
    Font* f = DcFont(d);
    if (!f->face) return FALSE;
    Bitmap* bm = d->bitmap;
    const TEXTMETRICA& m = f->face->metrics;
    // The whole background is filled before any character is drawn. Filling cell by cell would
    // erase ink that reaches over from the previous character.
    if (d->bkMode == OPAQUE) {
        int width = 0;
        for (int i = 0; i < length; ++i) width += f->face->Glyph(static_cast<unsigned char>(text[i])).advance;
        const std::uint32_t p = ToPixel(d->bkColour);
        for (int yy = std::max(y, 0); yy < std::min(y + static_cast<int>(m.tmHeight), bm->height); ++yy) {
            for (int xx = std::max(x, 0); xx < std::min(x + width, bm->width); ++xx) {
                bm->pixels[static_cast<std::size_t>(yy) * bm->width + xx] = p;
            }
        }
    }
    // With y = 10 and an ascent of 13 the baseline is row 23; a glyph whose top is 9 starts at row
    // 23 - 9 = 14.
    const int baseline = y + m.tmAscent;
    int pen = x;
    for (int i = 0; i < length; ++i) {
        const GlyphImage& g = f->face->Glyph(static_cast<unsigned char>(text[i]));
        const int left = pen + g.left;
        const int top = baseline - g.top;
        for (int row = 0; row < g.rows; ++row) {
            const int py = top + row;
            if (py < 0 || py >= bm->height) continue;
            for (int col = 0; col < g.width; ++col) {
                const int px = left + col;
                if (px < 0 || px >= bm->width) continue;
                const unsigned alpha = g.coverage[static_cast<std::size_t>(row) * g.width + col];
                if (alpha == 0) continue;
                std::uint32_t& dst = bm->pixels[static_cast<std::size_t>(py) * bm->width + px];
                dst = Blend(dst, d->textColour, alpha);
            }
        }
        pen += g.advance;
    }
    return TRUE;
}
