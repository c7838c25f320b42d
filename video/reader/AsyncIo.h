// The asynchronous reader's request queue. Requests are queued by AsyncIo::Request and read, in
// queue order, by one worker thread of the queue's own (started by the first queued request,
// ended by the destructor); finished requests wait on the done list until AsyncIo::WaitForNext
// collects them. Synchronous reads are completed at once on the calling thread. Byte positions
// here are plain byte offsets; the reader's pin converts from sample times.
#pragma once

#include "platform/dshow/DShowInterfaces.h"
#include "platform/win32/Win32System.h"
#include "video/com/PointerList.h"
#include "video/com/Win32Event.h"
#include "video/reader/AsyncByteStream.h"

class AsyncIo;

// One read: `length` bytes at `position` of the stream into `buffer`.
class AsyncRequest {
public:
    void Init(AsyncIo* owner, AsyncByteStream* source, LONGLONG at, LONG bytes, BOOL alignedRead, BYTE* destination,
              IMediaSample* sample, DWORD_PTR userValue);
    // Reads the range under the stream's lock. S_OK for a full read, S_FALSE (with `length`
    // lowered to what was read) for a short one, or the stream's failure; a position outside the
    // stream gives S_FALSE without reading.
    HRESULT Complete();

    AsyncIo* io = nullptr;
    AsyncByteStream* stream = nullptr;
    LONGLONG position = 0;
    BOOL aligned = FALSE;
    LONG length = 0;
    BYTE* buffer = nullptr;
    IMediaSample* context = nullptr;  // the sample being filled; not counted (the caller keeps it)
    DWORD_PTR user = 0;
    HRESULT result = VFW_E_TIMEOUT;  // until completed (flushed requests keep it)
};

class AsyncIo {
public:
    // The stream is not owned and must outlive the queue.
    explicit AsyncIo(AsyncByteStream* stream);
    // Flushes, stops the worker (waiting for it) and deletes whatever was never collected.
    ~AsyncIo();
    AsyncIo(const AsyncIo&) = delete;
    AsyncIo& operator=(const AsyncIo&) = delete;

    HRESULT Alignment(LONG* alignment);
    bool IsAligned(LONGLONG value);
    // The stream's total length, and the count readable now when `available` is given.
    HRESULT Length(LONGLONG* total, LONGLONG* available);

    // Queues a read. Aligned reads need an aligned position, length and buffer (VFW_E_BADALIGN).
    // A negative position or length: E_INVALIDARG; a null buffer for a length above 0: E_POINTER;
    // during a flush: VFW_E_WRONG_STATE. Nothing is queued when it fails.
    HRESULT Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, IMediaSample* context, DWORD_PTR user);
    // Waits up to `timeout` ms for a finished request and hands back its sample, user value and
    // byte count. Its result: S_OK for a full read or a short read that ends at the stream's end,
    // E_FAIL for a short read that does not, VFW_E_TIMEOUT for a request that was flushed unread
    // (and when nothing came in time), VFW_E_WRONG_STATE when a flush has emptied the queue.
    HRESULT WaitForNext(DWORD timeout, IMediaSample** context, DWORD_PTR* user, LONG* bytesRead);
    // Reads at once on the calling thread (the same argument checks as Request).
    HRESULT SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* bytesRead, IMediaSample* context);
    HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer);

    // Refuses new requests, moves every queued request to the done list unread and waits, with
    // the list lock released, until the worker has finished the one it is reading. Any number of
    // threads may flush at once.
    HRESULT BeginFlush();
    // Accepts requests again.
    HRESULT EndFlush();

    // Test support: whether the worker thread has been started.
    bool HasWorker();

private:
    HRESULT CheckRange(LONGLONG position, LONG length, BOOL aligned, const BYTE* buffer);
    HRESULT PutWorkItem(AsyncRequest* request);
    HRESULT StartThread();
    AsyncRequest* GetDoneItem();
    void ProcessRequests();
    DWORD ThreadProc();
    static DWORD ThreadEntry(LPVOID self);

    AsyncByteStream* stream;
    CRITICAL_SECTION listLock;
    BOOL flushing = FALSE;
    // Both lists hold requests owned by this queue (raw pointers: PointerList does not own what
    // it holds); whoever takes one off a list deletes it or puts it on the other.
    PointerListOf<AsyncRequest> workList;
    PointerListOf<AsyncRequest> doneList;
    Win32Event workEvent{true};  // set while workList is not empty
    Win32Event doneEvent{true};  // set while doneList holds requests or waiters must be released
    LONG itemsOut = 0;           // requests taken by the worker and not yet on doneList
    LONG waitingForAll = 0;      // flushes waiting for itemsOut to reach 0
    // Manual-reset and set exactly while itemsOut is 0 (changed under listLock), so that every
    // flush waiting for the worker wakes, however many there are.
    Win32Event allDoneEvent{true};
    Win32Event stopEvent{true};
    HANDLE thread = nullptr;
};
