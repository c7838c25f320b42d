#include "engine/sound/SoundEffectResource.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/sound/SoundManager.h"

std::int32_t g_SoundBufferCount = 1;

SoundEffectResource::~SoundEffectResource() {
    sound.reset();  // before the image its reader reads from
    waveImage.reset();
}

bool SoundEffectResource::LoadFromStream(ArchiveStream* stream) {
    ArchiveEntry* source = stream->entry;
    const std::uint32_t size = source->uncompressedSize;
    // Zero-filled, so that a damaged stream leaves no stale bytes for the WAVE reader.
    // A failed allocation is a result, not a throw.
    std::unique_ptr<std::uint8_t[]> image(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]());
    if (!image) return false;
    if (source->flags & EntryFlagCompressed) {
        stream->Read(image.get(), size);
    } else if (source->data && size > 0) {
        std::memcpy(image.get(), source->data, size);
    }
    if (g_SoundManager) {
        DWORD buffers = static_cast<DWORD>(std::max<std::int32_t>(g_SoundBufferCount, 0));
        Sound* made = nullptr;
        g_SoundManager->CreateFromWaveImage(&made, image.get(), size, DSBCAPS_CTRLVOLUME, DS3DALG_DEFAULT, buffers);
        sound.reset(made);
    }
    if (sound) waveImage = std::move(image);
    // A sound that could not be made leaves `sound` null; the resource is cached all the same.
    return true;
}
