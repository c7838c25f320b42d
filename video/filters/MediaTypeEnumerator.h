// IEnumMediaTypes over the types a pin offers (PinBase::GetMediaType). It holds a reference on
// the pin (and so on its filter) and takes no lock: when the pin's type version changes, Next,
// Skip and Clone answer VFW_E_ENUM_OUT_OF_SYNC until Reset.
#pragma once

#include <atomic>

#include "platform/dshow/DShow.h"

class PinBase;

class MediaTypeEnumerator : public IEnumMediaTypes {
public:
    // The count starts at 1, owned by the creator.
    MediaTypeEnumerator(PinBase* pin, const MediaTypeEnumerator* source);
    ~MediaTypeEnumerator() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Every type handed out is a task-memory AM_MEDIA_TYPE with its format block; the caller
    // frees it with DestroyMediaType.
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** copy) override;

private:
    bool OutOfSync() const;

    int position = 0;
    PinBase* pin;  // counted
    LONG version = 0;
    std::atomic<LONG> refCount{1};
};
