/*
 * Maps an archive entry, builds a DirectShow graph over its bytes and takes both down again. Open
 * closes the previous clip, prepares the source and runs Build; a failure on the way goes through
 * the same Close that ends a normal session. Playback calls go to the graph's control and drawing
 * calls to the presenter, each skipped while its pointer is null. lockDepth is shared by Lock,
 * Unlock and the calls that can wait on the renderer: while it is above zero, those calls are
 * refused.
 */
#include "video/player/VideoPlayer.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "engine/core/Callback.h"
#include "engine/core/RenderDevice.h"
#include "platform/com/Com.h"
#include "video/player/VideoAllocatorPresenter.h"
#include "video/reader/ArchiveReadFilter.h"
#include "video/reader/MemoryByteStream.h"

namespace {

constexpr DWORD_PTR PresenterUserId = 0xACDCACDC;

// COM is initialised once, on the thread of the first Open, and undone at exit when that worked.
std::once_flag g_ComOnce;

void ReleaseComAtExit() { CoUninitialize(); }

void InitializeComOnce() {
    std::call_once(g_ComOnce, [] {
        // S_FALSE, given when this thread already has COM initialised, counts as success and also
        // needs a matching CoUninitialize. A failure such as RPC_E_CHANGED_MODE registers no exit
        // handler, and Open carries on.
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) std::atexit(&ReleaseComAtExit);
        DShowRegisterGraphClasses();
    });
}

template <class T>
void ReleaseAndClear(T*& pointer) {
    // Clearing the pointer afterwards lets teardown run twice, or after a half-finished Build,
    // without releasing an object twice.
    if (pointer) pointer->Release();
    pointer = nullptr;
}

}  // namespace

const GUID& VideoSubtypeForName(std::string_view name) {
    const size_t slash = name.find_last_of("\\/");
    // The folder part is cut off first so that a dot in a folder name is not taken for the
    // extension: "clips.avi\intro" gives the file "intro", no extension, and so the MPEG-1 type.
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    if (extension == ".avi") return MEDIASUBTYPE_Avi;
    if (extension == ".mov") return MEDIASUBTYPE_QTMovie;
    return MEDIASUBTYPE_MPEG1System;
}

VideoPlayer::VideoPlayer() { mediaType.majortype = MEDIATYPE_Stream; }

// Close refuses while lockDepth is above zero, so the loop must bring it to zero first. Unlock
// lowers it only while a presenter exists, which holds here because Close cannot drop the
// presenter during a lock.
VideoPlayer::~VideoPlayer() {
    // A lock still held at destruction is given back first, so that the graph can stop.
    while (lockDepth > 0) Unlock();
    Close();
}

bool VideoPlayer::HeldByCaller() const { return lockDepth > 0; }

bool VideoPlayer::Open(ArchiveStream* stream) {
    if (!stream || !stream->entry || (stream->entry->flags & EntryFlagCompressed)) return false;
    if (!GetDevice()) return false;
    // With the lock held Close fails, and Open returns false with the current clip untouched.
    if (FAILED(Close())) return false;
    InitializeComOnce();
    ArchiveEntry* opened = stream->entry;
    if (!ArchiveManager::Instance()->MapEntry(opened)) return false;
    // Set only once the mapping worked, because FreeSource unmaps whatever entry is not null.
    entry = opened;
    byteStream = std::make_unique<MemoryByteStream>(entry->data, entry->uncompressedSize, MemoryByteStreamUnlimited);
    mediaType.subtype = VideoSubtypeForName(entry->name);
    HRESULT hr = S_OK;
    readFilter = new (std::nothrow) ArchiveReadFilter(byteStream.get(), &mediaType, &hr);
    // Taken before hr is looked at, so that a filter whose constructor reported a failure is still
    // freed through Close by the matching NonDelegatingRelease.
    if (readFilter) readFilter->NonDelegatingAddRef();
    if (!readFilter || FAILED(hr) || !Build()) {
        Close();
        return false;
    }
    return true;
}

