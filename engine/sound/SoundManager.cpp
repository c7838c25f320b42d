/*
 * Owns the DirectSound device and builds sounds on it from wave images, files, raw PCM or a
 * streamed file. Initialize has to succeed first, since the other calls that need the device
 * return CO_E_NOTINITIALIZED while it is null. The three whole-wave creators open a reader and
 * hand it to CreateFromWave, which makes the buffers and passes them with the reader to a Sound.
 * Until that object exists, each failure path releases what was made so far; afterwards the Sound
 * owns it all.
 */
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/sound/WaveFile.h"

SoundManager* g_SoundManager = nullptr;

// The fourth root makes low levels rise steeply: level 0 gives -10000 (DirectSound's minimum), 1
// gives -4376, 5 gives -1591 and 10 gives 0, full volume. Levels outside 0 to 10 are clamped.
LONG VolumeFromLevel(int level) {
    double v = std::clamp(level, 0, 10);
    return static_cast<LONG>(std::trunc(10000.0 * std::pow(0.1 * v, 0.25) - 10000.0));
}

SoundManager::SoundManager() : device(nullptr) {}

SoundManager::~SoundManager() {
    if (device) device->Release();
    device = nullptr;
}

HRESULT SoundManager::Initialize(HWND window, DWORD cooperativeLevel) {
    // A repeated call drops the earlier device before it creates the new one.
    if (device) device->Release();
    device = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &device, nullptr))) {
        device = nullptr;
        return E_FAIL;
    }
    if (FAILED(device->SetCooperativeLevel(window, cooperativeLevel))) return E_FAIL;
    return S_OK;
}

// DirectSound wants a primary buffer described without size or format, so the format is set in a
// separate step, which needs at least the priority cooperative level.
HRESULT SoundManager::SetPrimaryFormat(DWORD channels, DWORD samplesPerSecond, DWORD bitsPerSample) {
    if (!device) return CO_E_NOTINITIALIZED;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(device->CreateSoundBuffer(&desc, &primary, nullptr))) return E_FAIL;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = samplesPerSecond;
    format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
    // For 16-bit stereo at 44,100 Hz a block is 16 / 8 * 2 = 4 bytes, and a second takes 176,400
    // bytes.
    format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * samplesPerSecond;
    HRESULT hr = primary->SetFormat(&format);
    primary->Release();
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT SoundManager::GetListener(IDirectSound3DListener** out) {
    if (!out) return E_INVALIDARG;
    if (!device) return CO_E_NOTINITIALIZED;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    // The listener interface is available only from a primary buffer created with 3D control.
    desc.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(device->CreateSoundBuffer(&desc, &primary, nullptr))) return E_FAIL;
    HRESULT hr = primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(out));
    // The listener holds a reference of its own, so this one can go. The caller releases the
    // listener.
    primary->Release();
    return FAILED(hr) ? E_FAIL : S_OK;
}

// The callers have already checked device, out and a count of at least 1, on which the use of
// array[0] depends.
HRESULT SoundManager::CreateFromWave(Sound** out, WaveFile* wave, DWORD dataSize, DWORD flags, const GUID& algorithm3D,
                                     DWORD count) {
    // The creators do not look at the result of opening the wave; a failed open shows up here as a
    // size of 0 or a missing format.
    if (dataSize == 0 || !wave->format) {
        delete wave;
        return E_FAIL;
    }
    std::vector<IDirectSoundBuffer*> array;
    if (count > 4096) {
        // More play buffers than any effect could use: refused rather than attempted.
        delete wave;
        return E_OUTOFMEMORY;
    }
    // The null entries let failWith tell the buffers already made from those still to come.
    array.assign(count, nullptr);
    auto failWith = [&](HRESULT hr) {
        // Buffers made before the failure are released with the wave.
        for (IDirectSoundBuffer* b : array) {
            if (b) b->Release();
        }
        delete wave;
        return hr;
    };

    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = flags;
    desc.dwBufferBytes = dataSize;
    desc.lpwfxFormat = wave->format;
    desc.guid3DAlgorithm = algorithm3D;
    HRESULT hr = device->CreateSoundBuffer(&desc, &array[0], nullptr);
    if (FAILED(hr)) return failWith(hr);
    // DS_NO_VIRTUALIZATION is a success code: the buffer exists, but without the requested 3D
    // algorithm. It is saved here because the loop below overwrites hr.
    HRESULT result = hr == DS_NO_VIRTUALIZATION ? DS_NO_VIRTUALIZATION : S_OK;

    for (DWORD i = 1; i < count; ++i) {
        // DirectSound cannot duplicate a buffer that has effect control, so each of those is
        // created separately, with memory of its own. Duplicates share the samples of the first
        // buffer.
        if (flags & DSBCAPS_CTRLFX) {
            hr = device->CreateSoundBuffer(&desc, &array[i], nullptr);
        } else {
            hr = device->DuplicateSoundBuffer(array[0], &array[i]);
        }
        if (FAILED(hr)) return failWith(hr);
    }
    // The Sound copies the pointers, so the local array may go. If the allocation fails, its
    // constructor has not run and failWith still owns everything.
    Sound* sound = new (std::nothrow) Sound(array.data(), dataSize, count, wave, flags);
    if (!sound) return failWith(E_OUTOFMEMORY);
    *out = sound;
    return result;
}

