// The graph side of DirectShow that the video player drives, declared by us from the published
// interface contracts: the graph builder, media control and the Video Mixing Renderer 9 in
// renderless mode with its allocator-presenter interfaces. Methods are in their published order.
//
// CLSID_FilterGraph and CLSID_VideoMixingRenderer9 are our own classes: a small graph that
// inserts one parser/decoder filter over FFmpeg behind a pull-model source, and a renderer that
// hands decoded frames to the program's allocator-presenter. DShowRegisterGraphClasses puts both
// into the COM class table; CoCreateInstance finds them there.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/dshow/DShowInterfaces.h"
#include "platform/dshow/DShowTypes.h"

// A transition that has not finished: a paused graph whose renderer still waits for its first frame.
constexpr HRESULT VFW_S_STATE_INTERMEDIATE = MakeHresult(0x00040237u);

extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_VideoMixingRenderer9;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IVMRFilterConfig9;
extern const IID IID_IVMRSurfaceAllocator9;
extern const IID IID_IVMRSurfaceAllocatorNotify9;
extern const IID IID_IVMRImagePresenter9;
extern const GUID MEDIATYPE_Video;

// Automation types that IDispatch names; nothing here creates or reads them.
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;
using DISPID = LONG;
using LCID = DWORD;
using BSTR = WCHAR*;
using OAFilterState = LONG;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPWSTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError) = 0;
};

struct IGraphBuilder : IFilterGraph {
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    virtual HRESULT Render(IPin* output) = 0;
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
    virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) = 0;
    virtual HRESULT SetLogFile(DWORD_PTR file) = 0;
    virtual HRESULT Abort() = 0;
    virtual HRESULT ShouldOperationContinue() = 0;
};

// GetState reports State_Stopped, State_Paused or State_Running; VFW_S_STATE_INTERMEDIATE while
// the graph is still on its way there after the timeout.
struct IMediaControl : IDispatch {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG milliSecsTimeout, OAFilterState* state) = 0;
    virtual HRESULT RenderFile(BSTR file) = 0;
    virtual HRESULT AddSourceFilter(BSTR file, IDispatch** unknown) = 0;
    virtual HRESULT get_FilterCollection(IDispatch** unknown) = 0;
    virtual HRESULT get_RegFilterCollection(IDispatch** unknown) = 0;
    virtual HRESULT StopWhenReady() = 0;
};

// Rendering modes of IVMRFilterConfig9::SetRenderingMode.
constexpr DWORD VMR9Mode_Windowed = 0x1;
constexpr DWORD VMR9Mode_Windowless = 0x2;
constexpr DWORD VMR9Mode_Renderless = 0x4;

// Flags of VMR9AllocationInfo::dwFlags.
constexpr DWORD VMR9AllocFlag_3DRenderTarget = 0x0001;
constexpr DWORD VMR9AllocFlag_DXVATarget = 0x0002;
constexpr DWORD VMR9AllocFlag_TextureSurface = 0x0004;
constexpr DWORD VMR9AllocFlag_OffscreenSurface = 0x0008;

struct VMR9AllocationInfo {
    DWORD dwFlags;
    DWORD dwWidth;
    DWORD dwHeight;
    D3DFORMAT Format;
    D3DPOOL Pool;
    DWORD MinBuffers;
    SIZE szAspectRatio;
    SIZE szNativeSize;
};
static_assert(sizeof(VMR9AllocationInfo) == 40);

// Flags of VMR9PresentationInfo::dwFlags.
constexpr DWORD VMR9Sample_SyncPoint = 0x1;
constexpr DWORD VMR9Sample_Preroll = 0x2;
constexpr DWORD VMR9Sample_Discontinuity = 0x4;
constexpr DWORD VMR9Sample_TimeValid = 0x8;

struct VMR9PresentationInfo {
    DWORD dwFlags;
    IDirect3DSurface9* lpSurf;
    REFERENCE_TIME rtStart;
    REFERENCE_TIME rtEnd;
    SIZE szAspectRatio;
    RECT rcSrc;
    RECT rcDst;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(offsetof(VMR9PresentationInfo, lpSurf) == 8);
static_assert(offsetof(VMR9PresentationInfo, rtStart) == 16);
static_assert(sizeof(VMR9PresentationInfo) == 80);

struct IVMRImageCompositor9;
struct IVMRSurfaceAllocatorNotify9;

struct IVMRFilterConfig9 : IUnknown {
    virtual HRESULT SetImageCompositor(IVMRImageCompositor9* compositor) = 0;
    virtual HRESULT SetNumberOfStreams(DWORD maxStreams) = 0;
    virtual HRESULT GetNumberOfStreams(DWORD* maxStreams) = 0;
    virtual HRESULT SetRenderingPrefs(DWORD prefs) = 0;
    virtual HRESULT GetRenderingPrefs(DWORD* prefs) = 0;
    virtual HRESULT SetRenderingMode(DWORD mode) = 0;
    virtual HRESULT GetRenderingMode(DWORD* mode) = 0;
};

// The program's side: the renderer asks it for surfaces and hands it frames. Identifiers are the
// DWORD_PTR given to AdviseSurfaceAllocator.
struct IVMRSurfaceAllocator9 : IUnknown {
    virtual HRESULT InitializeDevice(DWORD_PTR userId, VMR9AllocationInfo* info, DWORD* buffers) = 0;
    virtual HRESULT TerminateDevice(DWORD_PTR userId) = 0;
    virtual HRESULT GetSurface(DWORD_PTR userId, DWORD surfaceIndex, DWORD flags, IDirect3DSurface9** surface) = 0;
    virtual HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) = 0;
};

struct IVMRImagePresenter9 : IUnknown {
    virtual HRESULT StartPresenting(DWORD_PTR userId) = 0;
    virtual HRESULT StopPresenting(DWORD_PTR userId) = 0;
    virtual HRESULT PresentImage(DWORD_PTR userId, VMR9PresentationInfo* info) = 0;
};

// The renderer's side. AllocateSurfaceHelper creates *buffers surfaces as the info asks (it may
// lower the count) into the array at surface.
struct IVMRSurfaceAllocatorNotify9 : IUnknown {
    virtual HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) = 0;
    virtual HRESULT SetD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) = 0;
    virtual HRESULT ChangeD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) = 0;
    virtual HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* buffers, IDirect3DSurface9** surface) = 0;
    virtual HRESULT NotifyEvent(LONG eventCode, LONG_PTR param1, LONG_PTR param2) = 0;
};

// Registers CLSID_FilterGraph and CLSID_VideoMixingRenderer9 in the COM class table (again is harmless).
void DShowRegisterGraphClasses();
// Objects of the graph classes alive in the process (graphs, clocks, decoders, renderers), for leak tests.
LONG DShowLiveGraphObjectCount();
