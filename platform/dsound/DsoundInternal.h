// Shared state of the DirectSound stand-in: the device, its voices (secondary buffers) and the
// software mixer, and the seam to the output backends (SDL2 audio or the virtual clock).
// Not a public header: only platform/dsound includes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound/DirectSound8.h"

namespace dsound {

struct DeviceState;

// Where the mixed sound goes. Open / Close are called without the device lock held.
class OutputBackend {
public:
    virtual ~OutputBackend() = default;
    // Starts pulling mixed frames from the device at this rate and channel count.
    virtual bool Open(DeviceState* device, DWORD rate, WORD channels) = 0;
    virtual void Close() = 0;
    // False once the output has gone away (checked under the device lock; must not block).
    virtual bool Alive() = 0;
    // Called by Restore (under the device lock) while the device is lost: true when output can
    // resume (the device came back, or the backend has fallen back to discarding the sound).
    virtual bool TryRecover() = 0;
    virtual bool IsTest() const { return false; }
};

std::unique_ptr<OutputBackend> CreateSdlBackend();
std::unique_ptr<OutputBackend> CreateTestBackend();

// 3D parameters with the ones set for later (DS3D_DEFERRED) until CommitDeferredSettings.
template <class Parameters>
struct Deferred3D {
    Parameters current{};
    Parameters pending{};
    bool hasPending = false;

    // An immediate change applies to the current values and to any pending ones (so that a later
    // commit keeps it); a deferred one goes to the pending values, started from the current ones.
    template <class F>
    void Change(bool deferred, F change) {
        if (!deferred) {
            change(current);
            if (hasPending) change(pending);
        } else {
            if (!hasPending) pending = current;
            hasPending = true;
            change(pending);
        }
    }
    void Commit() {
        if (hasPending) current = pending;
        hasPending = false;
    }
};

using Buffer3D = Deferred3D<DS3DBUFFER>;
using Listener3D = Deferred3D<DS3DLISTENER>;

// One secondary buffer's playback state. Every field is guarded by DeviceState::mutex.
struct Voice {
    std::shared_ptr<std::vector<std::uint8_t>> samples;  // shared by duplicates
    WAVEFORMATEX format{};
    DWORD flags = 0;
    DWORD bytes = 0;             // buffer size
    DWORD frames = 0;            // whole frames in the buffer
    std::uint64_t position = 0;  // play cursor in frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    bool lost = false;
    LONG volume = 0;
    LONG pan = 0;
    DWORD frequency = 0;  // 0: the format's own rate
    Buffer3D spatial;
    std::vector<DSBPOSITIONNOTIFY> notifications;

    DWORD PlayCursorBytes() const { return static_cast<DWORD>(position >> 32) * format.nBlockAlign; }
    DWORD Rate() const { return frequency ? frequency : format.nSamplesPerSec; }
    // Stops the voice (fires the stop notifications).
    void StopPlaying();
};

struct DeviceState {
    std::mutex mutex;
    std::vector<Voice*> voices;    // live secondary buffers
    WAVEFORMATEX primaryFormat{};  // 44,100 Hz, stereo, 16-bit until SetFormat
    DWORD cooperativeLevel = 0;
    Listener3D listener;
    std::unique_ptr<OutputBackend> backend;
    bool outputOpen = false;
    bool outputLost = false;  // the output went away; Restore asks the backend to recover
    // Test backend: Restore calls still to fail after a simulated loss.
    DWORD failingRestores = 0;
    // Mixed output captured by the test backend (interleaved 16-bit).
    std::vector<std::int16_t> captured;
    std::vector<float> scratch;  // stereo accumulation

    DeviceState();
    // Mixes `frames` frames at `rate` into out (interleaved 16-bit, 1 or 2 channels), advancing
    // every playing voice. Call with the mutex held.
    void MixLocked(std::int16_t* out, DWORD frames, DWORD rate, WORD channels);
    // The output went away: every voice becomes lost. Call with the mutex held.
    void LoseAllLocked();
    // Polls the backend; call with the mutex held.
    void CheckOutputLocked();
};

// Mixes one voice into the stereo accumulator (frames x 2 floats) at outRate.
void MixVoice(Voice& voice, const Listener3D& listener, float* accum, DWORD frames, DWORD outRate);

// Gains of a voice: volume, pan and 3D attenuation for the left and right outputs.
void VoiceGains(const Voice& voice, const Listener3D& listener, float* left, float* right);

// 10^(hundredths of a decibel / 2000), with -10000 and below exactly silent.
float GainFromHundredthsDb(LONG hundredths);

// Signals a notification event (SetEvent of the Win32 stand-in).
void SignalNotification(HANDLE event);

// The most recently created test device (the one the DirectSoundTest* functions drive).
void SetCurrentTestDevice(const std::shared_ptr<DeviceState>& device);
std::shared_ptr<DeviceState> CurrentTestDevice();
bool TestBackendSelected();

}  // namespace dsound
