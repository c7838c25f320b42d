/*
 * Carries a buffer's metadata through one trip from the allocator to its users and back. The flags
 * decide which of the stored times count, and the type-changed flag is kept in step with the
 * attached media type, so the setters change value and flag together. GetProperties and
 * SetProperties move the same state in bulk through a structure that callers may give only in
 * part. The last Release clears the flags and type and then passes the sample to ReleaseBuffer.
 * The sample has no lock of its own; only the reference count is atomic.
 */
#include "video/allocator/MediaSample.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "video/allocator/AllocatorBase.h"
#include "video/com/MediaType.h"

namespace {

// The number of leading bytes of AM_SAMPLE2_PROPERTIES that must be given for a field to count.
#define SAMPLE_FIELD_END(field) \
    static_cast<DWORD>(offsetof(AM_SAMPLE2_PROPERTIES, field) + sizeof(AM_SAMPLE2_PROPERTIES::field))
// Each constant is the offset just past its field. With the published layout dwSampleFlags ends at
// byte 12, lActual at 16, tStart at 24 and tStop at 32, so a caller giving 16 bytes sets the flags
// and length but no times.
constexpr DWORD EndOfCbData = SAMPLE_FIELD_END(cbData);
constexpr DWORD EndOfTypeSpecificFlags = SAMPLE_FIELD_END(dwTypeSpecificFlags);
constexpr DWORD EndOfSampleFlags = SAMPLE_FIELD_END(dwSampleFlags);
constexpr DWORD EndOfActual = SAMPLE_FIELD_END(lActual);
constexpr DWORD EndOfStart = SAMPLE_FIELD_END(tStart);
constexpr DWORD EndOfStop = SAMPLE_FIELD_END(tStop);
constexpr DWORD EndOfStreamId = SAMPLE_FIELD_END(dwStreamId);
constexpr DWORD EndOfMediaType = SAMPLE_FIELD_END(pMediaType);
constexpr DWORD EndOfBuffer = SAMPLE_FIELD_END(pbBuffer);
constexpr DWORD EndOfBufferSize = SAMPLE_FIELD_END(cbBuffer);
#undef SAMPLE_FIELD_END

}  // namespace

MediaSample::MediaSample(AllocatorBase* allocator, BYTE* buffer, LONG size)
    : buffer(buffer), actualLength(size), bufferSize(size), allocator(allocator) {}

// Frees a type still attached; the buffer belongs to the allocator's block and is left alone.
MediaSample::~MediaSample() { DestroyMediaType(mediaType); }

