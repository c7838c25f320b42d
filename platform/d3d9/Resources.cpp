// Vertex declarations, buffers, surfaces and textures: memory, locks and reference counts.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/DeviceObjects.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

// Implements the reference-counted Direct3D 9 objects that belong to a device: vertex
// declarations, buffers, surfaces and textures. Each embeds a ResourceCore, which counts the
// program's references apart from the device's bindings and, where it was given a destroy
// function, destroys the object once both are zero. Locks hand out pointers into system memory
// kept here, and an unlock after a writable lock reports the change so that the back end's copy
// can follow. A texture owns its level surfaces, which pass their reference counting on to it. A
// buffer or surface takes one lock at a time, so every lock needs its unlock before the next.
bool IsGuid(REFIID a, const IID& b) { return a == b; }

// Every QueryInterface below accepts this identifier besides its own interfaces.
bool IsUnknownIid(REFIID riid) {
    static const GUID unknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    return riid == unknown;
}

namespace {
// Shared tail of the QueryInterface methods. The reference is added before the pointer is stored,
// so the caller receives one it must release.
template <class T>
HRESULT Answer(T* self, void** object, bool match) {
    if (!object) return E_POINTER;
    if (!match) return E_NOINTERFACE;
    self->AddRef();
    *object = self;
    return S_OK;
}

// The caller owns the reference added here and has to release the device when done with it.
HRESULT HandOutDevice(Device* device, IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    device->AddRef();
    *out = device;
    return D3D_OK;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
ResourceCore::ResourceCore(Device* d, D3DPOOL p, DWORD u, void* o, Destroy destroyFn, bool reg)
    : device(d), pool(p), usage(u), object(o), destroy(destroyFn), registered(reg) {
    // An object without a destroy function is deleted by its owner, so it takes no device
    // reference; a device-owned surface that held one would keep its own owner alive.
    if (destroy) {
        device->AddRef();
        holdsDevice = true;
    }
    if (registered) device->Register(this);
}

ResourceCore::~ResourceCore() {
    // The inner block gives up the device lock before the device reference is dropped below.
    if (backend) {
        DeviceLock lock(device);
        device->Backend()->ReleaseBackend(*this);
    }
    if (registered) device->Unregister(this);
    // Must stay last: this may be the final reference to the device, and the steps above still use
    // it.
    if (holdsDevice) device->Release();
}

ULONG ResourceCore::AddRef() {
    ULONG n = ++refs;
    // The count can rise from 0 again while a binding keeps the object alive. Release gave the
    // device reference back at that point, so the first new program reference takes it again.
    if (n == 1 && destroy && !holdsDevice) {
        device->AddRef();
        holdsDevice = true;
    }
    return n;
}

// Example: with refs 1 and bound 1, this takes refs to 0 and returns the device reference but
// keeps the object; the later UnbindRef takes bound to 0 and destroys it. After destroy the object
// is gone, so the result comes from the local n.
ULONG ResourceCore::Release() {
    ULONG n = --refs;
    if (n == 0 && destroy) {
        if (bound.load() == 0) {
            destroy(object);
        } else if (holdsDevice) {
            // Only the device's bindings keep it now; they must not keep the device alive.
            holdsDevice = false;
            // The flag is cleared first so that, should this release lead to the object's own
            // destruction, the destructor does not release the device a second time.
            device->Release();
        }
    }
    return n;
}

// The counterpart of Release for device bindings: whichever of the two brings the last count to
// zero destroys the object.
void ResourceCore::UnbindRef() {
    if (--bound == 0 && refs.load() == 0 && destroy) destroy(object);
}

// ---------------------------------------------------------------------------------------------
VertexDeclaration::VertexDeclaration(Device* d, const D3DVERTEXELEMENT9* e, UINT count)
    : core(d, D3DPOOL_SYSTEMMEM, 0, this, &DestroyObject<VertexDeclaration>, false), elements(e, e + count) {
    // Serials start at 1 and come from one atomic counter shared by all declarations, so two made
    // on different threads still get different numbers.
    static std::atomic<UINT> next{1};
    serial = next++;
}

VertexDeclaration::~VertexDeclaration() = default;

HRESULT VertexDeclaration::QueryInterface(REFIID riid, void** object) {
    return Answer(this, object, IsUnknownIid(riid) || riid == IID_IDirect3DVertexDeclaration9);
}

HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9** out) { return HandOutDevice(core.device, out); }

// The stored elements exclude the end marker, hence the extra one in the count. A caller can pass
// a null out to learn the size first; otherwise out must have room for that many entries.
HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* numElements) {
    if (!numElements) return D3DERR_INVALIDCALL;
    *numElements = static_cast<UINT>(elements.size()) + 1;
    if (out) {
        std::copy(elements.begin(), elements.end(), out);
        out[elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
HRESULT BufferData::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data || locked) return D3DERR_INVALIDCALL;
    const UINT total = static_cast<UINT>(bytes.size());
    // This check comes first so that total - offset below cannot wrap around. An offset equal to
    // total passes and, with size 0, locks zero bytes.
    if (offset > total) return D3DERR_INVALIDCALL;
    // Size 0 means everything from offset to the end: with 100 bytes and offset 40 it becomes 60,
    // while an explicit 61 is refused below.
    if (size == 0) size = total - offset;
    if (size > total - offset) return D3DERR_INVALIDCALL;
    locked = true;
    lockOffset = offset;
    lockSize = size;
    lockFlags = flags;
    ++lockCount;
    // The memory copy is ours alone: the back end holds its own, so DISCARD and NOOVERWRITE can
    // both hand out the same bytes without waiting.
    *data = bytes.data() + offset;
    return D3D_OK;
}

// The offset, size and flags of the lock stay in place, because the buffers' Unlock methods still
// read the flags afterwards.
HRESULT BufferData::Unlock() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* d, UINT length, DWORD usage, DWORD f, D3DPOOL pool)
    : core(d, pool, usage, this, &DestroyObject<VertexBuffer>, true), fvf(f), data(length) {}

