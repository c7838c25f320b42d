#include "engine/sound/MusicStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "engine/sound/SoundManager.h"

namespace {

// A damaged page is skipped this many times in one decode before the track is given up.
constexpr int kHolesTolerated = 8;

ov_callbacks ArchiveCallbacks() {
    ov_callbacks callbacks{};
    callbacks.read_func = &OggReadCallback;
    callbacks.seek_func = &OggSeekCallback;
    callbacks.close_func = &OggCloseCallback;
    callbacks.tell_func = &OggTellCallback;
    return callbacks;
}

}  // namespace

size_t OggReadCallback(void* ptr, size_t size, size_t count, void* stream) {
    if (size == 0 || count == 0) return 0;
    std::uint64_t bytes = static_cast<std::uint64_t>(size) * count;
    bytes = std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max());
    std::uint32_t got = static_cast<ArchiveStream*>(stream)->Read(ptr, static_cast<std::uint32_t>(bytes));
    return got / size;
}

int OggSeekCallback(void* stream, ogg_int64_t offset, int whence) {
    static_cast<ArchiveStream*>(stream)->Seek(static_cast<std::int32_t>(static_cast<std::uint32_t>(offset)), whence);
    return 0;
}

int OggCloseCallback(void*) { return 1; }

long OggTellCallback(void* stream) { return static_cast<long>(static_cast<ArchiveStream*>(stream)->Tell()); }

MusicStream::MusicStream() : refillCallback(new MemberCallback<MusicStream>(this, &MusicStream::RefillTick)) {}

MusicStream::~MusicStream() { Close(); }

bool MusicStream::LoadFromStream(ArchiveStream* stream) {
    if (!entry) entry = stream->entry;
    // The decoder seeks, which only stored entries allow.
    if (!entry || (entry->flags & EntryFlagCompressed)) return false;
    // The stream outlives this load, so the entry keeps a mapping of its own until Close.
    if (!ArchiveManager::Instance()->MapEntry(entry)) return false;
    mapped = true;
    oggStream = new ArchiveStream(entry);
    if (ov_open_callbacks(oggStream, &vorbisFile, nullptr, 0, ArchiveCallbacks()) != 0) {
        // Not an Ogg Vorbis stream (or a damaged one): the track does not load.
        return false;
    }
    decoderOpen = true;

    if (!g_SoundManager || !g_SoundManager->device) {
        ov_clear(&vorbisFile);
        decoderOpen = false;
        return false;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 88200;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = MusicBufferBytes;
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = DS3DALG_DEFAULT;
    IDirectSoundBuffer* first = nullptr;
    HRESULT hr = g_SoundManager->device->CreateSoundBuffer(&desc, &first, nullptr);
    if (SUCCEEDED(hr)) {
        if (FAILED(first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer)))) {
            buffer = nullptr;
            hr = E_FAIL;
        }
        first->Release();
    }
    if (hr != S_OK) {
        ov_clear(&vorbisFile);
        decoderOpen = false;
        return false;
    }
    FillBuffer();
    if (decoderFailed) {
        // The decoder could not be set up for the start of the track (a codebook that cannot be built).
        buffer->Release();
        buffer = nullptr;
        ov_clear(&vorbisFile);
        decoderOpen = false;
        return false;
    }
    writeCursor = 0;
    return true;
}

DWORD MusicStream::Decode(BYTE* out, DWORD bytes) {
    DWORD got = 0;
    int holes = 0;
    bool restartedEmpty = false;
    if (decoderFailed) ended = true;
    while (got < bytes && !ended) {
        long r = ov_read(&vorbisFile, reinterpret_cast<char*>(out + got), static_cast<int>(bytes - got), 0, 2, 1,
                         &bitstream);
        if (r > 0) {
            got += static_cast<DWORD>(r);
            restartedEmpty = false;
        } else if (r == 0) {
            hitEnd = true;
            // End of the track: a looped one goes on from its start, an unlooped one ends here.
            // A track that yields nothing right after a restart has nothing to loop.
            if (!loop || restartedEmpty || ov_raw_seek(&vorbisFile, 0) != 0) {
                ended = true;
            } else {
                restartedEmpty = true;
            }
        } else if (r == OV_HOLE && ++holes <= kHolesTolerated) {
            continue;
        } else if (r == OV_EBADLINK) {
            // The decoder could not be set up for this link. libvorbis builds a link's codebooks at
            // the first set-up and keeps them for the later ones; when a codebook of the setup header
            // does not make a whole prefix code, that first set-up fails but leaves the books behind,
            // zeroed from the bad one on, and the next set-up (at the next read, or after a seek
            // back) takes them as built: decoding then divides by the zero dimension of a residue's
            // partition book. So the decoder is never asked for this track again.
            decoderFailed = true;
            ended = true;
        } else {
            // A decoder error ends the track: what follows is silence.
            ended = true;
        }
    }
    return got;
}