// Stops at the first failure and leaves finished members in place for Open to release through
// Close. The local interfaces config, notify and direct3D are released here on success and failure
// alike.
bool VideoPlayer::Build() {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))))
        return false;
    if (FAILED(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&renderer))))
        return false;
    IVMRFilterConfig9* config = nullptr;
    HRESULT hr = renderer->QueryInterface(IID_IVMRFilterConfig9, reinterpret_cast<void**>(&config));
    // VMR-9 accepts a rendering mode only before its pins are connected, so this precedes Render.
    if (SUCCEEDED(hr)) hr = config->SetRenderingMode(VMR9Mode_Renderless);
    if (SUCCEEDED(hr)) hr = config->SetNumberOfStreams(2);
    ReleaseAndClear(config);
    if (FAILED(hr)) return false;
    IVMRSurfaceAllocatorNotify9* notify = nullptr;
    if (FAILED(renderer->QueryInterface(IID_IVMRSurfaceAllocatorNotify9, reinterpret_cast<void**>(&notify))))
        return false;
    IDirect3DDevice9* device = GetDevice();
    IDirect3D9* direct3D = nullptr;
    hr = device->GetDirect3D(&direct3D);
    if (SUCCEEDED(hr)) {
        presenter = new (std::nothrow) VideoAllocatorPresenter(&hr, direct3D, device);
        allocator = presenter;
        // A failed nothrow new runs no constructor, so hr would still hold the success of
        // GetDirect3D.
        if (!presenter) hr = E_OUTOFMEMORY;
    }
    ReleaseAndClear(direct3D);  // the presenter holds its own reference
    if (FAILED(hr)) {
        ReleaseAndClear(allocator);
        presenter = nullptr;
        notify->Release();
        return false;
    }
    // Renderer and presenter are introduced in both directions before Render, since a renderless
    // VMR-9 turns to its allocator for surfaces while connecting.
    hr = notify->AdviseSurfaceAllocator(PresenterUserId, allocator);
    if (SUCCEEDED(hr)) hr = allocator->AdviseNotify(notify);
    notify->Release();
    // Render tries filters already in the graph first, so adding the configured renderer
    // beforehand makes the picture end there instead of in a default one.
    if (SUCCEEDED(hr)) hr = graph->AddFilter(renderer, u"Video Mixing Renderer 9");
    if (SUCCEEDED(hr)) hr = graph->AddFilter(readFilter, u"VRK Read Filter");
    // Partial successes such as VFW_S_PARTIAL_RENDER pass the SUCCEEDED tests, so a stream left
    // unconnected does not fail the build.
    if (SUCCEEDED(hr)) hr = graph->Render(readFilter->GetPin(0));
    // Fetched last of the graph's interfaces, so a non-null control means a completed graph.
    // IsOpen and ReleaseGraph rely on this.
    if (SUCCEEDED(hr)) hr = graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    if (FAILED(hr)) return false;
    // Linked after every step that can fail, so the device lists never call into a half-built
    // player.
    lostCallback = new MemberCallback<VideoPlayer>(this, &VideoPlayer::OnDeviceLost);
    resetCallback = new MemberCallback<VideoPlayer>(this, &VideoPlayer::OnDeviceReset);
    GetDeviceLostCallbacks()->Link(lostCallback);
    GetDeviceResetCallbacks()->Link(resetCallback);
    return true;
}

HRESULT VideoPlayer::Play() {
    if (HeldByCaller()) return VFW_E_WRONG_STATE;
    return control ? control->Run() : S_OK;
}

HRESULT VideoPlayer::Pause() {
    if (HeldByCaller()) return VFW_E_WRONG_STATE;
    return control ? control->Pause() : S_OK;
}

HRESULT VideoPlayer::Stop() {
    if (HeldByCaller()) return VFW_E_WRONG_STATE;
    return control ? control->Stop() : S_OK;
}

HRESULT VideoPlayer::Close() {
    if (HeldByCaller()) return VFW_E_WRONG_STATE;
    if (control) {
        // Our graph stops at once; a failing GetState ends the wait instead of spinning on it.
        control->Stop();
        // A timeout of 0 makes GetState answer without a long wait, so this polls at most 1000
        // times and then goes on to the release.
        for (int tries = 0; tries < 1000; ++tries) {
            OAFilterState state = State_Running;
            if (FAILED(control->GetState(0, &state)) || state == State_Stopped) break;
        }
    }
    ReleaseGraph();
    FreeSource();
    return S_OK;
}

void VideoPlayer::ReleaseGraph() {
    for (Callback** node : {&lostCallback, &resetCallback}) {
        if (!*node) continue;
        (node == &lostCallback ? GetDeviceLostCallbacks() : GetDeviceResetCallbacks())->Unlink(*node);
        delete *node;
        *node = nullptr;
    }
    if (!control && renderer && allocator) {
        // A graph that was never completed may not hold the renderer: the renderer lets go of the
        // presenter here, or the two would hold each other for ever.
        IVMRSurfaceAllocatorNotify9* notify = nullptr;
        if (SUCCEEDED(renderer->QueryInterface(IID_IVMRSurfaceAllocatorNotify9, reinterpret_cast<void**>(&notify)))) {
            notify->AdviseSurfaceAllocator(PresenterUserId, nullptr);
            notify->Release();
        }
    }
    ReleaseAndClear(allocator);
    presenter = nullptr;
    ReleaseAndClear(control);
    ReleaseAndClear(renderer);
    ReleaseAndClear(graph);
}

void VideoPlayer::FreeSource() {
    // The graph has let go of the read filter; the player's reference is the last. The byte
    // stream it reads goes after it, and the mapping after both.
    if (readFilter) readFilter->NonDelegatingRelease();
    readFilter = nullptr;
    byteStream.reset();
    if (entry) ArchiveManager::Instance()->UnmapEntry(entry);
    entry = nullptr;
}

void VideoPlayer::DrawFrame(const RECT* destination) {
    if (presenter) presenter->DrawFrame(destination);
}

void VideoPlayer::RestoreRenderTarget() {
    if (presenter) presenter->RestoreRenderTarget();
}

// The depth changes only while the presenter's lock is held: raised after taking it, lowered
// before giving it back. Without a presenter both calls do nothing, and an Unlock without a
// matching Lock is ignored.
void VideoPlayer::Lock() {
    if (!presenter) return;
    presenter->Lock();
    ++lockDepth;
}

void VideoPlayer::Unlock() {
    if (!presenter || lockDepth == 0) return;
    --lockDepth;
    presenter->Unlock();
}

bool VideoPlayer::OnDeviceLost() {
    if (presenter) presenter->OnDeviceLost();
    return false;
}

bool VideoPlayer::OnDeviceReset() {
    if (presenter) presenter->OnDeviceReset();
    return false;
}
