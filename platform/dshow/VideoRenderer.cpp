/*
 * Takes decoded frames from a decoder thread, holds them in a bounded queue, and has one
 * presentation thread convert each to RGB and hand it to an advised allocator-presenter. Deliver
 * fills the queue and PresentLoop empties it; one mutex guards the queue, the filter state and the
 * counted interface pointers, while two condition variables wake the two sides. Calls that go out
 * to the presenter first copy what they need under the mutex and then drop it, because the
 * presenter may call back into methods that take the same mutex. A caller sets renderless mode,
 * advises the allocator and gives a device before ConnectDecoder can succeed.
 */
#include "platform/dshow/VideoRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

// Decoded frames waiting for their time. The decoder waits while the queue is full, and is woken
// again once it has gone down to RefillLevel: it then decodes the frames up to the limit in one
// go rather than one frame per wake-up, which costs less CPU per frame (fewer wake-ups, its tables
// and reference pictures still in the caches). The queue holds up to MaxQueuedFrames while their
// pictures take at most QueueBytes, and MinQueuedFrames whatever their size.
constexpr size_t MinQueuedFrames = 3;
constexpr size_t MaxQueuedFrames = 8;
constexpr size_t QueueBytes = 16u << 20;
// Must stay below MinQueuedFrames: a sender woken at this level then finds its queue under the
// limit, which is at least 3, whatever the size of its frame.
constexpr size_t RefillLevel = 2;

// Adds up the buffers the frame refers to and divides the budget by the sum. Buffers of 3,110,400
// bytes (1920x1080 in 4:2:0) give 16,777,216 / 3,110,400 = 5 frames; 12,441,600 bytes give 1,
// raised to 3; 460,800 bytes give 36, cut to 8. A frame without buffers gets the maximum, which
// also avoids a division by zero.
size_t QueueLimitFor(const AVFrame* frame) {
    size_t bytes = 0;
    for (const AVBufferRef* buffer : frame->buf)
        if (buffer) bytes += buffer->size;
    const size_t fitting = bytes > 0 ? QueueBytes / bytes : MaxQueuedFrames;
    return std::clamp(fitting, MinQueuedFrames, MaxQueuedFrames);
}

// The JPEG formats are the plain ones at full range (swscale wants the range said, not implied).
AVPixelFormat PlainFormat(int format, bool* fullRange) {
    *fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    // Other formats pass through unchanged and say nothing about range here; PrepareScaler then
    // goes by the frame's own color_range.
    default:
        *fullRange = false;
        return static_cast<AVPixelFormat>(format);
    }
}

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing
// and a null one is accepted.
template <class T>
void ReleaseAndClear(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

}  // namespace

VideoRendererFilter::VideoRendererFilter() = default;

// LeaveGraph joins the presentation thread first, so the queue and the scaler can be freed here
// without the mutex.
VideoRendererFilter::~VideoRendererFilter() {
    LeaveGraph();
    for (QueuedFrame& queued : queue) av_frame_free(&queued.frame);
    queue.clear();
    sws_freeContext(scaler);
    ReleaseAndClear(clock);
}

HRESULT VideoRendererFilter::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // With several interface bases, each cast yields the address of a different base subobject, so
    // the cast must match the iid before the pointer becomes void*. IUnknown is answered through
    // IBaseFilter each time, since COM compares objects by that pointer. An unknown iid leaves
    // null in *object.
    void* side = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter)
        side = static_cast<IBaseFilter*>(this);
    else if (iid == IID_IVMRFilterConfig9)
        side = static_cast<IVMRFilterConfig9*>(this);
    else if (iid == IID_IVMRSurfaceAllocatorNotify9)
        side = static_cast<IVMRSurfaceAllocatorNotify9*>(this);
    else if (iid == IID_GraphVideoRenderer)
        side = this;
    *object = side;
    if (!side) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT VideoRendererFilter::GetClassID(CLSID* classId) {
    if (!classId) return E_POINTER;
    *classId = CLSID_VideoMixingRenderer9;
    return S_OK;
}

