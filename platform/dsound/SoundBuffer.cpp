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

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const D3DVECTOR& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

}  // namespace

bool ValidSecondaryFormat(const WAVEFORMATEX* f) {
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels != 1 && f->nChannels != 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return false;
    return f->nSamplesPerSec >= DSBFREQUENCY_MIN && f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// ---- SecondaryBuffer ----

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<DeviceState> device, const DSBUFFERDESC& desc)
    : m_Device(std::move(device)) {
    m_Voice.format = *desc.lpwfxFormat;
    m_Voice.format.cbSize = 0;
    m_Voice.flags = desc.dwFlags;
    m_Voice.bytes = desc.dwBufferBytes;
    m_Voice.frames = desc.dwBufferBytes / m_Voice.format.nBlockAlign;
    m_Voice.samples = std::make_shared<std::vector<std::uint8_t>>(
        desc.dwBufferBytes, static_cast<std::uint8_t>(m_Voice.format.wBitsPerSample == 8 ? 0x80 : 0));
    m_Voice.spatial.current = Default3D();
    Register();
}

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<DeviceState> device, const Voice& original)
    : m_Device(std::move(device)) {
    m_Voice.samples = original.samples;
    m_Voice.format = original.format;
    m_Voice.flags = original.flags;
    m_Voice.bytes = original.bytes;
    m_Voice.frames = original.frames;
    m_Voice.volume = original.volume;
    m_Voice.pan = original.pan;
    m_Voice.frequency = original.frequency;
    m_Voice.spatial.current = original.spatial.current;
    Register();
}

void SecondaryBuffer::Register() {
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Device->voices.push_back(&m_Voice);
    // A buffer made while the output is away starts lost, like every other.
    if (m_Device->outputLost) m_Voice.lost = true;
}

SecondaryBuffer::~SecondaryBuffer() {
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    auto& v = m_Device->voices;
    v.erase(std::remove(v.begin(), v.end(), &m_Voice), v.end());
}

HRESULT SecondaryBuffer::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IDirectSoundBuffer || riid == IID_IDirectSoundBuffer8) {
        *object = static_cast<IDirectSoundBuffer8*>(this);
    } else if (riid == IID_IDirectSound3DBuffer && (m_Voice.flags & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DBuffer*>(&m_3D);
    } else if (riid == IID_IDirectSoundNotify && (m_Voice.flags & DSBCAPS_CTRLPOSITIONNOTIFY)) {
        *object = static_cast<IDirectSoundNotify*>(&m_Notify);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG SecondaryBuffer::AddRef() { return ++m_Refs; }

ULONG SecondaryBuffer::Release() {
    ULONG left = --m_Refs;
    if (left == 0) delete this;
    return left;
}

DWORD SecondaryBuffer::WriteCursorLocked() const {
    DWORD play = m_Voice.PlayCursorBytes();
    if (!m_Voice.playing || m_Voice.bytes == 0) return play;
    DWORD lead = m_Voice.Rate() * kWriteLeadMilliseconds / 1000 * m_Voice.format.nBlockAlign;
    lead = std::min(lead, m_Voice.bytes / 2 / m_Voice.format.nBlockAlign * m_Voice.format.nBlockAlign);
    return (play + lead) % m_Voice.bytes;
}

HRESULT SecondaryBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
    if (!play && !write) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Device->CheckOutputLocked();
    if (m_Voice.lost) return DSERR_BUFFERLOST;
    if (play) *play = m_Voice.PlayCursorBytes();
    if (write) *write = WriteCursorLocked();
    return DS_OK;
}

HRESULT SecondaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
    if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
    DWORD need = sizeof(WAVEFORMATEX);
    if (!format) {
        *sizeWritten = need;
        return DS_OK;
    }
    DWORD n = std::min(need, sizeAllocated);
    std::memcpy(format, &m_Voice.format, n);
    if (sizeWritten) *sizeWritten = n;
    return DS_OK;
}

