/*
 * Plays one wave through a set of DirectSound buffers, so that a sound can overlap itself, and
 * feeds a single streaming buffer section by section. A play request picks a buffer, restores and
 * refills it if its memory was lost, sets the controls it was created with and starts it. The
 * buffers share one wave reader, which FillBuffer rewinds before it reads, so the reader lives as
 * long as the sound. Streaming instead lets the reader run on from one notification to the next,
 * and its write offset and play counters must advance together with it.
 */
#include <cstring>
#include <new>

#include "engine/sound/SoundManager.h"
#include "engine/sound/WaveFile.h"
#include "platform/crt/CRand.h"
#include "platform/win32/Win32System.h"

namespace {

// Restore is retried every 10 ms while the device reports the buffer lost; after this many tries
// (two seconds) the caller gets a failure instead of waiting for ever.
constexpr int kRestoreAttempts = 200;

// Without a wave or a format the width is taken as 16 bits, so the silence byte is 0.
BYTE WaveSilence(const WaveFile* wave) { return SilenceByte(wave && wave->format ? wave->format->wBitsPerSample : 16); }

}  // namespace

// The creator must pass at least one buffer, because buffer 0 is filled without a check of count.
// Duplicated buffers play from the memory of buffer 0, so that one fill serves them all.
Sound::Sound(IDirectSoundBuffer** playBuffers, DWORD bufferBytes, DWORD bufferCount, WaveFile* waveFile,
             DWORD capsFlags)
    : buffers(new (std::nothrow) IDirectSoundBuffer*[bufferCount]),  // a failure is a result, not a throw
      bufferSize(bufferBytes),
      wave(waveFile),
      count(bufferCount),
      creationFlags(capsFlags) {
    if (!buffers) {
        // Ownership has already passed to this object, so the references are released here. With
        // buffers null, the play and query methods fail early instead of touching the array.
        for (DWORD i = 0; i < bufferCount; ++i) playBuffers[i]->Release();
        count = 0;
        return;
    }
    for (DWORD i = 0; i < count; ++i) buffers[i] = playBuffers[i];
    FillBuffer(buffers[0], false);
    // Buffers made on their own (effects) have memory of their own and are filled as well.
    if (creationFlags & DSBCAPS_CTRLFX) {
        for (DWORD i = 1; i < count; ++i) FillBuffer(buffers[i], false);
    }
}

Sound::~Sound() {
    if (buffers) {
        for (DWORD i = 0; i < count; ++i) {
            if (buffers[i]) buffers[i]->Release();
        }
    }
    if (wave) wave->Close();
}

// S_FALSE means nothing was lost and S_OK means the memory was restored. Both pass a FAILED test,
// so callers read wasLost to tell them apart. Restore brings back the memory but not the samples,
// so a caller that sees wasLost has to fill the buffer again.
HRESULT Sound::RestoreLostBuffer(IDirectSoundBuffer* buffer, bool* wasLost) {
    if (!buffer) return CO_E_NOTINITIALIZED;
    if (wasLost) *wasLost = false;
    DWORD status = 0;
    if (FAILED(buffer->GetStatus(&status))) return E_FAIL;
    if (!(status & DSBSTATUS_BUFFERLOST)) return S_FALSE;
    HRESULT hr = buffer->Restore();
    // The call above counts as the first try, so 200 tries mean at most 199 sleeps of 10 ms, about
    // two seconds during which the calling thread is blocked.
    for (int attempt = 1; hr == DSERR_BUFFERLOST && attempt < kRestoreAttempts; ++attempt) {
        Sleep(10);
        hr = buffer->Restore();
    }
    if (FAILED(hr)) return E_FAIL;
    if (wasLost) *wasLost = true;
    return S_OK;
}

// A status that cannot be read stays 0 and counts as idle. When all buffers are busy, the one
// returned is still playing.
IDirectSoundBuffer* Sound::PickFreeBuffer() {
    if (!buffers || count == 0) return nullptr;
    for (DWORD i = 0; i < count; ++i) {
        DWORD status = 0;
        buffers[i]->GetStatus(&status);
        if (!(status & DSBSTATUS_PLAYING)) return buffers[i];
    }
    return buffers[static_cast<DWORD>(crt::rand()) % count];
}

