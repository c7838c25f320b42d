// Surface copies and fills: StretchRect, UpdateSurface, UpdateTexture, GetRenderTargetData, ColorFill.
#include <algorithm>
#include <vector>

#include "platform/d3d9/DeviceObjects.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

namespace {
// Copies pixels between surfaces and fills them with a colour, for destinations held by the
// renderer as well as those held in memory. The public calls check their arguments first, then
// take the device lock, then do the work. StretchRect, UpdateSurface and UpdateTexture meet in
// CopyRect, which picks the renderer or the memory path by the destination's gpuTarget;
// GetRenderTargetData and ColorFill do their own writing. On the memory paths a source is synced
// before its bytes are read, and MemoryWritten follows the write to the destination.
RECT Whole(const Surface* s) { return RECT{0, 0, static_cast<LONG>(s->width), static_cast<LONG>(s->height)}; }

// The right and bottom edges are exclusive, so on a 640 x 480 surface {0, 0, 640, 480} passes and
// {0, 0, 641, 480} fails. Empty and mirrored rectangles fail too, because left < right and top <
// bottom are strict; callers may therefore take width and height as at least 1.
bool Inside(const RECT& r, const Surface* s) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= static_cast<LONG>(s->width) && r.bottom <= static_cast<LONG>(s->height);
}

ImageView View(Surface* s) { return ImageView{s->Bits(), s->pitch, s->width, s->height, s->format}; }
}  // namespace

