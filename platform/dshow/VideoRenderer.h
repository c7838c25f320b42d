// Our Video Mixing Renderer 9 stand-in, renderless only. At connection it asks the advised
// allocator-presenter to InitializeDevice, whose AllocateSurfaceHelper calls come back here and
// make default-pool plain surfaces on the device given by SetD3DDevice. A presentation thread
// (started by Pause and Run, ended by Stop) takes each decoded frame at its stream time, fills
// the presenter's GetSurface(0) through LockRect and swscale, and calls PresentImage; a Pause
// from stopped presents one frame and holds. Every call into the presenter is made without a
// lock of ours held. Leaving the graph ends the presenter's device use (TerminateDevice) and
// releases it, which breaks the reference cycle with the presenter's hold on our notify side.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dshow/GraphInternal.h"

struct SwsContext;

class VideoRendererFilter final : public IBaseFilter,
                                  public IVMRFilterConfig9,
                                  public IVMRSurfaceAllocatorNotify9,
                                  public FrameSink,
                                  public GraphObject {
public:
    VideoRendererFilter();
    ~VideoRendererFilter() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }

    // IBaseFilter
    HRESULT GetClassID(CLSID* classId) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    // VFW_S_STATE_INTERMEDIATE while paused and no frame has been presented yet (nor the end seen).
    HRESULT GetState(DWORD milliSecsTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    // Not built: the renderer has no pin objects (our graph connects the decoder to it directly
    // and hands it the frames), and nothing in the program enumerates or looks up its pins.
    // Both answer E_NOTIMPL.
    HRESULT EnumPins(IEnumPins** pins) override { return E_NOTIMPL; }
    HRESULT FindPin(LPCWSTR id, IPin** pin) override { return E_NOTIMPL; }
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* vendorInfo) override { return E_NOTIMPL; }

    // IVMRFilterConfig9: only the renderless mode is offered.
    HRESULT SetImageCompositor(IVMRImageCompositor9* compositor) override { return E_NOTIMPL; }
    HRESULT SetNumberOfStreams(DWORD maxStreams) override;
    HRESULT GetNumberOfStreams(DWORD* maxStreams) override;
    HRESULT SetRenderingPrefs(DWORD prefs) override { return S_OK; }
    HRESULT GetRenderingPrefs(DWORD* prefs) override;
    HRESULT SetRenderingMode(DWORD mode) override;
    HRESULT GetRenderingMode(DWORD* mode) override;

    // IVMRSurfaceAllocatorNotify9
    HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) override;
    HRESULT SetD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) override;
    // Takes the device and asks the presenter for surfaces again (when connected).
    HRESULT ChangeD3DDevice(IDirect3DDevice9* device, HMONITOR monitor) override;
    HRESULT AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* buffers, IDirect3DSurface9** surface) override;
    HRESULT NotifyEvent(LONG eventCode, LONG_PTR param1, LONG_PTR param2) override { return S_OK; }

    // FrameSink
    bool Deliver(AVFrame* frame, REFERENCE_TIME start, REFERENCE_TIME stop, const std::atomic<bool>& abandon) override;
    void EndOfStream() override;
    void WakeSenders() override;

    // The graph's connection of the decoder: the picture size is checked against the device and
    // the presenter is asked for its surfaces.
    HRESULT ConnectDecoder(int width, int height);
    void DisconnectDecoder();
    bool IsConnected() const { return connectedWidth > 0; }

    // Frames handed to the presenter since creation (tests and the benchmark).
    LONG PresentedFrames() const { return presented.load(); }

private:
    struct QueuedFrame {
        AVFrame* frame;  // owned
        REFERENCE_TIME start;
        REFERENCE_TIME stop;
    };
    HRESULT AskForSurfaces();
    void StartThread();
    void StopThread();
    void PresentLoop();
    void Present(const QueuedFrame& queued, IVMRSurfaceAllocator9* allocator, IVMRImagePresenter9* presenter,
                 DWORD_PTR id);
    // Makes the scaler for this frame into a surface of this size unless the one there fits.
    bool PrepareScaler(const AVFrame* frame, int width, int height);
    void LeaveGraph();
    REFERENCE_TIME Now();

    std::mutex mutex;
    std::condition_variable changed;   // for the presentation thread and GetState: states, frames, the end
    std::condition_variable roomFree;  // for Deliver: room in the queue, or a stopping decoder
    std::deque<QueuedFrame> queue;
    FILTER_STATE state = State_Stopped;
    REFERENCE_TIME runStart = 0;
    bool prerolled = false;  // a frame was presented since the last Pause from stopped
    bool endOfStream = false;
    bool quit = false;
    std::thread thread;
    IReferenceClock* clock = nullptr;            // counted
    IVMRSurfaceAllocator9* allocator = nullptr;  // counted
    IVMRImagePresenter9* presenter = nullptr;    // counted
    IDirect3DDevice9* device = nullptr;          // counted
    DWORD_PTR userId = 0;
    DWORD renderingMode = VMR9Mode_Windowed;
    DWORD streams = 1;
    int connectedWidth = 0;
    int connectedHeight = 0;
    // What the scaler was made for. sws_getCachedContext cannot be used to keep it: swscale keeps
    // an X-padded format (BGR0) as its alpha twin inside the context, so that cache never matches
    // and would rebuild the context, with its tables, for every frame.
    struct ScalerShape {
        int sourceWidth = 0;
        int sourceHeight = 0;
        int sourceFormat = -1;
        bool fullRange = false;
        int width = 0;
        int height = 0;
        bool operator==(const ScalerShape&) const = default;
    };
    SwsContext* scaler = nullptr;  // owned, used by the presentation thread only
    ScalerShape scalerShape;       // the presentation thread's, like the scaler
    std::atomic<LONG> presented{0};
    IFilterGraph* graph = nullptr;  // not counted
};
