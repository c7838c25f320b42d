// The real backend: SDL2 audio pulls the mix from its own thread. When the output device goes
// away, every buffer becomes lost; Restore then opens the default device again or, when there is
// none, lets the sound go unheard so that the program runs on silently.
#include <SDL.h>

#include <vector>

#include "platform/dsound/DsoundInternal.h"

namespace dsound {

namespace {

std::mutex g_OutputInfoLock;
DWORD g_OutputRate = 0;
DWORD g_OutputChannels = 0;

class SdlBackend final : public OutputBackend {
public:
    ~SdlBackend() override { Close(); }

    bool Open(DeviceState* device, DWORD rate, WORD channels) override {
        if (!subsystemUp) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            subsystemUp = true;
        }
        deviceState = device;
        outputRate = rate;
        outputChannels = channels;
        discarding = false;
        if (!OpenOutput()) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystemUp = false;
            return false;
        }
        return true;
    }

    void Close() override {
        // Called without the device lock: closing waits for a callback that may be waiting for it.
        for (SDL_AudioDeviceID id : stale) SDL_CloseAudioDevice(id);
        stale.clear();
        if (output) SDL_CloseAudioDevice(output);
        output = 0;
        if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
        std::lock_guard<std::mutex> lock(g_OutputInfoLock);
        g_OutputRate = 0;
        g_OutputChannels = 0;
    }

    bool Alive() override {
        if (discarding) return true;
        return output != 0 && SDL_GetAudioDeviceStatus(output) != SDL_AUDIO_STOPPED;
    }

    bool TryRecover() override {
        // Under the device lock: the old device is only set aside (closed later, in Close).
        if (output) stale.push_back(output);
        output = 0;
        if (!OpenOutput()) discarding = true;
        return true;
    }

private:
    bool OpenOutput() {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(outputRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(outputChannels);
        want.samples = 1024;
        want.callback = &SdlBackend::Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!output) return false;
        {
            std::lock_guard<std::mutex> lock(g_OutputInfoLock);
            g_OutputRate = outputRate;
            g_OutputChannels = outputChannels;
        }
        SDL_PauseAudioDevice(output, 0);
        return true;
    }

    static void Pull(void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<SdlBackend*>(userdata);
        DWORD frames = static_cast<DWORD>(length) / (2u * self->outputChannels);
        std::lock_guard<std::mutex> lock(self->deviceState->mutex);
        self->deviceState->MixLocked(reinterpret_cast<std::int16_t*>(stream), frames, self->outputRate,
                                     self->outputChannels);
    }

    DeviceState* deviceState = nullptr;
    SDL_AudioDeviceID output = 0;
    std::vector<SDL_AudioDeviceID> stale;
    DWORD outputRate = 0;
    WORD outputChannels = 2;
    bool discarding = false;
    bool subsystemUp = false;
};

}  // namespace

std::unique_ptr<OutputBackend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace dsound

DWORD DirectSoundOutputRate() {
    std::lock_guard<std::mutex> lock(dsound::g_OutputInfoLock);
    return dsound::g_OutputRate;
}

DWORD DirectSoundOutputChannels() {
    std::lock_guard<std::mutex> lock(dsound::g_OutputInfoLock);
    return dsound::g_OutputChannels;
}
