/*
 * Carries video frames from the renderer's surfaces through a private copy to the back buffer.
 * AdviseNotify has to come first, since the renderer's notify interface is what allocates the
 * surfaces; the renderer then borrows table entries, fills them and presents them, and drawing
 * uses the latest copy whenever the game asks. The two threads meet at `lock`, which nested calls
 * enter again. Between a device loss and a successful reset, `deviceLost` turns both copying and
 * drawing into no-ops.
 */
#include "video/player/VideoAllocatorPresenter.h"

#include "engine/core/RenderDevice.h"
#include "video/com/AutoLock.h"
#include "video/com/ComObjectBase.h"

namespace {

// Takes the pointer by reference so that the owner's variable itself becomes null, which makes a
// second release of the same member harmless.
template <class T>
void ReleaseAndClear(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

}  // namespace

VideoAllocatorPresenter::VideoAllocatorPresenter(HRESULT* result, IDirect3D9* direct3D, IDirect3DDevice9* device)
    : direct3D(direct3D), device(device) {
    g_LiveComObjectCount.fetch_add(1);
    InitializeCriticalSection(&lock);
    if (direct3D) direct3D->AddRef();
    if (device) device->AddRef();
    AutoLock guard(&lock);
    // The reference GetRenderTarget adds is kept in `savedRenderTarget`. On failure the object
    // still exists with a count of 1, so the creator must check the result and release it.
    const HRESULT hr = device ? device->GetRenderTarget(0, &savedRenderTarget) : E_POINTER;
    if (result) *result = hr;
}

VideoAllocatorPresenter::~VideoAllocatorPresenter() {
    // Surfaces go before the device they came from, and the critical section is deleted last
    // because ReleaseSurfaces enters it.
    ReleaseSurfaces();
    ReleaseAndClear(savedRenderTarget);
    ReleaseAndClear(notify);
    ReleaseAndClear(device);
    ReleaseAndClear(direct3D);
    DeleteCriticalSection(&lock);
    g_LiveComObjectCount.fetch_sub(1);
}

HRESULT VideoAllocatorPresenter::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // The two sides have different addresses, and COM compares IUnknown pointers to tell objects
    // apart, so IUnknown must give the same side whichever one is asked.
    if (iid == IID_IUnknown || iid == IID_IVMRSurfaceAllocator9) {
        *object = static_cast<IVMRSurfaceAllocator9*>(this);
    } else if (iid == IID_IVMRImagePresenter9) {
        *object = static_cast<IVMRImagePresenter9*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG VideoAllocatorPresenter::AddRef() { return static_cast<ULONG>(refCount.fetch_add(1) + 1); }

ULONG VideoAllocatorPresenter::Release() {
    const LONG left = refCount.fetch_sub(1) - 1;
    if (left == 0) delete this;
    // Uses the local only, since the object may have been deleted on the line before.
    return static_cast<ULONG>(left < 0 ? 0 : left);
}

HRESULT VideoAllocatorPresenter::AdviseNotify(IVMRSurfaceAllocatorNotify9* newNotify) {
    AutoLock guard(&lock);
    // The new reference is taken before the old one is dropped, so advising the same object again
    // cannot release its last reference.
    if (newNotify) newNotify->AddRef();
    ReleaseAndClear(notify);
    notify = newNotify;
    if (!notify) return S_OK;
    return notify->SetD3DDevice(device, direct3D ? direct3D->GetAdapterMonitor(0) : nullptr);
}

void VideoAllocatorPresenter::ReleaseSurfaces() {
    AutoLock guard(&lock);
    ReleaseAndClear(frameSurface);
    // Iterates by reference to null the entries themselves. The table keeps its size, so a
    // released index is caught by the null test in GetSurface and not by the range test.
    for (IDirect3DSurface9*& surface : surfaces) ReleaseAndClear(surface);
}

HRESULT VideoAllocatorPresenter::InitializeDevice(DWORD_PTR userId, VMR9AllocationInfo* info, DWORD* buffers) {
    if (!buffers || !info) return E_POINTER;
    if (*buffers == 0) return E_INVALIDARG;
    AutoLock guard(&lock);
    if (!notify) return E_FAIL;
    // Must precede the assign, which overwrites the stored pointers without releasing them.
    ReleaseSurfaces();
    surfaces.assign(*buffers, nullptr);
    // The count goes in as the number wanted and comes back as the number made: 5 asked and 3 made
    // leaves `*buffers` at 3, and the table is cut to match.
    HRESULT hr = notify->AllocateSurfaceHelper(info, buffers, surfaces.data());
    if (SUCCEEDED(hr)) {
        // The renderer may have made fewer than asked: the table holds what it made.
        if (*buffers < surfaces.size()) surfaces.resize(*buffers);
        // A separate count keeps this second allocation from overwriting the table's size in
        // `*buffers`, which the renderer reads back.
        DWORD one = 1;
        hr = notify->AllocateSurfaceHelper(info, &one, &frameSurface);
        if (SUCCEEDED(hr) && (one != 1 || !frameSurface)) hr = E_FAIL;
    }
    // Success with a count of 0 is a failure too, as there would be nothing to decode into.
    // Releasing here also frees the table when only the private surface could not be made.
    if (FAILED(hr) || surfaces.empty()) {
        ReleaseSurfaces();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT VideoAllocatorPresenter::TerminateDevice(DWORD_PTR userId) {
    // The notify interface is kept, so InitializeDevice can be called again without another
    // AdviseNotify.
    ReleaseSurfaces();
    return S_OK;
}

HRESULT VideoAllocatorPresenter::GetSurface(DWORD_PTR userId, DWORD surfaceIndex, DWORD flags,
                                            IDirect3DSurface9** surface) {
    if (!surface) return E_POINTER;
    AutoLock guard(&lock);
    *surface = nullptr;
    if (surfaceIndex >= surfaces.size() || !surfaces[surfaceIndex]) return E_FAIL;
    *surface = surfaces[surfaceIndex];
    (*surface)->AddRef();
    return S_OK;
}

HRESULT VideoAllocatorPresenter::StartPresenting(DWORD_PTR userId) {
    AutoLock guard(&lock);
    return device ? S_OK : E_FAIL;
}

HRESULT VideoAllocatorPresenter::CopyFrame(const VMR9PresentationInfo* info) {
    // Tested before the arguments, so a missing private surface gives E_FAIL even with a null
    // info. The caller holds the lock.
    if (!frameSurface) return E_FAIL;
    if (!info || !info->lpSurf) return E_POINTER;
    return device->StretchRect(info->lpSurf, nullptr, frameSurface, nullptr, GetStretchRectFilter());
}

HRESULT VideoAllocatorPresenter::PresentImage(DWORD_PTR userId, VMR9PresentationInfo* info) {
    AutoLock guard(&lock);
    if (deviceLost) return S_OK;  // dropped until the reset
    const HRESULT hr = CopyFrame(info);
    // A loss the owner has not reported yet: the frame is dropped; the surfaces are let go and
    // allocated again only once the device has been reset (OnDeviceLost, OnDeviceReset).
    if (hr == D3DERR_DEVICELOST) return S_OK;
    // Counts completed copies only; frames dropped for a lost device returned earlier with S_OK.
    if (SUCCEEDED(hr)) copiedFrames.fetch_add(1);
    return hr;
}

void VideoAllocatorPresenter::RestoreRenderTarget() {
    AutoLock guard(&lock);
    // A saved target can only have come from the device, so this test covers a null device as
    // well.
    if (savedRenderTarget) device->SetRenderTarget(0, savedRenderTarget);
}

void VideoAllocatorPresenter::DrawFrame(const RECT* destination) {
    AutoLock guard(&lock);
    if (!frameSurface || deviceLost) return;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer) return;
    device->StretchRect(frameSurface, nullptr, backBuffer, destination, GetStretchRectFilter());
    RestoreRenderTarget();
    // GetBackBuffer added a reference; keeping one per frame would block the next device reset.
    backBuffer->Release();
}

void VideoAllocatorPresenter::OnDeviceLost() {
    AutoLock guard(&lock);
    // Set under the same lock as the releases, so a frame on the renderer's thread either finishes
    // before them or sees the flag and is dropped.
    deviceLost = true;
    ReleaseSurfaces();
    ReleaseAndClear(savedRenderTarget);
}

HRESULT VideoAllocatorPresenter::OnDeviceReset() {
    AutoLock guard(&lock);
    if (!deviceLost) return S_OK;
    // OnDeviceLost has already nulled the saved target, so no reference is overwritten. If this
    // fails, `deviceLost` stays set: frames are still dropped and the call can be repeated.
    const HRESULT target = device->GetRenderTarget(0, &savedRenderTarget);
    if (FAILED(target)) return target;
    deviceLost = false;
    if (!notify) return S_OK;
    // The renderer allocates again through InitializeDevice (the lock is ours, taken again there).
    return notify->ChangeD3DDevice(device, direct3D ? direct3D->GetAdapterMonitor(0) : nullptr);
}

bool VideoAllocatorPresenter::MonitorChanged() {
    AutoLock guard(&lock);
    if (!notify || !device || !direct3D) return false;
    D3DDEVICE_CREATION_PARAMETERS parameters{};
    if (FAILED(device->GetCreationParameters(&parameters))) return false;
    // A device on adapter 0 gives false, as both lookups then name the same adapter; one on
    // adapter 1 gives true if that adapter's monitor is a different one.
    return direct3D->GetAdapterMonitor(parameters.AdapterOrdinal) != direct3D->GetAdapterMonitor(0);
}

bool VideoAllocatorPresenter::HasFrameSurface() {
    AutoLock guard(&lock);
    return frameSurface != nullptr;
}

size_t VideoAllocatorPresenter::SurfaceCount() {
    AutoLock guard(&lock);
    // Released entries still count: after TerminateDevice a table of three reports 3.
    return surfaces.size();
}
