// Secondary buffers: sample memory (shared by duplicates), cursors, controls, loss and restore,
// and their 3D and notification interfaces.
#include "platform/dsound/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsound {

namespace {

// How far the write cursor runs ahead of the play cursor while playing.
constexpr DWORD kWriteLeadMilliseconds = 15;

// Parameters a buffer has before any 3D call. Position and velocity come out zero from p{}, and
// dwSize is filled in so that a struct read with GetAllParameters passes the size check when it is
// handed back to SetAllParameters.
DS3DBUFFER Default3D() {
    DS3DBUFFER p{};
    p.dwSize = sizeof(DS3DBUFFER);
    p.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    p.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    p.vConeOrientation = {0, 0, 1};
    p.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    p.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    p.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    p.dwMode = DS3DMODE_NORMAL;
    return p;
}

// NaN needs this test of its own: a check such as distance <= 0 is false for NaN and would let it
// through to the mixer.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const D3DVECTOR& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

}  // namespace

// Null gives false as well, so a caller that wants a separate error for a missing format has to
// look at the pointer itself.
bool ValidSecondaryFormat(const WAVEFORMATEX* f) {
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels != 1 && f->nChannels != 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    // The block size must be exactly one frame, because cursors and lengths are divided by it: 2
    // channels at 16 bits need 2 * 16 / 8 = 4 bytes.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return false;
    return f->nSamplesPerSec >= DSBFREQUENCY_MIN && f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// ---- SecondaryBuffer ----

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<DeviceState> device, const DSBUFFERDESC& desc)
    : device(std::move(device)) {
    voice.format = *desc.lpwfxFormat;
    // Only the plain WAVEFORMATEX is copied, so no extra format bytes follow it and the size must
    // say so.
    voice.format.cbSize = 0;
    voice.flags = desc.dwFlags;
    voice.bytes = desc.dwBufferBytes;
    // Whole frames only: 1002 bytes at 4 bytes a frame give 250 frames, and the last 2 bytes
    // belong to none.
    voice.frames = desc.dwBufferBytes / voice.format.nBlockAlign;
    // A new buffer starts silent. 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit
    // PCM is signed and rests at 0.
    voice.samples = std::make_shared<std::vector<std::uint8_t>>(
        desc.dwBufferBytes, static_cast<std::uint8_t>(voice.format.wBitsPerSample == 8 ? 0x80 : 0));
    voice.spatial.current = Default3D();
    // Register comes last: once the voice is in the device's list, the audio thread may reach it,
    // so its fields must be complete.
    Register();
}

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<DeviceState> device, const Voice& original)
    : device(std::move(device)) {
    // Copies the pointer and not the bytes, so data written through either buffer is heard in
    // both, and the memory lives until the last of them is gone.
    voice.samples = original.samples;
    voice.format = original.format;
    voice.flags = original.flags;
    voice.bytes = original.bytes;
    voice.frames = original.frames;
    voice.volume = original.volume;
    voice.pan = original.pan;
    voice.frequency = original.frequency;
    // Only the 3D parameters in force are taken over. Deferred changes, play state, position and
    // notifications stay with the original, so the duplicate starts as a fresh voice.
    voice.spatial.current = original.spatial.current;
    Register();
}

void SecondaryBuffer::Register() {
    std::lock_guard<std::mutex> lock(device->mutex);
    // The list holds a raw pointer into this object, which the destructor has to take out again.
    device->voices.push_back(&voice);
    // A buffer made while the output is away starts lost, like every other.
    if (device->outputLost) voice.lost = true;
}

// The voice leaves the list under the device lock, so code that walks the list, such as
// CommitDeferredSettings, can't meet a dead pointer. The device member is released after this
// body, so the mutex outlives the guard.
SecondaryBuffer::~SecondaryBuffer() {
    std::lock_guard<std::mutex> lock(device->mutex);
    auto& v = device->voices;
    v.erase(std::remove(v.begin(), v.end(), &voice), v.end());
}