// ---- states ---------------------------------------------------------------------------------

void VideoRendererFilter::StartThread() {
    // A thread that is still joinable is kept, so Pause followed by Run goes on with the same one.
    if (!thread.joinable()) thread = std::thread([this] { PresentLoop(); });
}

void VideoRendererFilter::StopThread() {
    if (!thread.joinable()) return;
    {
        // Set under the mutex so that PresentLoop cannot test quit, miss this change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    changed.notify_all();
    // Joined without the mutex, which PresentLoop needs to finish its round. The presentation
    // thread itself must not get here, as it would be joining itself.
    thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    // Cleared for the next StartThread, whose loop would otherwise end at once.
    quit = false;
}

// Returns once the presentation thread has ended, so no PresentImage call from it is running
// afterwards. Frames still queued stay there.
HRESULT VideoRendererFilter::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        state = State_Stopped;
    }
    StopThread();
    return S_OK;
}

HRESULT VideoRendererFilter::Pause() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only a pause from stopped asks for a new first picture. Coming from running, prerolled
        // keeps its value, so the thread holds once a frame has been shown.
        if (state == State_Stopped) prerolled = false;
        state = State_Paused;
    }
    changed.notify_all();
    StartThread();
    return S_OK;
}

HRESULT VideoRendererFilter::Run(REFERENCE_TIME start) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        runStart = start;
        state = State_Running;
    }
    changed.notify_all();
    StartThread();
    return S_OK;
}

HRESULT VideoRendererFilter::GetState(DWORD milliSecsTimeout, FILTER_STATE* current) {
    if (!current) return E_POINTER;
    std::unique_lock<std::mutex> lock(mutex);
    // True only while a pause still lacks its first frame; running and stopped are answered at
    // once. The end of the stream also ends the wait, since a stream without frames would never
    // preroll.
    const auto waiting = [this] {
        return state == State_Paused && !prerolled && !endOfStream;
    };
    if (waiting() && milliSecsTimeout > 0)
        changed.wait_for(lock, std::chrono::milliseconds(milliSecsTimeout), [&] { return !waiting(); });
    *current = state;
    return waiting() ? VFW_S_STATE_INTERMEDIATE : S_OK;
}

HRESULT VideoRendererFilter::SetSyncSource(IReferenceClock* newClock) {
    std::lock_guard<std::mutex> lock(mutex);
    // Counted before the old one is released, so setting the same clock again cannot drop its last
    // reference.
    if (newClock) newClock->AddRef();
    ReleaseAndClear(clock);
    clock = newClock;
    return S_OK;
}

HRESULT VideoRendererFilter::GetSyncSource(IReferenceClock** out) {
    if (!out) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex);
    *out = clock;
    if (clock) clock->AddRef();
    return S_OK;
}

HRESULT VideoRendererFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    std::memset(info, 0, sizeof(*info));
    // The graph pointer is handed out with a reference the caller must release; the name stays
    // empty from the memset.
    info->pGraph = graph;
    if (graph) graph->AddRef();
    return S_OK;
}

HRESULT VideoRendererFilter::JoinFilterGraph(IFilterGraph* newGraph, LPCWSTR name) {
    // A null graph means removal. The graph pointer is kept uncounted, so it must be replaced or
    // nulled through this call before the graph goes away.
    if (!newGraph) LeaveGraph();
    graph = newGraph;
    return S_OK;
}

