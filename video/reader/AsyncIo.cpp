/*
 * Serves reads of a byte stream, either through one worker thread or at once on the calling
 * thread. A queued request moves from workList through the worker to doneList, where WaitForNext
 * takes and deletes it; a flush moves unread requests straight across. listLock guards the lists,
 * the flushing flag and the counters, but is not held during a read. The work and done events are
 * changed under that lock to match the lists, so threads can sleep without holding it. Between
 * BeginFlush and EndFlush new requests are refused.
 */
#include "video/reader/AsyncIo.h"

#include <cstdint>
#include <memory>
#include <new>

#include "platform/com/Com.h"

void AsyncRequest::Init(AsyncIo* owner, AsyncByteStream* source, LONGLONG at, LONG bytes, BOOL alignedRead,
                        BYTE* destination, IMediaSample* sample, DWORD_PTR userValue) {
    io = owner;
    stream = source;
    position = at;
    length = bytes;
    aligned = alignedRead;
    buffer = destination;
    context = sample;
    user = userValue;
    result = VFW_E_TIMEOUT;
}

HRESULT AsyncRequest::Complete() {
    stream->Lock();
    result = stream->SetPointer(position);
    // SetPointer answers S_FALSE for a position outside the stream, which SUCCEEDED would let
    // through, so only S_OK leads to a read.
    if (result == S_OK) {
        DWORD bytesRead = 0;
        result = stream->Read(buffer, static_cast<DWORD>(length), aligned, &bytesRead);
        // OLE_S_FIRST is a success code, taken here as the stream's sign of a break in the data.
        // Without a sample to mark, it still passes the SUCCEEDED test below and is replaced
        // there.
        if (result == OLE_S_FIRST && context) {
            context->SetDiscontinuity(TRUE);
            result = S_OK;
        }
        if (SUCCEEDED(result)) {
            // If 4096 bytes are asked for and 1000 come, length becomes 1000 and the result
            // S_FALSE; WaitForNext uses both to tell the stream's end from a failed read.
            if (bytesRead < static_cast<DWORD>(length)) {
                length = static_cast<LONG>(bytesRead);
                result = S_FALSE;
            } else {
                result = S_OK;
            }
        }
    }
    stream->Unlock();
    return result;
}

AsyncIo::AsyncIo(AsyncByteStream* stream) : stream(stream) {
    InitializeCriticalSection(&listLock);
    allDoneEvent.Set();  // no request is out
}

// The flush comes first, so that the worker has finished its request and finds no more before it
// is told to stop. The lists are emptied and the lock deleted only after the thread has ended,
// because the worker uses both.
AsyncIo::~AsyncIo() {
    BeginFlush();
    stopEvent.Set();
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    while (AsyncRequest* request = doneList.RemoveHead()) {
        delete request;
    }
    while (AsyncRequest* request = workList.RemoveHead()) {
        delete request;
    }
    DeleteCriticalSection(&listLock);
}

HRESULT AsyncIo::Alignment(LONG* alignment) {
    if (!alignment) {
        return E_POINTER;
    }
    *alignment = static_cast<LONG>(stream->Alignment());
    return S_OK;
}

bool AsyncIo::IsAligned(LONGLONG value) {
    const LONGLONG alignment = stream->Alignment();
    // The mask works for powers of two: with an alignment of 512, 1536 & 511 is 0 and passes,
    // while 1537 & 511 is 1 and fails. An alignment of 1 passes everything.
    return (value & (alignment - 1)) == 0;
}

HRESULT AsyncIo::Length(LONGLONG* total, LONGLONG* available) {
    if (!total) {
        return E_POINTER;
    }
    *total = stream->Size(available);
    return S_OK;
}

HRESULT AsyncIo::CheckRange(LONGLONG position, LONG length, BOOL aligned, const BYTE* buffer) {
    if (position < 0 || length < 0) {
        return E_INVALIDARG;
    }
    // A null buffer is allowed for a length of 0, and its address also passes the alignment test
    // below.
    if (!buffer && length > 0) {
        return E_POINTER;
    }
    if (aligned && !(IsAligned(position) && IsAligned(length) &&
                     IsAligned(static_cast<LONGLONG>(reinterpret_cast<std::uintptr_t>(buffer))))) {
        return VFW_E_BADALIGN;
    }
    return S_OK;
}

