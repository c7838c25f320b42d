/*
 * Walks a filter's pins by index and remembers the ones handed out, so that a walk can restart
 * after a change without repeats. `position`, `pinCount` and `version` form one snapshot and are
 * renewed together, by Reset or by Next when it finds the version changed. Only Reset also forgets
 * the pins handed out. Cloning copies the snapshot and the list, and needs a validity check
 * afterwards because a constructor cannot return a failure.
 */
#include "video/filters/PinEnumerator.h"

#include <new>

#include "video/com/ComObjectBase.h"
#include "video/filters/FilterBase.h"
#include "video/filters/PinBase.h"

PinEnumerator::PinEnumerator(FilterBase* filter, const PinEnumerator* source) : filter(filter) {
    filter->AddRef();
    if (source != nullptr) {
        position = source->position;
        pinCount = source->pinCount;
        version = source->version;
        valid = returned.AddTailList(source->returned);
    } else {
        version = filter->GetPinVersion();
        pinCount = filter->GetPinCount();
    }
}

PinEnumerator::~PinEnumerator() { filter->Release(); }

HRESULT PinEnumerator::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IEnumPins || iid == IID_IUnknown) return ReturnInterface(static_cast<IEnumPins*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PinEnumerator::AddRef() { return static_cast<ULONG>(refCount.fetch_add(1) + 1); }

ULONG PinEnumerator::Release() {
    const LONG count = refCount.fetch_sub(1) - 1;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

bool PinEnumerator::OutOfSync() const { return filter->GetPinVersion() != version; }

HRESULT PinEnumerator::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (pins == nullptr) return E_POINTER;
    if (fetched != nullptr) {
        *fetched = 0;
    } else if (count > 1) {
        return E_INVALIDARG;
    }
    if (OutOfSync()) {
        // Start again with the new pins; those handed out already stay in the list.
        version = filter->GetPinVersion();
        pinCount = filter->GetPinCount();
        position = 0;
    }
    // A count of 0 gives S_FALSE, but only after a stale snapshot has been renewed above.
    if (pinCount - position <= 0 || count == 0) return S_FALSE;
    ULONG given = 0;
    while (given < count && position < pinCount) {
        PinBase* pin = filter->GetPin(position);
        ++position;
        if (pin == nullptr) {
            // The pins changed under the enumerator: nothing of this call stays handed out.
            while (given > 0) {
                // Lowered first, so that it indexes the last filled entry: with two given, pins[1]
                // is undone and then pins[0]. `*fetched` is still 0 from the start of the call.
                --given;
                // The list holds PinBase pointers, and the IPin base may lie at another address,
                // so the pointer is cast back before the search.
                returned.Remove(returned.Find(static_cast<PinBase*>(pins[given])));
                pins[given]->Release();
                pins[given] = nullptr;
            }
            return VFW_E_ENUM_OUT_OF_SYNC;
        }
        // Matters after a restart: if A and B were handed out and the filter now lists C, A, B, a
        // call for two gives C alone and returns S_FALSE.
        if (returned.Find(pin) != nullptr) continue;
        // Recorded before it is handed out; a pin missing from the list could be given twice after
        // a restart.
        if (returned.AddTail(pin) == nullptr) {
            --position;  // handed out by a later call
            break;
        }
        pins[given] = static_cast<IPin*>(pin);
        pin->AddRef();
        ++given;
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT PinEnumerator::Skip(ULONG count) {
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    // All or nothing: with 3 of 5 pins passed, Skip(2) reaches the end with S_OK, while Skip(3)
    // gives S_FALSE and moves nothing. `position` does not pass `pinCount`, so the unsigned
    // difference cannot wrap.
    if (count > static_cast<ULONG>(pinCount - position)) return S_FALSE;
    position += static_cast<int>(count);
    return S_OK;
}

HRESULT PinEnumerator::Reset() {
    version = filter->GetPinVersion();
    pinCount = filter->GetPinCount();
    position = 0;
    // Unlike the restart in Next, this makes the earlier pins available again.
    returned.RemoveAll();
    return S_OK;
}

HRESULT PinEnumerator::Clone(IEnumPins** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    auto* clone = new (std::nothrow) PinEnumerator(filter, this);
    if (clone == nullptr) return E_OUTOFMEMORY;
    if (!clone->IsValid()) {
        // Drops the creator's count of 1, which deletes the clone and returns its filter
        // reference.
        clone->Release();
        return E_OUTOFMEMORY;
    }
    *copy = clone;
    return S_OK;
}
