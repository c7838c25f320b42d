#include "engine/sound/SoundEffectResource.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/sound/SoundManager.h"

std::int32_t g_SoundBufferCount = 1;

SoundEffectResource::~SoundEffectResource() {
    delete sound;
    sound = nullptr;
    delete[] waveImage;
    waveImage = nullptr;
}

bool SoundEffectResource::LoadFromStream(ArchiveStream* stream) {
    ArchiveEntry* source = stream->entry;
    const std::uint32_t size = source->uncompressedSize;
    // Zero-filled, so that a damaged stream leaves no stale bytes for the WAVE reader.
    std::uint8_t* image = new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]();
    if (!image) return false;
    if (source->flags & EntryFlagCompressed) {
        stream->Read(image, size);
    } else if (source->data && size > 0) {
        std::memcpy(image, source->data, size);
    }
    if (g_SoundManager) {
        DWORD buffers = static_cast<DWORD>(std::max<std::int32_t>(g_SoundBufferCount, 0));
        g_SoundManager->CreateFromWaveImage(&sound, image, size, DSBCAPS_CTRLVOLUME, DS3DALG_DEFAULT, buffers);
    }
    if (sound) {
        waveImage = image;
    } else {
        delete[] image;
    }
    // A sound that could not be made leaves `sound` null; the resource is cached all the same.
    return true;
}