void VideoRendererFilter::LeaveGraph() {
    // The thread must have ended before the presenter is told to give up its device, or a frame
    // could still be on its way into a surface.
    Stop();
    IVMRSurfaceAllocator9* oldAllocator = nullptr;
    IVMRImagePresenter9* oldPresenter = nullptr;
    DWORD_PTR id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Swapping with nulls takes over the members' references and leaves the members empty, so
        // a second call, such as the destructor's after a removal, finds nothing to terminate or
        // release.
        std::swap(oldAllocator, allocator);
        std::swap(oldPresenter, presenter);
        id = userId;
        ReleaseAndClear(device);
        connectedWidth = connectedHeight = 0;
    }
    // Called holding nothing of ours: the presenter takes its own lock and may call back.
    if (oldAllocator) oldAllocator->TerminateDevice(id);
    ReleaseAndClear(oldPresenter);
    ReleaseAndClear(oldAllocator);
}

// ---- configuration ------------------------------------------------------------------------

HRESULT VideoRendererFilter::SetNumberOfStreams(DWORD maxStreams) {
    // Accepts 1 to 16; the number is only stored and reported back.
    if (maxStreams == 0 || maxStreams > 16) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mutex);
    streams = maxStreams;
    return S_OK;
}

HRESULT VideoRendererFilter::GetNumberOfStreams(DWORD* maxStreams) {
    if (!maxStreams) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex);
    *maxStreams = streams;
    return S_OK;
}

HRESULT VideoRendererFilter::GetRenderingPrefs(DWORD* prefs) {
    if (!prefs) return E_POINTER;
    *prefs = 0;
    return S_OK;
}

HRESULT VideoRendererFilter::SetRenderingMode(DWORD mode) {
    // The mode starts as windowed, so this call has to come before AdviseSurfaceAllocator, which
    // refuses an allocator until renderless is set.
    if (mode != VMR9Mode_Renderless) return E_NOTIMPL;
    std::lock_guard<std::mutex> lock(mutex);
    renderingMode = mode;
    return S_OK;
}

HRESULT VideoRendererFilter::GetRenderingMode(DWORD* mode) {
    if (!mode) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex);
    *mode = renderingMode;
    return S_OK;
}

// ---- the presenter's side -----------------------------------------------------------------

HRESULT VideoRendererFilter::AdviseSurfaceAllocator(DWORD_PTR id, IVMRSurfaceAllocator9* newAllocator) {
    // One object must serve as both allocator and presenter. QueryInterface returns the presenter
    // already counted, while the allocator needs its own AddRef; both references pass to the
    // members on success. A null allocator is accepted and clears both.
    IVMRImagePresenter9* newPresenter = nullptr;
    if (newAllocator &&
        FAILED(newAllocator->QueryInterface(IID_IVMRImagePresenter9, reinterpret_cast<void**>(&newPresenter))))
        return E_NOINTERFACE;
    if (newAllocator) newAllocator->AddRef();
    IVMRSurfaceAllocator9* oldAllocator = nullptr;
    IVMRImagePresenter9* oldPresenter = nullptr;
    DWORD_PTR oldId = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        oldId = userId;
        if (renderingMode != VMR9Mode_Renderless) {
            ReleaseAndClear(newPresenter);
            ReleaseAndClear(newAllocator);
            return VFW_E_WRONG_STATE;
        }
        oldAllocator = allocator;
        oldPresenter = presenter;
        allocator = newAllocator;
        presenter = newPresenter;
        userId = id;
    }
    // The old presenter is done with its surfaces (called holding nothing of ours).
    if (oldAllocator && oldAllocator != newAllocator) oldAllocator->TerminateDevice(oldId);
    ReleaseAndClear(oldPresenter);
    ReleaseAndClear(oldAllocator);
    return S_OK;
}

HRESULT VideoRendererFilter::SetD3DDevice(IDirect3DDevice9* newDevice, HMONITOR monitor) {
    if (!newDevice) return E_POINTER;
    std::lock_guard<std::mutex> lock(mutex);
    // As with the clock, the new device is counted first, in case it is the one already held.
    newDevice->AddRef();
    ReleaseAndClear(device);
    device = newDevice;
    return S_OK;
}

