/*
 * Deep-copies, compares and frees AM_MEDIA_TYPE structures; the class members are thin wrappers
 * over free functions that also accept plain structures. Assignment goes through Set, which frees
 * the old contents before DeepCopyMediaType overwrites them, since the copy itself frees nothing.
 * CloneMediaType and DestroyMediaType form a pair for structures that themselves live in task
 * memory.
 */
#include "video/com/MediaType.h"

#include <cstring>

MediaType::MediaType() : AM_MEDIA_TYPE{} { Reset(*this); }

// The default constructor runs first so that Set, which frees the old contents, finds null
// pointers there.
MediaType::MediaType(const MediaType& source) : MediaType() { Set(source); }

MediaType::MediaType(const AM_MEDIA_TYPE& source) : MediaType() { Set(source); }

MediaType::~MediaType() { FreeMediaType(*this); }

MediaType& MediaType::operator=(const MediaType& source) {
    Set(source);
    return *this;
}

MediaType& MediaType::operator=(const AM_MEDIA_TYPE& source) {
    Set(source);
    return *this;
}

HRESULT MediaType::Set(const AM_MEDIA_TYPE& source) {
    // Freeing first would destroy the very block that is about to be copied.
    if (&source == static_cast<const AM_MEDIA_TYPE*>(this)) return S_OK;
    if (source.cbFormat != 0 && source.pbFormat == nullptr) return E_INVALIDARG;
    FreeMediaType(*this);
    // The null and missing-block cases are excluded by now, so the one failure left is the
    // allocation.
    return DeepCopyMediaType(this, &source) == S_OK ? S_OK : E_OUTOFMEMORY;
}

bool MediaType::IsPartiallySpecified() const { return IsPartiallySpecifiedMediaType(*this); }

bool MediaType::MatchesPartial(const AM_MEDIA_TYPE& partial) const { return MediaTypeMatchesPartial(*this, partial); }

bool IsPartiallySpecifiedMediaType(const AM_MEDIA_TYPE& type) {
    return type.majortype == GUID_NULL || type.formattype == GUID_NULL;
}

bool MediaTypeMatchesPartial(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE& partial) {
    if (partial.majortype != GUID_NULL && partial.majortype != type.majortype) return false;
    if (partial.subtype != GUID_NULL && partial.subtype != type.subtype) return false;
    // Size and bytes are not compared here, so a partial type that sets just its major type
    // matches whatever the format block holds.
    if (partial.formattype == GUID_NULL) return true;
    // Sizes are known to be equal after this line, which lets the memcmp below use one length for
    // both blocks.
    if (partial.formattype != type.formattype || partial.cbFormat != type.cbFormat) return false;
    if (type.cbFormat == 0) return true;
    // A size without a block on either side matches only when both lack it.
    if (partial.pbFormat == nullptr || type.pbFormat == nullptr) return partial.pbFormat == type.pbFormat;
    return std::memcmp(partial.pbFormat, type.pbFormat, type.cbFormat) == 0;
}

void MediaType::Reset(AM_MEDIA_TYPE& type) {
    type = AM_MEDIA_TYPE{};
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = 1;
}

void FreeMediaType(AM_MEDIA_TYPE& type) {
    // The block is freed whenever there is one, also one that came with a size of 0.
    if (type.pbFormat != nullptr) CoTaskMemFree(type.pbFormat);
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk != nullptr) {
        IUnknown* unknown = type.pUnk;
        // Cleared before the Release, so that code run by it cannot find a reference already given
        // up.
        type.pUnk = nullptr;
        unknown->Release();
    }
}

HRESULT DeepCopyMediaType(AM_MEDIA_TYPE* destination, const AM_MEDIA_TYPE* source) {
    if (destination == nullptr || source == nullptr) return E_POINTER;
    if (source->cbFormat != 0 && source->pbFormat == nullptr) return E_INVALIDARG;
    *destination = *source;
    // The assignment has just copied the source's own pointers. They are cleared so that a failed
    // allocation does not leave destination pointing at a block and an object it does not own.
    destination->cbFormat = 0;
    destination->pbFormat = nullptr;
    destination->pUnk = nullptr;
    if (source->cbFormat != 0) {
        auto* block = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (block == nullptr) return E_OUTOFMEMORY;
        std::memcpy(block, source->pbFormat, source->cbFormat);
        destination->cbFormat = source->cbFormat;
        destination->pbFormat = block;
    }
    if (source->pUnk != nullptr) {
        source->pUnk->AddRef();
        destination->pUnk = source->pUnk;
    }
    return S_OK;
}

void DestroyMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) return;
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

AM_MEDIA_TYPE* CloneMediaType(const AM_MEDIA_TYPE* source) {
    if (source == nullptr) return nullptr;
    // The whole 64-bit structure: its size comes from our declaration, not from a fixed count.
    auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (copy == nullptr) return nullptr;
    if (DeepCopyMediaType(copy, source) != S_OK) {
        // Only the raw structure is freed: after E_INVALIDARG it is still uninitialised, and
        // DestroyMediaType would follow stray pointers.
        CoTaskMemFree(copy);
        return nullptr;
    }
    return copy;
}