HRESULT MusicStream::FillBuffer() {
    if (!buffer) return CO_E_NOTINITIALIZED;
    void* locked = nullptr;
    DWORD lockedSize = 0;
    HRESULT hr = buffer->Lock(0, MusicBufferBytes, &locked, &lockedSize, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* bytes = static_cast<BYTE*>(locked);
    hitEnd = false;
    DWORD written = Decode(bytes, lockedSize);
    // A track shorter than the buffer (or one that broke off) is followed by silence; a looped one
    // never gets here short, since its decoding goes on from the start.
    fillReachedEnd = hitEnd || written < lockedSize;
    fillLoop = loop;
    if (written < lockedSize) std::memset(bytes + written, 0, lockedSize - written);
    return buffer->Unlock(locked, lockedSize, nullptr, 0);
}

HRESULT MusicStream::Play(std::uint8_t loopTrack) {
    loop = loopTrack;
    if (writeCursor < 0) return writeCursor;
    CallbackList* frame = GetFrameCallbacks();
    if (!refillCallback->linked) {
        frame->Link(refillCallback);
        linked = true;
    }
    if (!started && fillReachedEnd && (loop != 0) != (fillLoop != 0)) {
        // The buffer was filled before the loop flag was known and the whole track fits in it:
        // padded with silence, or repeated. Fill it again as the flag says, so that a looped
        // track loops without a gap and an unlooped one plays once.
        ov_raw_seek(&vorbisFile, 0);
        ended = false;
        FillBuffer();
        writeCursor = 0;
        buffer->SetCurrentPosition(0);
    }
    started = true;
    playing = true;
    return buffer->Play(0, 0, DSBPLAY_LOOPING);
}

HRESULT MusicStream::Stop() {
    if (!buffer) return -1;
    playing = false;
    return buffer->Stop();
}

HRESULT MusicStream::Rewind() {
    if (writeCursor < 0) return writeCursor;
    buffer->Stop();
    playing = false;
    started = false;
    ov_raw_seek(&vorbisFile, 0);
    ended = false;
    HRESULT hr = FillBuffer();
    writeCursor = 0;
    return hr;
}

void MusicStream::SetVolume(LONG volume) {
    if (buffer) buffer->SetVolume(volume);
}

LONG MusicStream::GetVolume() {
    LONG volume = 0;
    if (buffer && FAILED(buffer->GetVolume(&volume))) volume = 0;
    return volume;
}

bool MusicStream::RefillTick() {
    if (writeCursor < 0 || !buffer) return false;
    DWORD position = 0;
    HRESULT hr = buffer->GetCurrentPosition(&position, nullptr);
    if (hr == DSERR_BUFFERLOST) {
        // The device took the sound memory: restore, fill the whole buffer with what follows in
        // the track and carry on playing if the track was playing.
        if (FAILED(buffer->Restore())) return false;
        FillBuffer();
        writeCursor = 0;
        buffer->SetCurrentPosition(0);
        if (playing) buffer->Play(0, 0, DSBPLAY_LOOPING);
        return false;
    }
    if (FAILED(hr)) return false;
    const DWORD cursor = static_cast<DWORD>(writeCursor);
    if (cursor <= position && position <= cursor + MusicChunkBytes) return false;

    void* locked = nullptr;
    DWORD lockedSize = 0;
    hr = buffer->Lock(cursor, MusicChunkBytes, &locked, &lockedSize, nullptr, nullptr, 0);
    if (hr == DSERR_BUFFERLOST) {
        buffer->Restore();
        hr = buffer->Lock(cursor, MusicChunkBytes, &locked, &lockedSize, nullptr, nullptr, 0);
    }
    if (FAILED(hr)) return false;
    // The chunk locked is the one at the old cursor; the cursor moves on behind the play position.
    writeCursor = position >= cursor ? static_cast<std::int32_t>(cursor + MusicChunkBytes) : 0;
    BYTE* bytes = static_cast<BYTE*>(locked);
    DWORD written = Decode(bytes, lockedSize);
    // After the end of an unlooped track (or a decoder error) the chunk is silenced, so that the
    // old sound in it does not play again.
    if (written < lockedSize) std::memset(bytes + written, 0, lockedSize - written);
    buffer->Unlock(locked, lockedSize, nullptr, 0);
    return false;
}

void MusicStream::Close() {
    if (refillCallback) {
        if (!linked) {
            delete refillCallback;
        } else if (FrameCallbacksExist()) {
            GetFrameCallbacks()->Unlink(refillCallback);
            delete refillCallback;
        }
        // Linked but the list is gone: it was deleted at exit, and the node with it.
        refillCallback = nullptr;
    }
    linked = false;
    if (decoderOpen) ov_clear(&vorbisFile);
    decoderOpen = false;
    decoderFailed = false;
    delete oggStream;
    oggStream = nullptr;
    if (mapped && entry) ArchiveManager::Instance()->UnmapEntry(entry);
    mapped = false;
    if (buffer) buffer->Release();
    buffer = nullptr;
    writeCursor = -1;
}
