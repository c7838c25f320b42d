// The device object, the primary buffer, the 3D listener, and DirectSoundCreate8.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/SoundBuffer.h"
#include "platform/win32/Win32System.h"

// Interface identifiers of our own (nothing outside this program compares them).
const IID IID_IDirectSound8 = {0x5D1F0A01, 0x3C2B, 0x4A10, {0x9E, 0x11, 0x53, 0x4B, 0x59, 0x56, 0x01, 0x01}};
const IID IID_IDirectSoundBuffer = {0x5D1F0A02, 0x3C2B, 0x4A10, {0x9E, 0x11, 0x53, 0x4B, 0x59, 0x56, 0x01, 0x02}};
const IID IID_IDirectSoundBuffer8 = {0x5D1F0A03, 0x3C2B, 0x4A10, {0x9E, 0x11, 0x53, 0x4B, 0x59, 0x56, 0x01, 0x03}};
const IID IID_IDirectSound3DBuffer = {0x5D1F0A04, 0x3C2B, 0x4A10, {0x9E, 0x11, 0x53, 0x4B, 0x59, 0x56, 0x01, 0x04}};
const IID IID_IDirectSound3DListener = {0x5D1F0A05, 0x3C2B, 0x4A10, {0x9E, 0x11, 0x53, 0x4B, 0x59, 0x56, 0x01, 0x05}};
const IID IID_IDirectSoundNotify = {0x5D1F0A06, 0x3C2B, 0x4A10, {0x9E, 0x11, 0x53, 0x4B, 0x59, 0x56, 0x01, 0x06}};
// Used for two checks: whether a 3D buffer asks for a particular algorithm, and whether
// DirectSoundCreate8 was given the default device.
const GUID DS3DALG_DEFAULT = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace dsound {

// Notifications without an event handle are skipped.
void SignalNotification(HANDLE event) {
    if (event) SetEvent(event);
}

namespace {

// Guards the two variables below. It is separate from the device mutex because the choice of
// backend is made before a device exists.
std::mutex g_SelectionLock;
bool g_UseTestBackend = false;
// Weak, so remembering the test device does not keep it alive once its owners have let go.
std::weak_ptr<DeviceState> g_TestDevice;

// The object a program gets from DirectSoundCreate8. It creates buffers and hands each a share of
// the DeviceState; the output is open for as long as this object lives, while the state lasts
// until its last holder is gone.
class SoundDevice final : public IDirectSound8 {
public:
    explicit SoundDevice(std::shared_ptr<DeviceState> state) : state(std::move(state)) {}
    ~SoundDevice() override {
        // The output stops with the device; buffers still held keep their state but no longer play out.
        if (state->backend) state->backend->Close();
        // Taken only after Close, which may wait for an audio callback that needs this same mutex;
        // holding it across Close could deadlock.
        std::lock_guard<std::mutex> lock(state->mutex);
        // Tells a primary buffer that outlives the device to store a new format without opening
        // the output again.
        state->outputOpen = false;
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid != IID_IDirectSound8) return E_NOINTERFACE;
        *object = static_cast<IDirectSound8*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        // Aggregation is not supported, so an outer object is refused along with a wrong struct
        // size.
        if (!desc || outer || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        const DWORD flags = desc->dwFlags;
        if (flags & DSBCAPS_PRIMARYBUFFER) {
            const DWORD notForPrimary = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLFX | DSBCAPS_CTRLPOSITIONNOTIFY;
            // A primary buffer is created without a size or a format; its format is set later
            // through SetFormat.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat || (flags & notForPrimary)) return DSERR_INVALIDPARAM;
            *buffer = new PrimaryBuffer(state, flags);
            return DS_OK;
        }
        // The check fails for a missing format and for a bad one, and the pointer tells which
        // error to return.
        if (!ValidSecondaryFormat(desc->lpwfxFormat)) return desc->lpwfxFormat ? DSERR_BADFORMAT : DSERR_INVALIDPARAM;
        // The last condition makes sure that at least one whole frame fits.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign) {
            return DSERR_INVALIDPARAM;
        }
        // 3D buffers are mono and take their pan from the 3D position.
        if ((flags & DSBCAPS_CTRL3D) && (desc->lpwfxFormat->nChannels != 1 || (flags & DSBCAPS_CTRLPAN))) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = new SecondaryBuffer(state, *desc);
        // A particular 3D algorithm was asked for: the mixer has only its own, and says so.
        if ((flags & DSBCAPS_CTRL3D) && desc->guid3DAlgorithm != DS3DALG_DEFAULT) return DS_NO_VIRTUALIZATION;
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        if (!duplicate) return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // Null for a null pointer as well as for a primary buffer, so both end in the same error.
        auto* source = dynamic_cast<SecondaryBuffer*>(original);
        // The duplicate is registered with this device and guarded by its mutex, so a buffer of
        // another device can't be the source.
        if (!source || &source->Device() != state.get()) return DSERR_INVALIDPARAM;
        // The settings are copied under the lock and the buffer is built after it is released: the
        // constructor's Register locks the same mutex, and std::mutex can't be locked twice by one
        // thread.
        Voice copy;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            const Voice& v = source->VoiceState();
            if (v.flags & DSBCAPS_CTRLFX) return DSERR_INVALIDCALL;
            if (v.lost) return DSERR_BUFFERLOST;
            // Shares the sample memory, and the reference held here keeps it alive until the new
            // buffer has its own.
            copy.samples = v.samples;
            copy.format = v.format;
            copy.flags = v.flags;
            copy.bytes = v.bytes;
            copy.frames = v.frames;
            copy.volume = v.volume;
            copy.pan = v.pan;
            copy.frequency = v.frequency;
            copy.spatial.current = v.spatial.current;
        }
        *duplicate = new SecondaryBuffer(state, copy);
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        // The levels are consecutive numbers from DSSCL_NORMAL to DSSCL_WRITEPRIMARY, so the two
        // ends are enough to check.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(state->mutex);
        // PrimaryBuffer::SetFormat reads this and refuses levels below DSSCL_PRIORITY. The window
        // handle is not used.
        state->cooperativeLevel = level;
        return DS_OK;
    }

private:
    std::shared_ptr<DeviceState> state;
    std::atomic<ULONG> refs{1};
};

}  // namespace