HRESULT AsyncIo::Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, IMediaSample* context,
                         DWORD_PTR user) {
    const HRESULT checked = CheckRange(position, length, aligned, buffer);
    if (FAILED(checked)) {
        return checked;
    }
    std::unique_ptr<AsyncRequest> request(new (std::nothrow) AsyncRequest);
    if (!request) {
        return E_OUTOFMEMORY;
    }
    request->Init(this, stream, position, length, aligned, buffer, context, user);
    // On success the worker may already have completed the request, and a waiter deleted it,
    // before this returns; from here on the pointer may be dropped but not followed. On failure
    // nothing is queued and the unique_ptr deletes it.
    const HRESULT queued = PutWorkItem(request.get());
    if (FAILED(queued)) {
        return queued;
    }
    request.release();  // now on workList
    return S_OK;
}

HRESULT AsyncIo::PutWorkItem(AsyncRequest* request) {
    EnterCriticalSection(&listLock);
    HRESULT result = S_OK;
    // Tested under the lock that BeginFlush holds while it empties workList, so no request can
    // slip in behind a flush.
    if (flushing) {
        result = VFW_E_WRONG_STATE;
    } else if (void* position = workList.AddTail(request); !position) {
        result = E_OUTOFMEMORY;
    } else {
        workEvent.Set();
        result = StartThread();
        if (FAILED(result)) {
            // Nothing queued may refer to a request its caller is about to delete.
            workList.Remove(workList.Find(request));
            if (workList.GetCount() == 0) {
                workEvent.Reset();
            }
        }
    }
    LeaveCriticalSection(&listLock);
    return result;
}

// Called with listLock held, so two first requests cannot both create a worker. After a failure
// thread stays null and the next request tries again.
HRESULT AsyncIo::StartThread() {
    if (thread) {
        return S_OK;
    }
    stopEvent.Reset();
    thread = CreateThread(nullptr, 0, &AsyncIo::ThreadEntry, this, 0, nullptr);
    if (!thread) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    return S_OK;
}

bool AsyncIo::HasWorker() {
    EnterCriticalSection(&listLock);
    const bool started = thread != nullptr;
    LeaveCriticalSection(&listLock);
    return started;
}

DWORD AsyncIo::ThreadEntry(LPVOID self) { return static_cast<AsyncIo*>(self)->ThreadProc(); }

DWORD AsyncIo::ThreadProc() {
    const HANDLE events[2] = {stopEvent.Handle(), workEvent.Handle()};
    // When both events are set the wait reports the lower index, so stopping wins over pending
    // work. A failed wait ends the loop too.
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        ProcessRequests();
    }
    return 0;
}

void AsyncIo::ProcessRequests() {
    for (;;) {
        EnterCriticalSection(&listLock);
        AsyncRequest* request = workList.RemoveHead();
        // Reset in the same locked step as the removal, so a request added afterwards sets the
        // event again and no wake-up is lost.
        if (workList.GetCount() == 0) {
            workEvent.Reset();
        }
        if (!request) {
            LeaveCriticalSection(&listLock);
            return;
        }
        // Counted before the lock is released, so a flush finds each request either on workList or
        // in itemsOut.
        if (itemsOut++ == 0) {
            allDoneEvent.Reset();
        }
        LeaveCriticalSection(&listLock);

        // Read without listLock, so other threads can queue and collect requests meanwhile.
        request->Complete();

        EnterCriticalSection(&listLock);
        if (doneList.AddTail(request)) {
            doneEvent.Set();
        } else {
            delete request;  // no node for it: it cannot be handed back
        }
        // Lowered in the same locked step that hands the request over, so a flush that sees 0 can
        // rely on it having left the worker.
        if (--itemsOut == 0) {
            allDoneEvent.Set();
        }
        LeaveCriticalSection(&listLock);
    }
}

AsyncRequest* AsyncIo::GetDoneItem() {
    EnterCriticalSection(&listLock);
    AsyncRequest* request = doneList.RemoveHead();
    // Once a flush has finished waiting, the event stays set even with an empty list, so that
    // waiters return instead of blocking. While a flush still waits for the worker it is reset,
    // because another request is due.
    if (doneList.GetCount() == 0 && (!flushing || waitingForAll > 0)) {
        doneEvent.Reset();
    }
    LeaveCriticalSection(&listLock);
    return request;
}

