// DirectShow interfaces: the filter side (IPersist, IMediaFilter, IBaseFilter, IPin, the
// enumerators, IQualityControl, IAMovieSetup), the pull model's IAsyncReader with the allocator
// and sample interfaces it carries, and the graph-side interfaces a filter calls (IFilterGraph,
// IMediaEventSink, IReferenceClock, IFilterMapper). Every method is in its published order, so
// a table of virtual functions matches what the graph expects. A method that hands out an
// interface adds a reference that the caller releases.
#pragma once

#include "platform/dshow/DShowTypes.h"

// Declares the abstract contracts through which a graph, its filters and their pins call each
// other. The graph takes in filters, walks their pins and connects an output to an input once both
// agree on a media type. Data then moves in samples drawn from an allocator, which a parser passes
// to IAsyncReader to be filled. The allocator needs its properties set and Commit called before
// GetBuffer can deliver. Several interfaces refer to each other in circles, hence the forward
// declarations.
struct IPin;
struct IEnumPins;
struct IEnumMediaTypes;
struct IEnumFilters;
struct IEnumRegFilters;
struct IMediaSample;
struct IMemAllocator;
struct IMemAllocatorNotifyCallbackTemp;
struct IReferenceClock;

extern const IID IID_IPersist;
extern const IID IID_IMediaFilter;
extern const IID IID_IBaseFilter;
extern const IID IID_IPin;
extern const IID IID_IEnumPins;
extern const IID IID_IEnumMediaTypes;
// IEnumFilters has an identifier here but just a forward declaration, so this header lets a caller
// pass its pointer along without calling its methods.
extern const IID IID_IEnumFilters;
extern const IID IID_IQualityControl;
extern const IID IID_IAMovieSetup;
extern const IID IID_IReferenceClock;
extern const IID IID_IFilterGraph;
extern const IID IID_IMediaEventSink;
extern const IID IID_IFilterMapper;
extern const IID IID_IMediaSample;
extern const IID IID_IMediaSample2;
extern const IID IID_IMemAllocator;
extern const IID IID_IMemAllocatorCallbackTemp;
extern const IID IID_IMemAllocatorNotifyCallbackTemp;
extern const IID IID_IAsyncReader;

// Handles of IReferenceClock's advise calls (an event and a semaphore), pointer-sized.
using HEVENT = DWORD_PTR;
using HSEMAPHORE = DWORD_PTR;

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* classId) = 0;
};

struct IMediaFilter : IPersist {
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // start is the clock time at which stream time zero falls. With start = 50,000,000, a sample
    // stamped 20,000,000 is due when the clock reads 70,000,000, two seconds into the run.
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD milliSecsTimeout, FILTER_STATE* state) = 0;
    // A null clock is valid and means that the filter runs without waiting for presentation times.
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};

// Single inheritance puts all methods in one table: three from IUnknown, then GetClassID at index
// 3, Stop at 4 and EnumPins at 10. A method inserted in a base shifts every later index.
struct IBaseFilter : IMediaFilter {
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // A null graph tells the filter that it is leaving. The filter keeps the graph pointer without
    // a reference, because the graph already holds the filter and a counted pointer back would
    // keep both alive.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
    virtual HRESULT QueryVendorInfo(LPWSTR* vendorInfo) = 0;
};

struct IReferenceClock : IUnknown {
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
    // The event is signalled once, when the clock reaches baseTime + streamTime; the cookie is
    // what Unadvise needs to cancel the request.
    virtual HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT event,
                               DWORD_PTR* adviseCookie) = 0;
    virtual HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE semaphore,
                                   DWORD_PTR* adviseCookie) = 0;
    virtual HRESULT Unadvise(DWORD_PTR adviseCookie) = 0;
};

struct IPin : IUnknown {
    // Called on the output pin, which offers types to the other pin through ReceiveConnection.
    // mediaType may be null, or partly GUID_NULL to leave those fields open.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) = 0;
    // Breaks this pin's side alone; the peer needs its own Disconnect call.
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mediaType) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    // The string is task memory that the caller frees; IBaseFilter::FindPin maps the same string
    // back to the pin.
    virtual HRESULT QueryId(LPWSTR* id) = 0;
    // A refusal may come back as S_FALSE, which is a success code, so compare the result with
    // S_OK.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
    virtual HRESULT QueryInternalConnections(IPin** pins, ULONG* count) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

struct IEnumPins : IUnknown {
    // S_FALSE means that fewer than count pins were delivered. fetched may be null just when count
    // is 1, since otherwise the caller could not tell how many pointers to release.
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** copy) = 0;
};

// Next hands out types allocated with CoTaskMemAlloc, format blocks included; the caller frees
// both (DestroyMediaType does).
struct IEnumMediaTypes : IUnknown {
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** copy) = 0;
};

