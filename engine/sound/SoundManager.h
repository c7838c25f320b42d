// The sound layer: the DirectSound device (SoundManager) and sound effects (Sound), each effect with
// several play buffers so that it can overlap itself. Results are HRESULTs.
#pragma once

#include <memory>

#include "platform/dsound/DirectSound8.h"

class WaveFile;
class Sound;
class StreamingSound;

// Silence in a buffer of the given sample width: 0x80 for 8-bit formats, 0 for all others.
inline BYTE SilenceByte(WORD bitsPerSample) { return bitsPerSample == 8 ? 0x80 : 0x00; }

// A profile level 0..10 as a DirectSound volume: trunc(10000 x (0.1 v)^0.25 - 10000).
LONG VolumeFromLevel(int level);

class SoundManager {
public:
    SoundManager();
    ~SoundManager();  // releases the device
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    HRESULT Initialize(HWND window, DWORD cooperativeLevel);
    HRESULT SetPrimaryFormat(DWORD channels, DWORD samplesPerSecond, DWORD bitsPerSample);
    HRESULT GetListener(IDirectSound3DListener** out);

    HRESULT CreateFromWaveImage(Sound** out, const void* image, DWORD imageSize, DWORD flags, GUID algorithm3D,
                                DWORD count);
    HRESULT CreateFromFile(Sound** out, const char* name, DWORD flags, GUID algorithm3D, DWORD count);
    HRESULT CreateFromPcm(Sound** out, BYTE* data, DWORD size, WAVEFORMATEX* format, DWORD flags, GUID algorithm3D,
                          DWORD count);
    HRESULT CreateStreaming(StreamingSound** out, const char* name, DWORD flags, GUID algorithm3D, DWORD notifyCount,
                            DWORD notifySize, HANDLE notifyEvent);

    IDirectSound8* device;  // null until Initialize

private:
    // What the three creators share once their wave is open (or failed to open): checks the wave,
    // makes the first play buffer and the further ones (made anew for effects, else duplicated)
    // and wraps them in a Sound. Owns the wave: it is deleted on every failure.
    HRESULT CreateFromWave(Sound** out, WaveFile* wave, DWORD dataSize, DWORD flags, const GUID& algorithm3D,
                           DWORD count);
};

// The one manager, created and deleted by the program entry.
extern SoundManager* g_SoundManager;

class Sound {
public:
    // Copies the array of count buffers, takes ownership of the buffers and the wave, and fills
    // buffer 0 from the wave.
    Sound(IDirectSoundBuffer** buffers, DWORD bufferSize, DWORD count, WaveFile* wave, DWORD creationFlags);
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    HRESULT Play(DWORD priority, DWORD playFlags, LONG volume, LONG frequency, LONG pan);
    HRESULT Play3D(const DS3DBUFFER* parameters, DWORD priority, DWORD playFlags, LONG frequencyOffset);
    HRESULT Stop();
    HRESULT Rewind();
    bool IsPlaying();
    IDirectSoundBuffer* GetBuffer(DWORD i);
    HRESULT Get3DBuffer(DWORD i, IDirectSound3DBuffer** out);

    // The first idle buffer in array order, else buffer crt::rand() mod count; null without buffers.
    IDirectSoundBuffer* PickFreeBuffer();
    HRESULT RestoreLostBuffer(IDirectSoundBuffer* buffer, bool* wasLost);
    HRESULT FillBuffer(IDirectSoundBuffer* buffer, bool repeatWave);

    // count buffers; each is a counted reference of the DirectSound C interface (Release, not delete).
    std::unique_ptr<IDirectSoundBuffer*[]> buffers;
    DWORD bufferSize;  // bytes per buffer
    std::unique_ptr<WaveFile> wave;
    DWORD count;
    DWORD creationFlags;
};

// One buffer fed from its wave as notification events arrive.
class StreamingSound : public Sound {
public:
    StreamingSound(IDirectSoundBuffer* buffer, DWORD bufferSize, WaveFile* wave, DWORD notifySize);

    HRESULT OnNotify(bool looped);
    HRESULT Rewind();

    DWORD lastPlayPosition;
    DWORD playProgress;
    DWORD notifySize;
    DWORD nextWriteOffset;
    DWORD fillWithSilence;
};
