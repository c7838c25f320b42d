// The published allocator contract (IMemAllocator with IMemAllocatorCallbackTemp) over a pool of
// MediaSamples: properties, commit and decommit, GetBuffer that blocks until a sample is free or
// the allocator is decommitted, and the return of samples. A committed allocator holds one
// reference on itself until its decommit completes, which is when the last sample handed out
// comes back. The memory of the samples comes from the derived class (Alloc and Free).
#pragma once

#include "platform/dshow/DShowInterfaces.h"
#include "platform/win32/Win32System.h"
#include "video/allocator/MediaSample.h"
#include "video/com/ComObjectBase.h"

class AllocatorBase : public ComObjectBase, public IMemAllocatorCallbackTemp {
public:
    // `createSemaphore` makes the semaphore GetBuffer waits on; `releaseCallback` makes the object
    // answer IMemAllocatorCallbackTemp. A semaphore that cannot be made stores E_OUTOFMEMORY in
    // *result (when given).
    AllocatorBase(const char* name, IUnknown* outer, HRESULT* result, bool createSemaphore, bool releaseCallback);
    ~AllocatorBase() override;

    // IUnknown, answered by the owner.
    HRESULT QueryInterface(REFIID iid, void** object) override { return OwnerQueryInterface(iid, object); }
    ULONG AddRef() override { return OwnerAddRef(); }
    ULONG Release() override { return OwnerRelease(); }

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IMemAllocator (SetProperties is the derived class's).
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    // Hands out a free sample with one reference. None free: AM_GBF_NOWAIT gives VFW_E_TIMEOUT,
    // else the call waits until a sample is released or the allocator decommitted; not
    // committed: VFW_E_NOT_COMMITTED. Null out pointer: E_POINTER.
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* startTime, REFERENCE_TIME* endTime, DWORD flags) override;
    // Called by a sample whose last reference went. The notify callback runs after the lock is
    // left, with a reference of its own; the commit's reference is dropped last of all.
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

    // IMemAllocatorCallbackTemp
    HRESULT SetNotify(IMemAllocatorNotifyCallbackTemp* notify) override;
    HRESULT GetFreeCount(LONG* buffersFree) override;

protected:
    // Gives up the buffers when a decommit completes (under the lock).
    virtual void Free() = 0;
    // Creates the buffers at commit (under the lock).
    virtual HRESULT Alloc() = 0;

    CRITICAL_SECTION allocatorLock;
    MediaSample* freeList = nullptr;  // intrusive through MediaSample::next, last returned first
    LONG freeCount = 0;
    HANDLE bufferSemaphore = nullptr;
    LONG waitingCount = 0;
    LONG bufferCount = 0;
    LONG allocatedCount = 0;
    LONG bufferSize = 0;
    LONG alignment = 0;
    LONG prefix = 0;
    BOOL changed = FALSE;
    BOOL committed = FALSE;
    BOOL decommitPending = FALSE;
    IMemAllocatorNotifyCallbackTemp* notify = nullptr;  // counted
    BOOL releaseCallback = FALSE;

    void PushFree(MediaSample* sample);
    MediaSample* PopFree();

private:
    // Under the lock: wakes every caller blocked in GetBuffer.
    void WakeWaiters();
};
