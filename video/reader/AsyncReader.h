// A one-pin source filter that serves an AsyncByteStream to a graph through the pull model
// (IAsyncReader). Its output pin offers and accepts one media type, lends the downstream parser
// an allocator and turns the parser's sample requests into byte reads on the filter's AsyncIo.
// Positions travel inside the samples' times: a byte offset times 10,000,000.
#pragma once

#include <atomic>

#include "platform/dshow/DShow.h"
#include "video/com/MediaType.h"
#include "video/filters/FilterBase.h"
#include "video/filters/PinBase.h"
#include "video/reader/AsyncIo.h"

// The class identifier that the reader filter reports through IPersist::GetClassID.
extern const CLSID CLSID_AsyncReader;

// Sample times per byte.
constexpr LONGLONG ReaderUnitsPerByte = 10000000;

class AsyncReaderFilter;

// An owned critical section, deleted when its owner's members go (after the pin that uses it).
class OwnedCriticalSection {
public:
    OwnedCriticalSection() { InitializeCriticalSection(&section); }
    ~OwnedCriticalSection() { DeleteCriticalSection(&section); }
    OwnedCriticalSection(const OwnedCriticalSection&) = delete;
    OwnedCriticalSection& operator=(const OwnedCriticalSection&) = delete;
    CRITICAL_SECTION* Get() { return &section; }

private:
    CRITICAL_SECTION section;
};

class AsyncReaderPin : public IAsyncReader, public PinBase {
public:
    AsyncReaderPin(HRESULT* result, AsyncReaderFilter* reader, AsyncIo* io, CRITICAL_SECTION* lock);

    // IUnknown of every side: the pin's own, which counts through the filter.
    HRESULT QueryInterface(REFIID iid, void** object) override { return PinBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return PinBase::AddRef(); }
    ULONG Release() override { return PinBase::Release(); }
    // IID_IAsyncReader gives the reader side and records that the peer asked for it.
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IPin::Connect goes through the filter (AsyncReaderFilter::Connect).
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) override;

    // Pin behaviour: a connection holds only when the peer asked for IAsyncReader.
    HRESULT CheckConnect(IPin* peer) override;
    HRESULT CompleteConnect(IPin* peer) override;
    HRESULT BreakConnect() override;
    HRESULT GetMediaType(int position, MediaType* mediaType) override;
    HRESULT CheckMediaType(const AM_MEDIA_TYPE* mediaType) override;

    // IAsyncReader. A sample's range must start at 0 or later and inside the stream, must not end
    // before it starts, and its length must fit the sample (and 32 bits): E_INVALIDARG otherwise,
    // with nothing read and the sample untouched. A range that runs past the stream is cut at its
    // (alignment-rounded) end and the sample's stop time rewritten.
    HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                             IMemAllocator** actual) override;
    HRESULT Request(IMediaSample* sample, DWORD_PTR user) override;
    HRESULT WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) override;
    HRESULT SyncReadAligned(IMediaSample* sample) override;
    HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
    HRESULT Length(LONGLONG* total, LONGLONG* available) override;
    // Also IPin::BeginFlush and IPin::EndFlush.
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    // A new MemoryAllocator through its IMemAllocator (one reference).
    HRESULT InitAllocator(IMemAllocator** allocator);
    // The byte range and buffer of a sample (see above).
    HRESULT SampleRange(IMediaSample* sample, LONGLONG* position, LONG* length, BYTE** buffer);

    AsyncReaderFilter* reader;
    AsyncIo* io;
    std::atomic<BOOL> queriedForReader{FALSE};
};

class AsyncReaderFilter : public FilterBase {
public:
    // The stream is not owned and must outlive the filter.
    AsyncReaderFilter(const char* name, IUnknown* outer, AsyncByteStream* stream, HRESULT* result);
    ~AsyncReaderFilter() override;

    int GetPinCount() override { return 1; }
    PinBase* GetPin(int index) override;

    // The output pin's IPin::Connect.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType);

    const MediaType& ReaderType() const { return readerType; }

protected:
    friend class AsyncReaderPin;

    OwnedCriticalSection filterCriticalSection;
    AsyncIo io;
    AsyncReaderPin outputPin;
    MediaType readerType;  // empty (GUID_NULL major type) until the concrete filter sets it
};