// ---- primary buffer ----

HRESULT PrimaryBuffer::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IDirectSoundBuffer) {
        *object = static_cast<IDirectSoundBuffer*>(this);
        AddRef();
        return S_OK;
    }
    // Needs a primary buffer created with DSBCAPS_CTRL3D. Each request makes a new listener object
    // that starts with one reference, so AddRef is not called; all of them edit the same
    // parameters in the device.
    if (riid == IID_IDirectSound3DListener && (flags & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DListener*>(new ListenerObject(device));
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG PrimaryBuffer::AddRef() { return ++refs; }
ULONG PrimaryBuffer::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

// There is no sample memory to point into, so both cursors read as 0.
HRESULT PrimaryBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
    if (!play && !write) return DSERR_INVALIDPARAM;
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
    if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
    if (!format) {
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    // Locked, unlike in the secondary buffer, because SetFormat can change this format at any
    // time.
    std::lock_guard<std::mutex> lock(device->mutex);
    DWORD n = std::min<DWORD>(sizeof(WAVEFORMATEX), sizeAllocated);
    std::memcpy(format, &device->primaryFormat, n);
    if (sizeWritten) *sizeWritten = n;
    return DS_OK;
}

// A null pointer is reported first; after that the answer is the same whatever flags the buffer
// was created with.
HRESULT PrimaryBuffer::GetVolume(LPLONG volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    return DSERR_CONTROLUNAVAIL;
}
HRESULT PrimaryBuffer::GetPan(LPLONG pan) {
    if (!pan) return DSERR_INVALIDPARAM;
    return DSERR_CONTROLUNAVAIL;
}
HRESULT PrimaryBuffer::GetFrequency(LPDWORD frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::GetStatus(LPDWORD status) {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    // Refreshes outputLost before it is read. Lost is the only status a primary buffer reports; it
    // never shows as playing.
    device->CheckOutputLocked();
    *status = device->outputLost ? DSBSTATUS_BUFFERLOST : 0;
    return DS_OK;
}

// Direct access to the mixed output is refused at each cooperative level, DSSCL_WRITEPRIMARY
// included.
HRESULT PrimaryBuffer::Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) { return DSERR_PRIOLEVELNEEDED; }
HRESULT PrimaryBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) { return DSERR_INVALIDCALL; }
// The primary buffer mixes whenever the device is open; Play and Stop change nothing.
HRESULT PrimaryBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
    // The primary buffer can only be played looping, so a call without DSBPLAY_LOOPING is an
    // error.
    if (reserved != 0 || !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    return DS_OK;
}
HRESULT PrimaryBuffer::Stop() { return DS_OK; }
HRESULT PrimaryBuffer::SetCurrentPosition(DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::SetVolume(LONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetPan(LONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetFrequency(DWORD) { return DSERR_CONTROLUNAVAIL; }

// Stores the new format under the lock, then restarts the output outside it if the change affects
// it.
HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
    if (!format) return DSERR_INVALIDPARAM;
    if (format->wFormatTag != WAVE_FORMAT_PCM || (format->nChannels != 1 && format->nChannels != 2) ||
        (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
        format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8 || format->nSamplesPerSec < 8000 ||
        format->nSamplesPerSec > 192000) {
        return DSERR_BADFORMAT;
    }
    bool reopen = false;
    {
        std::lock_guard<std::mutex> lock(device->mutex);
        if (device->cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
        WAVEFORMATEX& f = device->primaryFormat;
        // Must be compared before f is overwritten. Only rate and channels count, as these are
        // what Open receives: going from 8 to 16 bits at the same rate and channels is just
        // stored.
        reopen = f.nSamplesPerSec != format->nSamplesPerSec || f.nChannels != format->nChannels;
        f = *format;
        f.cbSize = 0;
        // Derived here and not taken from the caller, since it was not checked: 44100 Hz at 4
        // bytes a frame give 176400.
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        // With the output closed there is nothing to restart, and the format is only remembered.
        reopen = reopen && device->outputOpen;
    }
    // The lock has been released by now, as Close requires: it may be waiting for a callback that
    // wants the mutex.
    if (reopen) {
        // The output runs at the primary format: start it again at the new rate and channels.
        device->backend->Close();
        bool ok = device->backend->Open(device.get(), format->nSamplesPerSec, format->nChannels);
        std::lock_guard<std::mutex> lock(device->mutex);
        device->outputOpen = ok;
        // The format stays stored and the call still returns DS_OK; the caller learns of the
        // failure through the lost state.
        if (!ok) device->LoseAllLocked();
    }
    return DS_OK;
}

// Brings back the output only. Secondary buffers keep their own lost mark until each is restored.
HRESULT PrimaryBuffer::Restore() {
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->outputLost) return DS_OK;
    // Without a backend, or if it can't recover, the device stays lost and the call can be
    // repeated.
    if (!device->backend || !device->backend->TryRecover()) return DSERR_BUFFERLOST;
    device->outputLost = false;
    return DS_OK;
}

// ---- listener ----

HRESULT ListenerObject::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IDirectSound3DListener) return E_NOINTERFACE;
    *object = static_cast<IDirectSound3DListener*>(this);
    AddRef();
    return S_OK;
}
ULONG ListenerObject::AddRef() { return ++refs; }
ULONG ListenerObject::Release() {
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

// The listener's setters end here: an unknown apply mode is refused before the lock, and a
// deferred change waits for CommitDeferredSettings.
template <class F>
HRESULT ListenerObject::Change(DWORD apply, F change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    device->listener.Change(apply == DS3D_DEFERRED, change);
    return DS_OK;
}

HRESULT ListenerObject::GetAllParameters(LPDS3DLISTENER parameters) {
    if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    *parameters = device->listener.current;
    return DS_OK;
}

HRESULT ListenerObject::SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) {
    if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    // Checks and stores one private copy, so the values stored are the ones that were checked.
    DS3DLISTENER p = *parameters;
    // A rolloff of 0 is allowed, but the distance factor has to be above 0.
    if (!std::isfinite(p.flRolloffFactor) || p.flRolloffFactor < 0 || !std::isfinite(p.flDistanceFactor) ||
        p.flDistanceFactor <= 0) {
        return DSERR_INVALIDPARAM;
    }
    return Change(apply, [&p](DS3DLISTENER& target) { target = p; });
}

HRESULT ListenerObject::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return DSERR_INVALIDPARAM;
    return Change(apply, [=](DS3DLISTENER& target) { target.vPosition = {x, y, z}; });
}

HRESULT ListenerObject::SetOrientation(D3DVALUE fx, D3DVALUE fy, D3DVALUE fz, D3DVALUE tx, D3DVALUE ty, D3DVALUE tz,
                                       DWORD apply) {
    // Both vectors go into one change under one lock, so the mix can't run with a new front and an
    // old top.
    return Change(apply, [=](DS3DLISTENER& target) {
        target.vOrientFront = {fx, fy, fz};
        target.vOrientTop = {tx, ty, tz};
    });
}

HRESULT ListenerObject::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
    if (!std::isfinite(factor) || factor <= 0) return DSERR_INVALIDPARAM;
    return Change(apply, [=](DS3DLISTENER& target) { target.flDistanceFactor = factor; });
}