// Fills the whole buffer from the start of the wave and leaves the reader behind the last byte
// read. A shorter wave is repeated or padded with silence. Once locked, the buffer is unlocked on
// the failure paths too, which is why errors are kept in result and not returned at once.
HRESULT Sound::FillBuffer(IDirectSoundBuffer* buffer, bool repeatWave) {
    if (!buffer) return CO_E_NOTINITIALIZED;
    if (!wave) return CO_E_NOTINITIALIZED;
    if (FAILED(RestoreLostBuffer(buffer, nullptr))) return E_FAIL;
    void* locked = nullptr;
    DWORD lockedSize = 0;
    if (FAILED(buffer->Lock(0, bufferSize, &locked, &lockedSize, nullptr, nullptr, 0))) return E_FAIL;
    BYTE* bytes = static_cast<BYTE*>(locked);
    const BYTE silence = WaveSilence(wave.get());
    HRESULT result = S_OK;
    DWORD read = 0;
    if (FAILED(wave->Rewind()) || FAILED(wave->Read(bytes, lockedSize, &read))) {
        result = E_FAIL;
    } else if (read == 0) {
        std::memset(bytes, silence, lockedSize);
    } else if (read < lockedSize) {
        if (repeatWave) {
            // With a 10,000-byte buffer and a 4,000-byte wave, read goes from 4,000 to 8,000, and
            // the last pass asks for only the remaining 2,000 bytes.
            while (read < lockedSize) {
                DWORD more = 0;
                if (FAILED(wave->Rewind()) || FAILED(wave->Read(bytes + read, lockedSize - read, &more))) {
                    result = E_FAIL;
                    break;
                }
                // A rewound wave that yields nothing would keep this loop running for ever, so the
                // rest becomes silence.
                if (more == 0) {
                    std::memset(bytes + read, silence, lockedSize - read);
                    break;
                }
                read += more;
            }
        } else {
            std::memset(bytes + read, silence, lockedSize - read);
        }
    }
    buffer->Unlock(locked, lockedSize, nullptr, 0);
    return result;
}

namespace {

// A free buffer of the sound, restored and refilled first when its memory was lost; null on failure.
IDirectSoundBuffer* ReadyFreeBuffer(Sound& sound) {
    IDirectSoundBuffer* buffer = sound.PickFreeBuffer();
    if (!buffer) return nullptr;
    bool wasLost = false;
    if (FAILED(sound.RestoreLostBuffer(buffer, &wasLost))) return nullptr;
    if (wasLost && FAILED(sound.FillBuffer(buffer, false))) return nullptr;
    return buffer;
}

}  // namespace

// DirectSound refuses a control the buffer was not created with, so each setting is applied only
// if its creation flag is present. A frequency of -1 leaves the buffer's frequency as it is.
HRESULT Sound::Play(DWORD priority, DWORD playFlags, LONG volume, LONG frequency, LONG pan) {
    if (!buffers) return CO_E_NOTINITIALIZED;
    IDirectSoundBuffer* buffer = ReadyFreeBuffer(*this);
    if (!buffer) return E_FAIL;
    if (creationFlags & DSBCAPS_CTRLVOLUME) buffer->SetVolume(volume);
    if (frequency != -1 && (creationFlags & DSBCAPS_CTRLFREQUENCY)) buffer->SetFrequency(static_cast<DWORD>(frequency));
    if (creationFlags & DSBCAPS_CTRLPAN) buffer->SetPan(pan);
    return buffer->Play(0, priority, playFlags);
}

HRESULT Sound::Play3D(const DS3DBUFFER* parameters, DWORD priority, DWORD playFlags, LONG frequencyOffset) {
    if (!buffers) return CO_E_NOTINITIALIZED;
    if (!parameters) return E_INVALIDARG;
    IDirectSoundBuffer* buffer = ReadyFreeBuffer(*this);
    if (!buffer) return E_FAIL;
    if (creationFlags & DSBCAPS_CTRLFREQUENCY) {
        DWORD frequency = 0;
        buffer->GetFrequency(&frequency);
        buffer->SetFrequency(static_cast<DWORD>(static_cast<LONG>(frequency) + frequencyOffset));
    }
    IDirectSound3DBuffer* spatial = nullptr;
    HRESULT hr = buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&spatial));
    if (FAILED(hr)) return hr;
    // The position is applied at once and before Play, so the first samples are already heard from
    // the right place.
    hr = spatial->SetAllParameters(parameters, DS3D_IMMEDIATE);
    if (SUCCEEDED(hr)) hr = buffer->Play(0, priority, playFlags);
    spatial->Release();
    return hr;
}

HRESULT Sound::Stop() {
    if (!buffers) return CO_E_NOTINITIALIZED;
    HRESULT hr = S_OK;
    // The results are combined bit by bit: one failure sets the top bit, so FAILED works on the
    // sum, but with several different failures the code itself may match none of them.
    for (DWORD i = 0; i < count; ++i) hr |= buffers[i]->Stop();
    return hr;
}

HRESULT Sound::Rewind() {
    if (!buffers) return CO_E_NOTINITIALIZED;
    HRESULT hr = S_OK;
    for (DWORD i = 0; i < count; ++i) hr |= buffers[i]->SetCurrentPosition(0);
    return hr;
}

bool Sound::IsPlaying() {
    if (!buffers) return false;
    for (DWORD i = 0; i < count; ++i) {
        DWORD status = 0;
        buffers[i]->GetStatus(&status);
        if (status & DSBSTATUS_PLAYING) return true;
    }
    return false;
}

