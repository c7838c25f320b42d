// One buffer of a MemoryAllocator's pool as the published IMediaSample2 object: the buffer with
// its valid length, stream and media times, flags and an optional attached media type. A sample
// is handed out by GetBuffer with one reference and goes back to its allocator's free list when
// the last reference is released.
#pragma once

#include <atomic>

#include "platform/dshow/DShowInterfaces.h"

class AllocatorBase;

// MediaSample::flags: the published AM_SAMPLE_ bits, and one of our own for the media times.
constexpr DWORD SampleFlagMediaTimeValid = 0x20;
// The flags that IMediaSample2::SetProperties may set.
constexpr DWORD SampleFlagsSettable = AM_SAMPLE_SPLICEPOINT | AM_SAMPLE_PREROLL | AM_SAMPLE_DATADISCONTINUITY |
                                      AM_SAMPLE_TYPECHANGED | AM_SAMPLE_TIMEVALID | AM_SAMPLE_TIMEDISCONTINUITY |
                                      AM_SAMPLE_FLUSH_ON_PAUSE | AM_SAMPLE_STOPVALID;

class MediaSample : public IMediaSample2 {
public:
    // A sample over `size` bytes at `buffer` (not owned: the allocator's block), with no
    // reference yet, its actual length the whole buffer.
    MediaSample(AllocatorBase* allocator, BYTE* buffer, LONG size);
    MediaSample(const MediaSample&) = delete;
    MediaSample& operator=(const MediaSample&) = delete;

    // IUnknown: IID_IUnknown, IID_IMediaSample and IID_IMediaSample2 give this object.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // The last reference clears the flags and the media type and returns the sample to its
    // allocator, which may hand it out again at once: the count is always lowered interlocked.
    ULONG Release() override;

    // IMediaSample
    HRESULT GetPointer(BYTE** out) override;
    LONG GetSize() override { return bufferSize; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT IsSyncPoint() override { return (flags & AM_SAMPLE_SPLICEPOINT) ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(BOOL syncPoint) override { return SetFlag(AM_SAMPLE_SPLICEPOINT, syncPoint); }
    HRESULT IsPreroll() override { return (flags & AM_SAMPLE_PREROLL) ? S_OK : S_FALSE; }
    HRESULT SetPreroll(BOOL preroll) override { return SetFlag(AM_SAMPLE_PREROLL, preroll); }
    LONG GetActualDataLength() override { return actualLength; }
    // 0 to the buffer's size; above it VFW_E_BUFFER_OVERFLOW, below 0 E_INVALIDARG.
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** out) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override { return (flags & AM_SAMPLE_DATADISCONTINUITY) ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(BOOL discontinuity) override {
        return SetFlag(AM_SAMPLE_DATADISCONTINUITY, discontinuity);
    }
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) override;
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) override;

    // IMediaSample2: the leading `size` bytes of AM_SAMPLE2_PROPERTIES (at most its sizeof).
    HRESULT GetProperties(DWORD size, BYTE* properties) override;
    HRESULT SetProperties(DWORD size, const BYTE* properties) override;

    virtual ~MediaSample();

private:
    friend class AllocatorBase;
    friend class MemoryAllocator;

    HRESULT SetFlag(DWORD flag, BOOL on) {
        flags = on ? (flags | flag) : (flags & ~flag);
        return S_OK;
    }

    DWORD flags = 0;
    DWORD typeSpecificFlags = 0;
    BYTE* buffer;
    LONG actualLength;
    LONG bufferSize;
    AllocatorBase* allocator;     // not counted: the allocator outlives its samples
    MediaSample* next = nullptr;  // the allocator's free list
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    LONGLONG mediaStart = 0;
    LONGLONG mediaStop = 0;              // kept whole: a 32-bit offset would cut long media ranges
    AM_MEDIA_TYPE* mediaType = nullptr;  // task memory, owned (DestroyMediaType)
    DWORD streamId = 0;
    std::atomic<LONG> refCount{0};
};
