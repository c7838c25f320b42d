// Texture and surface loading from image files in memory.
#include "platform/d3dx9/D3DX9Tex.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/d3dx9/ImageDecoder.h"
#include "platform/d3dx9/ImageResample.h"

namespace {

using d3dx9::DecodedImage;

// Releases a COM object when it goes out of scope.
struct ComReleaser {
    // Drops one reference in place of a delete, since a COM object destroys itself when its count
    // reaches zero.
    void operator()(IUnknown* object) const {
        if (object != nullptr) object->Release();
    }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComReleaser>;

using d3dx9::PixelView;
using d3dx9::ResampleKind;
using d3dx9::ResampleOptions;

struct FilterChoice {
    ResampleOptions options;
    // Kept apart from the options because it goes to the pixel conversion, not to the resampler.
    bool dither = false;
};

// Reads a D3DX_FILTER_* value; D3DX_DEFAULT stands for `defaultFilter`. False for an unknown kind.
bool ParseFilter(DWORD filter, DWORD defaultFilter, FilterChoice* choice) {
    if (filter == D3DX_DEFAULT) filter = defaultFilter;
    // The low byte holds the kind, and the mirror and dither flags lie above it, so a caller can
    // combine them with a bitwise or.
    const DWORD kind = filter & 0xFF;
    // A value of flags alone has kind 0 and is refused. The cast below relies on ResampleKind
    // numbering its kinds as the D3DX constants do.
    if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return false;
    choice->options.kind = static_cast<ResampleKind>(kind);
    choice->options.mirrorU = (filter & D3DX_FILTER_MIRROR_U) != 0;
    choice->options.mirrorV = (filter & D3DX_FILTER_MIRROR_V) != 0;
    // Either dither flag turns on the same switch; the two methods are not told apart.
    choice->dither = (filter & (D3DX_FILTER_DITHER | D3DX_FILTER_DITHER_DIFFUSION)) != 0;
    return true;
}

// Decodes the file and applies the colour key: pixels of exactly that 0xAARRGGBB value become
// transparent black.
HRESULT DecodeSource(LPCVOID data, UINT size, D3DCOLOR colorKey, DecodedImage* image) {
    if (!d3dx9::DecodeImage(data, size, image)) return D3DXERR_INVALIDDATA;
    // A key of 0 means no keying.
    if (colorKey != 0) {
        std::uint8_t* p = image->pixels.data();
        for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
            // The decoded bytes lie in the order blue, green, red, alpha. Alpha takes part in the
            // comparison: 0xFF00FF00 matches opaque green, stored as 00 FF 00 FF, while 0x0000FF00
            // does not.
            const D3DCOLOR c = D3DCOLOR_ARGB(p[i + 3], p[i + 2], p[i + 1], p[i]);
            if (c == colorKey) p[i] = p[i + 1] = p[i + 2] = p[i + 3] = 0;
        }
    }
    return D3D_OK;
}

// Describes the source picture, not the texture or surface made from it, so the size is the one
// before any rescaling. The caller may pass null if it has no use for this.
void FillInfo(const DecodedImage& image, D3DXIMAGE_INFO* info) {
    if (info == nullptr) return;
    info->Width = image.header.width;
    info->Height = image.header.height;
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = static_cast<D3DFORMAT>(image.header.sourceFormat);
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(image.header.fileType);
}

// The writable format nearest to the file's own; a colour key needs an alpha channel to cut with.
D3DFORMAT TextureFormatFor(const d3dx9::ImageHeader& header, bool keyed) {
    D3DFORMAT format;
    switch (header.sourceFormat) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A2R10G10B10:
        format = static_cast<D3DFORMAT>(header.sourceFormat);
        break;
    default:  // R8G8B8, P8, L8, A8L8: widened to 32 bits
        format = header.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        break;
    }
    // Formats that already carry alpha, even a single bit of it, can show the cut-out and are
    // kept. These three have none, so the keyed pixels would come out as plain black.
    if (keyed && (format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5)) {
        format = D3DFMT_A8R8G8B8;
    }
    return format;
}

// Rounds up: 300 gives 512, 256 stays 256 and 0 gives 1. The upper bound stops the shift from
// wrapping to 0, which would loop for ever, so a larger v gets 0x80000000.
UINT NextPowerOfTwo(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Rounds down: 1000 gives 512, and 0 gives 1. At 0x80000000 the doubling wraps to 0 and would pass
// the first test, so the second one ends the loop.
UINT PreviousPowerOfTwo(UINT v) {
    UINT p = 1;
    while (p * 2 <= v && p < 0x80000000u) p <<= 1;
    return p;
}

// The longer side decides, as the chain runs until both sides reach 1: 256 x 64 takes eight
// halvings and so has 9 levels.
UINT FullChainLength(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT side = std::max(width, height); side > 1; side >>= 1) ++levels;
    return levels;
}

