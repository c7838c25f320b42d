/*
 * Keeps a pool's commit state, free list and blocked callers in step under one lock. Commit has
 * the derived class make the samples, GetBuffer pops one off the free list, and the sample's last
 * Release brings it back through ReleaseBuffer. If samples are still out at Decommit, the pool
 * goes pending, and the ReleaseBuffer that brings freeCount back up to allocatedCount finishes the
 * decommit. The notify callback and the drop of the commit's own reference come after the lock is
 * left, since the first may call back in and the second may delete the object.
 */
#include "video/allocator/AllocatorBase.h"

AllocatorBase::AllocatorBase(const char* name, IUnknown* outer, HRESULT* result, bool createSemaphore,
                             bool releaseCallback)
    : ComObjectBase(name, outer), releaseCallback(releaseCallback ? TRUE : FALSE) {
    InitializeCriticalSection(&allocatorLock);
    if (createSemaphore) {
        // Starts at 0 because tokens are released only for callers already counted in
        // waitingCount; a free sample by itself adds none.
        bufferSemaphore = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
        if (!bufferSemaphore && result) {
            *result = E_OUTOFMEMORY;
        }
    }
}

// The derived destructor must have given up the samples before this runs: Free is pure virtual at
// this level, and the lock goes here.
AllocatorBase::~AllocatorBase() {
    if (bufferSemaphore) {
        CloseHandle(bufferSemaphore);
    }
    if (notify) {
        notify->Release();
    }
    DeleteCriticalSection(&allocatorLock);
}

HRESULT AllocatorBase::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    // One pointer serves both interfaces, as IMemAllocatorCallbackTemp extends IMemAllocator.
    // Without releaseCallback the extended one is left to the base class to answer.
    if (iid == IID_IMemAllocator || (iid == IID_IMemAllocatorCallbackTemp && releaseCallback)) {
        return ReturnInterface(static_cast<IMemAllocatorCallbackTemp*>(this), object);
    }
    return ComObjectBase::NonDelegatingQueryInterface(iid, object);
}

HRESULT AllocatorBase::GetProperties(ALLOCATOR_PROPERTIES* properties) {
    if (!properties) {
        return E_POINTER;
    }
    EnterCriticalSection(&allocatorLock);
    properties->cBuffers = bufferCount;
    properties->cbBuffer = bufferSize;
    properties->cbAlign = alignment;
    properties->cbPrefix = prefix;
    LeaveCriticalSection(&allocatorLock);
    return S_OK;
}

void AllocatorBase::PushFree(MediaSample* sample) {
    sample->next = freeList;
    freeList = sample;
    ++freeCount;
}

MediaSample* AllocatorBase::PopFree() {
    MediaSample* sample = freeList;
    if (sample) {
        freeList = sample->next;
        sample->next = nullptr;
        --freeCount;
    }
    return sample;
}

// Releases one token per counted waiter and resets the count, so a second call before they have
// run adds no surplus tokens. With three callers blocked and one sample returned, all three wake,
// one can take the sample, and the others loop in GetBuffer and count themselves again.
void AllocatorBase::WakeWaiters() {
    if (waitingCount > 0 && bufferSemaphore) {
        ReleaseSemaphore(bufferSemaphore, waitingCount, nullptr);
    }
    waitingCount = 0;
}

HRESULT AllocatorBase::Commit() {
    EnterCriticalSection(&allocatorLock);
    HRESULT result = S_OK;
    // A commit on a committed allocator succeeds without taking another reference, so one Decommit
    // undoes any number of commits.
    if (!committed) {
        committed = TRUE;
        if (decommitPending) {
            decommitPending = FALSE;  // the buffers and the commit's reference are still there
        } else {
            result = Alloc();
            if (FAILED(result)) {
                committed = FALSE;
            } else {
                NonDelegatingAddRef();  // held until the decommit completes
            }
        }
    }
    LeaveCriticalSection(&allocatorLock);
    return FAILED(result) ? result : S_OK;
}