HRESULT VideoRendererFilter::ChangeD3DDevice(IDirect3DDevice9* newDevice, HMONITOR monitor) {
    const HRESULT hr = SetD3DDevice(newDevice, monitor);
    if (FAILED(hr)) return hr;
    // Before a connection there is no picture size to ask surfaces for, so the device is just
    // stored.
    return IsConnected() ? AskForSurfaces() : S_OK;
}

// Called by the presenter, typically from within InitializeDevice, which is why AskForSurfaces
// makes that call without the mutex. It fills all the requested entries or none.
HRESULT VideoRendererFilter::AllocateSurfaceHelper(VMR9AllocationInfo* info, DWORD* buffers,
                                                   IDirect3DSurface9** surface) {
    if (!info || !buffers || !surface) return E_POINTER;
    if (*buffers == 0 || info->dwWidth == 0 || info->dwHeight == 0) return E_INVALIDARG;
    IDirect3DDevice9* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = device;
        // The extra reference keeps the device alive through the creation loop, even if another
        // thread replaces the member meanwhile.
        if (target) target->AddRef();
    }
    if (!target) return E_FAIL;
    HRESULT hr = S_OK;
    for (DWORD i = 0; i < *buffers; ++i) {
        surface[i] = nullptr;
        hr = target->CreateOffscreenPlainSurface(info->dwWidth, info->dwHeight, info->Format, info->Pool, &surface[i],
                                                 nullptr);
        if (FAILED(hr)) {
            // Includes entry i, which was nulled before the attempt, so releasing it is harmless
            // if nothing was created. A failure at i = 2 clears entries 0, 1 and 2.
            for (DWORD j = 0; j <= i; ++j) ReleaseAndClear(surface[j]);
            break;
        }
    }
    target->Release();
    return hr;
}

// Snapshots the allocator, its id and the connected size under the mutex, then asks for one
// surface of that size. ConnectDecoder must therefore have stored the size beforehand.
HRESULT VideoRendererFilter::AskForSurfaces() {
    IVMRSurfaceAllocator9* current = nullptr;
    VMR9AllocationInfo info{};
    DWORD_PTR id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = allocator;
        if (current) current->AddRef();
        id = userId;
        info.dwWidth = static_cast<DWORD>(connectedWidth);
        info.dwHeight = static_cast<DWORD>(connectedHeight);
    }
    if (!current) return VFW_E_WRONG_STATE;
    info.dwFlags = VMR9AllocFlag_OffscreenSurface;
    // In memory this is blue, green, red and an unused byte, the order PrepareScaler asks of
    // swscale as BGR0; the two must change together.
    info.Format = D3DFMT_X8R8G8B8;
    info.Pool = D3DPOOL_DEFAULT;
    info.MinBuffers = 1;
    info.szAspectRatio = SIZE{static_cast<LONG>(info.dwWidth), static_cast<LONG>(info.dwHeight)};
    info.szNativeSize = info.szAspectRatio;
    DWORD count = 1;
    const HRESULT hr = current->InitializeDevice(id, &info, &count);
    current->Release();
    return hr;
}

HRESULT VideoRendererFilter::ConnectDecoder(int width, int height) {
    IDirect3DDevice9* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A width above zero is what marks the filter as connected.
        if (connectedWidth > 0) return VFW_E_ALREADY_CONNECTED;
        if (!allocator || !device) return VFW_E_WRONG_STATE;
        target = device;
        target->AddRef();
    }
    D3DCAPS9 caps{};
    const HRESULT capsResult = target->GetDeviceCaps(&caps);
    target->Release();
    // The surfaces are made on the device: a picture larger than its limit is refused.
    if (FAILED(capsResult) || width <= 0 || height <= 0 || static_cast<DWORD>(width) > caps.MaxTextureWidth ||
        static_cast<DWORD>(height) > caps.MaxTextureHeight)
        return VFW_E_TYPE_NOT_ACCEPTED;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Stored before AskForSurfaces, which reads them; if that fails, DisconnectDecoder sets
        // them back to zero.
        connectedWidth = width;
        connectedHeight = height;
        endOfStream = false;
    }
    const HRESULT hr = AskForSurfaces();
    if (FAILED(hr)) DisconnectDecoder();
    return hr;
}