struct IQualityControl : IUnknown {
    virtual HRESULT Notify(IBaseFilter* self, Quality quality) = 0;
    virtual HRESULT SetSink(IQualityControl* sink) = 0;
};

struct IAMovieSetup : IUnknown {
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;
};

struct IFilterGraph : IUnknown {
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
    // Joins these two pins as they are, without inserting filters in between.
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HRESULT Reconnect(IPin* pin) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
};

struct IMediaEventSink : IUnknown {
    virtual HRESULT Notify(LONG eventCode, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IFilterMapper : IUnknown {
    virtual HRESULT RegisterFilter(CLSID clsid, LPCWSTR name, DWORD merit) = 0;
    virtual HRESULT RegisterFilterInstance(CLSID clsid, LPCWSTR name, CLSID* mediaResourceId) = 0;
    // name links the pin to later RegisterPinType calls, so filter, pin and pin types are
    // registered in that order.
    virtual HRESULT RegisterPin(CLSID filter, LPCWSTR name, BOOL rendered, BOOL output, BOOL zero, BOOL many,
                                CLSID connectsToFilter, LPCWSTR connectsToPin) = 0;
    virtual HRESULT RegisterPinType(CLSID filter, LPCWSTR pinName, CLSID majorType, CLSID subType) = 0;
    virtual HRESULT UnregisterFilter(CLSID filter) = 0;
    virtual HRESULT UnregisterFilterInstance(CLSID mediaResourceId) = 0;
    virtual HRESULT UnregisterPin(CLSID filter, LPCWSTR name) = 0;
    virtual HRESULT EnumMatchingFilters(IEnumRegFilters** filters, DWORD merit, BOOL inputNeeded, CLSID inMajor,
                                        CLSID inSub, BOOL render, BOOL outputNeeded, CLSID outMajor, CLSID outSub) = 0;
};

struct IMediaSample : IUnknown {
    // The buffer belongs to the sample, so the pointer is good just as long as the caller holds
    // its reference.
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL syncPoint) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    // Counts the valid bytes, while GetSize gives the capacity; both return the number itself, not
    // an HRESULT.
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    // S_FALSE with a null pointer means that the type has not changed since the previous sample.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** mediaType) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* mediaType) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
    virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
    virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
};

struct IMediaSample2 : IMediaSample {
    // size may cover just the front of AM_SAMPLE2_PROPERTIES: 16 bytes reach through lActual and
    // leave out the times, which begin at offset 16.
    virtual HRESULT GetProperties(DWORD size, BYTE* properties) = 0;
    virtual HRESULT SetProperties(DWORD size, const BYTE* properties) = 0;
};

struct IMemAllocator : IUnknown {
    // The allocator may settle on other values than requested, so buffer sizes must be taken from
    // actual.
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    // Blocks until a sample is free unless AM_GBF_NOWAIT is given; Decommit makes waiting calls
    // fail, which lets a streaming thread end.
    virtual HRESULT GetBuffer(IMediaSample** buffer, REFERENCE_TIME* startTime, REFERENCE_TIME* endTime,
                              DWORD flags) = 0;
    // Called by a sample when its last reference goes, not by the code that used the sample.
    virtual HRESULT ReleaseBuffer(IMediaSample* buffer) = 0;
};

struct IMemAllocatorCallbackTemp : IMemAllocator {
    virtual HRESULT SetNotify(IMemAllocatorNotifyCallbackTemp* notify) = 0;
    virtual HRESULT GetFreeCount(LONG* buffersFree) = 0;
};

struct IMemAllocatorNotifyCallbackTemp : IUnknown {
    virtual HRESULT NotifyRelease() = 0;
};

// The pull model: positions and lengths travel in a sample's times as byte counts times
// 10,000,000; Request adds no reference to the sample, which the caller keeps until
// WaitForNext hands it back.
struct IAsyncReader : IUnknown {
    virtual HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                     IMemAllocator** actual) = 0;
    // To read 4,096 bytes at position 65,536, the sample starts at 655,360,000,000 and stops at
    // 696,320,000,000, that is 69,632 times 10,000,000. user comes back unchanged from WaitForNext
    // to identify the request.
    virtual HRESULT Request(IMediaSample* sample, DWORD_PTR user) = 0;
    virtual HRESULT WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) = 0;
    virtual HRESULT SyncReadAligned(IMediaSample* sample) = 0;
    // Takes plain byte counts rather than scaled times, and needs neither a sample nor alignment.
    virtual HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) = 0;
    virtual HRESULT Length(LONGLONG* total, LONGLONG* available) = 0;
    // Makes outstanding requests return early, so WaitForNext must still be called to collect
    // their samples before EndFlush.
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
};
