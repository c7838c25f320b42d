// Pixel formats of surfaces and textures: sizes, and conversion to and from 32-bit ARGB words
// (0xAARRGGBB) for copies between formats, fills and read-backs.
#pragma once

#include "platform/d3d9/D3D9Types.h"

namespace d3d9impl {

// Bytes per pixel of a colour or depth format; 0 for a format that surfaces cannot hold.
UINT BytesPerPixel(D3DFORMAT format);
bool IsColourFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
// Whether the format has no alpha of its own (alpha reads as 1).
bool HasNoAlpha(D3DFORMAT format);

// Converts `count` pixels. X formats decode with alpha 0xFF.
void DecodeToArgb(D3DFORMAT format, const BYTE* source, UINT count, DWORD* argb);
void EncodeFromArgb(D3DFORMAT format, const DWORD* argb, UINT count, BYTE* destination);

// Copies a rectangle between two images in any colour formats, scaling with point sampling
// (D3DTEXF_NONE / D3DTEXF_POINT) or bilinear filtering (D3DTEXF_LINEAR), the way Direct3D's
// StretchRect samples: destination pixel centres mapped into the source rectangle.
struct ImageView {
    BYTE* bits;
    UINT pitch;
    UINT width;
    UINT height;
    D3DFORMAT format;
};
void StretchImage(const ImageView& source, const RECT& sourceRect, const ImageView& dest, const RECT& destRect,
                  D3DTEXTUREFILTERTYPE filter);

}  // namespace d3d9impl
