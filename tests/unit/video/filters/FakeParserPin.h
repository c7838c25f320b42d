// A downstream parser's input pin as a plain COM object, outside the pin base: it offers its
// own media types, accepts a chosen set of subtypes in ReceiveConnection, may ask the
// connecting pin for IAsyncReader there (as a pull-model parser does), and records what it is
// asked. It lives on the test's stack and deletes nothing; `count` shows the references that
// others hold on it.
#pragma once

#include <vector>

#include "platform/dshow/DShow.h"
#include "video/com/MediaType.h"

// IEnumMediaTypes over a copy of a list of types.
class FakeTypeEnumerator : public IEnumMediaTypes {
public:
    explicit FakeTypeEnumerator(const std::vector<MediaType>& types) : types(types) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IEnumMediaTypes && iid != IID_IUnknown) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IEnumMediaTypes*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override {
        const LONG left = --count;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT Next(ULONG n, AM_MEDIA_TYPE** out, ULONG* fetched) override {
        ULONG given = 0;
        while (given < n && position < types.size()) out[given++] = CloneMediaType(&types[position++]);
        if (fetched != nullptr) *fetched = given;
        return given == n ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG n) override {
        position += n;
        return position <= types.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMediaTypes** copy) override {
        *copy = new FakeTypeEnumerator(types);
        return S_OK;
    }

private:
    ~FakeTypeEnumerator() override = default;
    std::vector<MediaType> types;
    std::size_t position = 0;
    LONG count = 1;
};

class FakeParserPin : public IPin {
public:
    ~FakeParserPin() override {
        if (connectedFrom != nullptr) connectedFrom->Release();
        if (reader != nullptr) reader->Release();
    }

    // Settings.
    PIN_DIRECTION direction = PINDIR_INPUT;
    std::vector<MediaType> offered;      // what EnumMediaTypes lists
    bool enumerates = true;              // false: EnumMediaTypes answers E_NOTIMPL
    std::vector<GUID> acceptedSubtypes;  // empty: every type is accepted
    HRESULT refusal = VFW_E_TYPE_NOT_ACCEPTED;
    bool asksForReader = false;  // ask the connecting pin for IAsyncReader in ReceiveConnection

    // What happened.
    LONG count = 0;
    std::vector<GUID> received;  // subtypes of every ReceiveConnection
    std::vector<IID> queried;    // interfaces asked of this pin
    int disconnects = 0;
    IPin* connectedFrom = nullptr;   // counted while connected
    IAsyncReader* reader = nullptr;  // counted when asked for and given
    MediaType connectionType;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        queried.push_back(iid);
        if (iid == IID_IPin || iid == IID_IUnknown) {
            *object = static_cast<IPin*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }

    HRESULT Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override {
        received.push_back(type->subtype);
        if (connectedFrom != nullptr) return VFW_E_ALREADY_CONNECTED;
        if (!acceptedSubtypes.empty()) {
            bool accepted = false;
            for (const GUID& subtype : acceptedSubtypes) accepted = accepted || subtype == type->subtype;
            if (!accepted) return refusal;
        }
        if (asksForReader) {
            connector->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader));
        }
        connectedFrom = connector;
        connector->AddRef();
        connectionType.Set(*type);
        return S_OK;
    }
    HRESULT Disconnect() override {
        ++disconnects;
        if (connectedFrom == nullptr) return S_FALSE;
        connectedFrom->Release();
        connectedFrom = nullptr;
        if (reader != nullptr) {
            reader->Release();
            reader = nullptr;
        }
        return S_OK;
    }
    HRESULT ConnectedTo(IPin** pin) override {
        *pin = connectedFrom;
        if (connectedFrom == nullptr) return VFW_E_NOT_CONNECTED;
        connectedFrom->AddRef();
        return S_OK;
    }
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override { return DeepCopyMediaType(type, &connectionType); }
    HRESULT QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
    HRESULT QueryDirection(PIN_DIRECTION* out) override {
        *out = direction;
        return S_OK;
    }
    HRESULT QueryId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
    HRESULT EnumMediaTypes(IEnumMediaTypes** out) override {
        *out = nullptr;
        if (!enumerates) return E_NOTIMPL;
        *out = new FakeTypeEnumerator(offered);
        return S_OK;
    }
    HRESULT QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
    HRESULT NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }
};