HRESULT MediaSample::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IMediaSample || iid == IID_IMediaSample2) {
        *object = static_cast<IMediaSample2*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// fetch_add gives the count before the change, hence the + 1 for the new one.
ULONG MediaSample::AddRef() { return static_cast<ULONG>(refCount.fetch_add(1) + 1); }

ULONG MediaSample::Release() {
    const LONG left = refCount.fetch_sub(1) - 1;
    if (left != 0) {
        return static_cast<ULONG>(left);
    }
    // Clearing the flags is enough to make the old times read as not set. The valid length and the
    // buffer's contents are not reset, so the next holder sees the previous ones until it writes
    // its own.
    SetMediaType(nullptr);
    flags = 0;
    typeSpecificFlags = 0;
    streamId = 0;
    // The allocator may hand this sample out (or delete it) at once: nothing after this line
    // may touch the sample.
    static_cast<IMemAllocator*>(allocator)->ReleaseBuffer(this);
    return 0;
}

HRESULT MediaSample::GetPointer(BYTE** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = buffer;
    return S_OK;
}

HRESULT MediaSample::GetTime(REFERENCE_TIME* startOut, REFERENCE_TIME* stopOut) {
    if (!startOut || !stopOut) {
        return E_POINTER;
    }
    // Tested before the start-only case, because a sample with both times normally has both flags
    // set.
    if (flags & AM_SAMPLE_STOPVALID) {
        *startOut = start;
        *stopOut = stop;
        return S_OK;
    }
    if (flags & AM_SAMPLE_TIMEVALID) {
        *startOut = start;
        *stopOut = start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    return VFW_E_SAMPLE_TIME_NOT_SET;
}

HRESULT MediaSample::SetTime(REFERENCE_TIME* startIn, REFERENCE_TIME* stopIn) {
    // A null start clears both times whatever stopIn holds; a start alone also clears the stop
    // flag, so a stop from an earlier call cannot be read with the new start.
    if (!startIn) {
        flags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
        return S_OK;
    }
    start = *startIn;
    if (stopIn) {
        stop = *stopIn;
        flags |= AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID;
    } else {
        flags = (flags | AM_SAMPLE_TIMEVALID) & ~AM_SAMPLE_STOPVALID;
    }
    return S_OK;
}

HRESULT MediaSample::SetActualDataLength(LONG length) {
    if (length < 0) {
        return E_INVALIDARG;
    }
    if (length > bufferSize) {
        return VFW_E_BUFFER_OVERFLOW;
    }
    actualLength = length;
    return S_OK;
}

// The caller gets a copy of its own to free, which stays valid after the sample is released. No
// attached type is S_FALSE with a null pointer, not an error.
HRESULT MediaSample::GetMediaType(AM_MEDIA_TYPE** out) {
    if (!out) {
        return E_POINTER;
    }
    if (!mediaType) {
        *out = nullptr;
        return S_FALSE;
    }
    *out = CloneMediaType(mediaType);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT MediaSample::SetMediaType(AM_MEDIA_TYPE* type) {
    // The old type goes before the copy is made, so running out of memory leaves the sample with
    // no type and the flag clear.
    DestroyMediaType(mediaType);
    mediaType = nullptr;
    if (!type) {
        flags &= ~AM_SAMPLE_TYPECHANGED;
        return S_OK;
    }
    mediaType = CloneMediaType(type);
    if (!mediaType) {
        flags &= ~AM_SAMPLE_TYPECHANGED;
        return E_OUTOFMEMORY;
    }
    flags |= AM_SAMPLE_TYPECHANGED;
    return S_OK;
}

HRESULT MediaSample::GetMediaTime(LONGLONG* startOut, LONGLONG* stopOut) {
    if (!startOut || !stopOut) {
        return E_POINTER;
    }
    if (!(flags & SampleFlagMediaTimeValid)) {
        return VFW_E_MEDIA_TIME_NOT_SET;
    }
    *startOut = mediaStart;
    *stopOut = mediaStop;
    return S_OK;
}

// Unlike SetTime, a start needs a stop here: one flag covers both media times, so a half-set pair
// could not be expressed.
HRESULT MediaSample::SetMediaTime(LONGLONG* startIn, LONGLONG* stopIn) {
    if (!startIn) {
        flags &= ~SampleFlagMediaTimeValid;
        return S_OK;
    }
    if (!stopIn) {
        return E_POINTER;
    }
    mediaStart = *startIn;
    mediaStop = *stopIn;
    flags |= SampleFlagMediaTimeValid;
    return S_OK;
}

HRESULT MediaSample::GetProperties(DWORD size, BYTE* out) {
    if (size == 0) {
        return S_OK;
    }
    if (!out) {
        return E_POINTER;
    }
    AM_SAMPLE2_PROPERTIES properties{};
    // The copy is cut to the caller's size and cbData says how much was written: a size of 16
    // yields the fields up to lActual, and a size above the structure is lowered to its sizeof.
    properties.cbData = std::min<DWORD>(size, sizeof properties);
    properties.dwTypeSpecificFlags = typeSpecificFlags;
    // The media-time bit is private to this class. SetProperties refuses it, so leaving it in
    // would make properties read here fail when handed back.
    properties.dwSampleFlags = flags & ~SampleFlagMediaTimeValid;
    properties.lActual = actualLength;
    properties.tStart = start;
    properties.tStop = stop;
    properties.dwStreamId = streamId;
    properties.pMediaType = mediaType;  // the attached type itself, as the published contract says
    properties.pbBuffer = buffer;
    properties.cbBuffer = bufferSize;
    std::memcpy(out, &properties, properties.cbData);
    return S_OK;
}

HRESULT MediaSample::SetProperties(DWORD size, const BYTE* in) {
    // Too short even for cbData, so nothing is given and nothing changes; this comes before the
    // null check.
    if (size < EndOfCbData) {
        return S_OK;
    }
    if (!in) {
        return E_POINTER;
    }
    // Only the leading n bytes are read; the rest of the local copy stays zero.
    AM_SAMPLE2_PROPERTIES properties{};
    std::memcpy(&properties, in, EndOfCbData);
    if (properties.cbData > sizeof properties) {
        return E_INVALIDARG;
    }
    // The smaller of the two sizes wins: a size of 48 with cbData 16 gives n = 16, and the fields
    // after lActual count as not given.
    const DWORD n = std::min<DWORD>(size, properties.cbData);
    std::memcpy(&properties, in, n);

    // Every check first, so that a refused call changes nothing.
    if (n >= EndOfSampleFlags) {
        if ((properties.dwSampleFlags & ~SampleFlagsSettable) != 0) {
            return E_INVALIDARG;
        }
        // Turning the time flag on for a sample without times requires both times in the same
        // call. A sample already timed may repeat the flag in a short structure and keeps its old
        // times.
        if ((properties.dwSampleFlags & AM_SAMPLE_TIMEVALID) && !(flags & AM_SAMPLE_TIMEVALID) && n < EndOfStop) {
            return E_INVALIDARG;
        }
    }
    if (n >= EndOfActual && (properties.lActual < 0 || properties.lActual > bufferSize)) {
        return E_INVALIDARG;
    }
    // The buffer cannot be replaced: null means not given, and otherwise only the sample's own
    // pointer is accepted. The size below follows the same rule, with 0 for not given.
    if (n >= EndOfBuffer && properties.pbBuffer && properties.pbBuffer != buffer) {
        return E_INVALIDARG;
    }
    if (n >= EndOfBufferSize && properties.cbBuffer != 0 &&
        (properties.cbBuffer != bufferSize || properties.cbBuffer < properties.lActual)) {
        return E_INVALIDARG;
    }
    AM_MEDIA_TYPE* newType = nullptr;
    const bool typeGiven =
        n >= EndOfMediaType && n >= EndOfSampleFlags && (properties.dwSampleFlags & AM_SAMPLE_TYPECHANGED) != 0;
    if (typeGiven) {
        if (!properties.pMediaType) {
            return E_POINTER;
        }
        // Copied last among the checks, since no later step can fail and leak the copy. Copying
        // before the old type is destroyed also lets a caller pass back the attached type it got
        // from GetProperties.
        newType = CloneMediaType(properties.pMediaType);
        if (!newType) {
            return E_OUTOFMEMORY;
        }
    }

    if (n >= EndOfStreamId) {
        streamId = properties.dwStreamId;
    }
    if (n >= EndOfSampleFlags) {
        // The private media-time bit survives because callers can neither see nor set it here.
        flags = (flags & SampleFlagMediaTimeValid) | properties.dwSampleFlags;
        typeSpecificFlags = properties.dwTypeSpecificFlags;
    } else if (n >= EndOfTypeSpecificFlags) {
        typeSpecificFlags = properties.dwTypeSpecificFlags;
    }
    if (n >= EndOfActual) {
        actualLength = properties.lActual;
    }
    if (n >= EndOfStop) {
        stop = properties.tStop;
    }
    if (n >= EndOfStart) {
        start = properties.tStart;
    }
    if (typeGiven) {
        DestroyMediaType(mediaType);
        mediaType = newType;
    }
    // The flag follows the type actually attached, whatever the caller passed: a type left from
    // before turns it back on, and a flag given without room for pMediaType is dropped when no
    // type is attached.
    flags = mediaType ? (flags | AM_SAMPLE_TYPECHANGED) : (flags & ~AM_SAMPLE_TYPECHANGED);
    return S_OK;
}
