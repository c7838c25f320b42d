/*
 * Holds a list of counted filters, wires a source pin through a new decoder to a renderer, and
 * drives all of them between stopped, paused and running. A recursive mutex guards the lists and
 * the state, so a method holding it may call another that takes it. While the graph runs, stream
 * time is clock time minus runStart; otherwise the reached time rests in position. AddFilter,
 * ConnectDirect and Render need a stopped graph.
 */
#include "platform/dshow/FilterGraph.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "platform/com/Com.h"
#include "platform/dshow/MediaDecoder.h"
#include "platform/dshow/VideoRenderer.h"

// Moved by GraphObject's constructor and destructor, so a graph counts together with its parts: a
// new, empty graph whose clock could be allocated accounts for 2.
std::atomic<LONG> g_GraphObjectCount{0};

LONG DShowLiveGraphObjectCount() { return g_GraphObjectCount.load(); }

// ---- the clock ------------------------------------------------------------------------------

HRESULT SystemReferenceClock::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IReferenceClock) {
        *object = static_cast<IReferenceClock*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT SystemReferenceClock::GetTime(REFERENCE_TIME* time) {
    if (!time) return E_POINTER;
    // The steady clock never goes back, but its zero point is arbitrary, so only differences
    // between two readings mean anything. Nanoseconds are cut to whole units: 1,234,567 ns gives
    // 12,345.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    *time = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return S_OK;
}

// ---- the graph ------------------------------------------------------------------------------

FilterGraph::FilterGraph() : clock(new (std::nothrow) SystemReferenceClock) {}

// No lock: with the last reference gone nothing else reaches the graph, and leaving it the
// renderer calls the presenter, whose lock comes before ours.
FilterGraph::~FilterGraph() {
    // Stopping joins the decoder threads, so none is delivering when its sink is cleared below.
    // The decoder's input pin also refuses to disconnect while its filter is not stopped.
    StopLocked();
    VideoRendererFilter* renderer = FindRenderer();
    for (MediaDecoderFilter* decoder : decoders) {
        decoder->SetSink(nullptr);
        IPin* source = nullptr;
        // ConnectedTo adds a reference to the source pin, given back after use. Each pin ends only
        // its own side of a connection, so both are told.
        if (SUCCEEDED(decoder->InputPin()->ConnectedTo(&source)) && source) {
            source->Disconnect();
            source->Release();
        }
        decoder->InputPin()->Disconnect();
    }
    decoders.clear();
    if (renderer) renderer->DisconnectDecoder();
    // Leaving the graph, the renderer lets go of the presenter; then the filters go.
    for (IBaseFilter* filter : filters) filter->JoinFilterGraph(nullptr, nullptr);
    for (IBaseFilter* filter : filters) filter->Release();
    filters.clear();
    if (clock) clock->Release();
}

HRESULT FilterGraph::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    void* side = nullptr;
    // Both base interfaces contain an IUnknown. IID_IUnknown goes through IGraphBuilder whichever
    // side is asked, because COM tells objects apart by comparing that pointer.
    if (iid == IID_IUnknown || iid == IID_IFilterGraph || iid == IID_IGraphBuilder)
        side = static_cast<IGraphBuilder*>(this);
    else if (iid == IID_IMediaControl)
        side = static_cast<IMediaControl*>(this);
    *object = side;
    if (!side) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT FilterGraph::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
    if (!filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // A second entry for the same filter would pass it each state change twice.
    if (std::find(filters.begin(), filters.end(), filter) != filters.end()) return VFW_E_WRONG_STATE;
    if (state != State_Stopped) return VFW_E_NOT_STOPPED;
    // The filter joins before it is counted and listed, so a refusal leaves the graph as it was.
    const HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph*>(static_cast<IGraphBuilder*>(this)), name);
    if (FAILED(hr)) return hr;
    filter->AddRef();
    filters.push_back(filter);
    return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const auto found = std::find(filters.begin(), filters.end(), filter);
    if (found == filters.end()) return VFW_E_NOT_FOUND;
    // The Release comes last because it may delete the filter. A null or unknown pointer is not in
    // the list and ends in VFW_E_NOT_FOUND.
    filters.erase(found);
    filter->JoinFilterGraph(nullptr, nullptr);
    filter->Release();
    return S_OK;
}

HRESULT FilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mediaType) {
    if (!output || !input) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (state != State_Stopped) return VFW_E_NOT_STOPPED;
    return output->Connect(input, mediaType);
}

HRESULT FilterGraph::Disconnect(IPin* pin) {
    if (!pin) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return pin->Disconnect();
}

// Takes the first renderer, in the order of adding, that has no decoder yet; null if there is
// none. The result carries no reference of its own, so a caller that lets go of the lock must add
// one.
VideoRendererFilter* FilterGraph::FindRenderer() {
    for (IBaseFilter* filter : filters) {
        void* renderer = nullptr;
        if (SUCCEEDED(filter->QueryInterface(IID_GraphVideoRenderer, &renderer)) && renderer) {
            auto* found = static_cast<VideoRendererFilter*>(renderer);
            found->Release();  // the graph's own reference keeps it
            if (!found->IsConnected()) return found;
        }
    }
    return nullptr;
}

