// Feeds arbitrary bytes to the WAVE reader as a memory image, and on to the sound layer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/SoundManager.h"
#include "engine/sound/WaveFile.h"

namespace {

SoundManager* Manager() {
    static SoundManager* manager = [] {
        DirectSoundUseTestBackend(true);
        auto* m = new SoundManager();
        m->Initialize(nullptr, DSSCL_PRIORITY);
        m->SetPrimaryFormat(2, 44100, 16);
        return m;
    }();
    return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact copy, so that any read past the image is caught.
    std::vector<std::uint8_t> image(data, data + size);
    const void* bytes = image.empty() ? static_cast<const void*>(&image) : image.data();
    {
        WaveFile wave;
        if (SUCCEEDED(wave.OpenWaveImage(bytes, static_cast<DWORD>(size), WAVEFILE_READ))) {
            std::uint8_t out[1024];
            DWORD read = 0;
            for (int i = 0; i < 64 && SUCCEEDED(wave.Read(out, sizeof(out), &read)) && read > 0; ++i) {
            }
            if (SUCCEEDED(wave.Rewind())) wave.Read(out, 7, &read);
        }
    }
    Sound* sound = nullptr;
    if (SUCCEEDED(Manager()->CreateFromWaveImage(&sound, bytes, static_cast<DWORD>(size), DSBCAPS_CTRLVOLUME,
                                                 DS3DALG_DEFAULT, 2))) {
        sound->Play(0, 0, -500, 0, 0);
        DirectSoundTestMix(256);
        SHORT out[512];
        DirectSoundTestReadOutput(out, 256);
        delete sound;
    }
    return 0;
}
