/*
 * Presents a byte stream as a DirectShow source filter with one output pin, from which a parser
 * pulls data. The filter holds the request queue and the pin; the pin turns sample times into byte
 * ranges and leaves reading, waiting and flushing to the queue. During a connection
 * queriedForReader records whether the peer asked for IAsyncReader, and CompleteConnect decides by
 * it. RequestAllocator settles on buffers that meet the stream's alignment, which the sample-based
 * reads then depend on.
 */
#include "video/reader/AsyncReader.h"

#include <cstdint>
#include <new>

#include "video/allocator/MemoryAllocator.h"
#include "video/com/AutoLock.h"

const CLSID CLSID_AsyncReader = {0xC553F2C0, 0x1529, 0x11D0, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};

namespace {

// The filter's lock, for the base class that is built before the member holding it: the
// section is the holder's first and only member, so the two addresses are one.
CRITICAL_SECTION* LockOf(OwnedCriticalSection* holder) { return reinterpret_cast<CRITICAL_SECTION*>(holder); }

// An alignment of 0 is none at all: it never counts as a multiple.
bool IsMultipleOf(LONG value, LONG alignment) { return value > 0 && alignment > 0 && value % alignment == 0; }

}  // namespace

// ---- the filter --------------------------------------------------------------------------

AsyncReaderFilter::AsyncReaderFilter(const char* name, IUnknown* outer, AsyncByteStream* stream, HRESULT* result)
    : FilterBase(name, outer, LockOf(&filterCriticalSection), CLSID_AsyncReader),
      io(stream),
      outputPin(result, this, &io, filterCriticalSection.Get()) {}

AsyncReaderFilter::~AsyncReaderFilter() = default;  // the type, the pin, the queue, then the lock

PinBase* AsyncReaderFilter::GetPin(int index) { return index == 0 ? &outputPin : nullptr; }

HRESULT AsyncReaderFilter::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) {
    // The base version is named explicitly: the pin's own Connect forwards to this method, so an
    // ordinary call would recurse for ever.
    return outputPin.PinBase::Connect(receivePin, mediaType);
}

// ---- the pin: connection -------------------------------------------------------------------

AsyncReaderPin::AsyncReaderPin(HRESULT* result, AsyncReaderFilter* reader, AsyncIo* io, CRITICAL_SECTION* lock)
    : PinBase("AsyncReaderPin", reader, lock, result, u"Output", PINDIR_OUTPUT), reader(reader), io(io) {}

HRESULT AsyncReaderPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (iid == IID_IAsyncReader) {
        queriedForReader = TRUE;
        return ReturnInterface(static_cast<IAsyncReader*>(this), object);
    }
    return PinBase::NonDelegatingQueryInterface(iid, object);
}

HRESULT AsyncReaderPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) {
    return reader->Connect(receivePin, mediaType);
}

HRESULT AsyncReaderPin::CheckConnect(IPin* peer) {
    // Clears what an earlier attempt left behind, so that only a query made since this check
    // counts in CompleteConnect.
    queriedForReader = FALSE;
    return PinBase::CheckConnect(peer);
}

HRESULT AsyncReaderPin::CompleteConnect(IPin* peer) {
    // A parser that never asked for IAsyncReader cannot pull from this pin.
    return queriedForReader ? S_OK : VFW_E_NO_TRANSPORT;
}

HRESULT AsyncReaderPin::BreakConnect() {
    queriedForReader = FALSE;
    return S_OK;
}

HRESULT AsyncReaderPin::GetMediaType(int position, MediaType* mediaType) {
    if (position < 0) {
        return E_INVALIDARG;
    }
    // Tested before the pointer, so position 1 with a null mediaType still ends the enumeration.
    // VFW_S_NO_MORE_ITEMS is a success code, which callers must tell apart from S_OK.
    if (position > 0) {
        return VFW_S_NO_MORE_ITEMS;
    }
    if (!mediaType) {
        return E_POINTER;
    }
    if (!reader) {
        return E_UNEXPECTED;
    }
    const HRESULT copied = mediaType->Set(reader->readerType);
    return FAILED(copied) ? copied : S_OK;
}

HRESULT AsyncReaderPin::CheckMediaType(const AM_MEDIA_TYPE* mediaType) {
    if (!mediaType) {
        return E_POINTER;
    }
    AutoLock lock(pinLock);
    const MediaType& offered = reader->readerType;
    // An offered subtype of GUID_NULL accepts any subtype of the same major type. A refusal is
    // S_FALSE, also a success code, so callers must compare with S_OK.
    if (mediaType->majortype == offered.majortype &&
        (mediaType->subtype == offered.subtype || offered.subtype == GUID_NULL)) {
        return S_OK;
    }
    return S_FALSE;
}

// ---- the pin: allocator --------------------------------------------------------------------