VertexBuffer::~VertexBuffer() = default;

HRESULT VertexBuffer::QueryInterface(REFIID riid, void** object) {
    return Answer(this, object,
                  IsUnknownIid(riid) || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DVertexBuffer9);
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice9** out) { return HandOutDevice(core.device, out); }

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** out, DWORD flags) {
    DeviceLock lock(core.device);
    return data.Lock(offset, size, out, flags);
}

HRESULT VertexBuffer::Unlock() {
    DeviceLock lock(core.device);
    HRESULT hr = data.Unlock();
    // A read-only lock changed nothing, so the device is told only about writable ones. The device
    // lock is still held during the call.
    if (SUCCEEDED(hr) && !(data.lockFlags & D3DLOCK_READONLY)) core.device->BufferUnlocked(core, data);
    return hr;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {
        D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, core.usage, core.pool, static_cast<UINT>(data.bytes.size()), fvf};
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* d, UINT length, DWORD usage, D3DFORMAT f, D3DPOOL pool)
    : core(d, pool, usage, this, &DestroyObject<IndexBuffer>, true), format(f), data(length) {}

IndexBuffer::~IndexBuffer() = default;

HRESULT IndexBuffer::QueryInterface(REFIID riid, void** object) {
    return Answer(this, object,
                  IsUnknownIid(riid) || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DIndexBuffer9);
}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice9** out) { return HandOutDevice(core.device, out); }

HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** out, DWORD flags) {
    DeviceLock lock(core.device);
    return data.Lock(offset, size, out, flags);
}