// Accepts 0 to 10, both ends included.
HRESULT ListenerObject::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
    if (!std::isfinite(factor) || factor < 0 || factor > 10) return DSERR_INVALIDPARAM;
    return Change(apply, [=](DS3DLISTENER& target) { target.flRolloffFactor = factor; });
}

// Applies the deferred changes of the listener and of each registered buffer under a single lock,
// so the audio thread hears them all take effect at once. This is also where deferred calls on the
// buffers' own 3D interfaces end up.
HRESULT ListenerObject::CommitDeferredSettings() {
    std::lock_guard<std::mutex> lock(device->mutex);
    device->listener.Commit();
    for (Voice* voice : device->voices) voice->spatial.Commit();
    return DS_OK;
}

// ---- selection ----

void SetCurrentTestDevice(const std::shared_ptr<DeviceState>& device) {
    std::lock_guard<std::mutex> lock(g_SelectionLock);
    g_TestDevice = device;
}

// Returns null when no test device was set or the last one is gone; otherwise the result keeps it
// alive for the caller.
std::shared_ptr<DeviceState> CurrentTestDevice() {
    std::lock_guard<std::mutex> lock(g_SelectionLock);
    return g_TestDevice.lock();
}

bool TestBackendSelected() {
    std::lock_guard<std::mutex> lock(g_SelectionLock);
    return g_UseTestBackend;
}

}  // namespace dsound