HRESULT AsyncIo::WaitForNext(DWORD timeout, IMediaSample** context, DWORD_PTR* user, LONG* bytesRead) {
    if (!context || !user || !bytesRead) {
        return E_POINTER;
    }
    *context = nullptr;
    if (WaitForSingleObject(doneEvent.Handle(), timeout) != WAIT_OBJECT_0) {
        return VFW_E_TIMEOUT;
    }
    std::unique_ptr<AsyncRequest> request;
    // The event is manual-reset, so one request may wake several waiters. Those that find the list
    // empty wait again, each round with the full timeout.
    for (;;) {
        request.reset(GetDoneItem());
        if (request) {
            break;
        }
        EnterCriticalSection(&listLock);
        const bool emptiedByFlush = flushing && waitingForAll == 0;
        LeaveCriticalSection(&listLock);
        if (emptiedByFlush) {
            return VFW_E_WRONG_STATE;
        }
        // Wait without the list lock: the worker needs it to hand the request over.
        if (WaitForSingleObject(doneEvent.Handle(), timeout) != WAIT_OBJECT_0) {
            return VFW_E_TIMEOUT;
        }
    }
    HRESULT result = request->result;
    if (result == S_FALSE) {
        // A short read is fine only when it stopped at the end of the stream.
        result = request->position + request->length == stream->Size(nullptr) ? S_OK : E_FAIL;
    }
    *bytesRead = request->length;
    *context = request->context;
    *user = request->user;
    // The outputs are filled for failed and flushed requests too, so the caller gets its sample
    // back; the request is deleted on return.
    return result;
}

HRESULT AsyncIo::SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* bytesRead, IMediaSample* context) {
    if (!bytesRead) {
        return E_POINTER;
    }
    *bytesRead = 0;
    const HRESULT checked = CheckRange(position, length, TRUE, buffer);
    if (FAILED(checked)) {
        return checked;
    }
    // Lives on the stack and never enters a list, so a flush neither refuses nor waits for a
    // synchronous read.
    AsyncRequest request;
    request.Init(this, stream, position, length, TRUE, buffer, context, 0);
    const HRESULT result = request.Complete();
    *bytesRead = request.length;
    return result;
}

HRESULT AsyncIo::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
    if (IsAligned(position) && IsAligned(length) &&
        IsAligned(static_cast<LONGLONG>(reinterpret_cast<std::uintptr_t>(buffer)))) {
        LONG bytesRead = 0;
        // The byte count is dropped here, so a short read shows only as S_FALSE.
        return SyncReadAligned(position, length, buffer, &bytesRead, nullptr);
    }
    const HRESULT checked = CheckRange(position, length, FALSE, buffer);
    if (FAILED(checked)) {
        return checked;
    }
    AsyncRequest request;
    request.Init(this, stream, position, length, FALSE, buffer, nullptr, 0);
    return request.Complete();
}

HRESULT AsyncIo::BeginFlush() {
    EnterCriticalSection(&listLock);
    flushing = TRUE;
    while (AsyncRequest* request = workList.RemoveHead()) {
        if (doneList.AddTail(request)) {
            doneEvent.Set();
        } else {
            delete request;
        }
    }
    workEvent.Reset();
    if (itemsOut > 0) {
        ++waitingForAll;
        // The worker needs the list lock to finish its request: wait with it released.
        while (itemsOut != 0) {
            LeaveCriticalSection(&listLock);
            WaitForSingleObject(allDoneEvent.Handle(), INFINITE);
            EnterCriticalSection(&listLock);
        }
        --waitingForAll;
    }
    // Set even when doneList is empty, to wake threads blocked in WaitForNext so that they notice
    // the flush.
    doneEvent.Set();
    LeaveCriticalSection(&listLock);
    return S_OK;
}

HRESULT AsyncIo::EndFlush() {
    EnterCriticalSection(&listLock);
    flushing = FALSE;
    // BeginFlush left the event set whatever the list held; this matches it to the list again.
    // Flushed requests not yet collected stay available.
    if (doneList.GetCount() > 0) {
        doneEvent.Set();
    } else {
        doneEvent.Reset();
    }
    LeaveCriticalSection(&listLock);
    return S_OK;
}
