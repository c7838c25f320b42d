/*
 * Answers questions about a pin and its current connection, and supplies default steps for the
 * connection sequence. `connected` and `connectionType` are written while a connection is made,
 * with the filter's lock held, and the connection queries read them under the same lock. In that
 * sequence CheckConnect and CheckMediaType come first, SetMediaType runs once the peer is
 * recorded, and CompleteConnect comes last. BreakConnect is the undo step, used for failed
 * attempts as well as for Disconnect.
 */
#include "video/filters/PinBase.h"

#include <new>

#include "video/com/AutoLock.h"
#include "video/com/WideString.h"
#include "video/filters/FilterBase.h"
#include "video/filters/MediaTypeEnumerator.h"

PinBase::PinBase(const char* objectName, FilterBase* filter, CRITICAL_SECTION* lock, HRESULT* result, LPCWSTR name,
                 PIN_DIRECTION direction)
    : ComObjectBase(objectName, nullptr), direction(direction), pinLock(lock), filter(filter) {
    if (name != nullptr) {
        const std::size_t length = WideStringLength(name);
        pinName.reset(new (std::nothrow) WCHAR[length + 1]);
        if (pinName != nullptr) CopyWideStringBounded(pinName.get(), name, length + 1);
    }
}

PinBase::~PinBase() {
    // Gives back just the peer's reference. A BreakConnect call from here would reach the base
    // version only, since the derived part is already destroyed.
    if (connected != nullptr) connected->Release();
}

HRESULT PinBase::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IPin) return ReturnInterface(static_cast<IPin*>(this), object);
    if (iid == IID_IQualityControl) return ReturnInterface(static_cast<IQualityControl*>(this), object);
    return ComObjectBase::NonDelegatingQueryInterface(iid, object);
}

ULONG PinBase::NonDelegatingAddRef() { return filter->AddRef(); }

ULONG PinBase::NonDelegatingRelease() { return filter->Release(); }

HRESULT PinBase::ConnectedTo(IPin** out) {
    if (out == nullptr) return E_POINTER;
    AutoLock lock(pinLock);
    *out = connected;
    if (connected == nullptr) return VFW_E_NOT_CONNECTED;
    // This reference is the caller's to release. It is taken under the lock so that Disconnect
    // cannot let the peer go between the read and the AddRef.
    connected->AddRef();
    return S_OK;
}

HRESULT PinBase::ConnectionMediaType(AM_MEDIA_TYPE* out) {
    if (out == nullptr) return E_POINTER;
    AutoLock lock(pinLock);
    if (connected == nullptr) {
        MediaType::Reset(*out);
        return VFW_E_NOT_CONNECTED;
    }
    // Copied under the lock, because a new connection may replace the type through SetMediaType.
    return DeepCopyMediaType(out, &connectionType);
}

HRESULT PinBase::QueryPinInfo(PIN_INFO* info) {
    if (info == nullptr) return E_POINTER;
    info->pFilter = filter;
    // The caller receives a counted filter pointer in the structure and has to release it.
    if (filter != nullptr) filter->AddRef();
    CopyWideStringBounded(info->achName, pinName.get(), MAX_PIN_NAME);
    info->dir = direction;
    return S_OK;
}

HRESULT PinBase::QueryDirection(PIN_DIRECTION* out) {
    if (out == nullptr) return E_POINTER;
    *out = direction;
    return S_OK;
}

HRESULT PinBase::QueryId(LPWSTR* id) { return DuplicateWideStringCoTask(pinName.get(), id); }

HRESULT PinBase::QueryAccept(const AM_MEDIA_TYPE* mediaType) {
    if (mediaType == nullptr) return E_POINTER;
    const HRESULT hr = CheckMediaType(mediaType);
    // A refusal is an answer here and not an error: VFW_E_TYPE_NOT_ACCEPTED becomes S_FALSE.
    // Success codes pass unchanged, so callers must compare with S_OK.
    return FAILED(hr) ? S_FALSE : hr;
}

HRESULT PinBase::EnumMediaTypes(IEnumMediaTypes** out) {
    if (out == nullptr) return E_POINTER;
    // The enumerator's initial count of 1 passes to the caller. When the allocation fails, `out`
    // receives null.
    auto* enumerator = new (std::nothrow) MediaTypeEnumerator(this, nullptr);
    *out = enumerator;
    return enumerator == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT PinBase::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

HRESULT PinBase::EndOfStream() { return S_OK; }

HRESULT PinBase::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    segmentStart = start;
    segmentStop = stop;
    segmentRate = rate;
    return S_OK;
}

HRESULT PinBase::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

HRESULT PinBase::SetSink(IQualityControl* sink) {
    AutoLock lock(pinLock);
    qualitySink = sink;
    return S_OK;
}

LONG PinBase::GetMediaTypeVersion() { return typeVersion.load(); }

HRESULT PinBase::Active() { return S_OK; }

HRESULT PinBase::Inactive() {
    // Clears the error mark on leaving the active state, so that it does not carry over into the
    // next activation.
    runTimeError = false;
    return S_OK;
}

HRESULT PinBase::Run(REFERENCE_TIME) { return S_OK; }

HRESULT PinBase::SetMediaType(const AM_MEDIA_TYPE* mediaType) {
    if (mediaType == nullptr) return E_POINTER;
    const HRESULT hr = connectionType.Set(*mediaType);
    // Folds other success codes into S_OK.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT PinBase::CheckConnect(IPin* peer) {
    PIN_DIRECTION peerDirection = PINDIR_INPUT;
    const HRESULT hr = peer->QueryDirection(&peerDirection);
    if (FAILED(hr)) return hr;
    // Two output pins give VFW_E_INVALID_DIRECTION; an output and an input give S_OK.
    return peerDirection == direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

// An override must tolerate a call when nothing was connected, and repeated calls: a refused
// CheckConnect leads here from AttemptConnection, and Connect calls it again once the negotiation
// has failed.
HRESULT PinBase::BreakConnect() { return S_OK; }

// Runs with `connected` and the type already set. The receiving pin completes first, inside
// ReceiveConnection, and then the connecting one; a failure makes the caller undo the connection.
HRESULT PinBase::CompleteConnect(IPin*) { return S_OK; }