void VideoRendererFilter::DisconnectDecoder() {
    std::lock_guard<std::mutex> lock(mutex);
    connectedWidth = connectedHeight = 0;
    for (QueuedFrame& queued : queue) av_frame_free(&queued.frame);
    queue.clear();
    roomFree.notify_all();
}

// ---- frames -------------------------------------------------------------------------------

bool VideoRendererFilter::Deliver(AVFrame* frame, REFERENCE_TIME start, REFERENCE_TIME stop,
                                  const std::atomic<bool>& abandon) {
    std::unique_lock<std::mutex> lock(mutex);
    const size_t limit = QueueLimitFor(frame);
    // Waits for room by this frame's own limit. The abandon flag is tested only on a wake-up, so
    // whoever sets it must call WakeSenders afterwards.
    roomFree.wait(lock, [&] { return queue.size() < limit || abandon; });
    // Reached full only when abandoned. The frame then still belongs to the caller; after
    // push_back the queue owns it. An abandoned call that finds room still queues its frame.
    if (queue.size() >= limit) return false;
    queue.push_back(QueuedFrame{frame, start, stop});
    // The presentation thread waits for a frame only when it has none; behind the first one, a new
    // frame changes nothing it waits for.
    const bool first = queue.size() == 1;
    lock.unlock();
    if (first) changed.notify_all();
    return true;
}

void VideoRendererFilter::EndOfStream() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Frames already queued are still presented, as PresentLoop does not look at this flag; it
        // serves GetState.
        endOfStream = true;
    }
    changed.notify_all();
}

void VideoRendererFilter::WakeSenders() {
    // Taking the mutex closes the gap between a sender's test of its abandon flag and its sleep: a
    // flag set before this call is either seen or followed by this wake-up.
    std::lock_guard<std::mutex> lock(mutex);
    roomFree.notify_all();
}

REFERENCE_TIME VideoRendererFilter::Now() {
    REFERENCE_TIME now = 0;
    if (clock && SUCCEEDED(clock->GetTime(&now))) return now;
    return runStart;  // without a clock every frame is due at once
}

// Holds the mutex except while waiting and while presenting. After each wait it starts over,
// because the state, the queue or quit may have changed meanwhile.
void VideoRendererFilter::PresentLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
        // Nothing to do when stopped, without frames, or paused with the picture already shown. A
        // pause not yet prerolled falls through and presents its frame without regard to time.
        if (state == State_Stopped || queue.empty() || (state == State_Paused && prerolled)) {
            changed.wait(lock);
            continue;
        }
        if (state == State_Running) {
            // Reference times count 100 ns units. With runStart 50,000,000, a frame start of
            // 400,000 and a clock at 50,100,000, the wait is 300,000 units, or 30 ms.
            const REFERENCE_TIME wait = runStart + queue.front().start - Now();
            if (wait > 0) {
                // Division by 10 gives microseconds, and the added 1 keeps a remainder below 10
                // units from becoming a zero wait that would spin.
                changed.wait_for(lock, std::chrono::microseconds(wait / 10 + 1));
                continue;
            }
        }
        const QueuedFrame next = queue.front();
        queue.pop_front();
        IVMRSurfaceAllocator9* currentAllocator = allocator;
        IVMRImagePresenter9* currentPresenter = presenter;
        // Own references, because AdviseSurfaceAllocator can swap and release the members while
        // this thread presents without the mutex.
        if (currentAllocator) currentAllocator->AddRef();
        if (currentPresenter) currentPresenter->AddRef();
        const DWORD_PTR id = userId;
        // Measured after the removal: from a full queue of 8, senders are not woken until 2 frames
        // are left.
        const bool refill = queue.size() <= RefillLevel;
        lock.unlock();
        if (refill) roomFree.notify_all();
        if (currentAllocator && currentPresenter) Present(next, currentAllocator, currentPresenter, id);
        ReleaseAndClear(currentPresenter);
        ReleaseAndClear(currentAllocator);
        AVFrame* frame = next.frame;
        av_frame_free(&frame);
        lock.lock();
        // Set once the frame has been handled, which holds a paused loop at its next test and lets
        // a waiting GetState return.
        prerolled = true;
        changed.notify_all();
    }
}

