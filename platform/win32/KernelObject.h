// Platform-internal base of every kernel object a HANDLE points at (threads, events, semaphores,
// files, file mappings ...). CloseHandle releases the object through its virtual Close, so that
// other families of the platform layer (files, mappings) plug their own objects in by deriving
// from KernelObject. Nothing above platform/ includes this header.
#pragma once

#include "platform/win32/Win32Types.h"

#include <cstdint>

namespace win32internal {

enum class KernelObjectKind : std::uint32_t {
    Thread = 1,
    Event = 2,
    Semaphore = 3,
    File = 4,
    FileMapping = 5,
    Other = 100,
};

class KernelObject {
public:
    explicit KernelObject(KernelObjectKind kind) : kind(kind) {}
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    KernelObjectKind Kind() const { return kind; }

    // Called by the wait functions with the process-wide wait lock held. IsSignalled tells
    // whether a wait on the object would end now; ConsumeSignal takes the signal where waiting
    // consumes it (an auto-reset event is reset, a semaphore's count drops by one).
    // Objects that are never signalled keep the defaults.
    virtual bool IsSignalled() { return false; }
    virtual void ConsumeSignal() {}
    bool TryAcquireSignal() {
        if (!IsSignalled()) {
            return false;
        }
        ConsumeSignal();
        return true;
    }

    // Called by CloseHandle; the default deletes the object. Returns false when the close fails.
    virtual bool Close() {
        delete this;
        return true;
    }

protected:
    virtual ~KernelObject() = default;

private:
    KernelObjectKind kind;
};

// The handle of an object, and the object behind a handle (null for null, INVALID_HANDLE_VALUE
// and pointers that are not registered live kernel objects: a stale handle is never followed).
inline HANDLE ToHandle(KernelObject* object) { return static_cast<HANDLE>(object); }
KernelObject* FromHandle(HANDLE handle);

// Wakes every waiter so that it tests its objects again; call it, without the wait lock held,
// after an object's signalled state has changed.
void NotifyWaiters();

// Registers / forgets a live object, so that FromHandle recognises it. KernelObject-derived
// objects made outside Win32System.cpp call RegisterKernelObject after construction and
// return the handle from ToHandle; CloseHandle unregisters before calling Close.
void RegisterKernelObject(KernelObject* object);
void UnregisterKernelObject(KernelObject* object);

}  // namespace win32internal
