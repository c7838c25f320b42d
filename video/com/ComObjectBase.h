// The reference-counted base of every media-filter object (filters, pins, allocators).
//
// An object has a non-delegating IUnknown (its own count and its own QueryInterface) and an
// owner: the outer unknown it was created inside, or its own non-delegating side when it stands
// alone. Every further COM interface of a derived class answers its three IUnknown methods
// through OwnerQueryInterface, OwnerAddRef and OwnerRelease, so an object without an outer
// unknown has one identity and one count for all its interfaces, and an aggregated one is
// counted by its outer object.
#pragma once

#include <atomic>

#include "platform/win32/Win32Types.h"

// Live ComObjectBase objects in the process: raised by every construction, lowered by every
// destruction. Leak tests compare it before and after.
extern std::atomic<LONG> g_LiveComObjectCount;

class ComObjectBase {
public:
    // The name is for diagnostics only and is not kept; outer may be null.
    ComObjectBase(const char* name, IUnknown* outer);
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

    // IID_IUnknown gives the non-delegating side with a reference added; anything else
    // E_NOINTERFACE (derived classes test their own interfaces first, then call this).
    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** object);
    // Returns the new count, never less than 1.
    virtual ULONG NonDelegatingAddRef();
    // At 0 the object deletes itself and 0 is returned; otherwise the count (at least 1).
    virtual ULONG NonDelegatingRelease();
    virtual ~ComObjectBase();

    // The IUnknown that calls the three NonDelegating operations above.
    IUnknown* GetNonDelegatingUnknown() { return &inner; }
    IUnknown* GetOwner() const { return owner; }
    // The current count of the non-delegating side (for tests and diagnostics).
    LONG GetReferenceCount() const { return refCount.load(); }

protected:
    HRESULT OwnerQueryInterface(REFIID iid, void** object) { return owner->QueryInterface(iid, object); }
    ULONG OwnerAddRef() { return owner->AddRef(); }
    ULONG OwnerRelease() { return owner->Release(); }

private:
    // The non-delegating side as a real IUnknown, forwarding to the object's operations.
    struct InnerUnknown final : IUnknown {
        explicit InnerUnknown(ComObjectBase* object) : object(object) {}
        HRESULT QueryInterface(REFIID iid, void** out) override {
            return object->NonDelegatingQueryInterface(iid, out);
        }
        ULONG AddRef() override { return object->NonDelegatingAddRef(); }
        ULONG Release() override { return object->NonDelegatingRelease(); }
        ComObjectBase* object;
    };

    InnerUnknown inner;
    IUnknown* owner;
    std::atomic<LONG> refCount{0};
};

// Hands out an interface: null out pointer E_POINTER; else stores it, adds a reference through
// it and returns S_OK. Pass the interface pointer of the wanted type (static_cast<IPin*>(this)):
// every interface derives from IUnknown alone, so its IUnknown address is its own.
HRESULT ReturnInterface(IUnknown* unknown, void** object);
