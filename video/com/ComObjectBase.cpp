/*
 * Counts references for one object and deletes it when the count falls back to zero. The count
 * starts at 0, so a new object has to be given a reference before anything releases it.
 */
#include "video/com/ComObjectBase.h"

std::atomic<LONG> g_LiveComObjectCount{0};

ComObjectBase::ComObjectBase(const char* name, IUnknown* outer)
    : inner(this), owner(outer != nullptr ? outer : &inner) {
    g_LiveComObjectCount.fetch_add(1);
}

ComObjectBase::~ComObjectBase() { g_LiveComObjectCount.fetch_sub(1); }

HRESULT ComObjectBase::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) {
        *object = static_cast<IUnknown*>(&inner);
        // The reference goes on the object's own count, not the owner's, because the pointer
        // handed out releases through that same side.
        NonDelegatingAddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ComObjectBase::NonDelegatingAddRef() {
    // fetch_add returns the old value, hence the + 1.
    const LONG count = refCount.fetch_add(1) + 1;
    return static_cast<ULONG>(count < 1 ? 1 : count);
}

ULONG ComObjectBase::NonDelegatingRelease() {
    const LONG count = refCount.fetch_sub(1) - 1;
    if (count == 0) {
        // A reference taken and dropped again while the destructor runs must not delete twice.
        refCount.store(1);
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count < 1 ? 1 : count);
}

HRESULT ReturnInterface(IUnknown* unknown, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = unknown;
    unknown->AddRef();
    return S_OK;
}
