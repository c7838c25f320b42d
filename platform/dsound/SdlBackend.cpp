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
        if (!m_SubsystemUp) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            m_SubsystemUp = true;
        }
        m_Device = device;
        m_Rate = rate;
        m_Channels = channels;
        m_Discarding = false;
        if (!OpenOutput()) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_SubsystemUp = false;
            return false;
        }
        return true;
    }

    void Close() override {
        // Called without the device lock: closing waits for a callback that may be waiting for it.
        for (SDL_AudioDeviceID id : m_Stale) SDL_CloseAudioDevice(id);
        m_Stale.clear();
        if (m_Output) SDL_CloseAudioDevice(m_Output);
        m_Output = 0;
        if (m_SubsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_SubsystemUp = false;
        std::lock_guard<std::mutex> lock(g_OutputInfoLock);
        g_OutputRate = 0;
        g_OutputChannels = 0;
    }

    bool Alive() override {
        if (m_Discarding) return true;
        return m_Output != 0 && SDL_GetAudioDeviceStatus(m_Output) != SDL_AUDIO_STOPPED;
    }

    bool TryRecover() override {
        // Under the device lock: the old device is only set aside (closed later, in Close).
        if (m_Output) m_Stale.push_back(m_Output);
        m_Output = 0;
        if (!OpenOutput()) m_Discarding = true;
        return true;
    }

private:
    bool OpenOutput() {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(m_Rate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(m_Channels);
        want.samples = 1024;
        want.callback = &SdlBackend::Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_Output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!m_Output) return false;
        {
            std::lock_guard<std::mutex> lock(g_OutputInfoLock);
            g_OutputRate = m_Rate;
            g_OutputChannels = m_Channels;
        }
        SDL_PauseAudioDevice(m_Output, 0);
        return true;
    }

    static void Pull(void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<SdlBackend*>(userdata);
        DWORD frames = static_cast<DWORD>(length) / (2u * self->m_Channels);
        std::lock_guard<std::mutex> lock(self->m_Device->mutex);
        self->m_Device->MixLocked(reinterpret_cast<std::int16_t*>(stream), frames, self->m_Rate, self->m_Channels);
    }

    DeviceState* m_Device = nullptr;
    SDL_AudioDeviceID m_Output = 0;
    std::vector<SDL_AudioDeviceID> m_Stale;
    DWORD m_Rate = 0;
    WORD m_Channels = 2;
    bool m_Discarding = false;
    bool m_SubsystemUp = false;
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