// For a file side of 300, zero or the default gives 512, the two keep-size values give 300, and an
// explicit size is taken as it is.
UINT RequestedSide(UINT requested, UINT fileSide) {
    if (requested == 0 || requested == D3DX_DEFAULT) return NextPowerOfTwo(fileSide);
    if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return fileSide;
    return requested;
}

// The view borrows the vector's memory, four bytes to a pixel without padding between rows. The
// vector must outlive it and not be resized meanwhile.
PixelView ViewOf(const std::vector<std::uint8_t>& pixels, UINT width, UINT height) {
    return PixelView{pixels.data(), width, height, static_cast<std::size_t>(width) * 4};
}

// Writes one level of a lockable texture.
HRESULT WriteTextureLevel(IDirect3DTexture9* texture, UINT level, const PixelView& pixels, D3DFORMAT format,
                          bool dither) {
    D3DLOCKED_RECT locked{};
    const HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    // The pitch comes from the lock, since the driver may pad rows beyond width times pixel size.
    // The outcome is held in a variable so that the level is unlocked on failure as well.
    const bool ok = d3dx9::ConvertPixels(pixels, format, static_cast<std::uint8_t*>(locked.pBits),
                                         static_cast<std::size_t>(locked.Pitch), dither);
    texture->UnlockRect(level);
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
}

// Fills every level of `texture`: the top one from the image with `filter`, each further one from
// the level above with `mipFilter`.
HRESULT FillTexture(IDirect3DTexture9* texture, const DecodedImage& image, D3DFORMAT format, const FilterChoice& filter,
                    const FilterChoice& mipFilter) {
    const DWORD levels = texture->GetLevelCount();
    // Holds the last level as 32-bit pixels from before conversion, so the rounding and dithering
    // of a narrow format do not build up down the chain.
    std::vector<std::uint8_t> previous;
    UINT previousWidth = 0;
    UINT previousHeight = 0;
    for (DWORD level = 0; level < levels; ++level) {
        // The level's size is asked from the texture, so the resampled pixels fit what will be
        // locked.
        D3DSURFACE_DESC desc{};
        HRESULT hr = texture->GetLevelDesc(level, &desc);
        if (FAILED(hr)) return hr;
        std::vector<std::uint8_t> pixels;
        if (level == 0) {
            const PixelView source = ViewOf(image.pixels, image.header.width, image.header.height);
            pixels = d3dx9::Resample(source, desc.Width, desc.Height, filter.options);
        } else {
            pixels = d3dx9::Resample(ViewOf(previous, previousWidth, previousHeight), desc.Width, desc.Height,
                                     mipFilter.options);
        }
        const bool dither = level == 0 ? filter.dither : mipFilter.dither;
        hr = WriteTextureLevel(texture, level, ViewOf(pixels, desc.Width, desc.Height), format, dither);
        if (FAILED(hr)) return hr;
        // Moved after the write, because the view passed to WriteTextureLevel points into this
        // buffer. The next level reads it together with the two sizes below.
        previous = std::move(pixels);
        previousWidth = desc.Width;
        previousHeight = desc.Height;
    }
    return D3D_OK;
}

