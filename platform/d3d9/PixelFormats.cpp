/*
 * Converts between Direct3D pixel layouts by passing every pixel through one common form, a 32-bit
 * ARGB word. The format queries give the size and class of a format, and the row converters use
 * that size to step through memory while a per-pixel decoder or encoder does the bit work.
 * Stretching decodes the source rectangle into a temporary array, samples it into one destination
 * row at a time and encodes that row. Nothing is kept between calls, so the functions depend only
 * on their arguments and on the memory these point to.
 */
#include "platform/d3d9/PixelFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace d3d9impl {

// The size doubles as the support test: IsColourFormat treats 0 as unsupported, and the row
// converters advance by this value. It must therefore match the number of bytes DecodeOne reads
// and EncodeOne writes for the same format.
UINT BytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        return 0;
    }
}

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

// Whatever has a size and is not listed as depth counts as colour. A format added to BytesPerPixel
// thus becomes a colour format at once and needs cases in DecodeOne and EncodeOne too, or it
// decodes to 0 and encodes nothing.
bool IsColourFormat(D3DFORMAT format) { return BytesPerPixel(format) != 0 && !IsDepthFormat(format); }

// These are the formats for which DecodeOne fills in alpha 0xFF. Depth and unknown formats give
// false as well, so false alone does not prove that there is an alpha channel.
bool HasNoAlpha(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_L8:
        return true;
    default:
        return false;
    }
}

