// Media types: MediaType is the owning value form of AM_MEDIA_TYPE. It adds no field and no
// virtual function, so a MediaType is an AM_MEDIA_TYPE and can be handed to the graph as one.
// It owns its format block (task memory) and holds a reference on pUnk.
#pragma once

#include "platform/dshow/DShow.h"

class MediaType : public AM_MEDIA_TYPE {
public:
    // The default type: all zero except bFixedSizeSamples TRUE and lSampleSize 1.
    MediaType();
    // Deep copies; a copy whose format block cannot be had has none (cbFormat 0).
    MediaType(const MediaType& source);
    explicit MediaType(const AM_MEDIA_TYPE& source);
    ~MediaType();

    MediaType& operator=(const MediaType& source);
    MediaType& operator=(const AM_MEDIA_TYPE& source);

    // Replaces this type by a deep copy of source. The same object: S_OK, nothing changes. A
    // source with cbFormat but no block: E_INVALIDARG, nothing changes. No memory for the
    // block: E_OUTOFMEMORY (the type is left without a block).
    HRESULT Set(const AM_MEDIA_TYPE& source);
    HRESULT Assign(const AM_MEDIA_TYPE& source) { return Set(source); }

    // The major type or the format type is GUID_NULL.
    bool IsPartiallySpecified() const;
    // A major type or subtype of the partial type that is not GUID_NULL must be equal; a partial
    // format type of GUID_NULL matches any format, else format type, size and bytes must match.
    bool MatchesPartial(const AM_MEDIA_TYPE& partial) const;

    // Writes the default value into a structure the caller owns, freeing nothing.
    static void Reset(AM_MEDIA_TYPE& type);
};
static_assert(sizeof(MediaType) == sizeof(AM_MEDIA_TYPE));

// The same tests on any AM_MEDIA_TYPE (a type the graph hands in is not a MediaType object).
bool IsPartiallySpecifiedMediaType(const AM_MEDIA_TYPE& type);
bool MediaTypeMatchesPartial(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE& partial);

// Frees the contents of a type (the format block and the pUnk reference) and clears them.
void FreeMediaType(AM_MEDIA_TYPE& type);
// Copies every field of source into destination (whose old contents are not freed), the format
// block into a new task-memory block and the pUnk with a reference added. Null pointers:
// E_POINTER; cbFormat without a block: E_INVALIDARG with destination untouched; no memory:
// E_OUTOFMEMORY with destination holding no block (cbFormat 0) and no pUnk.
HRESULT DeepCopyMediaType(AM_MEDIA_TYPE* destination, const AM_MEDIA_TYPE* source);
// Frees the contents and the structure itself (task memory, as IEnumMediaTypes::Next hands
// them out); null does nothing.
void DestroyMediaType(AM_MEDIA_TYPE* type);
// A new task-memory AM_MEDIA_TYPE holding a deep copy, or null when that cannot be made.
AM_MEDIA_TYPE* CloneMediaType(const AM_MEDIA_TYPE* source);
