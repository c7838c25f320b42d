/*
 * Takes a filter's connected pins through stop, pause and run, and keeps the clock, start time and
 * graph membership. Run on a stopped filter goes through Pause first, so the base calls Active on
 * a pin before Run, and the state field is changed after the pins have been called. Pause and Run
 * give up at the first failing pin, while Stop carries on through the rest.
 */
#include "video/filters/FilterBase.h"

#include <new>

#include "video/com/AutoLock.h"
#include "video/com/WideString.h"
#include "video/filters/PinBase.h"
#include "video/filters/PinEnumerator.h"

FilterBase::FilterBase(const char* name, IUnknown* outer, CRITICAL_SECTION* lock, REFCLSID classId)
    : ComObjectBase(name, outer), classId(classId), filterLock(lock) {}

FilterBase::~FilterBase() {
    if (clock != nullptr) clock->Release();
}

HRESULT FilterBase::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist) {
        // One pointer serves all three identifiers, because IBaseFilter derives from IMediaFilter
        // and that from IPersist.
        return ReturnInterface(static_cast<IBaseFilter*>(this), object);
    }
    if (iid == IID_IAMovieSetup) return ReturnInterface(static_cast<IAMovieSetup*>(this), object);
    return ComObjectBase::NonDelegatingQueryInterface(iid, object);
}

HRESULT FilterBase::GetClassID(CLSID* out) {
    if (out == nullptr) return E_POINTER;
    *out = classId;
    return S_OK;
}

HRESULT FilterBase::GetState(DWORD, FILTER_STATE* out) {
    if (out == nullptr) return E_POINTER;
    // The timeout is not used; waiting happens on this lock, until a state change in progress has
    // finished.
    AutoLock lock(filterLock);
    *out = state;
    return S_OK;
}

HRESULT FilterBase::StreamTime(REFERENCE_TIME* time) {
    if (time == nullptr) return E_POINTER;
    AutoLock lock(filterLock);
    if (clock == nullptr) return VFW_E_NO_CLOCK;
    REFERENCE_TIME now = 0;
    const HRESULT hr = clock->GetTime(&now);
    if (FAILED(hr)) return hr;
    *time = now - startTime;
    return S_OK;
}

HRESULT FilterBase::SetSyncSource(IReferenceClock* newClock) {
    AutoLock lock(filterLock);
    // The new clock is counted before the old one is released. If both are the same object, the
    // other order could drop its last reference.
    if (newClock != nullptr) newClock->AddRef();
    if (clock != nullptr) clock->Release();
    clock = newClock;
    return S_OK;
}

HRESULT FilterBase::GetSyncSource(IReferenceClock** out) {
    if (out == nullptr) return E_POINTER;
    AutoLock lock(filterLock);
    *out = clock;
    // This reference belongs to the caller; the filter keeps its own.
    if (clock != nullptr) clock->AddRef();
    return S_OK;
}

HRESULT FilterBase::Stop() {
    AutoLock lock(filterLock);
    HRESULT result = S_OK;
    if (state != State_Stopped) {
        const int count = GetPinCount();
        for (int i = 0; i < count; ++i) {
            PinBase* pin = GetPin(i);
            if (pin == nullptr || !pin->IsConnected()) continue;
            const HRESULT hr = pin->Inactive();
            // The first failure is the one returned, but it does not end the loop.
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
    }
    // Stopped whatever the pins said.
    state = State_Stopped;
    return result;
}

HRESULT FilterBase::Pause() {
    AutoLock lock(filterLock);
    // Pausing a running filter calls no pin; only the state changes.
    if (state == State_Stopped) {
        const int count = GetPinCount();
        for (int i = 0; i < count; ++i) {
            PinBase* pin = GetPin(i);
            if (pin == nullptr || !pin->IsConnected()) continue;
            const HRESULT hr = pin->Active();
            if (FAILED(hr)) return hr;
        }
    }
    state = State_Paused;
    return S_OK;
}

HRESULT FilterBase::Run(REFERENCE_TIME start) {
    AutoLock lock(filterLock);
    // Stored before any pin is called, so that StreamTime already measures from the new start. On
    // a filter that is already running this is the call's only effect.
    startTime = start;
    if (state == State_Stopped) {
        // Through the interface, so that a filter's own Pause runs; the lock is entered again.
        const HRESULT hr = static_cast<IMediaFilter*>(this)->Pause();
        if (FAILED(hr)) return hr;
    }
    if (state == State_Running) return S_OK;
    const int count = GetPinCount();
    for (int i = 0; i < count; ++i) {
        PinBase* pin = GetPin(i);
        if (pin == nullptr || !pin->IsConnected()) continue;
        const HRESULT hr = pin->Run(start);
        if (FAILED(hr)) return hr;
    }
    state = State_Running;
    return S_OK;
}

HRESULT FilterBase::EnumPins(IEnumPins** out) {
    if (out == nullptr) return E_POINTER;
    auto* enumerator = new (std::nothrow) PinEnumerator(this, nullptr);
    if (enumerator == nullptr || !enumerator->IsValid()) {
        if (enumerator != nullptr) enumerator->Release();
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    *out = enumerator;
    return S_OK;
}

HRESULT FilterBase::FindPin(LPCWSTR id, IPin** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (id == nullptr) return E_POINTER;
    AutoLock lock(filterLock);
    const int count = GetPinCount();
    for (int i = 0; i < count; ++i) {
        PinBase* pin = GetPin(i);
        // A pin without a name is skipped, since the comparison would treat null as empty and
        // match an empty id.
        if (pin != nullptr && pin->Name() != nullptr && CompareWideStrings(pin->Name(), id) == 0) {
            *out = static_cast<IPin*>(pin);
            pin->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterBase::QueryFilterInfo(FILTER_INFO* info) {
    if (info == nullptr) return E_POINTER;
    AutoLock lock(filterLock);
    // An unnamed filter yields an empty string, and a long name is cut to MAX_FILTER_NAME - 1
    // characters.
    CopyWideStringBounded(info->achName, name.get(), MAX_FILTER_NAME);
    info->pGraph = graph;
    // The caller must release pGraph, although the filter's own graph pointer is not counted.
    if (graph != nullptr) graph->AddRef();
    return S_OK;
}

HRESULT FilterBase::JoinFilterGraph(IFilterGraph* newGraph, LPCWSTR newName) {
    AutoLock lock(filterLock);
    graph = newGraph;
    // Cleared before the query, so that neither leaving the graph (null newGraph) nor joining one
    // without an event sink keeps the previous sink.
    eventSink = nullptr;
    if (newGraph != nullptr) {
        IMediaEventSink* sink = nullptr;
        if (SUCCEEDED(newGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink))) &&
            sink != nullptr) {
            // Kept without a reference: the graph outlives its membership.
            eventSink = sink;
            sink->Release();
        }
    }
    name.reset();
    if (newName != nullptr) {
        const std::size_t length = WideStringLength(newName);
        // When this allocation fails the filter stays unnamed and joining still succeeds.
        name.reset(new (std::nothrow) WCHAR[length + 1]);
        if (name != nullptr) CopyWideStringBounded(name.get(), newName, length + 1);
    }
    return S_OK;
}

HRESULT FilterBase::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

LONG FilterBase::GetPinVersion() { return pinVersion.load(); }

// With this default, Register and Unregister answer S_FALSE; a concrete filter overrides it to be
// registered.
const AMOVIESETUP_FILTER* FilterBase::GetSetupData() { return nullptr; }