HRESULT FilterGraph::Render(IPin* output) {
    if (!output) return E_POINTER;
    VideoRendererFilter* renderer = nullptr;
    MediaDecoderFilter* decoder = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (state != State_Stopped) return VFW_E_NOT_STOPPED;
        renderer = FindRenderer();
        if (!renderer) return E_FAIL;
        // The decoder starts with one reference and AddFilter makes it two. On success the Release
        // at the end leaves the graph's one; on failure RemoveFilter takes the other and that
        // Release deletes the decoder.
        decoder = new (std::nothrow) MediaDecoderFilter;
        if (!decoder) return E_OUTOFMEMORY;
        const HRESULT added = AddFilter(decoder, u"Media Decoder");
        if (FAILED(added)) {
            decoder->Release();
            return added;
        }
        // Keeps the renderer alive while the lock is open and another thread could remove it from
        // the graph.
        renderer->AddRef();
    }
    // The connections run without the graph's lock: the renderer asks the presenter for surfaces,
    // and the presenter's lock comes before ours (a caller may hold it while it changes states).
    HRESULT hr = output->Connect(decoder->InputPin(), nullptr);
    if (SUCCEEDED(hr)) {
        // The picture size is known only after the source has connected, because accepting the
        // connection opens the stream.
        hr = renderer->ConnectDecoder(decoder->Width(), decoder->Height());
        if (FAILED(hr)) {
            output->Disconnect();
            decoder->InputPin()->Disconnect();
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (FAILED(hr)) {
            RemoveFilter(decoder);
        } else {
            // The sink is set once both connections stand; without one the decoder starts no
            // thread.
            decoder->SetSink(renderer);
            decoders.push_back(decoder);
        }
    }
    decoder->Release();  // the graph holds it (or it is gone)
    renderer->Release();
    return hr;
}

REFERENCE_TIME FilterGraph::ClockTime() {
    REFERENCE_TIME now = 0;
    // If the clock could not be allocated, time stands at 0.
    if (clock) clock->GetTime(&now);
    return now;
}

HRESULT FilterGraph::PauseLocked() {
    if (state == State_Stopped) {
        for (IBaseFilter* filter : filters) filter->SetSyncSource(clock);
    }
    // With runStart at 50,000,000 and the clock at 80,000,000, position becomes 30,000,000, three
    // seconds of stream.
    if (state == State_Running) position = ClockTime() - runStart;
    HRESULT result = S_OK;
    // A failing filter does not keep the others from pausing. The first failure is returned, yet
    // the graph counts as paused.
    for (IBaseFilter* filter : filters) {
        const HRESULT hr = filter->Pause();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    state = State_Paused;
    return result;
}

void FilterGraph::StopLocked() {
    if (state == State_Running) position = ClockTime() - runStart;
    // The decoders first: their threads may wait for the renderer to take a frame.
    for (MediaDecoderFilter* decoder : decoders) decoder->Stop();
    // The decoders are in this list too; their second Stop finds no thread to join.
    for (IBaseFilter* filter : filters) filter->Stop();
    state = State_Stopped;
}

HRESULT FilterGraph::Pause() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return PauseLocked();
}

HRESULT FilterGraph::Run() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (state == State_Running) return S_OK;
    // From stopped, the filters pass through paused first, which also hands them the clock.
    HRESULT result = state == State_Stopped ? PauseLocked() : S_OK;
    // Places stream time 0 on the clock. With position 30,000,000 and the clock at 90,000,000,
    // runStart is 60,000,000, so the stream goes on at three seconds. Read after pausing, so the
    // time that took is not counted.
    runStart = ClockTime() - position;
    for (IBaseFilter* filter : filters) {
        const HRESULT hr = filter->Run(runStart);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    state = State_Running;
    return result;
}

HRESULT FilterGraph::Stop() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    StopLocked();
    return S_OK;
}

HRESULT FilterGraph::GetState(LONG milliSecsTimeout, OAFilterState* current) {
    if (!current) return E_POINTER;
    IBaseFilter* renderer = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        *current = state;
        // Only a paused graph can still be waiting for a frame; the other states answer at once.
        if (state != State_Paused) return S_OK;
        for (IBaseFilter* filter : filters) {
            void* found = nullptr;
            if (SUCCEEDED(filter->QueryInterface(IID_GraphVideoRenderer, &found)) && found) {
                renderer = filter;  // holds the reference QueryInterface added
                break;
            }
        }
    }
    if (!renderer) return S_OK;
    FILTER_STATE rendererState = State_Paused;
    // The wait runs without the graph's lock, so another thread can still stop the graph. Any
    // negative timeout means no limit.
    const HRESULT hr =
        renderer->GetState(milliSecsTimeout < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(milliSecsTimeout), &rendererState);
    renderer->Release();
    return hr == VFW_S_STATE_INTERMEDIATE ? hr : S_OK;
}

// ---- the class table ------------------------------------------------------------------------

namespace {

// QueryInterface adds the caller's reference and Release drops the one from construction, so an
// unsupported interface deletes the object here.
template <class T>
HRESULT CreateObject(LPUNKNOWN outer, REFIID iid, LPVOID* object) {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* created = new (std::nothrow) T;
    if (!created) return E_OUTOFMEMORY;
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

}  // namespace

// The decoder has no entry because Render creates it directly.
void DShowRegisterGraphClasses() {
    ComRegisterClass(CLSID_FilterGraph, &CreateObject<FilterGraph>);
    ComRegisterClass(CLSID_VideoMixingRenderer9, &CreateObject<VideoRendererFilter>);
}