HRESULT AsyncReaderPin::InitAllocator(IMemAllocator** allocator) {
    if (!allocator) {
        return E_POINTER;
    }
    *allocator = nullptr;
    HRESULT result = S_OK;
    MemoryAllocator* object = new (std::nothrow) MemoryAllocator(nullptr, nullptr, &result);
    if (!object) {
        return E_OUTOFMEMORY;
    }
    if (FAILED(result)) {
        delete object;
        return result;
    }
    // The query supplies the reference the caller receives. Until it succeeds none has been handed
    // out, so the failure paths delete the object directly.
    if (FAILED(object->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(allocator)))) {
        delete object;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT AsyncReaderPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                         IMemAllocator** actual) {
    if (!preferred || !properties || !actual) {
        return E_POINTER;
    }
    *actual = nullptr;
    LONG streamAlignment = 1;
    io->Alignment(&streamAlignment);
    // Works on a copy, so the caller's properties stay as they were even when the alignment is
    // raised.
    ALLOCATOR_PROPERTIES request = *properties;
    // With a stream alignment of 512, a request for 0 or 1 becomes 512, while 1024 is a multiple
    // and is kept.
    if (!IsMultipleOf(request.cbAlign, streamAlignment)) {
        request.cbAlign = streamAlignment;
    }
    ALLOCATOR_PROPERTIES granted{};
    HRESULT result = preferred->SetProperties(&request, &granted);
    // An allocator may grant something other than what was asked, so the granted alignment
    // decides. If it does not fit, the preferred allocator is passed over and the pin tries one of
    // its own.
    if (SUCCEEDED(result) && IsMultipleOf(granted.cbAlign, streamAlignment)) {
        preferred->AddRef();
        *actual = preferred;
        return S_OK;
    }
    IMemAllocator* own = nullptr;
    result = InitAllocator(&own);
    if (FAILED(result)) {
        return result;
    }
    result = own->SetProperties(&request, &granted);
    if (SUCCEEDED(result) && IsMultipleOf(granted.cbAlign, streamAlignment)) {
        *actual = own;  // with the reference from its creation
        return S_OK;
    }
    own->Release();
    // SetProperties can succeed with an alignment that does not fit; that case needs a failure
    // code of its own.
    return SUCCEEDED(result) ? VFW_E_BADALIGN : result;
}

// ---- the pin: reads ------------------------------------------------------------------------

HRESULT AsyncReaderPin::SampleRange(IMediaSample* sample, LONGLONG* position, LONG* length, BYTE** buffer) {
    if (!sample) {
        return E_POINTER;
    }
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    HRESULT result = sample->GetTime(&start, &stop);
    if (FAILED(result)) {
        return result;
    }
    // Every check comes before anything is read or written back into the sample.
    if (start < 0 || stop < start) {
        return E_INVALIDARG;
    }
    // Sample times carry byte offsets multiplied by ReaderUnitsPerByte, so dividing gives the
    // position, and the difference of the two times gives the length.
    const LONGLONG at = start / ReaderUnitsPerByte;
    LONGLONG bytes = (stop - start) / ReaderUnitsPerByte;
    // The first limit keeps the cast to LONG below exact; the second keeps the read within the
    // sample's buffer.
    if (bytes > 0x7FFFFFFF || bytes > sample->GetSize()) {
        return E_INVALIDARG;
    }
    LONGLONG total = 0;
    io->Length(&total, nullptr);
    // A start exactly at the end is let through, and since rounded is never below total, the
    // shortened length below cannot become negative.
    if (at > total) {
        return E_INVALIDARG;
    }
    if (at + bytes > total) {
        LONG alignment = 1;
        io->Alignment(&alignment);
        // The end is rounded up so that a shortened length stays aligned. With a total of 1000 and
        // an alignment of 512, rounded is 1024; a read of 1024 bytes at 512 is cut to 512. Cutting
        // at 1000 would leave 488, which the queue refuses as misaligned.
        const LONGLONG rounded = (total + alignment - 1) / alignment * alignment;
        if (at + bytes > rounded) {
            bytes = rounded - at;
            REFERENCE_TIME shortened = rounded * ReaderUnitsPerByte;
            // The new stop time is written back so that the sample describes the range really
            // requested.
            sample->SetTime(&start, &shortened);
        }
    }
    result = sample->GetPointer(buffer);
    if (FAILED(result)) {
        return result;
    }
    *position = at;
    *length = static_cast<LONG>(bytes);
    return S_OK;
}

HRESULT AsyncReaderPin::Request(IMediaSample* sample, DWORD_PTR user) {
    LONGLONG position = 0;
    LONG length = 0;
    BYTE* buffer = nullptr;
    const HRESULT result = SampleRange(sample, &position, &length, &buffer);
    if (FAILED(result)) {
        return result;
    }
    // The sample travels as the request's context and comes back from WaitForNext. The queue takes
    // no reference, so the caller must keep it alive until then.
    return io->Request(position, length, TRUE, buffer, sample, user);
}

HRESULT AsyncReaderPin::WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) {
    if (!sample || !user) {
        return E_POINTER;
    }
    LONG bytes = 0;
    IMediaSample* context = nullptr;
    const HRESULT result = io->WaitForNext(timeout, &context, user, &bytes);
    // On a timeout with nothing collected context is null. A request that failed or was flushed
    // returns its sample with the data length unchanged.
    if (SUCCEEDED(result) && context) {
        context->SetActualDataLength(bytes);
    }
    *sample = context;
    return result;
}

HRESULT AsyncReaderPin::SyncReadAligned(IMediaSample* sample) {
    LONGLONG position = 0;
    LONG length = 0;
    BYTE* buffer = nullptr;
    HRESULT result = SampleRange(sample, &position, &length, &buffer);
    if (FAILED(result)) {
        return result;
    }
    LONG bytes = 0;
    // The sample goes along so that a break in the stream can be marked on it. If the argument
    // checks fail bytes is 0, and the sample is then set to hold no data.
    result = io->SyncReadAligned(position, length, buffer, &bytes, sample);
    sample->SetActualDataLength(bytes);
    return result;
}

HRESULT AsyncReaderPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
    // Position and length are plain bytes here, not scaled sample times, so SampleRange is not
    // involved.
    return io->SyncRead(position, length, buffer);
}

HRESULT AsyncReaderPin::Length(LONGLONG* total, LONGLONG* available) { return io->Length(total, available); }

HRESULT AsyncReaderPin::BeginFlush() { return io->BeginFlush(); }

HRESULT AsyncReaderPin::EndFlush() { return io->EndFlush(); }