bool VideoRendererFilter::PrepareScaler(const AVFrame* frame, int width, int height) {
    // The surface keeps the connection's size: a frame of another size is scaled to it.
    bool jpegFormat = false;
    const AVPixelFormat source = PlainFormat(frame->format, &jpegFormat);
    const ScalerShape shape{frame->width, frame->height, source, jpegFormat || frame->color_range == AVCOL_RANGE_JPEG,
                            width,        height};
    // All fields must match, including the range and the surface size, so a change in any of them
    // rebuilds the context. After a failed creation scaler is null, so the next frame tries again.
    if (scaler && shape == scalerShape) return true;
    sws_freeContext(scaler);
    scaler = sws_getContext(shape.sourceWidth, shape.sourceHeight, source, width, height, AV_PIX_FMT_BGR0, SWS_BILINEAR,
                            nullptr, nullptr, nullptr);
    scalerShape = shape;
    if (!scaler) return false;
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // The source range follows the frame and the RGB output is full range, so limited luma 16 to
    // 235 spreads to 0 to 255. Brightness 0 and 1 << 16 for contrast and saturation, which is 1.0
    // in 16.16 fixed point, leave the picture otherwise unaltered.
    sws_setColorspaceDetails(scaler, coefficients, shape.fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    return true;
}

// Runs on the presentation thread without the mutex, using the references PresentLoop took. It
// frees neither the frame nor those references; only the surface is released here.
void VideoRendererFilter::Present(const QueuedFrame& queued, IVMRSurfaceAllocator9* target, IVMRImagePresenter9* image,
                                  DWORD_PTR id) {
    IDirect3DSurface9* surface = nullptr;
    // No surface (after a device loss, before the reset): the frame is dropped.
    if (FAILED(target->GetSurface(id, 0, 0, &surface)) || !surface) return;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    const AVFrame* frame = queued.frame;
    if (SUCCEEDED(surface->GetDesc(&desc)) && SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
        bool filled = false;
        if (PrepareScaler(frame, static_cast<int>(desc.Width), static_cast<int>(desc.Height))) {
            // BGR0 is packed, so only the first plane is used. The stride is the surface's Pitch,
            // which may exceed width times 4; for 1920 pixels the rows hold 7,680 bytes but can
            // lie further apart.
            uint8_t* planes[4] = {static_cast<uint8_t*>(locked.pBits), nullptr, nullptr, nullptr};
            int strides[4] = {locked.Pitch, 0, 0, 0};
            filled = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
        }
        // Unlocked before PresentImage, since Direct3D cannot copy from a surface that is still
        // locked. It is also unlocked when the conversion failed, and then nothing is presented or
        // counted.
        surface->UnlockRect();
        if (filled) {
            VMR9PresentationInfo info{};
            info.dwFlags = VMR9Sample_SyncPoint | VMR9Sample_TimeValid;
            info.lpSurf = surface;
            // Times stay relative to the stream, without runStart added.
            info.rtStart = queued.start;
            info.rtEnd = queued.stop;
            info.szAspectRatio = SIZE{static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
            info.rcSrc = RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
            info.rcDst = info.rcSrc;
            image->PresentImage(id, &info);
            presented.fetch_add(1);
        }
    }
    surface->Release();
}
