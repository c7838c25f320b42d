// The virtual-clock backend: nothing plays by itself; DirectSoundTestMix pulls exactly the frames a
// test asks for and keeps them for DirectSoundTestReadOutput.
#include <algorithm>
#include <cstring>

#include "platform/dsound/DsoundInternal.h"

namespace dsound {

namespace {

// Provides an audio output that advances only when a test asks for frames. DirectSoundTestMix
// appends mixed samples to the device's captured buffer, and DirectSoundTestReadOutput takes them
// off the front in the same order. The test functions return early when there is no current test
// device and hold its mutex while they touch its state. DirectSoundTestLoseDevice sets the failure
// count that TryRecover works through, so a test can rehearse a lost device and a delayed
// recovery.
class TestBackend final : public OutputBackend {
public:
    bool Open(DeviceState* device, DWORD, WORD) override {
        deviceState = device;
        return true;
    }
    void Close() override {}
    bool Alive() override { return true; }
    bool TryRecover() override {
        // Each failed attempt uses up one count: with failingRestores at 2, two calls return false
        // and the third returns true.
        if (deviceState && deviceState->failingRestores > 0) {
            --deviceState->failingRestores;
            return false;
        }
        return true;
    }
    bool IsTest() const override { return true; }

private:
    DeviceState* deviceState = nullptr;
};

}  // namespace

std::unique_ptr<OutputBackend> CreateTestBackend() { return std::make_unique<TestBackend>(); }

}  // namespace dsound

DWORD DirectSoundTestMix(DWORD frames) {
    auto device = dsound::CurrentTestDevice();
    if (!device) return 0;
    std::lock_guard<std::mutex> lock(device->mutex);
    if (!device->outputOpen) return 0;
    const DWORD rate = device->primaryFormat.nSamplesPerSec;
    const WORD channels = device->primaryFormat.nChannels;
    // captured counts samples, not frames: 100 stereo frames add 200 entries. The write pointer is
    // formed after resize, which may move the buffer.
    std::size_t start = device->captured.size();
    device->captured.resize(start + static_cast<std::size_t>(frames) * channels);
    device->MixLocked(device->captured.data() + start, frames, rate, channels);
    return frames;
}

DWORD DirectSoundTestReadOutput(SHORT* samples, DWORD maxFrames) {
    auto device = dsound::CurrentTestDevice();
    if (!device || !samples) return 0;
    std::lock_guard<std::mutex> lock(device->mutex);
    const WORD channels = device->primaryFormat.nChannels;
    DWORD available = static_cast<DWORD>(device->captured.size() / channels);
    DWORD n = std::min(available, maxFrames);
    std::size_t count = static_cast<std::size_t>(n) * channels;
    std::memcpy(samples, device->captured.data(), count * sizeof(SHORT));
    // Removes only what was copied, so the next read continues from there: with 500 frames held
    // and maxFrames 200, 300 stay.
    device->captured.erase(device->captured.begin(), device->captured.begin() + static_cast<std::ptrdiff_t>(count));
    return n;
}

DWORD DirectSoundTestCapturedFrames() {
    auto device = dsound::CurrentTestDevice();
    if (!device) return 0;
    std::lock_guard<std::mutex> lock(device->mutex);
    return static_cast<DWORD>(device->captured.size() / device->primaryFormat.nChannels);
}

void DirectSoundTestLoseDevice(DWORD failingRestores) {
    auto device = dsound::CurrentTestDevice();
    if (!device) return;
    std::lock_guard<std::mutex> lock(device->mutex);
    device->failingRestores = failingRestores;
    device->LoseAllLocked();
}
