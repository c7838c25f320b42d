// The Direct3D object: adapters, modes, capabilities and device creation.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/DeviceObjects.h"
#include "platform/d3d9/PixelFormats.h"

namespace d3d9impl {

// Describes the capabilities of a hardware device and implements the Direct3D object that
// applications query before creating a device. The object keeps little itself: adapter facts,
// modes, depth formats and the renderer come from its AdapterSource, and an adapter index is
// checked against the adapter count before the source is asked about it. CreateDevice is where
// this comes together: it completes the presentation parameters, obtains a renderer from the
// source and hands both to a new Device. FillHardwareCaps stands apart, filling a structure its
// caller supplies.
void FillHardwareCaps(D3DCAPS9* c) {
    *c = D3DCAPS9{};
    // Fields not assigned below keep the zero set above, which applications read as unsupported.
    // The vertex and pixel shader versions are among them, so programmable shaders are reported as
    // absent.
    c->DeviceType = D3DDEVTYPE_HAL;
    c->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_FULLSCREENGAMMA;
    c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                 D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                 D3DDEVCAPS_HWRASTERIZATION;
    c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    c->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                    D3DPRASTERCAPS_SCISSORTEST;
    c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
    c->SrcBlendCaps = c->DestBlendCaps = 0x1FFF;
    c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                   D3DPSHADECAPS_FOGGOURAUD;
    c->TextureCaps =
        D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_PROJECTED;
    // No anisotropic bits are listed, in agreement with the MaxAnisotropy of 1 below; change the
    // two together.
    const DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c->TextureFilterCaps = filters;
    c->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                            D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    c->MaxTextureWidth = c->MaxTextureHeight = 8192;
    c->MaxTextureRepeat = 8192;
    c->MaxTextureAspectRatio = 8192;
    c->MaxAnisotropy = 1;
    c->MaxVertexW = 1e10f;
    c->GuardBandLeft = c->GuardBandTop = -32768.0f;
    c->GuardBandRight = c->GuardBandBottom = 32768.0f;
    c->FVFCaps = 8 | D3DFVFCAPS_PSIZE;
    c->TextureOpCaps = 0x03FFFFFF;
    // Both limits use the same constant, so a texture may be bound to every blend stage at once.
    c->MaxTextureBlendStages = D3D9_MAX_TEXTURE_STAGES;
    c->MaxSimultaneousTextures = D3D9_MAX_TEXTURE_STAGES;
    c->VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                              D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TWEENING;
    c->MaxActiveLights = 8;
    c->MaxPointSize = 64.0f;
    c->MaxPrimitiveCount = 0x00FFFFFF;
    c->MaxVertexIndex = 0x00FFFFFF;
    c->MaxStreams = kMaxStreams;
    c->MaxStreamStride = 255;
    c->NumberOfAdaptersInGroup = 1;
    c->NumSimultaneousRTs = 1;
    // Point and linear are the filters that Device::StretchRect accepts besides none, so this
    // value and that check have to change together.
    c->StretchRectFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
}

namespace {
bool IsDisplayFormat(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A2R10G10B10;
}
// A back buffer may also carry alpha where the display format has only padding bits: A8R8G8B8
// beside X8R8G8B8, A1R5G5B5 beside X1R5G5B5.
bool IsBackBufferFormat(D3DFORMAT f) { return IsDisplayFormat(f) || f == D3DFMT_A8R8G8B8 || f == D3DFMT_A1R5G5B5; }
}  // namespace

// The object becomes the sole owner of the adapter source. Inside the initialiser's parentheses
// the name means the parameter, not the member.
Direct3D::Direct3D(std::unique_ptr<AdapterSource> source) : source(std::move(source)) {}

HRESULT Direct3D::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (!IsUnknownIid(riid) && riid != IID_IDirect3D9) return E_NOINTERFACE;
    // The caller receives its own reference and has to release it.
    AddRef();
    *object = static_cast<IDirect3D9*>(this);
    return S_OK;
}