HRESULT SecondaryBuffer::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The 3D and notification interfaces are handed out only if the buffer was created with the
    // matching flag; otherwise the answer is E_NOINTERFACE and a null pointer.
    if (riid == IID_IDirectSoundBuffer || riid == IID_IDirectSoundBuffer8) {
        *object = static_cast<IDirectSoundBuffer8*>(this);
    } else if (riid == IID_IDirectSound3DBuffer && (voice.flags & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DBuffer*>(&is3D);
    } else if (riid == IID_IDirectSoundNotify && (voice.flags & DSBCAPS_CTRLPOSITIONNOTIFY)) {
        *object = static_cast<IDirectSoundNotify*>(&notify);
    } else {
        return E_NOINTERFACE;
    }
    // One count serves the buffer and both inner interfaces, since their AddRef and Release
    // forward to this object.
    AddRef();
    return S_OK;
}

ULONG SecondaryBuffer::AddRef() { return ++refs; }

ULONG SecondaryBuffer::Release() {
    // The count is kept in a local because refs no longer exists after the delete.
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

// The caller holds the device lock. A stopped buffer has its write cursor at the play cursor.
DWORD SecondaryBuffer::WriteCursorLocked() const {
    DWORD play = voice.PlayCursorBytes();
    if (!voice.playing || voice.bytes == 0) return play;
    // Whole frames first, then bytes, so the lead stays on a frame boundary: 44100 Hz gives 44100
    // * 15 / 1000 = 661 frames, which is 2644 bytes at 4 bytes a frame.
    DWORD lead = voice.Rate() * kWriteLeadMilliseconds / 1000 * voice.format.nBlockAlign;
    // Short buffers cap the lead at half their size, rounded down to a frame: 1000 bytes at 4 a
    // frame allow 500. With play at 900 the cursor then wraps to 1400 % 1000 = 400.
    lead = std::min(lead, voice.bytes / 2 / voice.format.nBlockAlign * voice.format.nBlockAlign);
    return (play + lead) % voice.bytes;
}

HRESULT SecondaryBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
    if (!play && !write) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    // Looks for a vanished output before voice.lost is read, so the loss can be reported by this
    // very call.
    device->CheckOutputLocked();
    if (voice.lost) return DSERR_BUFFERLOST;
    if (play) *play = voice.PlayCursorBytes();
    if (write) *write = WriteCursorLocked();
    return DS_OK;
}

HRESULT SecondaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
    // A null format with sizeWritten set is a size query; at least one of the two must be given.
    if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
    DWORD need = sizeof(WAVEFORMATEX);
    if (!format) {
        *sizeWritten = need;
        return DS_OK;
    }
    // A smaller destination gets a truncated copy and no error: with 16 bytes allocated, 16 are
    // copied and 16 reported.
    DWORD n = std::min(need, sizeAllocated);
    std::memcpy(format, &voice.format, n);
    if (sizeWritten) *sizeWritten = n;
    return DS_OK;
}

