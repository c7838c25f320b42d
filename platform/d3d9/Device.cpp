// The device: creation, default states, lost and reset, pools and resource creation.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/DeviceObjects.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

namespace {
D3DMATRIX Identity() {
    // Value-initialising the matrix zeroes its sixteen floats, so just the diagonal has to be set.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Runs a creation; memory that cannot be had is a result, not an exception.
template <class F>
HRESULT Guarded(F&& create) {
    // Only bad_alloc is turned into a result; another exception type passes through to the caller.
    // The lambdas assign the out pointer after new returns, so a failed allocation leaves the
    // caller's variable as it was.
    try {
        create();
        return D3D_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
Device::Device(Direct3D* d3d, std::unique_ptr<Renderer> backend, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
               const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps, const D3DDISPLAYMODE& desktop)
    : d3d(d3d),
      renderer(std::move(backend)),
      adapter(adapter),
      deviceType(type),
      focusWindow(focus),
      behaviorFlags(flags),
      params(params),
      deviceCaps(caps),
      desktop(desktop),
      handsOverThreads(renderer->handsOverThreads) {
    // This reference keeps the Direct3D object alive for the whole life of the device, which uses
    // it in Reset, GetDirect3D and depth format checks. The destructor gives it back.
    d3d->AddRef();
    // The renderer gets a plain back pointer, so it must not outlive the device.
    renderer->device = this;
}

// Teardown runs in dependency order: bindings, then the device's own surfaces, then the renderer,
// then the Direct3D reference. The inner block ends the device lock before the renderer goes away.
Device::~Device() {
    {
        DeviceLock lock(this);
        ReleaseBindings();
        DestroySwapChainSurfaces();
    }
    renderer.reset();
    d3d->Release();
}

// The renderer is configured first, then the surfaces are made, then the defaults are set, because
// SetDefaultState binds those surfaces. A failure returns at once and leaves cleanup to the
// destructor, which copes with null surfaces.
HRESULT Device::Initialize() {
    DeviceLock lock(this);
    HRESULT hr = renderer->Configure(params);
    if (FAILED(hr)) return hr;
    hr = CreateSwapChainSurfaces();
    if (FAILED(hr)) return hr;
    SetDefaultState();
    return D3D_OK;
}

// Both surfaces take their size from params, so params must already hold the final,
// non-zero-filled values. Without EnableAutoDepthStencil, autoDepth is left as it is, which is
// null after DestroySwapChainSurfaces.
HRESULT Device::CreateSwapChainSurfaces() {
    backBuffer = new Surface(this, SurfaceKind::BackBuffer, params.BackBufferWidth, params.BackBufferHeight,
                             params.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, nullptr, 0, true);
    if (params.EnableAutoDepthStencil)
        autoDepth =
            new Surface(this, SurfaceKind::DepthStencil, params.BackBufferWidth, params.BackBufferHeight,
                        params.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, nullptr, 0, true);
    return D3D_OK;
}

// Deletes the surfaces whatever their counts are, so no binding slot may still point at them.
// Nulling the pointers makes a second call harmless.
void Device::DestroySwapChainSurfaces() {
    delete backBuffer;
    backBuffer = nullptr;
    delete autoDepth;
    autoDepth = nullptr;
}

void Device::SetTargetRef(Surface*& slot, Surface* value) {
    // The device's own surfaces are not counted: it owns them.
    if (value && !value->deviceOwned) (value->container ? value->container->core : value->core).BindRef();
    // The old surface is let go only after the new one has been counted, so binding the same
    // surface again never drops its count to zero in between. A surface inside a container is
    // counted on the container's core, which keeps the whole container alive.
    if (slot && !slot->deviceOwned) (slot->container ? slot->container->core : slot->core).UnbindRef();
    slot = value;
}

// Drops the binding reference of each filled slot and empties it, so calling this twice releases
// nothing twice. It must run before DestroySwapChainSurfaces, since SetTargetRef reads the surface
// that is still in the slot.
void Device::ReleaseBindings() {
    for (auto& t : deviceState.textures) {
        if (t) t->core.UnbindRef();
        t = nullptr;
    }
    for (auto& s : deviceState.streams) {
        if (s.buffer) s.buffer->core.UnbindRef();
        // Resetting the whole record clears the offset and stride along with the buffer pointer.
        s = StreamBinding{};
    }
    if (deviceState.indices) deviceState.indices->core.UnbindRef();
    deviceState.indices = nullptr;
    if (deviceState.declaration) deviceState.declaration->core.UnbindRef();
    deviceState.declaration = nullptr;
    SetTargetRef(deviceState.renderTarget, nullptr);
    SetTargetRef(deviceState.depthStencil, nullptr);
}

// Writes the Direct3D defaults into deviceState. It needs current params and existing swap chain
// surfaces, and it does not touch textures, streams, indices or the declaration; Reset empties
// those through ReleaseBindings first.
void Device::SetDefaultState() {
    DWORD* rs = deviceState.renderStates;
    // States not named below stay at 0, which is also the bit pattern of 0.0f for states that hold
    // a float.
    std::fill(rs, rs + D3D9_RENDER_STATE_COUNT, 0u);
    const float one = 1.0f;
    // Depth testing starts on only if the device made its own depth buffer.
    rs[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float states are stored as their raw bits in a DWORD: 1.0f becomes 0x3F800000, not the
    // integer 1.
    rs[D3DRS_FOGEND] = D3D9FloatToDword(one);
    rs[D3DRS_FOGDENSITY] = D3D9FloatToDword(one);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = D3D9FloatToDword(one);
    rs[D3DRS_POINTSIZE_MIN] = D3D9FloatToDword(one);
    rs[D3DRS_POINTSCALE_A] = D3D9FloatToDword(one);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_POINTSIZE_MAX] = D3D9FloatToDword(64.0f);
    // One bit for each channel, red 1, green 2, blue 4 and alpha 8, so 0xF writes all four.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_COLORWRITEENABLE1] = 0xF;
    rs[D3DRS_COLORWRITEENABLE2] = 0xF;
    rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
    rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
    rs[D3DRS_MINTESSELLATIONLEVEL] = D3D9FloatToDword(one);
    rs[D3DRS_MAXTESSELLATIONLEVEL] = D3D9FloatToDword(one);
    rs[D3DRS_ADAPTIVETESS_Z] = D3D9FloatToDword(one);
    rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    for (DWORD s = 0; s < D3D9_MAX_TEXTURE_STAGES; ++s) {
        DWORD* ts = deviceState.stageStates[s];
        std::fill(ts, ts + D3D9_STAGE_STATE_COUNT, 0u);
        // Only stage 0 works by default. A disabled colour operation at stage 1 ends the texture
        // cascade there.
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the coordinate set of its own number, so stage 2 uses set 2.
        ts[D3DTSS_TEXCOORDINDEX] = s;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (DWORD s = 0; s < D3D9_MAX_SAMPLERS; ++s) {
        DWORD* ss = deviceState.samplerStates[s];
        std::fill(ss, ss + D3D9_SAMPLER_STATE_COUNT, 0u);
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        // No mip filter means that only the top level is sampled until the program asks for more.
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }
    deviceState.world = deviceState.view = deviceState.projection = Identity();
    for (auto& m : deviceState.textureTransforms) m = Identity();
    // Viewport and scissor both cover the full back buffer: at 640 x 480 the viewport is 640 wide
    // and 480 high with depth 0 to 1, and the scissor runs from (0, 0) to (640, 480).
    deviceState.viewport = {0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};
    deviceState.scissor = {0, 0, static_cast<LONG>(params.BackBufferWidth), static_cast<LONG>(params.BackBufferHeight)};
    deviceState.material = D3DMATERIAL9{};
    deviceState.lights.clear();
    deviceState.fvf = 0;
    deviceState.softwareVertexProcessing = (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    SetTargetRef(deviceState.renderTarget, backBuffer);
    // autoDepth may be null, which leaves no depth buffer bound; Clear then refuses depth and
    // stencil flags.
    SetTargetRef(deviceState.depthStencil, autoDepth);
    // The serials are counted up rather than set back to a start value, so a serial remembered
    // from before the defaults no longer matches.
    ++deviceState.transformSerial;
    ++deviceState.lightSerial;
    ++deviceState.renderStateSerial;
}

// ---------------------------------------------------------------------------------------------
HRESULT Device::QueryInterface(REFIID riid, void** object) {
    // Only IUnknown and IDirect3DDevice9 are answered, both with this same pointer. The reference
    // added here belongs to the caller.
    if (!object) return E_POINTER;
    if (!IsUnknownIid(riid) && riid != IID_IDirect3DDevice9) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirect3DDevice9*>(this);
    return S_OK;
}

// Moves the loss state forward: Operational to Lost when the loss begins, Lost to NotReset when it
// has passed. One call makes at most one step, because the two steps need opposite values of
// lossNow. The way back to Operational is a successful Reset.
HRESULT Device::TestCooperativeLevel() {
    DeviceLock lock(this);
    bool lossNow = renderer->LossCondition(lost == LostState::Operational);
    if (lost == LostState::Operational && lossNow) lost = LostState::Lost;
    if (lost == LostState::Lost && !lossNow) lost = LostState::NotReset;
    switch (lost) {
    case LostState::Operational:
        return D3D_OK;
    case LostState::Lost:
        return D3DERR_DEVICELOST;
    case LostState::NotReset:
        return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

// A fixed figure of 512 MB (536870912 bytes); it does not shrink as resources are created.
UINT Device::GetAvailableTextureMem() { return 512u * 1024u * 1024u; }

HRESULT Device::EvictManagedResources() { return D3D_OK; }

HRESULT Device::GetDirect3D(IDirect3D9** direct3D) {
    if (!direct3D) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and has to release it.
    d3d->AddRef();
    *direct3D = d3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = deviceCaps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    if (!mode || swapChain != 0) return D3DERR_INVALIDCALL;
    // In a window the display keeps the desktop mode; in full screen the back buffer's size,
    // format and refresh rate are the mode.
    if (params.Windowed) {
        *mode = desktop;
    } else {
        *mode = {params.BackBufferWidth, params.BackBufferHeight, params.FullScreen_RefreshRateInHz,
                 params.BackBufferFormat};
    }
    return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
    if (!parameters) return D3DERR_INVALIDCALL;
    *parameters = {adapter, deviceType, focusWindow, behaviorFlags};
    return D3D_OK;
}

// Rebuilds the swap chain with new parameters. Checks that can refuse come before anything is torn
// down, so an early return keeps the present surfaces and bindings. *pp is filled in only on
// success.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
    if (!pp) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // While the loss condition still holds no reset is possible, and the program has to keep
    // polling TestCooperativeLevel.
    if (renderer->LossCondition(lost == LostState::Operational)) {
        lost = LostState::Lost;
        return D3DERR_DEVICELOST;
    }
    // Every default-pool resource that the program still holds blocks the reset; so do references
    // to the back buffer or the automatic depth buffer.
    bool blocked = false;
    {
        // The registry has its own mutex, which is held just for this scan. Resources that are
        // merely bound to the device do not block, since ReleaseBindings lets them go below.
        std::lock_guard<std::mutex> guard(registryMutex);
        for (ResourceCore* core : resources)
            if (core->pool == D3DPOOL_DEFAULT && core->ProgramRefs() > 0) blocked = true;
    }
    if (backBuffer && backBuffer->core.ProgramRefs() > 0) blocked = true;
    if (autoDepth && autoDepth->core.ProgramRefs() > 0) blocked = true;
    if (blocked) {
        // The device is now unusable until a later Reset succeeds: draws are skipped and Present
        // reports the device as lost.
        lost = LostState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // Changes are made on a copy, so params still describes the old swap chain if Configure fails.
    D3DPRESENT_PARAMETERS next = *pp;
    if (!next.hDeviceWindow) next.hDeviceWindow = focusWindow;
    if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0) {
        // Full screen has no window area to take a size from, so both sides must be given.
        if (!next.Windowed) return D3DERR_INVALIDCALL;
        // A windowed back buffer of 0 x 0 takes the window's client area.
        UINT w = 0, h = 0;
        d3d->Source().WindowClientSize(next.hDeviceWindow, &w, &h);
        // Only a side that is 0 is replaced: 800 x 0 in a window with a 1024 x 768 client area
        // becomes 800 x 768.
        if (next.BackBufferWidth == 0) next.BackBufferWidth = w;
        if (next.BackBufferHeight == 0) next.BackBufferHeight = h;
    }
    if (next.Windowed && next.BackBufferFormat == D3DFMT_UNKNOWN) next.BackBufferFormat = desktop.Format;
    if (next.BackBufferCount == 0) next.BackBufferCount = 1;
    // An open scene does not survive a reset; if the flag stayed set, the next BeginScene would be
    // refused.
    inScene = false;
    // Bindings go first, because the target slots usually point at the surfaces that the next call
    // deletes.
    ReleaseBindings();
    DestroySwapChainSurfaces();
    HRESULT hr = renderer->Configure(next);
    if (FAILED(hr)) {
        // Keep a usable swap chain with the old parameters; the device stays lost.
        renderer->Configure(params);
        CreateSwapChainSurfaces();
        SetDefaultState();
        lost = LostState::NotReset;
        return hr;
    }
    // Set before the surfaces and defaults are made, since both read their sizes and flags from
    // params.
    params = next;
    *pp = next;
    CreateSwapChainSurfaces();
    SetDefaultState();
    lost = LostState::Operational;
    // Recording() may give null, in which case nothing is counted.
    if (D3D9Recording* rec = renderer->Recording()) ++rec->resetCount;
    return D3D_OK;
}

// The rectangles, window and dirty region are ignored; the whole call goes to the renderer.
// Presenting between BeginScene and EndScene is refused.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
    DeviceLock lock(this);
    if (inScene) return D3DERR_INVALIDCALL;
    // The renderer is asked only if the device is still Operational, hence the constant true. A
    // new loss found here moves the state to Lost, while NotReset stays as it is.
    if (lost != LostState::Operational || renderer->LossCondition(true)) {
        if (lost == LostState::Operational) lost = LostState::Lost;
        return D3DERR_DEVICELOST;
    }
    if (D3D9Recording* rec = renderer->Recording()) ++rec->presentCount;
    return renderer->Present();
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    // There is one swap chain and one reachable back buffer, so any index but 0 is refused.
    if (!surface || swapChain != 0 || index != 0 || !backBuffer) return D3DERR_INVALIDCALL;
    // This counts as a program reference, so Reset fails until the caller releases the surface.
    backBuffer->AddRef();
    *surface = backBuffer;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
void Device::Register(ResourceCore* core) {
    // Register, Unregister and LiveCount take only the registry mutex, not the device lock.
    std::lock_guard<std::mutex> guard(registryMutex);
    resources.insert(core);
}

void Device::Unregister(ResourceCore* core) {
    std::lock_guard<std::mutex> guard(registryMutex);
    // Erasing a core that is not in the set does nothing.
    resources.erase(core);
}

UINT Device::LiveCount(D3DPOOL pool) {
    std::lock_guard<std::mutex> guard(registryMutex);
    UINT n = 0;
    for (ResourceCore* core : resources)
        if (core->pool == pool) ++n;
    return n;
}

// Brings a render target's pixels back into memory before they are read there. The flag is cleared
// after the read, so further calls cost nothing until the memory is marked stale again.
void Device::SyncToMemory(Surface* surface) {
    if (surface->gpuTarget && surface->memoryStale) {
        renderer->ReadTarget(surface);
        surface->memoryStale = false;
    }
}

void Device::SurfaceMemoryWritten(Surface* surface) { renderer->TargetMemoryWritten(surface); }

void Device::BufferUnlocked(ResourceCore& core, BufferData& data) { renderer->BufferUnlocked(core, data); }

// ---------------------------------------------------------------------------------------------
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE*) {
    if (!texture || width == 0 || height == 0 || !IsColourFormat(format)) return D3DERR_INVALIDCALL;
    // The limits are the ones reported by GetDeviceCaps.
    if (width > deviceCaps.MaxTextureWidth || height > deviceCaps.MaxTextureHeight) return D3DERR_INVALIDCALL;
    // Render targets may live only in the default pool, and dynamic resources may not be managed;
    // both are Direct3D rules.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    return Guarded([&] { *texture = new Texture(this, width, height, levels, usage, format, pool); });
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** vertexBuffer, HANDLE*) {
    if (!vertexBuffer || length == 0) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    // The new buffer goes straight to the caller, who owns it; the shared handle argument is
    // ignored.
    return Guarded([&] { *vertexBuffer = new VertexBuffer(this, length, usage, fvf, pool); });
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** indexBuffer, HANDLE*) {
    // An index is either 16 or 32 bits wide; DrawIndexedPrimitive derives the index size from this
    // format.
    if (!indexBuffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    return Guarded([&] { *indexBuffer = new IndexBuffer(this, length, usage, format, pool); });
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                   IDirect3DSurface9** surface, HANDLE*) {
    // The multisample and lockable arguments are accepted but have no effect.
    if (!surface || width == 0 || height == 0 || !IsColourFormat(format)) return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    return Guarded([&] {
        *surface = new Surface(this, SurfaceKind::RenderTarget, width, height, format, D3DPOOL_DEFAULT,
                               D3DUSAGE_RENDERTARGET, nullptr, 0);
    });
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                          IDirect3DSurface9** surface, HANDLE*) {
    if (!surface || width == 0 || height == 0 || !IsDepthFormat(format)) return D3DERR_INVALIDCALL;
    // A genuine depth format that the source does not support gets its own result, so a program
    // can tell it from a bad argument and try another.
    if (!d3d->Source().DepthFormatSupported(format)) return D3DERR_NOTAVAILABLE;
    DeviceLock lock(this);
    return Guarded([&] {
        *surface = new Surface(this, SurfaceKind::DepthStencil, width, height, format, D3DPOOL_DEFAULT,
                               D3DUSAGE_DEPTHSTENCIL, nullptr, 0);
    });
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE*) {
    // Direct3D allows no managed plain surfaces; other pools are passed on.
    if (!surface || width == 0 || height == 0 || !IsColourFormat(format) || pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    DeviceLock lock(this);
    return Guarded(
        [&] { *surface = new Surface(this, SurfaceKind::OffscreenPlain, width, height, format, pool, 0, nullptr, 0); });
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
    if (!elements || !out) return D3DERR_INVALIDCALL;
    // Counts the elements before the end marker, whose stream is 0xFF: position, normal, marker
    // gives 2. The marker itself is not counted.
    UINT count = 0;
    while (elements[count].Stream != 0xFF) {
        const D3DVERTEXELEMENT9& e = elements[count];
        if (e.Type >= D3DDECLTYPE_UNUSED || e.Stream >= kMaxStreams) return D3DERR_INVALIDCALL;
        // Stops the walk over a list without an end marker. At most MAXD3DDECLLENGTH - 1 elements
        // may come before the marker.
        if (++count >= MAXD3DDECLLENGTH) return D3DERR_INVALIDCALL;
    }
    *out = new VertexDeclaration(this, elements, count);
    return D3D_OK;
}

}  // namespace d3d9impl
