// The base of a filter's pin (IPin and IQualityControl): the connection protocol with its
// direction check and media-type negotiation, and what a pin reports about itself. A pin lives
// exactly as long as its filter: its AddRef and Release are the filter's, and it shares the
// filter's critical section. A concrete pin supplies its media types (GetMediaType), what it
// accepts (CheckMediaType) and its flushing.
#pragma once

#include <atomic>
#include <memory>

#include "platform/dshow/DShow.h"
#include "platform/win32/Win32System.h"
#include "video/com/ComObjectBase.h"
#include "video/com/MediaType.h"

class FilterBase;

class PinBase : public ComObjectBase, public IPin, public IQualityControl {
public:
    // The pin name is copied (null when the copy cannot be made); result is not written by the
    // base, which cannot fail otherwise.
    PinBase(const char* objectName, FilterBase* filter, CRITICAL_SECTION* lock, HRESULT* result, LPCWSTR pinName,
            PIN_DIRECTION direction);
    ~PinBase() override;

    // IID_IPin gives the IPin side, IID_IQualityControl the quality side.
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
    // The filter's count.
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    HRESULT QueryInterface(REFIID iid, void** object) override { return OwnerQueryInterface(iid, object); }
    ULONG AddRef() override { return OwnerAddRef(); }
    ULONG Release() override { return OwnerRelease(); }

    // IPin
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mediaType) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryId(LPWSTR* id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* mediaType) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    // BeginFlush and EndFlush are the concrete pin's.

    // IQualityControl
    HRESULT Notify(IBaseFilter* self, Quality quality) override;
    HRESULT SetSink(IQualityControl* sink) override;

    // Raised when the types the pin offers change, so that type enumerators fail until reset.
    virtual LONG GetMediaTypeVersion();
    virtual HRESULT Active();
    virtual HRESULT Inactive();
    virtual HRESULT Run(REFERENCE_TIME start);
    // S_OK when the pin accepts the type; anything else refuses it.
    virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* mediaType);
    // VFW_E_INVALID_DIRECTION when the peer has this pin's direction.
    virtual HRESULT CheckConnect(IPin* peer);
    virtual HRESULT BreakConnect();
    virtual HRESULT CompleteConnect(IPin* peer);
    // The type at position: S_OK with the type, VFW_S_NO_MORE_ITEMS past the last one.
    virtual HRESULT GetMediaType(int position, MediaType* mediaType) = 0;

    bool IsConnected() const { return connected != nullptr; }
    IPin* GetConnected() const { return connected; }
    LPCWSTR Name() const { return pinName.get(); }
    PIN_DIRECTION Direction() const { return direction; }
    const MediaType& CurrentMediaType() const { return connectionType; }

protected:
    HRESULT AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* mediaType);
    HRESULT TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types);
    HRESULT AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE* mediaType);
    bool FilterAllowsConnectionChange() const;
    void IncrementTypeVersion() { typeVersion.fetch_add(1); }

    std::unique_ptr<WCHAR[]> pinName;
    IPin* connected = nullptr;  // counted
    PIN_DIRECTION direction;
    CRITICAL_SECTION* pinLock;  // the filter's
    bool runTimeError = false;
    bool canReconnectWhenActive = false;
    bool tryMyTypesFirst = false;
    FilterBase* filter;                      // not counted: the filter owns the pin
    IQualityControl* qualitySink = nullptr;  // not counted
    std::atomic<LONG> typeVersion{1};
    MediaType connectionType;
    REFERENCE_TIME segmentStart = 0;
    REFERENCE_TIME segmentStop = MAX_TIME;
    double segmentRate = 1.0;
};