HRESULT CreateTexture(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize, UINT width, UINT height,
                      UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                      D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, IDirect3DTexture9** texture) {
    if (device == nullptr || srcData == nullptr || srcDataSize == 0 || texture == nullptr) return D3DERR_INVALIDCALL;
    FilterChoice topFilter;
    FilterChoice chainFilter;
    // By default the top level uses a triangle filter with dithering and the smaller levels a box
    // filter without it.
    if (!ParseFilter(filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &topFilter) ||
        !ParseFilter(mipFilter, D3DX_FILTER_BOX, &chainFilter)) {
        return D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    // The key is applied before scaling, while the colours are still exact; a filter would blend
    // them and the comparison would miss the edges.
    HRESULT hr = DecodeSource(srcData, srcDataSize, colorKey, &image);
    if (FAILED(hr)) return hr;

    // Has to wait for decoding, as the choice rests on the file's own format and alpha.
    if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) format = TextureFormatFor(image.header, colorKey != 0);
    // A format without a known pixel size is refused before anything is created on the device.
    if (d3dx9::PixelFormatBytes(format) == 0) return D3DERR_INVALIDCALL;

    UINT w = RequestedSide(width, image.header.width);
    UINT h = RequestedSide(height, image.header.height);
    // Zero serves as a marker for a full chain until the final size is known. D3DX_FROM_FILE
    // becomes 1, in line with the single level FillInfo reports.
    UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? 0 : (mipLevels == D3DX_FROM_FILE ? 1 : mipLevels);
    D3DCAPS9 caps{};
    // If the query fails, the requested size and level count go to the device unadjusted.
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        // A device with conditional support accepts other sizes for single-level textures. There a
        // 300 x 200 request with one level keeps its size, while a full chain makes it 512 x 256.
        const bool pow2Only = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 &&
                              !((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0 && levels == 1);
        if (pow2Only) {
            w = NextPowerOfTwo(w);
            h = NextPowerOfTwo(h);
        }
        // Comes after rounding up, which may have passed the limit. On a power-of-two device the
        // limit is itself rounded down, so the side stays valid. Each side is cut separately, so
        // the proportions can change.
        if (caps.MaxTextureWidth != 0 && w > caps.MaxTextureWidth) {
            w = pow2Only ? PreviousPowerOfTwo(caps.MaxTextureWidth) : caps.MaxTextureWidth;
        }
        if (caps.MaxTextureHeight != 0 && h > caps.MaxTextureHeight) {
            h = pow2Only ? PreviousPowerOfTwo(caps.MaxTextureHeight) : caps.MaxTextureHeight;
        }
        if ((caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) == 0) levels = 1;
    }
    // Worked out from the final sides, which may have changed above. A request for 20 levels at
    // 256 x 256 is cut to 9.
    const UINT fullChain = FullChainLength(w, h);
    levels = (levels == 0) ? fullChain : std::min(levels, fullChain);

    // Default-pool textures that are not dynamic cannot be locked: fill a system-memory copy and let
    // the device upload it.
    const bool staged = pool == D3DPOOL_DEFAULT && (usage & D3DUSAGE_DYNAMIC) == 0;
    IDirect3DTexture9* created = nullptr;
    hr = device->CreateTexture(w, h, levels, usage, format, pool, &created, nullptr);
    if (FAILED(hr)) return hr;
    // Takes over the creation reference, so the returns below release the texture without further
    // code.
    const ComPtr<IDirect3DTexture9> result(created);
    if (staged) {
        IDirect3DTexture9* copy = nullptr;
        // The copy has the same size, format and level count, as UpdateTexture needs the two to
        // correspond. The count is read from the created texture rather than from the request.
        hr = device->CreateTexture(w, h, result->GetLevelCount(), 0, format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        if (SUCCEEDED(hr)) {
            const ComPtr<IDirect3DTexture9> staging(copy);
            hr = FillTexture(staging.get(), image, format, topFilter, chainFilter);
            // Uploads only after all levels were filled; the staging copy is released at the end
            // of this block either way.
            if (SUCCEEDED(hr)) hr = device->UpdateTexture(staging.get(), result.get());
        }
    } else {
        hr = FillTexture(result.get(), image, format, topFilter, chainFilter);
    }
    // Both outputs are written below this test, so a failed load leaves srcInfo as it was.
    if (FAILED(hr)) return hr;
    FillInfo(image, srcInfo);
    *texture = result.get();
    result->AddRef();  // the caller's reference; `result` drops the creation one
    return D3D_OK;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture) {
    // Cleared up front so that a failing call leaves null and not a stale pointer. CreateTexture
    // itself reports a null texture argument.
    if (texture != nullptr) *texture = nullptr;
    // A picture too big for the memory left fails like any other; what was created is released as
    // the frames unwind.
    try {
        return CreateTexture(device, srcData, srcDataSize, width, height, mipLevels, usage, format, pool, filter,
                             mipFilter, colorKey, srcInfo, texture);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize,
                                          IDirect3DTexture9** texture) {
    // These defaults mean sides rounded up to powers of two, a full mip chain, a format taken from
    // the file and no colour key. The managed pool can be locked, so no staging copy is made.
    return D3DXCreateTextureFromFileInMemoryEx(device, srcData, srcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, texture);
}

namespace {

// A rectangle of a width x height area; null stands for all of it. False when it is empty or reaches
// outside.
bool ResolveRect(const RECT* rect, UINT width, UINT height, RECT* out) {
    if (rect == nullptr) {
        *out = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        return true;
    }
    // The order matters: left and top are at least 0 and right and bottom lie beyond them, so the
    // unsigned casts below see no negative number.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom) return false;
    // Right and bottom are exclusive, so a right edge equal to the width still fits.
    if (static_cast<UINT>(rect->right) > width || static_cast<UINT>(rect->bottom) > height) return false;
    *out = *rect;
    return true;
}

HRESULT WriteSurface(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, const RECT& rect, const PixelView& pixels,
                     bool dither) {
    const std::size_t bytes = d3dx9::PixelFormatBytes(desc.Format);
    D3DLOCKED_RECT locked{};
    // Locks the whole surface, so the rectangle's start has to be added by hand. With a pitch of
    // 1024, four bytes to a pixel, top 2 and left 10, it lies 2048 + 40 = 2088 bytes in.
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
        auto* target = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * rect.top +
                       bytes * static_cast<std::size_t>(rect.left);
        const bool ok =
            d3dx9::ConvertPixels(pixels, desc.Format, target, static_cast<std::size_t>(locked.Pitch), dither);
        surface->UnlockRect();
        return ok ? D3D_OK : D3DERR_INVALIDCALL;
    }
    // Surfaces that cannot be locked (render targets) are written through a system-memory copy.
    IDirect3DDevice9* rawDevice = nullptr;
    HRESULT hr = surface->GetDevice(&rawDevice);
    if (FAILED(hr)) return hr;
    // GetDevice adds a reference, which this releases on the way out.
    const ComPtr<IDirect3DDevice9> device(rawDevice);
    IDirect3DSurface9* copy = nullptr;
    // The copy is only as large as the rectangle, so pixels are written from its first byte, and
    // the offset is applied later through the destination point.
    hr = device->CreateOffscreenPlainSurface(pixels.width, pixels.height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                             nullptr);
    if (FAILED(hr)) return hr;
    const ComPtr<IDirect3DSurface9> staging(copy);
    hr = staging->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    const bool ok = d3dx9::ConvertPixels(pixels, desc.Format, static_cast<std::uint8_t*>(locked.pBits),
                                         static_cast<std::size_t>(locked.Pitch), dither);
    staging->UnlockRect();
    if (!ok) return D3DERR_INVALIDCALL;
    const POINT at{rect.left, rect.top};
    // The null source rectangle takes the whole copy. The copy shares the surface's format because
    // UpdateSurface does not convert.
    return device->UpdateSurface(staging.get(), nullptr, surface, &at);
}

HRESULT LoadSurface(IDirect3DSurface9* destSurface, const RECT* destRect, LPCVOID srcData, UINT srcDataSize,
                    const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
    if (destSurface == nullptr || srcData == nullptr || srcDataSize == 0) return D3DERR_INVALIDCALL;
    FilterChoice choice;
    if (!ParseFilter(filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &choice)) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    HRESULT hr = destSurface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    // The destination is checked in full before decoding, so a bad surface or rectangle costs no
    // decoding work.
    if (d3dx9::PixelFormatBytes(desc.Format) == 0) return D3DERR_INVALIDCALL;
    RECT target;
    if (!ResolveRect(destRect, desc.Width, desc.Height, &target)) return D3DERR_INVALIDCALL;

    DecodedImage image;
    hr = DecodeSource(srcData, srcDataSize, colorKey, &image);
    if (FAILED(hr)) return hr;
    RECT source;
    // Can be tested only now, as the picture's size is known once it is decoded.
    if (!ResolveRect(srcRect, image.header.width, image.header.height, &source)) return D3DERR_INVALIDCALL;

    // The stride is that of the whole picture even when the part is narrower, since each row of
    // the part starts one full picture row after the last.
    const std::size_t stride = static_cast<std::size_t>(image.header.width) * 4;
    // Points into the decoded pixels without copying them, so image has to stay alive until the
    // resampling is done.
    const PixelView part{image.pixels.data() + stride * source.top + static_cast<std::size_t>(source.left) * 4,
                         static_cast<UINT>(source.right - source.left), static_cast<UINT>(source.bottom - source.top),
                         stride};
    const UINT width = static_cast<UINT>(target.right - target.left);
    const UINT height = static_cast<UINT>(target.bottom - target.top);
    // Stretches the source part to the destination rectangle exactly, without regard to its
    // proportions.
    const std::vector<std::uint8_t> pixels = d3dx9::Resample(part, width, height, choice.options);
    hr = WriteSurface(destSurface, desc, target, ViewOf(pixels, width, height), choice.dither);
    if (FAILED(hr)) return hr;
    FillInfo(image, srcInfo);
    return D3D_OK;
}

}  // namespace

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                        const RECT* destRect, LPCVOID srcData, UINT srcDataSize, const RECT* srcRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
    // Running out of memory while decoding or scaling comes back as an error code, so callers that
    // test an HRESULT need no exception handling.
    try {
        return LoadSurface(destSurface, destRect, srcData, srcDataSize, srcRect, filter, colorKey, srcInfo);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
