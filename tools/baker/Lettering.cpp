/*
 * Picks a font file through fontconfig, rasterises the text glyph by glyph with FreeType onto an
 * oversized canvas, and crops that canvas to its ink. RenderText drives this: MatchFontFile
 * supplies the path and face index, and Crop makes the result. Failure is reported as an empty
 * mask, so callers test Empty(). Dilate works on a finished mask and keeps its size, so the margin
 * given to RenderText must already leave room for the growth.
 */
#include "tools/baker/Lettering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace baker {
namespace {

std::string MatchFontFile(const std::string& family, bool bold, int* index) {
    // fontconfig's state is released at exit so that leak checkers see a clean process.
    static const bool ready = [] {
        const bool ok = FcInit() != FcFalse;
        if (ok) std::atexit(FcFini);
        return ok;
    }();
    if (!ready) return {};
    // The pattern is a wish, not a filter: fontconfig returns its nearest font, so an unknown
    // family usually yields a substitute face instead of an empty path.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects the configuration's rules and
    // the default values to be filled in.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied into the string before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// Crops a canvas to its ink and pads it by `margin`.
TextMask Crop(const TextMask& canvas, int margin) {
    // The bounds start inside out, so the first inked pixel sets all four; x1 stays -1 when there
    // is no ink, as for a text of spaces.
    int x0 = canvas.width, y0 = canvas.height, x1 = -1, y1 = -1;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.At(x, y) > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    TextMask out;
    if (x1 < 0) return out;
    // Ink in columns 5 to 14 with a margin of 2 gives 14 - 5 + 1 + 4 = 14 columns.
    out.width = x1 - x0 + 1 + 2 * margin;
    out.height = y1 - y0 + 1 + 2 * margin;
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0.0f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.coverage[static_cast<std::size_t>(y - y0 + margin) * out.width + (x - x0 + margin)] = canvas.At(x, y);
    return out;
}

}  // namespace

TextMask RenderText(const std::string& family, bool bold, float pixelSize, const std::string& text, int margin,
                    float tracking) {
    TextMask out;
    int index = 0;
    const std::string file = MatchFontFile(family, bold, &index);
    FT_Library library = nullptr;
    // FreeType is initialised last in this test, so the early return has nothing to release.
    if (file.empty() || pixelSize < 1 || FT_Init_FreeType(&library) != 0) return out;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(pixelSize))) == 0) {
        const int size = static_cast<int>(std::ceil(pixelSize));
        TextMask canvas;
        // Each letter gets one em plus any positive tracking, with two ems to spare. Four letters
        // at size 32 with tracking 1.5 give 4 * (32 + 2) + 64 = 200 columns.
        canvas.width =
            static_cast<int>(text.size()) * (size + static_cast<int>(std::ceil(std::max(0.0f, tracking)))) + 2 * size;
        canvas.height = 3 * size;
        canvas.coverage.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0.0f);
        const int baseline = 2 * size;
        float pen = static_cast<float>(size) / 2;
        FT_UInt previous = 0;
        for (char c : text) {
            // The cast keeps a negative char from turning into a huge character code.
            const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
            if (previous && glyph && FT_HAS_KERNING(face)) {
                FT_Vector kern;
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0) pen += kern.x / 64.0f;
            }
            if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // The pen stays fractional and is rounded only for placement, so rounding errors do
            // not add up along the line.
            const int left = static_cast<int>(std::lround(pen)) + face->glyph->bitmap_left;
            const int top = baseline - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) continue;
                    float& v = canvas.coverage[static_cast<std::size_t>(y) * canvas.width + x];
                    // Taking the maximum keeps a glyph's empty box from erasing ink of a neighbour
                    // it overlaps.
                    v = std::max(v, bitmap.buffer[row * bitmap.pitch + col] / 255.0f);
                }
            pen += face->glyph->advance.x / 64.0f + tracking;
            previous = glyph;
        }
        out = Crop(canvas, margin);
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

TextMask Dilate(const TextMask& mask, float radius) {
    TextMask out = mask;
    const int r = static_cast<int>(std::ceil(radius + 1));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    // With radius 2 the weight is 1 up to distance 2, 0.5 at 2.5 and 0 from 3 on,
                    // which is why r is the radius plus one, rounded up.
                    const float weight =
                        std::clamp(radius + 1 - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
                    best = std::max(best, mask.At(x + dx, y + dy) * weight);
                }
            out.coverage[static_cast<std::size_t>(y) * mask.width + x] = best;
        }
    return out;
}

}  // namespace baker
