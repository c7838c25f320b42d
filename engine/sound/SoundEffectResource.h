// Sound effects as the sound cache holds them, and the buffer count their loads use.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/archive/ResourceCache.h"

class Sound;

struct SoundEffectResource {
    ArchiveEntry* entry = nullptr;  // first field: the caches find the entry through it
    std::unique_ptr<Sound> sound;   // null when the sound device could not make one

    // Builds the sound from the entry's WAVE image; true even when no sound could be made.
    bool LoadFromStream(ArchiveStream* stream);
    SoundEffectResource() = default;
    // The cache's destroy step: the sound goes through its virtual destructor, then its image.
    ~SoundEffectResource();
    SoundEffectResource(const SoundEffectResource&) = delete;
    SoundEffectResource& operator=(const SoundEffectResource&) = delete;

private:
    // The WAVE image the sound's reader reads from. The sound refills a lost buffer from it long
    // after the load, when the entry may be unmapped, so the resource keeps its own copy.
    std::unique_ptr<std::uint8_t[]> waveImage;
};

// The sound-effect instance of the resource caches.
using SoundCache = ResourceCache<SoundEffectResource>;

// Play buffers that the next sound-effect load gives its Sound (1 at start).
extern std::int32_t g_SoundBufferCount;