HRESULT IndexBuffer::Unlock() {
    DeviceLock lock(core.device);
    HRESULT hr = data.Unlock();
    if (SUCCEEDED(hr) && !(data.lockFlags & D3DLOCK_READONLY)) core.device->BufferUnlocked(core, data);
    return hr;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {format, D3DRTYPE_INDEXBUFFER, core.usage, core.pool, static_cast<UINT>(data.bytes.size())};
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
Surface::Surface(Device* d, SurfaceKind k, UINT w, UINT h, D3DFORMAT f, D3DPOOL pool, DWORD usage, Texture* c, UINT l,
                 bool owned)
    : core(d, pool, usage, this, (c == nullptr && !owned) ? &DestroyObject<Surface> : nullptr, c == nullptr && !owned),
      deviceOwned(owned),
      kind(k),
      width(w),
      height(h),
      format(f),
      container(c),
      level(l) {
    UINT bpp = BytesPerPixel(f);
    // Rows are padded to a multiple of four bytes: 5 pixels of 2 bytes make 10, and (10 + 3) & ~3
    // gives 12.
    pitch = (w * bpp + 3u) & ~3u;
    gpuTarget = (k == SurfaceKind::RenderTarget || k == SurfaceKind::BackBuffer || k == SurfaceKind::DepthStencil ||
                 (c && (usage & D3DUSAGE_RENDERTARGET))) &&
                d->RendersTargets();
    // A surface the back end renders to gets no memory yet; Bits() allocates it on first use.
    if (!gpuTarget) bits.assign(static_cast<size_t>(pitch) * h, 0);
    memoryStale = gpuTarget;  // the back end's pixels have to be read before memory is
    // Levels count on their texture, and a device-owned surface starts with no program references.
    if (container || deviceOwned) core.refs = 0;
}

Surface::~Surface() = default;

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
    return Answer(this, object, IsUnknownIid(riid) || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DSurface9);
}

// Texture levels count on their texture; the back buffer and the automatic depth buffer belong to
// the device, which deletes them (their count is only the program's references).
ULONG Surface::AddRef() {
    if (container) return container->AddRef();
    return core.AddRef();
}

ULONG Surface::Release() {
    if (container) return container->Release();
    return core.Release();
}

HRESULT Surface::GetDevice(IDirect3DDevice9** out) { return HandOutDevice(core.device, out); }

HRESULT Surface::GetContainer(REFIID riid, void** out) {
    if (!out) return D3DERR_INVALIDCALL;
    // The texture's QueryInterface adds the reference, just as the device branch below does by
    // hand.
    if (container) return container->QueryInterface(riid, out);
    if (riid == IID_IDirect3DDevice9) {
        core.device->AddRef();
        *out = static_cast<IDirect3DDevice9*>(core.device);
        return D3D_OK;
    }
    return E_NOINTERFACE;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    DWORD usage = core.usage;
    // The kind decides these flags, so the description carries them even when the creation usage
    // did not.
    if (kind == SurfaceKind::RenderTarget || kind == SurfaceKind::BackBuffer) usage |= D3DUSAGE_RENDERTARGET;
    if (kind == SurfaceKind::DepthStencil) usage |= D3DUSAGE_DEPTHSTENCIL;
    *desc = {format, D3DRTYPE_SURFACE, usage, core.pool, D3DMULTISAMPLE_NONE, 0, width, height};
    return D3D_OK;
}

BYTE* Surface::Bits() {
    if (bits.empty()) bits.assign(static_cast<size_t>(pitch) * height, 0);
    return bits.data();
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (!lockedRect || locked) return D3DERR_INVALIDCALL;
    if (kind == SurfaceKind::DepthStencil) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    // Right and bottom are exclusive, so they may equal the width and height; empty or inverted
    // rectangles are refused.
    if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(width) || r.bottom > static_cast<LONG>(height) ||
        r.left >= r.right || r.top >= r.bottom)
        return D3DERR_INVALIDCALL;
    DeviceLock lock(core.device);
    // Without DISCARD the caller may read or keep old pixels, so the back end's version has to be
    // in memory before the pointer goes out.
    if (gpuTarget && !(flags & D3DLOCK_DISCARD)) core.device->SyncToMemory(this);
    locked = true;
    lockFlags = flags;
    lockedRect->Pitch = static_cast<INT>(pitch);
    // With pitch 12 and 2 bytes per pixel, a rectangle starting at left 1, top 2 begins at byte 2
    // * 12 + 1 * 2 = 26.
    lockedRect->pBits =
        Bits() + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * BytesPerPixel(format);
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    if (!(lockFlags & D3DLOCK_READONLY)) {
        DeviceLock lock(core.device);
        MemoryWritten();
    }
    return D3D_OK;
}