HRESULT SecondaryBuffer::GetVolume(LPLONG volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(m_Voice.flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    *volume = m_Voice.volume;
    return DS_OK;
}

HRESULT SecondaryBuffer::GetPan(LPLONG pan) {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(m_Voice.flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    *pan = m_Voice.pan;
    return DS_OK;
}

HRESULT SecondaryBuffer::GetFrequency(LPDWORD frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(m_Voice.flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    *frequency = m_Voice.Rate();
    return DS_OK;
}

HRESULT SecondaryBuffer::GetStatus(LPDWORD status) {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Device->CheckOutputLocked();
    DWORD s = 0;
    if (m_Voice.playing) s |= DSBSTATUS_PLAYING;
    if (m_Voice.playing && m_Voice.looping) s |= DSBSTATUS_LOOPING;
    if (m_Voice.lost) s |= DSBSTATUS_BUFFERLOST;
    *status = s;
    return DS_OK;
}

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD b1, LPVOID* p2, LPDWORD b2,
                              DWORD flags) {
    if (!p1 || !b1) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Device->CheckOutputLocked();
    if (m_Voice.lost) return DSERR_BUFFERLOST;
    const DWORD size = m_Voice.bytes;
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = WriteCursorLocked();
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    std::uint8_t* base = m_Voice.samples->data();
    DWORD first = std::min(bytes, size - offset);
    DWORD second = bytes - first;
    // A lock that wraps past the end hands out the rest from the start as a second part.
    if (second > 0 && (!p2 || !b2)) return DSERR_INVALIDPARAM;
    *p1 = base + offset;
    *b1 = first;
    if (p2) *p2 = second > 0 ? base : nullptr;
    if (b2) *b2 = second;
    return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(LPVOID p1, DWORD b1, LPVOID p2, DWORD b2) {
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    const std::uint8_t* base = m_Voice.samples->data();
    auto inside = [&](LPVOID p, DWORD n) {
        if (!p) return n == 0;
        const auto* q = static_cast<const std::uint8_t*>(p);
        return q >= base && q + n <= base + m_Voice.bytes;
    };
    if (!p1 || !inside(p1, b1) || !inside(p2, b2)) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    if (reserved != 0) return DSERR_INVALIDPARAM;
    if (priority != 0 && !(m_Voice.flags & DSBCAPS_LOCDEFER)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Device->CheckOutputLocked();
    if (m_Voice.lost) return DSERR_BUFFERLOST;
    // A playing buffer continues from where it is; a stopped one resumes where it stopped.
    m_Voice.playing = true;
    m_Voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetCurrentPosition(DWORD newPosition) {
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Device->CheckOutputLocked();
    if (m_Voice.lost) return DSERR_BUFFERLOST;
    if (newPosition >= m_Voice.bytes) return DSERR_INVALIDPARAM;
    m_Voice.position = static_cast<std::uint64_t>(newPosition / m_Voice.format.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
    if (!(m_Voice.flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Voice.volume = volume;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetPan(LONG pan) {
    if (!(m_Voice.flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Voice.pan = pan;
    return DS_OK;
}

HRESULT SecondaryBuffer::SetFrequency(DWORD frequency) {
    if (!(m_Voice.flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Voice.frequency = frequency;
    return DS_OK;
}

HRESULT SecondaryBuffer::Stop() {
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    if (m_Voice.playing) m_Voice.StopPlaying();
    return DS_OK;
}

HRESULT SecondaryBuffer::Restore() {
    std::lock_guard<std::mutex> lock(m_Device->mutex);
    m_Device->CheckOutputLocked();
    if (!m_Voice.lost) return DS_OK;
    if (m_Device->outputLost) {
        if (!m_Device->backend || !m_Device->backend->TryRecover()) return DSERR_BUFFERLOST;
        m_Device->outputLost = false;
    }
    m_Voice.lost = false;
    return DS_OK;
}

// ---- 3D buffer ----

HRESULT Buffer3DInterface::QueryInterface(REFIID riid, void** object) { return m_Owner->QueryInterface(riid, object); }
ULONG Buffer3DInterface::AddRef() { return m_Owner->AddRef(); }
ULONG Buffer3DInterface::Release() { return m_Owner->Release(); }

template <class F>
HRESULT Buffer3DInterface::Change(DWORD apply, F change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Owner->Device().mutex);
    m_Owner->VoiceState().spatial.Change(apply == DS3D_DEFERRED, change);
    return DS_OK;
}

HRESULT Buffer3DInterface::GetAllParameters(LPDS3DBUFFER parameters) {
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Owner->Device().mutex);
    *parameters = m_Owner->VoiceState().spatial.current;
    return DS_OK;
}

HRESULT Buffer3DInterface::SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) {
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    if (!Finite(parameters->vPosition) || !Finite(parameters->flMinDistance) || !Finite(parameters->flMaxDistance) ||
        parameters->flMinDistance <= 0 || parameters->flMaxDistance <= 0 || parameters->dwMode > DS3DMODE_DISABLE) {
        return DSERR_INVALIDPARAM;
    }
    DS3DBUFFER p = *parameters;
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

HRESULT NotifyInterface::QueryInterface(REFIID riid, void** object) { return m_Owner->QueryInterface(riid, object); }
ULONG NotifyInterface::AddRef() { return m_Owner->AddRef(); }
ULONG NotifyInterface::Release() { return m_Owner->Release(); }

HRESULT NotifyInterface::SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) {
    if (count > 0 && !positions) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(m_Owner->Device().mutex);
    Voice& voice = m_Owner->VoiceState();
    if (voice.playing) return DSERR_INVALIDCALL;
    for (DWORD i = 0; i < count; ++i) {
        if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= voice.bytes) {
            return DSERR_INVALIDPARAM;
        }
        if (!positions[i].hEventNotify) return DSERR_INVALIDPARAM;
    }
    voice.notifications.assign(positions, positions + count);
    return DS_OK;
}

}  // namespace dsound
