// The program's allocator-presenter for the video renderer in renderless mode: it shares the
// engine's device with the renderer, gives the renderer the surfaces it decodes into, and copies
// each finished frame into one private surface of its own, which DrawFrame stretches into the
// back buffer on the game's thread. One COM object with one count for both its sides
// (IVMRSurfaceAllocator9, the primary side that also answers IUnknown, and IVMRImagePresenter9).
//
// Lock order: this presenter, then the renderer, then the device. Every use of the surfaces and
// of the device's copy, render-target and back-buffer calls runs under `lock`. The renderer's
// thread never sets the render target (that would reset the game's viewport mid-frame); only
// DrawFrame and RestoreRenderTarget do, on the game's thread.
//
// The device's default-pool surfaces and its back buffer keep a device from being reset, so the
// owner calls OnDeviceLost from the device-lost callbacks (every surface and the saved back
// buffer are let go; frames are dropped until the reset) and OnDeviceReset from the reset ones
// (the back buffer is taken again and the renderer asked for new surfaces).
#pragma once

#include <atomic>
#include <vector>

#include "platform/d3d9/Direct3D9.h"
#include "platform/dshow/DShowGraph.h"
#include "platform/win32/Win32System.h"

class VideoAllocatorPresenter final : public IVMRSurfaceAllocator9, public IVMRImagePresenter9 {
public:
    // Count 1. The result is the device's GetRenderTarget(0) (the back buffer it keeps).
    VideoAllocatorPresenter(HRESULT* result, IDirect3D9* direct3D, IDirect3DDevice9* device);
    VideoAllocatorPresenter(const VideoAllocatorPresenter&) = delete;
    VideoAllocatorPresenter& operator=(const VideoAllocatorPresenter&) = delete;

    // IUnknown of both sides: a null out pointer E_POINTER; an unknown interface E_NOINTERFACE with
    // the out pointer cleared.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IVMRSurfaceAllocator9
    // Null count or info E_POINTER; a count of 0 E_INVALIDARG; no notify yet E_FAIL (the table is
    // not touched). The table takes the count the renderer returns; the private surface is one
    // more surface of the same description, allocated with a count of its own.
    HRESULT InitializeDevice(DWORD_PTR userId, VMR9AllocationInfo* info, DWORD* buffers) override;
    HRESULT TerminateDevice(DWORD_PTR userId) override;
    // Null out pointer E_POINTER; an index outside the table or an entry without a surface
    // (released, or the device lost) E_FAIL with the out pointer cleared.
    HRESULT GetSurface(DWORD_PTR userId, DWORD surfaceIndex, DWORD flags, IDirect3DSurface9** surface) override;
    HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) override;

    // IVMRImagePresenter9
    HRESULT StartPresenting(DWORD_PTR userId) override;
    HRESULT StopPresenting(DWORD_PTR userId) override { return S_OK; }
    // Copies the frame into the private surface. Without a private surface E_FAIL; a null info or
    // one without a surface E_POINTER. While the device is lost the frame is dropped (S_OK).
    HRESULT PresentImage(DWORD_PTR userId, VMR9PresentationInfo* info) override;

    // The game's side (its thread).
    // Stretches the private surface into the back buffer (null rectangle: all of it); nothing
    // without a private surface or while the device is lost.
    void DrawFrame(const RECT* destination);
    void RestoreRenderTarget();
    void Lock() { EnterCriticalSection(&lock); }
    void Unlock() { LeaveCriticalSection(&lock); }
    void OnDeviceLost();
    // S_OK, or the renderer's failure to allocate again.
    HRESULT OnDeviceReset();

    // Whether the device was made on an adapter whose monitor is not adapter 0's, the monitor the
    // renderer is given with the device (AdviseNotify, OnDeviceReset). False without a notify, or
    // when the device's creation parameters cannot be read. Nothing in the player asks it yet.
    bool MonitorChanged();

    // For tests: whether a private surface exists, and the table's size.
    bool HasFrameSurface();
    size_t SurfaceCount();
    // Frames copied into the private surface so far.
    LONG CopiedFrames() const { return copiedFrames.load(); }

private:
    ~VideoAllocatorPresenter();
    HRESULT CopyFrame(const VMR9PresentationInfo* info);
    void ReleaseSurfaces();

    CRITICAL_SECTION lock;
    std::atomic<LONG> refCount{1};
    IDirect3D9* direct3D;                            // counted
    IDirect3DDevice9* device;                        // counted
    IVMRSurfaceAllocatorNotify9* notify = nullptr;   // counted (let go by the renderer leaving its graph)
    std::vector<IDirect3DSurface9*> surfaces;        // counted entries, null when released
    IDirect3DSurface9* frameSurface = nullptr;       // counted
    IDirect3DSurface9* savedRenderTarget = nullptr;  // counted; null while the device is lost
    bool deviceLost = false;
    std::atomic<LONG> copiedFrames{0};
};
