// The connection protocol of the pin base: the output side's Connect with its media-type
// negotiation, the input side's ReceiveConnection, and Disconnect.
#include "video/com/AutoLock.h"
#include "video/filters/FilterBase.h"
#include "video/filters/PinBase.h"

namespace {

// The refusals that say only "not this type": they do not outrank a more telling failure.
bool IsPlainRefusal(HRESULT hr) { return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED; }

// CheckMediaType's answer as a connection result: anything but S_OK refuses, and a success
// code or a plain failure reads as "type not accepted".
HRESULT AsTypeRefusal(HRESULT hr) {
    return SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG ? VFW_E_TYPE_NOT_ACCEPTED : hr;
}

}  // namespace

bool PinBase::FilterAllowsConnectionChange() const { return filter->IsStopped() || canReconnectWhenActive; }

HRESULT PinBase::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) {
    if (receivePin == nullptr) return E_POINTER;
    AutoLock lock(pinLock);
    if (connected != nullptr) return VFW_E_ALREADY_CONNECTED;
    if (!FilterAllowsConnectionChange()) return VFW_E_NOT_STOPPED;
    const HRESULT hr = AgreeMediaType(receivePin, mediaType);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    return S_OK;
}

HRESULT PinBase::AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) {
    if (mediaType != nullptr && !IsPartiallySpecifiedMediaType(*mediaType)) {
        return AttemptConnection(receivePin, mediaType);
    }
    HRESULT remembered = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int pass = 0; pass < 2; ++pass) {
        // The receiving pin's types first, unless this pin wants its own tried first.
        const bool mine = (pass == 1) != tryMyTypesFirst;
        IPin* source = mine ? static_cast<IPin*>(this) : receivePin;
        IEnumMediaTypes* types = nullptr;
        if (FAILED(source->EnumMediaTypes(&types)) || types == nullptr) continue;
        const HRESULT hr = TryMediaTypes(receivePin, mediaType, types);
        types->Release();
        if (SUCCEEDED(hr)) return S_OK;
        if (!IsPlainRefusal(hr)) remembered = hr;
    }
    return remembered;
}

HRESULT PinBase::TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types) {
    HRESULT hr = types->Reset();
    if (FAILED(hr)) return hr;
    HRESULT firstFailure = S_OK;
    for (;;) {
        AM_MEDIA_TYPE* type = nullptr;
        ULONG fetched = 0;
        if (types->Next(1, &type, &fetched) != S_OK || fetched != 1) break;
        if (type == nullptr) continue;
        if (partial != nullptr && !MediaTypeMatchesPartial(*type, *partial)) {
            DestroyMediaType(type);
            continue;
        }
        hr = AttemptConnection(receivePin, type);
        DestroyMediaType(type);
        // Any success is a made connection: trying further types would connect a second time.
        if (SUCCEEDED(hr)) return S_OK;
        if (SUCCEEDED(firstFailure) && !IsPlainRefusal(hr)) firstFailure = hr;
    }
    return FAILED(firstFailure) ? firstFailure : VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT PinBase::AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) {
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(mediaType);
    if (hr != S_OK) {
        BreakConnect();
        return AsTypeRefusal(hr);
    }
    connected = receivePin;
    connected->AddRef();
    hr = SetMediaType(mediaType);
    if (SUCCEEDED(hr)) {
        hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), mediaType);
        if (SUCCEEDED(hr)) {
            hr = CompleteConnect(receivePin);
            if (SUCCEEDED(hr)) return hr;
            // The peer took the connection: it is told it is gone.
            receivePin->Disconnect();
        }
    }
    BreakConnect();
    connected->Release();
    connected = nullptr;
    return hr;
}

HRESULT PinBase::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) {
    if (connector == nullptr || mediaType == nullptr) return E_POINTER;
    AutoLock lock(pinLock);
    if (connected != nullptr) return VFW_E_ALREADY_CONNECTED;
    if (!FilterAllowsConnectionChange()) return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(mediaType);
    if (hr != S_OK) {
        BreakConnect();
        return AsTypeRefusal(hr);
    }
    connected = connector;
    connected->AddRef();
    hr = SetMediaType(mediaType);
    if (SUCCEEDED(hr)) hr = CompleteConnect(connector);
    if (FAILED(hr)) {
        connected->Release();
        connected = nullptr;
        BreakConnect();
        return hr;
    }
    return S_OK;
}

HRESULT PinBase::Disconnect() {
    AutoLock lock(pinLock);
    if (!filter->IsStopped()) return VFW_E_NOT_STOPPED;
    if (connected == nullptr) return S_FALSE;
    const HRESULT hr = BreakConnect();
    if (FAILED(hr)) return hr;
    connected->Release();
    connected = nullptr;
    return S_OK;
}
