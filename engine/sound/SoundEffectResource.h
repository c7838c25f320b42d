// Sound effects as the sound cache holds them, and the buffer count their loads use.
#pragma once

#include <cstdint>

struct ArchiveEntry;
class ArchiveStream;
class Sound;

struct SoundEffectResource {
    ArchiveEntry* entry = nullptr;  // first field: the caches find the entry through it
    Sound* sound = nullptr;         // owned; null when the sound device could not make one

    // Builds the sound from the entry's WAVE image; true even when no sound could be made.
    bool LoadFromStream(ArchiveStream* stream);
    // The cache's destroy step: deletes the sound and clears the pointer.
    void Destroy();
};

// Play buffers that the next sound-effect load gives its Sound (1 at start).
extern std::int32_t g_SoundBufferCount;
