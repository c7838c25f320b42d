// IEnumPins over a filter's pins. It holds a reference on the filter and takes no lock: a
// change of the filter's pins shows as a new pin version, on which Next starts again from the
// first pin without handing out a pin twice, and Skip and Clone answer VFW_E_ENUM_OUT_OF_SYNC.
#pragma once

#include <atomic>

#include "platform/dshow/DShow.h"
#include "video/com/PointerList.h"

class FilterBase;
class PinBase;

class PinEnumerator : public IEnumPins {
public:
    // A fresh enumerator (source null) or a copy of source's position and of the pins it has
    // handed out. The count starts at 1, owned by the creator.
    PinEnumerator(FilterBase* filter, const PinEnumerator* source);
    ~PinEnumerator() override;
    // False when the copy of the handed-out list could not be made.
    bool IsValid() const { return valid; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumPins** copy) override;

private:
    bool OutOfSync() const;

    int position = 0;
    int pinCount = 0;
    FilterBase* filter;  // counted
    LONG version = 0;
    std::atomic<LONG> refCount{1};
    PointerListOf<PinBase> returned;  // handed out since the last Reset
    bool valid = true;
};