HRESULT AllocatorBase::Decommit() {
    bool dropCommitReference = false;
    EnterCriticalSection(&allocatorLock);
    if (committed || decommitPending) {
        committed = FALSE;
        // With 3 samples allocated and 1 out, 2 < 3 leaves the decommit pending. GetBuffer already
        // refuses by then, and a Commit before the last sample returns simply revives the pool.
        if (freeCount < allocatedCount) {
            decommitPending = TRUE;
        } else {
            decommitPending = FALSE;
            Free();
            dropCommitReference = true;
        }
        // Woken callers find committed cleared and leave GetBuffer with VFW_E_NOT_COMMITTED
        // instead of waiting forever.
        WakeWaiters();
    }
    LeaveCriticalSection(&allocatorLock);
    if (dropCommitReference) {
        NonDelegatingRelease();  // may delete this allocator: nothing may follow
    }
    return S_OK;
}

HRESULT AllocatorBase::GetBuffer(IMediaSample** out, REFERENCE_TIME* startTime, REFERENCE_TIME* endTime, DWORD flags) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    // A wake-up is only a hint: another caller may have taken the sample or a decommit may have
    // come first, so both are checked again on each turn.
    for (;;) {
        EnterCriticalSection(&allocatorLock);
        if (!committed) {
            LeaveCriticalSection(&allocatorLock);
            return VFW_E_NOT_COMMITTED;
        }
        MediaSample* sample = PopFree();
        if (sample) {
            // Set directly rather than through AddRef: a sample on the free list has a count of 0
            // and nobody else holds it.
            sample->refCount.store(1);
            LeaveCriticalSection(&allocatorLock);
            *out = sample;
            return S_OK;
        }
        if ((flags & AM_GBF_NOWAIT) || !bufferSemaphore) {
            LeaveCriticalSection(&allocatorLock);
            return VFW_E_TIMEOUT;
        }
        // Counted before the lock is left, so a release that slips in before the wait still leaves
        // a token in the semaphore, and the wake-up is not lost.
        ++waitingCount;
        LeaveCriticalSection(&allocatorLock);
        WaitForSingleObject(bufferSemaphore, INFINITE);
    }
}

HRESULT AllocatorBase::ReleaseBuffer(IMediaSample* sample) {
    if (!sample) {
        return E_POINTER;
    }
    bool dropCommitReference = false;
    EnterCriticalSection(&allocatorLock);
    PushFree(static_cast<MediaSample*>(sample));
    WakeWaiters();
    // Both tests are needed: a full free list is also normal while committed, and then the buffers
    // must stay.
    if (decommitPending && freeCount == allocatedCount) {
        Free();
        decommitPending = FALSE;
        dropCommitReference = true;
    }
    // Taken with a reference under the lock, so that a SetNotify on another thread cannot
    // release it while it is being called.
    IMemAllocatorNotifyCallbackTemp* callback = notify;
    if (callback) {
        callback->AddRef();
    }
    LeaveCriticalSection(&allocatorLock);
    if (callback) {
        callback->NotifyRelease();
        callback->Release();
    }
    if (dropCommitReference) {
        NonDelegatingRelease();  // may delete this allocator: nothing may follow
    }
    return S_OK;
}

HRESULT AllocatorBase::SetNotify(IMemAllocatorNotifyCallbackTemp* callback) {
    EnterCriticalSection(&allocatorLock);
    // Referenced before the old one is released, so setting the same object again cannot drop its
    // count to zero in between.
    if (callback) {
        callback->AddRef();
    }
    IMemAllocatorNotifyCallbackTemp* old = notify;
    notify = callback;
    LeaveCriticalSection(&allocatorLock);
    if (old) {
        old->Release();  // outside the lock: it may call back into this allocator
    }
    return S_OK;
}

HRESULT AllocatorBase::GetFreeCount(LONG* buffersFree) {
    if (!buffersFree) {
        return E_POINTER;
    }
    EnterCriticalSection(&allocatorLock);
    *buffersFree = bufferCount - allocatedCount + freeCount;
    LeaveCriticalSection(&allocatorLock);
    return S_OK;
}