HRESULT SecondaryBuffer::GetVolume(LPLONG volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    // Each control getter and setter needs the flag the buffer was created with, and fails without
    // touching the voice otherwise.
    if (!(voice.flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(device->mutex);
    *volume = voice.volume;
    return DS_OK;
}

HRESULT SecondaryBuffer::GetPan(LPLONG pan) {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(voice.flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(device->mutex);
    *pan = voice.pan;
    return DS_OK;
}

HRESULT SecondaryBuffer::GetFrequency(LPDWORD frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(voice.flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // Asks Rate() and not voice.frequency, which may hold the DSBFREQUENCY_ORIGINAL marker instead
    // of a rate.
    std::lock_guard<std::mutex> lock(device->mutex);
    *frequency = voice.Rate();
    return DS_OK;
}

HRESULT SecondaryBuffer::GetStatus(LPDWORD status) {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    device->CheckOutputLocked();
    DWORD s = 0;
    if (voice.playing) s |= DSBSTATUS_PLAYING;
    // Looping is reported only together with playing, so a leftover looping flag on a stopped
    // buffer doesn't show.
    if (voice.playing && voice.looping) s |= DSBSTATUS_LOOPING;
    if (voice.lost) s |= DSBSTATUS_BUFFERLOST;
    *status = s;
    return DS_OK;
}

// Hands out pointers straight into the sample memory. The mutex is held only during this call, not
// until Unlock, so mixing goes on while the caller writes.
HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD b1, LPVOID* p2, LPDWORD b2, DWORD flags) {
    if (!p1 || !b1) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    device->CheckOutputLocked();
    if (voice.lost) return DSERR_BUFFERLOST;
    const DWORD size = voice.bytes;
    // The flags replace the arguments before the range check, so the caller's offset or byte count
    // is ignored when its flag is set.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = WriteCursorLocked();
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    std::uint8_t* base = voice.samples->data();
    // With 1000 bytes, offset 800 and a request for 500, the first part is 200 bytes at 800 and
    // the second 300 bytes at 0.
    DWORD first = std::min(bytes, size - offset);
    DWORD second = bytes - first;
    // A lock that wraps past the end hands out the rest from the start as a second part.
    if (second > 0 && (!p2 || !b2)) return DSERR_INVALIDPARAM;
    *p1 = base + offset;
    *b1 = first;
    // Without a wrap the second part is reported as null and 0 bytes, which Unlock accepts as it
    // is.
    if (p2) *p2 = second > 0 ? base : nullptr;
    if (b2) *b2 = second;
    return DS_OK;
}

// Nothing is copied here, because the caller wrote into the samples directly. The call only checks
// that both parts lie inside the buffer; a null second part must have length 0.
HRESULT SecondaryBuffer::Unlock(LPVOID p1, DWORD b1, LPVOID p2, DWORD b2) {
    std::lock_guard<std::mutex> lock(device->mutex);
    const std::uint8_t* base = voice.samples->data();
    auto inside = [&](LPVOID p, DWORD n) {
        if (!p) return n == 0;
        const auto* q = static_cast<const std::uint8_t*>(p);
        return q >= base && q + n <= base + voice.bytes;
    };
    if (!p1 || !inside(p1, b1) || !inside(p2, b2)) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    if (reserved != 0) return DSERR_INVALIDPARAM;
    // A priority other than 0 is accepted only for buffers created with DSBCAPS_LOCDEFER.
    if (priority != 0 && !(voice.flags & DSBCAPS_LOCDEFER)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    device->CheckOutputLocked();
    if (voice.lost) return DSERR_BUFFERLOST;
    // A playing buffer continues from where it is; a stopped one resumes where it stopped.
    voice.playing = true;
    // Set on each call, so Play on a buffer that is already playing can switch looping on or off
    // without moving the cursor.
    voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetCurrentPosition(DWORD newPosition) {
    std::lock_guard<std::mutex> lock(device->mutex);
    device->CheckOutputLocked();
    if (voice.lost) return DSERR_BUFFERLOST;
    if (newPosition >= voice.bytes) return DSERR_INVALIDPARAM;
    // The position counts frames in the upper 32 bits and a fraction in the lower. The byte offset
    // is rounded down to a frame: byte 10 at 4 bytes a frame becomes frame 2, which is byte 8.
    voice.position = static_cast<std::uint64_t>(newPosition / voice.format.nBlockAlign) << 32;
    return DS_OK;
}

// The format is fixed at creation, which is why GetFormat can read it without the lock.
HRESULT SecondaryBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
    if (!(voice.flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    voice.volume = volume;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetPan(LONG pan) {
    if (!(voice.flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device->mutex);
    voice.pan = pan;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetFrequency(DWORD frequency) {
    if (!(voice.flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL is 0 and lies below the minimum, so it has to be let through before
    // the range test.
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> lock(device->mutex);
    voice.frequency = frequency;
    return DS_OK;
}

HRESULT SecondaryBuffer::Stop() {
    std::lock_guard<std::mutex> lock(device->mutex);
    // Stopping a stopped buffer succeeds and does not run StopPlaying a second time.
    if (voice.playing) voice.StopPlaying();
    return DS_OK;
}

HRESULT SecondaryBuffer::Restore() {
    std::lock_guard<std::mutex> lock(device->mutex);
    device->CheckOutputLocked();
    if (!voice.lost) return DS_OK;
    // The first buffer restored brings the output back for the whole device. The others find
    // outputLost already cleared, but each still needs its own Restore to clear its voice.lost.
    if (device->outputLost) {
        if (!device->backend || !device->backend->TryRecover()) return DSERR_BUFFERLOST;
        device->outputLost = false;
    }
    voice.lost = false;
    return DS_OK;
}

// ---- 3D buffer ----

HRESULT Buffer3DInterface::QueryInterface(REFIID riid, void** object) { return owner->QueryInterface(riid, object); }
// The interface has no count of its own; a reference to it keeps the whole buffer alive.
ULONG Buffer3DInterface::AddRef() { return owner->AddRef(); }
ULONG Buffer3DInterface::Release() { return owner->Release(); }

// The shared path of the 3D setters: they check their values first, then this checks the apply
// mode and edits the parameters under the device lock.
template <class F>
HRESULT Buffer3DInterface::Change(DWORD apply, F change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(owner->Device().mutex);
    owner->VoiceState().spatial.Change(apply == DS3D_DEFERRED, change);
    return DS_OK;
}

HRESULT Buffer3DInterface::GetAllParameters(LPDS3DBUFFER parameters) {
    // The caller must set dwSize before the call, even though the struct is only written to.
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(owner->Device().mutex);
    *parameters = owner->VoiceState().spatial.current;
    return DS_OK;
}

HRESULT Buffer3DInterface::SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) {
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    // All values are checked before Change runs, so a rejected struct alters nothing.
    if (!Finite(parameters->vPosition) || !Finite(parameters->flMinDistance) || !Finite(parameters->flMaxDistance) ||
        parameters->flMinDistance <= 0 || parameters->flMaxDistance <= 0 || parameters->dwMode > DS3DMODE_DISABLE) {
        return DSERR_INVALIDPARAM;
    }
    DS3DBUFFER p = *parameters;
    // The lambda refers to the local copy, so it must have run by the time Change returns.
    return Change(apply, [&p](DS3DBUFFER& target) { target = p; });
}

HRESULT Buffer3DInterface::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!Finite(x) || !Finite(y) || !Finite(z)) return DSERR_INVALIDPARAM;
    return Change(apply, [=](DS3DBUFFER& target) { target.vPosition = {x, y, z}; });
}

HRESULT Buffer3DInterface::SetMinDistance(D3DVALUE distance, DWORD apply) {
    if (!Finite(distance) || distance <= 0) return DSERR_INVALIDPARAM;
    return Change(apply, [=](DS3DBUFFER& target) { target.flMinDistance = distance; });
}

HRESULT Buffer3DInterface::SetMaxDistance(D3DVALUE distance, DWORD apply) {
    if (!Finite(distance) || distance <= 0) return DSERR_INVALIDPARAM;
    return Change(apply, [=](DS3DBUFFER& target) { target.flMaxDistance = distance; });
}

HRESULT Buffer3DInterface::SetMode(DWORD mode, DWORD apply) {
    if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
    return Change(apply, [=](DS3DBUFFER& target) { target.dwMode = mode; });
}

// ---- notifications ----

HRESULT NotifyInterface::QueryInterface(REFIID riid, void** object) { return owner->QueryInterface(riid, object); }
ULONG NotifyInterface::AddRef() { return owner->AddRef(); }
ULONG NotifyInterface::Release() { return owner->Release(); }

HRESULT NotifyInterface::SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) {
    // A count of 0 may come with a null pointer and clears the list.
    if (count > 0 && !positions) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(owner->Device().mutex);
    Voice& voice = owner->VoiceState();
    // Positions can be replaced only while the buffer is stopped.
    if (voice.playing) return DSERR_INVALIDCALL;
    for (DWORD i = 0; i < count; ++i) {
        // DSBPN_OFFSETSTOP stands for the stop event and not for a byte in the buffer, so it is
        // exempt from the range check.
        if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= voice.bytes) {
            return DSERR_INVALIDPARAM;
        }
        if (!positions[i].hEventNotify) return DSERR_INVALIDPARAM;
    }
    // Reached only when the entire list has passed; a bad entry leaves the previous notifications
    // in place.
    voice.notifications.assign(positions, positions + count);
    return DS_OK;
}

}  // namespace dsound