UINT Direct3D::GetAdapterCount() { return source->AdapterCount(); }

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (!identifier || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9{};
    // The structure was cleared first, so a field the source leaves alone reads as zero instead of
    // the caller's old contents.
    source->Identifier(adapter, identifier);
    return D3D_OK;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    if (adapter >= GetAdapterCount()) return 0;
    auto modes = source->Modes(adapter);
    return static_cast<UINT>(
        std::count_if(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == format; }));
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) {
    if (!displayMode || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    // Counts matching modes only, using the same test as GetAdapterModeCount, so valid values of
    // mode run from 0 to that count minus 1. With the list X8R8G8B8, R5G6B5, X8R8G8B8, asking for
    // X8R8G8B8 mode 1 returns the third entry, and mode 2 falls out of the loop as an invalid
    // call.
    UINT index = 0;
    for (const D3DDISPLAYMODE& m : source->Modes(adapter)) {
        if (m.Format != format) continue;
        if (index++ == mode) {
            *displayMode = m;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
    if (!displayMode || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    source->DesktopMode(adapter, displayMode);
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) {
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (!IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
    if (backBufferFormat != D3DFMT_UNKNOWN && !IsBackBufferFormat(backBufferFormat)) return D3DERR_NOTAVAILABLE;
    // A full-screen 10-bit display needs a back buffer of the same format. D3DFMT_UNKNOWN passes
    // the test above but fails here, since it is not equal either.
    if (!windowed && adapterFormat == D3DFMT_A2R10G10B10 && backBufferFormat != D3DFMT_A2R10G10B10)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                    D3DFORMAT checkFormat) {
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    // Depth formats depend on the adapter source, so they are asked for there; other usages are
    // judged by whether the format is a colour format.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return source->DepthFormatSupported(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return IsColourFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depthFormat) {
    if (adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    return source->DepthFormatSupported(depthFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) {
    if (!caps || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    source->Caps(adapter, caps);
    // Written after the source has filled the structure, so one set of capabilities can serve
    // several adapters. Each reports itself as its own master, and the device type is the one the
    // caller asked about.
    caps->AdapterOrdinal = adapter;
    caps->MasterAdapterOrdinal = adapter;
    caps->DeviceType = deviceType;
    return D3D_OK;
}

HMONITOR Direct3D::GetAdapterMonitor(UINT adapter) {
    if (adapter >= GetAdapterCount()) return nullptr;
    return source->Monitor(adapter);
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!pp || adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF) return D3DERR_INVALIDCALL;
    // Exactly one vertex processing mode has to be chosen. Comparing the masked bits for equality
    // refuses none at all as well as a combination such as software with hardware, which equals no
    // single flag. Other behaviour flags are masked out here and reach the device unchanged.
    const DWORD vp = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // Simulated failures are used up only by calls that got past the checks above. With a count of
    // 2, the first two such calls fail and the third carries on.
    if (failingCreateDeviceCalls > 0) {
        --failingCreateDeviceCalls;
        return D3DERR_NOTAVAILABLE;
    }
    // Defaults are filled into a copy, so a failed call leaves the caller's parameters as they
    // were.
    D3DPRESENT_PARAMETERS params = *pp;
    if (!params.hDeviceWindow) params.hDeviceWindow = focusWindow;
    // Zero means one back buffer, so the accepted requests are 0 to 3 and 4 is refused.
    if (params.BackBufferCount == 0) params.BackBufferCount = 1;
    if (params.BackBufferCount > 3) return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE desktop{};
    source->DesktopMode(adapter, &desktop);
    if (params.Windowed) {
        if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = desktop.Format;
        // Only the missing dimension comes from the window: a request of 800 x 0 with a 1024 x 768
        // client area becomes 800 x 768.
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
            UINT w = 0, h = 0;
            source->WindowClientSize(params.hDeviceWindow, &w, &h);
            if (params.BackBufferWidth == 0) params.BackBufferWidth = w;
            if (params.BackBufferHeight == 0) params.BackBufferHeight = h;
        }
    } else {
        // Full screen has no window size to fall back on, so both dimensions must be given.
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) return D3DERR_INVALIDCALL;
        if (!IsBackBufferFormat(params.BackBufferFormat)) return D3DERR_INVALIDCALL;
    }
    // This also covers the windowed case, including a format that was just taken from the desktop.
    if (!IsBackBufferFormat(params.BackBufferFormat)) return D3DERR_INVALIDCALL;
    if (params.EnableAutoDepthStencil && !source->DepthFormatSupported(params.AutoDepthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    HRESULT hr = D3D_OK;
    std::unique_ptr<Renderer> renderer = source->CreateRenderer(params.hDeviceWindow, params, &hr);
    // A missing renderer is what marks failure. The source's code is passed on if it is an error;
    // otherwise a general one stands in, so the caller does not see success without a device.
    if (!renderer) return FAILED(hr) ? hr : D3DERR_NOTAVAILABLE;
    D3DCAPS9 caps;
    GetDeviceCaps(adapter, deviceType, &caps);
    // The device takes ownership of the renderer and gets the completed parameters, not the
    // caller's originals.
    auto* device =
        new Device(this, std::move(renderer), adapter, deviceType, focusWindow, behaviorFlags, params, caps, desktop);
    hr = device->Initialize();
    if (FAILED(hr)) {
        // The device is reference counted, so it is given up through Release, not delete. On
        // success no AddRef follows, and the reference it was created with passes to the caller.
        device->Release();
        return hr;
    }
    *pp = params;
    *out = device;
    return D3D_OK;
}

}  // namespace d3d9impl