// Copies between two surfaces, wherever their pixels live.
HRESULT Device::CopyRect(Surface* src, const RECT& srcRect, Surface* dst, const RECT& dstRect,
                         D3DTEXTUREFILTERTYPE filter) {
    // A renderer-held destination is written by the renderer alone; its memory bits are not
    // touched here, so MemoryWritten is not called on this path.
    if (dst->gpuTarget) {
        renderer->StretchToTarget(src, srcRect, dst, dstRect, filter);
        return D3D_OK;
    }
    // The order matters: the source's memory has to be current before StretchImage reads it
    // through View, and the destination is marked only once its new pixels are in place.
    SyncToMemory(src);
    StretchImage(View(src), srcRect, View(dst), dstRect, filter);
    dst->MemoryWritten();
    return D3D_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                            const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
    auto* src = static_cast<Surface*>(sourceSurface);
    auto* dst = static_cast<Surface*>(destSurface);
    // Copying a surface onto itself is refused even when the two rectangles do not overlap.
    if (!src || !dst || src == dst) return D3DERR_INVALIDCALL;
    if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
    // Both surfaces live in the default pool; the destination is a render target or a plain surface.
    if (src->core.pool != D3DPOOL_DEFAULT || dst->core.pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (src->kind == SurfaceKind::DepthStencil || dst->kind == SurfaceKind::DepthStencil) return D3DERR_INVALIDCALL;
    if (dst->kind == SurfaceKind::TextureLevel && !(dst->core.usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    // The rectangles are resolved to values here, so the check, the record and the copy below work
    // from the same numbers, with null already turned into the whole surface.
    RECT sr = sourceRect ? *sourceRect : Whole(src);
    RECT dr = destRect ? *destRect : Whole(dst);
    if (!Inside(sr, src) || !Inside(dr, dst)) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    if (lost != LostState::Operational || renderer->LossCondition(true)) {
        // Only an operational device moves to Lost. Another state is left as it stands, so a loss
        // already in progress does not start over.
        if (lost == LostState::Operational) lost = LostState::Lost;
        return D3DERR_DEVICELOST;
    }
    // Recorded after the checks and the loss test, so refused calls leave no entry. The surface
    // pointers are stored without taking a reference here.
    if (D3D9Recording* rec = renderer->Recording()) rec->stretches.push_back({src, sr, dst, dr, filter});
    return CopyRect(src, sr, dst, dr, filter);
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                              IDirect3DSurface9* destinationSurface, const POINT* destPoint) {
    auto* src = static_cast<Surface*>(sourceSurface);
    auto* dst = static_cast<Surface*>(destinationSurface);
    if (!src || !dst || src->core.pool != D3DPOOL_SYSTEMMEM || dst->core.pool != D3DPOOL_DEFAULT ||
        src->format != dst->format)
        return D3DERR_INVALIDCALL;
    RECT sr = sourceRect ? *sourceRect : Whole(src);
    POINT p = destPoint ? *destPoint : POINT{0, 0};
    // The destination takes the source's size, so nothing is scaled: source {0, 0, 64, 32} at
    // point (10, 20) gives {10, 20, 74, 52}. A block that would stick out of the destination is
    // refused rather than clipped.
    RECT dr{p.x, p.y, p.x + (sr.right - sr.left), p.y + (sr.bottom - sr.top)};
    if (!Inside(sr, src) || !Inside(dr, dst)) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    return CopyRect(src, sr, dst, dr, D3DTEXF_NONE);
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* sourceTexture, IDirect3DBaseTexture9* destinationTexture) {
    auto* src = static_cast<Texture*>(sourceTexture);
    auto* dst = static_cast<Texture*>(destinationTexture);
    if (!src || !dst || src->core.pool != D3DPOOL_SYSTEMMEM || dst->core.pool != D3DPOOL_DEFAULT ||
        src->format != dst->format || src->width != dst->width || src->height != dst->height)
        return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // Level 0 has the same size in both textures, so equal indices pair equal sizes; a longer
    // chain on either side keeps its extra levels untouched.
    size_t n = std::min(src->levels.size(), dst->levels.size());
    for (size_t i = 0; i < n; ++i)
        CopyRect(src->levels[i], Whole(src->levels[i]), dst->levels[i], Whole(dst->levels[i]), D3DTEXF_NONE);
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) {
    auto* src = static_cast<Surface*>(renderTarget);
    auto* dst = static_cast<Surface*>(destSurface);
    if (!src || !dst || dst->core.pool != D3DPOOL_SYSTEMMEM || src->width != dst->width || src->height != dst->height ||
        src->format != dst->format)
        return D3DERR_INVALIDCALL;
    // Besides render targets and back buffers, a surface with a container counts as a source if it
    // was created with render-target usage.
    if (src->kind != SurfaceKind::RenderTarget && src->kind != SurfaceKind::BackBuffer &&
        !(src->container && (src->core.usage & D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    if (lost != LostState::Operational) return D3DERR_DEVICELOST;
    SyncToMemory(src);
    // The buffer is copied in one piece, padding included, not row by row. This relies on the
    // equal size and format checked above giving both surfaces the same row layout.
    std::copy(src->bits.begin(), src->bits.end(), dst->Bits());
    dst->MemoryWritten();
    return D3D_OK;
}

HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
    auto* s = static_cast<Surface*>(surface);
    if (!s || s->core.pool != D3DPOOL_DEFAULT || s->kind == SurfaceKind::DepthStencil) return D3DERR_INVALIDCALL;
    if (s->kind == SurfaceKind::TextureLevel && !(s->core.usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : Whole(s);
    if (!Inside(r, s)) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    if (lost != LostState::Operational) return D3DERR_DEVICELOST;
    if (s->gpuTarget) {
        // The back end clears a rectangle of its target with the colour. No depth buffer takes
        // part: one smaller than the surface would cut the fill down to its own size.
        Surface* saved = deviceState.renderTarget;
        Surface* savedDepth = deviceState.depthStencil;
        deviceState.renderTarget = s;
        deviceState.depthStencil = nullptr;
        D3DRECT dr{r.left, r.top, r.right, r.bottom};
        D3DVIEWPORT9 vp = deviceState.viewport;
        RECT sc = deviceState.scissor;
        // Clear confines its rectangles to the viewport, so the application's viewport could cut
        // the fill short; it is widened to the surface and put back afterwards.
        deviceState.viewport = {0, 0, s->width, s->height, 0.0f, 1.0f};
        renderer->Clear(ClearCall{1, &dr, D3DCLEAR_TARGET, color, 1.0f, 0});
        deviceState.viewport = vp;
        deviceState.scissor = sc;
        deviceState.renderTarget = saved;
        deviceState.depthStencil = savedDepth;
        return D3D_OK;
    }
    const UINT w = static_cast<UINT>(r.right - r.left);
    std::vector<DWORD> row(w, color);
    std::vector<BYTE> encoded(static_cast<size_t>(w) * BytesPerPixel(s->format));
    EncodeFromArgb(s->format, row.data(), w, encoded.data());
    BYTE* bits = s->Bits();
    for (LONG y = r.top; y < r.bottom; ++y)
        std::copy(encoded.begin(), encoded.end(),
                  bits + static_cast<size_t>(y) * s->pitch + static_cast<size_t>(r.left) * BytesPerPixel(s->format));
    s->MemoryWritten();
    return D3D_OK;
}

}  // namespace d3d9impl
