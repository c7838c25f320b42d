// The D3DX 9 texture and surface loaders: image files held in memory (PNG, JPEG, BMP, TGA, told
// apart by their contents, never by a name) decoded, scaled and converted into Direct3D 9 textures
// and surfaces. A damaged or truncated file fails with D3DXERR_INVALIDDATA and leaves nothing behind.
#pragma once

#include "platform/d3d9/Direct3D9.h"

// "Use the default" for sizes, mip levels and filters.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
// A size taken from the file as it is, without rounding up to a power of two.
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
// A size or mip level count taken from the file.
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;
// The format of the file (D3DXCreateTextureFromFileInMemoryEx's format argument).
constexpr D3DFORMAT D3DFMT_FROM_FILE = static_cast<D3DFORMAT>(0xFFFFFFFCu);

// Filters: the low byte chooses how pixels are resampled, the high bits add options.
constexpr DWORD D3DX_FILTER_NONE = 1;      // no scaling: the part of the image that fits, the rest transparent black
constexpr DWORD D3DX_FILTER_POINT = 2;     // nearest source pixel
constexpr DWORD D3DX_FILTER_LINEAR = 3;    // bilinear between the four nearest source pixels
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;  // every source pixel weighted by its share of the destination pixel
constexpr DWORD D3DX_FILTER_BOX = 5;       // average of the source pixels under the destination pixel
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x00010000;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x00020000;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x00040000;
constexpr DWORD D3DX_FILTER_MIRROR = 0x00070000;
constexpr DWORD D3DX_FILTER_DITHER = 0x00080000;
constexpr DWORD D3DX_FILTER_DITHER_DIFFUSION = 0x00100000;
constexpr DWORD D3DX_FILTER_SRGB_IN = 0x00200000;
constexpr DWORD D3DX_FILTER_SRGB_OUT = 0x00400000;
constexpr DWORD D3DX_FILTER_SRGB = 0x00600000;

// The file's data is not an image that can be read.
constexpr HRESULT D3DXERR_INVALIDDATA = MakeHresult(0x88760B59u);

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
    D3DXIFF_FORCE_DWORD = 0x7FFFFFFF,
};

// What a loader found in the file.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;                            // 1 for the flat images read here
    UINT MipLevels;                        // levels stored in the file: 1 for the formats read here
    D3DFORMAT Format;                      // the file's own pixel layout (R8G8B8 for 24-bit, P8 for palettes ...)
    D3DRESOURCETYPE ResourceType;          // D3DRTYPE_TEXTURE
    D3DXIMAGE_FILEFORMAT ImageFileFormat;  // which kind of file it was
};

// A palette entry (the GDI layout). The loaders write no palettes: every destination format here is
// a direct-colour one, so a palette argument is accepted and left untouched.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Creates a texture from an image file in memory:
// - width, height: 0 or D3DX_DEFAULT take the file's size rounded up to powers of two;
//   D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE take it as it is; anything else is used as given. A device
//   that needs powers of two (D3DPTEXTURECAPS_POW2) gets them; each side is limited to the device's
//   maximum texture size.
// - mipLevels: 0 or D3DX_DEFAULT give the full chain down to 1 x 1; D3DX_FROM_FILE one level; a device
//   without mipmaps one level.
// - format: D3DFMT_UNKNOWN or D3DFMT_FROM_FILE choose the nearest format the loader can write to the
//   file's own (A8R8G8B8 when the file has alpha, X8R8G8B8 otherwise, the 16-bit and A2R10G10B10 layouts
//   as they are). Writable formats: A8R8G8B8, X8R8G8B8, A4R4G4B4, R5G6B5, X1R5G5B5, A1R5G5B5, A2R10G10B10.
// - filter (the top level from the file) and mipFilter (each level from the one above): D3DX_FILTER_*
//   values; D3DX_DEFAULT is TRIANGLE | DITHER for the filter and BOX for the mip filter. Samples beyond
//   an edge wrap around unless MIRROR_U / MIRROR_V are given; DITHER applies to the 16-bit formats;
//   the SRGB flags are accepted and change nothing.
// - pool: default-pool textures without D3DUSAGE_DYNAMIC are filled through a system-memory copy.
// - colorKey: a non-zero 0xAARRGGBB value; file pixels of exactly that colour become transparent black.
// - srcInfo (may be null) receives the file's description; palette is ignored.
// Results: D3D_OK; D3DERR_INVALIDCALL for null pointers, unknown filters or formats that cannot be
// written; D3DXERR_INVALIDDATA for data that is not a readable image; E_OUTOFMEMORY; the device's error
// when it cannot create or lock the texture. On failure *texture is null.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture);

// D3DXCreateTextureFromFileInMemoryEx with every default: size and format from the file, a full mip
// chain, usage 0, managed pool, default filters, no colour key.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize,
                                          IDirect3DTexture9** texture);

// Loads an image file in memory into (a rectangle of) an existing surface, scaling the (rectangle of
// the) image to fit and converting it to the surface's format.
// - destRect / srcRect: null for the whole surface / image; a rectangle outside its surface or image
//   is D3DERR_INVALIDCALL.
// - filter: as for textures (D3DX_DEFAULT is TRIANGLE | DITHER); colorKey and srcInfo as for textures;
//   destPalette is ignored.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, LPCVOID srcData, UINT srcDataSize, const RECT* srcRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