// Must follow every write to the pixel memory. It also marks the owning texture, and for a surface
// rendered by the back end it notifies the device at once.
void Surface::MemoryWritten() {
    memoryDirty = true;
    if (container) container->dirty = true;
    if (gpuTarget) core.device->SurfaceMemoryWritten(this);
}

// ---------------------------------------------------------------------------------------------
Texture::Texture(Device* d, UINT w, UINT h, UINT levelCount, DWORD usage, D3DFORMAT f, D3DPOOL pool)
    : core(d, pool, usage, this, &DestroyObject<Texture>, true), format(f), width(w), height(h) {
    UINT full = 1;
    // Counts the halvings of the longer side down to 1: 256 x 64 gives 9 levels, 1 x 1 gives 1.
    for (UINT m = std::max(w, h); m > 1; m >>= 1) ++full;
    UINT count = (levelCount == 0 || levelCount > full) ? full : levelCount;
    // Automatic mipmaps override even an explicit level count.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) count = full;
    try {
        // Reserving first means push_back cannot fail by reallocating, which would leak the
        // surface just created.
        levels.reserve(count);
        for (UINT i = 0; i < count; ++i) {
            // The shorter side stays at 1 once it runs out: level 7 of 256 x 64 is 2 x 1.
            UINT lw = std::max(1u, w >> i), lh = std::max(1u, h >> i);
            levels.push_back(new Surface(d, SurfaceKind::TextureLevel, lw, lh, f, pool, usage, this, i));
        }
    } catch (...) {
        // The destructor does not run for a texture whose constructor throws, so the levels made
        // so far are deleted here.
        for (Surface* s : levels) delete s;
        throw;
    }
}

Texture::~Texture() {
    // The levels go before the core member is destroyed, while the texture still holds its device
    // reference.
    for (Surface* s : levels) delete s;
}

HRESULT Texture::QueryInterface(REFIID riid, void** object) {
    return Answer(this, object,
                  IsUnknownIid(riid) || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
                      riid == IID_IDirect3DTexture9);
}

HRESULT Texture::GetDevice(IDirect3DDevice9** out) { return HandOutDevice(core.device, out); }

DWORD Texture::SetLOD(DWORD newLod) {
    DWORD old = lod;
    // Other pools ignore the request and just report the current value. The limit is the last
    // level: with 9 levels, 20 becomes 8.
    if (core.pool == D3DPOOL_MANAGED) lod = std::min<DWORD>(newLod, static_cast<DWORD>(levels.size()) - 1);
    return old;
}

HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType) {
    if (filterType != D3DTEXF_POINT && filterType != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
    autoGenFilter = filterType;
    return D3D_OK;
}

void Texture::GenerateMipSubLevels() {
    DeviceLock lock(core.device);
    // Each level is made from the one before it, so the order must run from large to small. Level
    // 0 is the source and is not changed.
    for (size_t i = 1; i < levels.size(); ++i) {
        Surface* src = levels[i - 1];
        Surface* dst = levels[i];
        if (src->gpuTarget) core.device->SyncToMemory(src);
        ImageView s{src->Bits(), src->pitch, src->width, src->height, format};
        ImageView t{dst->Bits(), dst->pitch, dst->width, dst->height, format};
        StretchImage(s, RECT{0, 0, static_cast<LONG>(src->width), static_cast<LONG>(src->height)}, t,
                     RECT{0, 0, static_cast<LONG>(dst->width), static_cast<LONG>(dst->height)}, D3DTEXF_LINEAR);
        dst->MemoryWritten();
    }
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
    if (!out || level >= levels.size()) return D3DERR_INVALIDCALL;
    // This reference lands on the texture, so a program holding one level keeps the whole texture
    // alive.
    levels[level]->AddRef();
    *out = levels[level];
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->LockRect(lockedRect, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->UnlockRect();
}

// The rectangle is ignored: any call marks the whole texture as changed.
HRESULT Texture::AddDirtyRect(const RECT*) {
    dirty = true;
    return D3D_OK;
}

}  // namespace d3d9impl
