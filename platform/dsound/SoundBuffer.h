// COM objects of the DirectSound stand-in: secondary buffers with their 3D and notification
// interfaces, the primary buffer and the 3D listener. Internal to platform/dsound.
#pragma once

#include <atomic>
#include <memory>

#include "platform/dsound/DsoundInternal.h"

namespace dsound {

// Declared ahead because the two interface classes below point back to the buffer that contains
// them.
class SecondaryBuffer;

// The 3D face of a secondary buffer. It lives inside the buffer as a member and stores no
// parameters itself: reads and changes go to the owner's voice, under the owner's device lock.
class Buffer3DInterface final : public IDirectSound3DBuffer {
public:
    explicit Buffer3DInterface(SecondaryBuffer* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAllParameters(LPDS3DBUFFER parameters) override;
    HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;

private:
    // Applies `change` to the current parameters (immediately) or to the pending ones (deferred).
    template <class F>
    HRESULT Change(DWORD apply, F change);
    // Not owned and not counted. It can't dangle, since this object is a part of its owner and
    // dies with it.
    SecondaryBuffer* owner;
};

// The notification face of a secondary buffer, built the same way: a member that forwards its
// reference count and writes into the owner's voice.
class NotifyInterface final : public IDirectSoundNotify {
public:
    explicit NotifyInterface(SecondaryBuffer* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) override;

private:
    SecondaryBuffer* owner;
};

// A buffer the program plays sounds from. Its state sits in a Voice that the device's list points
// to, so the audio thread and the program's calls meet there, under the device mutex. The object
// is made with new and deletes itself when Release brings the count to 0.
class SecondaryBuffer final : public IDirectSoundBuffer8 {
public:
    // A new buffer with its own samples (desc already checked).
    SecondaryBuffer(std::shared_ptr<DeviceState> device, const DSBUFFERDESC& desc);
    // A duplicate that shares the original's samples.
    SecondaryBuffer(std::shared_ptr<DeviceState> device, const Voice& original);
    ~SecondaryBuffer() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCurrentPosition(LPDWORD currentPlayCursor, LPDWORD currentWriteCursor) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1, LPVOID* audioPtr2,
                 LPDWORD audioBytes2, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD newPosition) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2, DWORD audioBytes2) override;
    HRESULT Restore() override;

    // Gives the inner interfaces the mutex to lock, and lets DuplicateSoundBuffer check that a
    // buffer belongs to the same device.
    DeviceState& Device() { return *device; }
    // Hands out the voice without locking; the caller must hold the device mutex while it uses
    // fields that can change.
    Voice& VoiceState() { return voice; }

private:
    // The last step of both constructors: adds the voice to the device's list and marks it lost if
    // the output is away.
    void Register();
    // Write cursor: a little ahead of the play cursor while playing.
    DWORD WriteCursorLocked() const;

    // Shared ownership keeps the mutex and the voice list alive for buffers that outlast the
    // device object.
    std::shared_ptr<DeviceState> device;
    // The device's list keeps this member's address, so the buffer must stay where it was created.
    Voice voice;
    // Starts at 1, the reference that the creator receives, so no AddRef follows the constructor.
    // Atomic because the count is changed without the device lock.
    std::atomic<ULONG> refs{1};
    // Both are given this before the constructor body runs, and only store the pointer.
    Buffer3DInterface is3D{this};
    NotifyInterface notify{this};
};

// Stands for the device's output and not for a sound: it has no voice and no samples. Its format
// and its loss are kept in DeviceState, so several primary buffers of one device show the same
// state.
class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    PrimaryBuffer(std::shared_ptr<DeviceState> device, DWORD flags) : device(std::move(device)), flags(flags) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCurrentPosition(LPDWORD currentPlayCursor, LPDWORD currentWriteCursor) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1, LPVOID* audioPtr2,
                 LPDWORD audioBytes2, DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD newPosition) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2, DWORD audioBytes2) override;
    HRESULT Restore() override;

private:
    std::shared_ptr<DeviceState> device;
    // The creation flags; they decide whether QueryInterface hands out a 3D listener.
    DWORD flags;
    std::atomic<ULONG> refs{1};
};

// Access to the device's one set of listener parameters. Unlike the 3D interface of a buffer it is
// an object of its own with its own count, and it can outlive the primary buffer it came from.
class ListenerObject final : public IDirectSound3DListener {
public:
    explicit ListenerObject(std::shared_ptr<DeviceState> device) : device(std::move(device)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAllParameters(LPDS3DLISTENER parameters) override;
    HRESULT SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY,
                           D3DVALUE topZ, DWORD apply) override;
    HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    // Counterpart of Buffer3DInterface::Change, working on the device's listener.
    template <class F>
    HRESULT Change(DWORD apply, F change);
    // Holds the listener parameters and the mutex, and keeps both valid after the device object is
    // released.
    std::shared_ptr<DeviceState> device;
    std::atomic<ULONG> refs{1};
};

// Checks a secondary buffer's format: PCM, 1 or 2 channels, 8 or 16 bits, consistent sizes.
bool ValidSecondaryFormat(const WAVEFORMATEX* format);

}  // namespace dsound