IDirectSoundBuffer* Sound::GetBuffer(DWORD i) {
    if (!buffers || i >= count) return nullptr;
    return buffers[i];
}

// The caller receives a counted reference and has to release it.
HRESULT Sound::Get3DBuffer(DWORD i, IDirectSound3DBuffer** out) {
    if (!buffers) return CO_E_NOTINITIALIZED;
    if (i >= count || !out) return E_INVALIDARG;
    return buffers[i]->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(out));
}

// ---- StreamingSound ----

StreamingSound::StreamingSound(IDirectSoundBuffer* buffer, DWORD bufferBytes, WaveFile* waveFile, DWORD notifyBytes)
    : Sound(&buffer, bufferBytes, 1, waveFile, 0),
      lastPlayPosition(0),
      playProgress(0),
      notifySize(notifyBytes),
      nextWriteOffset(0),
      fillWithSilence(0) {}

// Call this once for each notification, since each call writes one section of notifySize bytes at
// nextWriteOffset. With looped set, a wave that ends inside the section starts again in the same
// section; otherwise the rest is silence.
HRESULT StreamingSound::OnNotify(bool looped) {
    if (!buffers || !wave) return CO_E_NOTINITIALIZED;
    IDirectSoundBuffer* buffer = buffers[0];
    bool wasLost = false;
    if (FAILED(RestoreLostBuffer(buffer, &wasLost))) return E_FAIL;
    if (wasLost) return FillBuffer(buffer, false);

    void* part = nullptr;
    DWORD partSize = 0;
    void* wrapped = nullptr;
    DWORD wrappedSize = 0;
    if (FAILED(buffer->Lock(nextWriteOffset, notifySize, &part, &partSize, &wrapped, &wrappedSize, 0))) return E_FAIL;
    // A second part appears only if the section runs past the end of the buffer. Offsets that move
    // in whole sections through a buffer of whole sections do not cause that.
    if (wrapped) {
        buffer->Unlock(part, partSize, wrapped, wrappedSize);
        return E_UNEXPECTED;
    }
    BYTE* bytes = static_cast<BYTE*>(part);
    const BYTE silence = WaveSilence(wave.get());
    if (!fillWithSilence) {
        DWORD read = 0;
        if (FAILED(wave->Read(bytes, partSize, &read))) {
            buffer->Unlock(part, partSize, nullptr, 0);
            return E_FAIL;
        }
        if (read < partSize) {
            if (!looped) {
                std::memset(bytes + read, silence, partSize - read);
                // The flag stays set until Rewind, so later notifications write silence without
                // reading the wave.
                fillWithSilence = 1;
            } else {
                while (read < partSize) {
                    DWORD more = 0;
                    if (FAILED(wave->Rewind()) || FAILED(wave->Read(bytes + read, partSize - read, &more))) {
                        buffer->Unlock(part, partSize, nullptr, 0);
                        return E_FAIL;
                    }
                    if (more == 0) {
                        std::memset(bytes + read, silence, partSize - read);
                        break;
                    }
                    read += more;
                }
            }
        }
    } else {
        std::memset(bytes, silence, partSize);
    }
    buffer->Unlock(part, partSize, nullptr, 0);

    DWORD position = 0;
    if (FAILED(buffer->GetCurrentPosition(&position, nullptr))) return E_FAIL;
    // The play position wraps at the end of the buffer. With 40,000 bytes, a last position of
    // 36,000 and a present one of 2,000, the distance is 4,000 + 2,000 = 6,000. A full lap between
    // two calls would go uncounted.
    DWORD played =
        position >= lastPlayPosition ? position - lastPlayPosition : bufferSize - lastPlayPosition + position;
    playProgress += played;
    lastPlayPosition = position;
    // When the silence flag is first set, the tail of the wave has only just been written and is
    // still to be heard. The buffer therefore stops only after as many bytes have played as the
    // wave holds.
    if (fillWithSilence && playProgress >= wave->GetSize()) buffer->Stop();
    nextWriteOffset = (nextWriteOffset + partSize) % bufferSize;
    return S_OK;
}

// Resets the counters together with the reader and the play position, so that the next OnNotify
// writes the start of the wave at offset 0. It is not virtual: a call through a Sound pointer runs
// Sound::Rewind, which moves only the play position.
HRESULT StreamingSound::Rewind() {
    if (!buffers || !wave) return CO_E_NOTINITIALIZED;
    lastPlayPosition = 0;
    playProgress = 0;
    nextWriteOffset = 0;
    fillWithSilence = 0;
    bool wasLost = false;
    if (FAILED(RestoreLostBuffer(buffers[0], &wasLost))) return E_FAIL;
    if (wasLost && FAILED(FillBuffer(buffers[0], false))) return E_FAIL;
    wave->Rewind();
    return buffers[0]->SetCurrentPosition(0);
}