// The reader works on the caller's image, also when a lost buffer is refilled later, so the image
// must outlive the sound.
HRESULT SoundManager::CreateFromWaveImage(Sound** out, const void* image, DWORD imageSize, DWORD flags,
                                          GUID algorithm3D, DWORD count) {
    if (!device) return CO_E_NOTINITIALIZED;
    if (!out || !image || count < 1) return E_INVALIDARG;
    WaveFile* wave = new (std::nothrow) WaveFile();
    if (!wave) return E_OUTOFMEMORY;
    wave->OpenWaveImage(image, imageSize, WAVEFILE_READ);
    return CreateFromWave(out, wave, wave->GetSize(), flags, algorithm3D, count);
}

HRESULT SoundManager::CreateFromFile(Sound** out, const char* name, DWORD flags, GUID algorithm3D, DWORD count) {
    if (!device) return CO_E_NOTINITIALIZED;
    if (!out || !name || count < 1) return E_INVALIDARG;
    WaveFile* wave = new (std::nothrow) WaveFile();
    if (!wave) return E_OUTOFMEMORY;
    wave->Open(name, nullptr, WAVEFILE_READ);
    return CreateFromWave(out, wave, wave->GetSize(), flags, algorithm3D, count);
}

HRESULT SoundManager::CreateFromPcm(Sound** out, BYTE* data, DWORD size, WAVEFORMATEX* format, DWORD flags,
                                    GUID algorithm3D, DWORD count) {
    if (!device) return CO_E_NOTINITIALIZED;
    if (!out || !data || !format || count < 1) return E_INVALIDARG;
    WaveFile* wave = new (std::nothrow) WaveFile();
    if (!wave) return E_OUTOFMEMORY;
    wave->OpenPcmMemory(data, size, format, WAVEFILE_READ);
    // The buffer size comes from the caller's size and not from the reader; a size of 0 ends in
    // E_FAIL.
    return CreateFromWave(out, wave, size, flags, algorithm3D, count);
}

// Makes one looping-size buffer of notifyCount sections, with one event signalled at the end of
// each. Whoever waits on that event calls OnNotify, and the event handle stays the caller's.
HRESULT SoundManager::CreateStreaming(StreamingSound** out, const char* name, DWORD flags, GUID algorithm3D,
                                      DWORD notifyCount, DWORD notifySize, HANDLE notifyEvent) {
    if (!device) return CO_E_NOTINITIALIZED;
    if (!out || !name || !notifyEvent) return E_INVALIDARG;
    WaveFile* wave = new (std::nothrow) WaveFile();
    if (!wave) return E_OUTOFMEMORY;
    wave->Open(name, nullptr, WAVEFILE_READ);
    // The product is formed in 64 bits: 65,536 sections of 65,537 bytes would wrap to 65,536 in 32
    // bits and pass the size check.
    std::uint64_t total = static_cast<std::uint64_t>(notifyCount) * notifySize;
    if (!wave->format || notifyCount == 0 || total > DSBSIZE_MAX) {
        delete wave;
        return E_FAIL;
    }
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    // The first added flag is required for the notification interface; the second gives the more
    // exact play position from which OnNotify counts progress.
    desc.dwFlags = flags | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = static_cast<DWORD>(total);
    desc.lpwfxFormat = wave->format;
    desc.guid3DAlgorithm = algorithm3D;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr))) {
        delete wave;
        return E_FAIL;
    }
    IDirectSoundNotify* notify = nullptr;
    if (FAILED(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)))) {
        buffer->Release();
        delete wave;
        return E_FAIL;
    }
    std::vector<DSBPOSITIONNOTIFY> positions(notifyCount);
    for (DWORD i = 0; i < notifyCount; ++i) {
        // Each mark is the last byte of its section: four sections of 1,000 bytes give 999, 1,999,
        // 2,999 and 3,999. All share one event, so the stream itself keeps track of which section
        // is next.
        positions[i].dwOffset = notifySize * (i + 1) - 1;
        positions[i].hEventNotify = notifyEvent;
    }
    HRESULT hr = notify->SetNotificationPositions(notifyCount, positions.data());
    notify->Release();
    if (FAILED(hr)) {
        buffer->Release();
        delete wave;
        return E_FAIL;
    }
    StreamingSound* stream = new (std::nothrow) StreamingSound(buffer, desc.dwBufferBytes, wave, notifySize);
    if (!stream) {
        buffer->Release();
        delete wave;
        return E_OUTOFMEMORY;
    }
    // The constructor hands flags of 0 to Sound, so the real ones are stored here; without them
    // Sound::Play would skip volume, frequency and pan.
    stream->creationFlags = desc.dwFlags;
    *out = stream;
    return S_OK;
}