// Affects later DirectSoundCreate8 calls only; a device that exists keeps the backend it was made
// with.
void DirectSoundUseTestBackend(bool useTestBackend) {
    std::lock_guard<std::mutex> lock(dsound::g_SelectionLock);
    dsound::g_UseTestBackend = useTestBackend;
}

HRESULT DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* out, LPUNKNOWN outer) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_INVALIDPARAM;
    // Only the default output can be chosen, by null or by the default GUID.
    if (device && *device != DS3DALG_DEFAULT) return DSERR_NODRIVER;
    auto state = std::make_shared<dsound::DeviceState>();
    bool test = dsound::TestBackendSelected();
    state->backend = test ? dsound::CreateTestBackend() : dsound::CreateSdlBackend();
    // The backend gets a plain pointer because the state owns it; a shared one would make a cycle
    // and neither would be freed. If Open fails, the state and its backend are destroyed on return
    // and *out stays null.
    if (!state->backend ||
        !state->backend->Open(state.get(), state->primaryFormat.nSamplesPerSec, state->primaryFormat.nChannels)) {
        return DSERR_NODRIVER;
    }
    state->outputOpen = true;
    // Done only after Open succeeded, so a failed creation leaves the previously remembered test
    // device alone.
    if (test) dsound::SetCurrentTestDevice(state);
    *out = new dsound::SoundDevice(state);
    return DS_OK;
}
