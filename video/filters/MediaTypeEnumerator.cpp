/*
 * Walks a pin's media types by index. No list is kept: Next asks the pin for the type at
 * `position` and hands the caller a task-memory copy, while Skip only moves the index. The index
 * means something only for the type version recorded beside it, so both are set together at
 * construction and in Reset, and a mismatch makes the index unusable until then.
 */
#include "video/filters/MediaTypeEnumerator.h"

#include <new>

#include "video/com/ComObjectBase.h"
#include "video/com/MediaType.h"
#include "video/filters/PinBase.h"

MediaTypeEnumerator::MediaTypeEnumerator(PinBase* pin, const MediaTypeEnumerator* source) : pin(pin) {
    pin->AddRef();
    if (source != nullptr) {
        position = source->position;
        // The source's version is copied, not read afresh from the pin, so a clone of an
        // enumerator that has just gone stale is stale too.
        version = source->version;
    } else {
        version = pin->GetMediaTypeVersion();
    }
}

MediaTypeEnumerator::~MediaTypeEnumerator() { pin->Release(); }

HRESULT MediaTypeEnumerator::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IEnumMediaTypes || iid == IID_IUnknown) {
        return ReturnInterface(static_cast<IEnumMediaTypes*>(this), object);
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MediaTypeEnumerator::AddRef() { return static_cast<ULONG>(refCount.fetch_add(1) + 1); }

ULONG MediaTypeEnumerator::Release() {
    const LONG count = refCount.fetch_sub(1) - 1;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

bool MediaTypeEnumerator::OutOfSync() const { return pin->GetMediaTypeVersion() != version; }

HRESULT MediaTypeEnumerator::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
    if (types == nullptr) return E_POINTER;
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    if (fetched != nullptr) {
        *fetched = 0;
    } else if (count > 1) {
        // Without `fetched` the caller could not learn how many of several entries were filled;
        // for a single one the return code tells.
        return E_INVALIDARG;
    }
    if (count == 0) return S_OK;
    ULONG given = 0;
    while (given < count) {
        MediaType type;
        if (pin->GetMediaType(position, &type) != S_OK) {
            // The failed lookup uses up its index as well. With two types, Next(3) from the start
            // gives types 0 and 1, fails at 2, leaves `position` at 3 and returns S_FALSE with 2
            // fetched.
            ++position;
            break;
        }
        // The whole 64-bit structure, sized by our declaration.
        auto* out = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        if (out == nullptr) break;  // the type stays for the next call
        ++position;
        // Moved whole: the format block and the pUnk reference now belong to the caller.
        *out = type;
        // Cleared so that the local no longer refers to what the caller now owns; otherwise two
        // structures would claim the same block and reference.
        type.cbFormat = 0;
        type.pbFormat = nullptr;
        type.pUnk = nullptr;
        types[given++] = out;
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT MediaTypeEnumerator::Skip(ULONG count) {
    if (count == 0) return S_OK;
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    position += static_cast<int>(count);
    MediaType type;
    // Tests the last type skipped, so landing exactly on the end succeeds: with three types,
    // Skip(3) from 0 looks up index 2 and gives S_OK, Skip(4) looks up 3 and gives S_FALSE. The
    // index has moved in both cases.
    return pin->GetMediaType(position - 1, &type) == S_OK ? S_OK : S_FALSE;
}

HRESULT MediaTypeEnumerator::Reset() {
    position = 0;
    version = pin->GetMediaTypeVersion();
    return S_OK;
}

HRESULT MediaTypeEnumerator::Clone(IEnumMediaTypes** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    auto* clone = new (std::nothrow) MediaTypeEnumerator(pin, this);
    if (clone == nullptr) return E_OUTOFMEMORY;
    *copy = clone;
    return S_OK;
}
