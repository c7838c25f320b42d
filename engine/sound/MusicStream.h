// One Ogg Vorbis track from the archive, decoded with vorbisfile through an ArchiveStream of its own
// into one looping DirectSound buffer of 409,600 bytes (mono, 44,100 Hz, 16-bit) that the per-frame
// callback list keeps fed: each frame the 4,096-byte chunk behind the play position is decoded anew.
#pragma once

#include <vorbis/vorbisfile.h>
#include <cstdint>

#include "engine/archive/ResourceCache.h"
#include "engine/core/Callback.h"
#include "platform/dsound/DirectSound8.h"

constexpr DWORD MusicBufferBytes = 409600;
constexpr DWORD MusicChunkBytes = 4096;

class MusicStream {
public:
    MusicStream();
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // The music cache's reader: false for a compressed entry, an undecodable track (also one whose
    // decoder cannot be set up for its start) or a buffer that cannot be made.
    bool LoadFromStream(ArchiveStream* stream);
    // Links the refill (once) and plays the buffer looping; -1 when nothing is loaded.
    HRESULT Play(std::uint8_t loop);
    HRESULT Stop();
    // Stops, decodes the track again from its start into the whole buffer; -1 when nothing is loaded.
    HRESULT Rewind();
    void SetVolume(LONG volume);
    LONG GetVolume();
    // The cache's destroy step (also run by the destructor; safe twice).
    void Close();

    // The per-frame callback: refills the chunk at writeCursor once the play position has left it.
    bool RefillTick();
    HRESULT FillBuffer();

    ArchiveEntry* entry = nullptr;
    MemberCallback<MusicStream>* refillCallback = nullptr;
    IDirectSoundBuffer8* buffer = nullptr;
    OggVorbis_File vorbisFile{};
    ArchiveStream* oggStream = nullptr;
    int bitstream = 0;
    std::int32_t writeCursor = -1;
    std::uint8_t loop = 0;

private:
    // Decodes up to `bytes` into out; stops at the end of an unlooped track or at a decoder error
    // (the track then ends: `ended`). Returns the bytes written.
    DWORD Decode(BYTE* out, DWORD bytes);

    bool mapped = false;          // the load mapped the entry (unmapped by Close)
    bool decoderOpen = false;     // ov_open_callbacks succeeded (ov_clear only then)
    bool ended = false;           // an unlooped track or a broken one has nothing more to give
    bool decoderFailed = false;   // a decoder set-up failed: the decoder is not read again (see Decode)
    bool hitEnd = false;          // the decoder reached the end of the track
    bool fillReachedEnd = false;  // the last whole-buffer fill reached the end of the track
    std::uint8_t fillLoop = 0;    // the loop flag that fill was made with
    bool started = false;         // played since the last load or rewind
    bool playing = false;         // between Play and Stop (a lost buffer is restarted)
    bool linked = false;          // the refill node was linked into the per-frame list
};

// The music instance of the resource caches (its destroy step is the destructor: Close).
using MusicCache = ResourceCache<MusicStream>;

// Decoder callbacks over an ArchiveStream (datasource is the stream).
size_t OggReadCallback(void* ptr, size_t size, size_t count, void* stream);
int OggSeekCallback(void* stream, ogg_int64_t offset, int whence);
int OggCloseCallback(void* stream);
long OggTellCallback(void* stream);