namespace {

// Takes a value that already fits in `bits`. One replication fills the byte only for widths of 4
// or more: the 5-bit value 16 becomes 128 | 4 = 132, and 31 becomes 248 | 7 = 255.
inline DWORD Expand(DWORD value, int bits) {
    // Replicates the high bits into the low ones so that the maximum maps to 255.
    DWORD v = value << (8 - bits);
    return v | (v >> bits);
}

// Words are put together byte by byte, low byte first, so the pointer needs no alignment and the
// result does not depend on the host's byte order.
inline DWORD Load16(const BYTE* p) { return static_cast<DWORD>(p[0] | (p[1] << 8)); }
inline DWORD Load32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
inline void Store16(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline void Store32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

DWORD DecodeOne(D3DFORMAT format, const BYTE* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return Load32(p);
    case D3DFMT_X8R8G8B8:
        return Load32(p) | 0xFF000000u;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: {
        DWORD v = Load32(p);
        DWORD a = format == D3DFMT_X8B8G8R8 ? 0xFFu : (v >> 24);
        // Red and blue trade places while green and alpha stay. EncodeOne makes the same swap to
        // get back.
        return (a << 24) | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    case D3DFMT_R8G8B8:
        // Blue comes first in memory: the bytes 10 20 30 (hex) give 0xFF302010.
        return 0xFF000000u | (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[0];
    case D3DFMT_R5G6B5: {
        DWORD v = Load16(p);
        return 0xFF000000u | (Expand((v >> 11) & 31, 5) << 16) | (Expand((v >> 5) & 63, 6) << 8) | Expand(v & 31, 5);
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        DWORD v = Load16(p);
        DWORD a = (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 0xFFu : 0u;
        return (a << 24) | (Expand((v >> 10) & 31, 5) << 16) | (Expand((v >> 5) & 31, 5) << 8) | Expand(v & 31, 5);
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        DWORD v = Load16(p);
        DWORD a = format == D3DFMT_X4R4G4B4 ? 0xFFu : Expand((v >> 12) & 15, 4);
        return (a << 24) | (Expand((v >> 8) & 15, 4) << 16) | (Expand((v >> 4) & 15, 4) << 8) | Expand(v & 15, 4);
    }
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10: {
        DWORD v = Load32(p);
        // Two alpha bits spread evenly over the byte: 0, 1, 2, 3 become 0, 85, 170, 255. Encoding
        // takes the top two bits and gets the same four values back.
        DWORD a = ((v >> 30) & 3) * 85;
        // The ten-bit channels lose their two low bits here, so a round trip through ARGB does not
        // preserve them.
        DWORD c0 = ((v >> 20) & 1023) >> 2, c1 = ((v >> 10) & 1023) >> 2, c2 = (v & 1023) >> 2;
        if (format == D3DFMT_A2R10G10B10) return (a << 24) | (c0 << 16) | (c1 << 8) | c2;
        return (a << 24) | (c2 << 16) | (c1 << 8) | c0;
    }
    case D3DFMT_A8:
        return static_cast<DWORD>(p[0]) << 24;
    case D3DFMT_L8:
        // The multiplication copies the luminance into all three colour bytes: 0x40 becomes
        // 0x404040.
        return 0xFF000000u | (static_cast<DWORD>(p[0]) * 0x010101u);
    case D3DFMT_A8L8:
        return (static_cast<DWORD>(p[1]) << 24) | (static_cast<DWORD>(p[0]) * 0x010101u);
    default:
        return 0;
    }
}

// Channels are narrowed by dropping low bits, without rounding or dithering. This undoes Expand
// exactly: 132 >> 3 is 16 again. For X formats the alpha bits are stored as they come, since
// decoding ignores them.
void EncodeOne(D3DFORMAT format, DWORD c, BYTE* p) {
    DWORD a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        Store32(p, c);
        break;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        Store32(p, (a << 24) | (b << 16) | (g << 8) | r);
        break;
    case D3DFMT_R8G8B8:
        p[0] = static_cast<BYTE>(b);
        p[1] = static_cast<BYTE>(g);
        p[2] = static_cast<BYTE>(r);
        break;
    case D3DFMT_R5G6B5:
        Store16(p, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One bit of alpha: 127 stores 0 and 128 stores 1.
        Store16(p, ((a >= 128 ? 1u : 0u) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        Store16(p, ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        break;
    case D3DFMT_A2R10G10B10:
        // The top two bits are repeated below the byte to fill ten bits, so that 255 gives 1020 |
        // 3 = 1023, and 128 gives 514, which decodes to 128 again.
        Store32(p, ((a >> 6) << 30) | (((r << 2) | (r >> 6)) << 20) | (((g << 2) | (g >> 6)) << 10) |
                       ((b << 2) | (b >> 6)));
        break;
    case D3DFMT_A2B10G10R10:
        Store32(p, ((a >> 6) << 30) | (((b << 2) | (b >> 6)) << 20) | (((g << 2) | (g >> 6)) << 10) |
                       ((r << 2) | (r >> 6)));
        break;
    case D3DFMT_A8:
        p[0] = static_cast<BYTE>(a);
        break;
    case D3DFMT_L8:
        // The weights add up to 256, so a grey keeps its value and white stays 255; pure red gives
        // 255 * 77 >> 8 = 76.
        p[0] = static_cast<BYTE>((r * 77 + g * 150 + b * 29) >> 8);
        break;
    case D3DFMT_A8L8:
        p[0] = static_cast<BYTE>((r * 77 + g * 150 + b * 29) >> 8);
        p[1] = static_cast<BYTE>(a);
        break;
    default:
        break;
    }
}

}  // namespace

// Source and destination are tightly packed runs; callers with a pitch convert row by row. Depth
// and unknown formats fill the output with zeros.
void DecodeToArgb(D3DFORMAT format, const BYTE* source, UINT count, DWORD* argb) {
    UINT bpp = BytesPerPixel(format);
    for (UINT i = 0; i < count; ++i) argb[i] = DecodeOne(format, source + i * bpp);
}

// For depth and unknown formats the destination is left untouched.
void EncodeFromArgb(D3DFORMAT format, const DWORD* argb, UINT count, BYTE* destination) {
    UINT bpp = BytesPerPixel(format);
    for (UINT i = 0; i < count; ++i) EncodeOne(format, argb[i], destination + i * bpp);
}

// The rectangles must lie inside their images: the width and height of the views are not consulted
// and nothing is clipped. An empty or inverted rectangle on either side makes the call do nothing.
void StretchImage(const ImageView& source, const RECT& sourceRect, const ImageView& dest, const RECT& destRect,
                  D3DTEXTUREFILTERTYPE filter) {
    const LONG sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
    const LONG dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    const UINT sbpp = BytesPerPixel(source.format), dbpp = BytesPerPixel(dest.format);
    // A copy between 32-bit RGB images of one format and size samples every pixel once, at its own
    // place: rows are copied as they are (an X format's unused byte reads as 0xFF, as decoding gives).
    const bool rgb32 = source.format == D3DFMT_A8R8G8B8 || source.format == D3DFMT_X8R8G8B8;
    if (sw == dw && sh == dh && source.format == dest.format && rgb32) {
        const DWORD fill = source.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        for (LONG y = 0; y < sh; ++y) {
            const BYTE* from = source.bits + static_cast<size_t>(sourceRect.top + y) * source.pitch +
                               static_cast<size_t>(sourceRect.left) * 4;
            BYTE* to =
                dest.bits + static_cast<size_t>(destRect.top + y) * dest.pitch + static_cast<size_t>(destRect.left) * 4;
            // A zero fill means that the format has real alpha, so the row can be copied whole.
            // Going row by row lets the two pitches differ.
            if (!fill) {
                std::memcpy(to, from, static_cast<size_t>(sw) * 4);
                continue;
            }
            for (LONG x = 0; x < sw; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, from + static_cast<size_t>(x) * 4, 4);
                pixel |= fill;
                std::memcpy(to + static_cast<size_t>(x) * 4, &pixel, 4);
            }
        }
        return;
    }
    // Decode the source rectangle once.
    std::vector<DWORD> src(static_cast<size_t>(sw) * sh);
    for (LONG y = 0; y < sh; ++y) {
        const BYTE* row = source.bits + static_cast<size_t>(sourceRect.top + y) * source.pitch +
                          static_cast<size_t>(sourceRect.left) * sbpp;
        DecodeToArgb(source.format, row, static_cast<UINT>(sw), &src[static_cast<size_t>(y) * sw]);
    }
    std::vector<DWORD> out(static_cast<size_t>(dw));
    const double sx = static_cast<double>(sw) / dw, sy = static_cast<double>(sh) / dh;
    // At equal size every destination centre falls on a source centre, where bilinear weights
    // would return the pixel itself, so the cheaper point path gives the same result.
    const bool linear = filter == D3DTEXF_LINEAR && (sw != dw || sh != dh);
    for (LONG y = 0; y < dh; ++y) {
        if (!linear) {
            // Shrinking 4 rows to 2 picks rows 1 and 3; enlarging 2 to 4 picks 0, 0, 1, 1. The
            // minimum keeps a rounded-up product inside the source.
            LONG yy = std::min<LONG>(sh - 1, static_cast<LONG>((y + 0.5) * sy));
            for (LONG x = 0; x < dw; ++x) {
                LONG xx = std::min<LONG>(sw - 1, static_cast<LONG>((x + 0.5) * sx));
                out[x] = src[static_cast<size_t>(yy) * sw + xx];
            }
        } else {
            // Subtracting 0.5 turns a centre position into a distance from the centre of row 0.
            // Enlarging 2 rows to 4 gives -0.25, 0.25, 0.75 and 1.25; clamping makes the outer two
            // 0 and 1, so the edge rows repeat instead of reading outside.
            double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, static_cast<double>(sh - 1));
            LONG y0 = static_cast<LONG>(fy), y1 = std::min<LONG>(y0 + 1, sh - 1);
            double ty = fy - y0;
            for (LONG x = 0; x < dw; ++x) {
                double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, static_cast<double>(sw - 1));
                LONG x0 = static_cast<LONG>(fx), x1 = std::min<LONG>(x0 + 1, sw - 1);
                double tx = fx - x0;
                DWORD c00 = src[static_cast<size_t>(y0) * sw + x0], c01 = src[static_cast<size_t>(y0) * sw + x1];
                DWORD c10 = src[static_cast<size_t>(y1) * sw + x0], c11 = src[static_cast<size_t>(y1) * sw + x1];
                DWORD result = 0;
                // Blends the four bytes independently, alpha like any colour, so colours are not
                // weighted by their alpha. Between 0 and 255 at a quarter of the way the result is
                // 63.75, rounded to 64.
                for (int shift = 0; shift < 32; shift += 8) {
                    double top = ((c00 >> shift) & 0xFF) * (1 - tx) + ((c01 >> shift) & 0xFF) * tx;
                    double bottom = ((c10 >> shift) & 0xFF) * (1 - tx) + ((c11 >> shift) & 0xFF) * tx;
                    DWORD v = static_cast<DWORD>(std::lround(top * (1 - ty) + bottom * ty));
                    result |= std::min<DWORD>(v, 255) << shift;
                }
                out[x] = result;
            }
        }
        BYTE* row =
            dest.bits + static_cast<size_t>(destRect.top + y) * dest.pitch + static_cast<size_t>(destRect.left) * dbpp;
        EncodeFromArgb(dest.format, out.data(), static_cast<UINT>(dw), row);
    }
}

}  // namespace d3d9impl
