/*
 * The tests in these fixtures drive a DirectSound device through its COM interfaces, with the test
 * backend selected before the device is created. A test makes buffers through the fixture, fills
 * them under Lock and Unlock, starts them with Play, and then mixes a chosen number of output
 * frames. Mixing is what moves the cursors here, so positions, samples and notification events can
 * be compared with exact numbers. Device and buffers are fresh for each test, and the fixture
 * releases the buffers before the device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound/DirectSound8.h"
#include "platform/win32/Win32System.h"

namespace {

class DirectSoundTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but gtest still runs TearDown, which is why
    // TearDown checks the device for null.
    void SetUp() override {
        DirectSoundUseTestBackend(true);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        // Each entry carries one reference that the fixture owns, so a test must not release a
        // buffer it got from Make or Constant16.
        for (IUnknown* o : owned) o->Release();
        if (device) device->Release();
    }

    // Creates a PCM secondary buffer and keeps it in the owned list until TearDown. The size is in
    // bytes, not frames: 1000 bytes of 16-bit mono are 500 frames. On failure the test is marked
    // failed and null comes back.
    IDirectSoundBuffer* Make(DWORD flags, WORD channels, DWORD rate, WORD bits, DWORD bytes) {
        WAVEFORMATEX f{WAVE_FORMAT_PCM, channels, rate, 0, static_cast<WORD>(channels * bits / 8), bits, 0};
        // The byte rate needs the block alignment, so it is filled in after the initializer: 44100
        // Hz, stereo, 16-bit gives an alignment of 4 and 176400 bytes per second.
        f.nAvgBytesPerSec = rate * f.nBlockAlign;
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), flags, bytes, 0, &f, DS3DALG_DEFAULT};
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        if (b) owned.push_back(b);
        return b;
    }
    // A 16-bit buffer filled with one value per channel.
    IDirectSoundBuffer* Constant16(DWORD flags, WORD channels, DWORD frames, std::int16_t value, DWORD rate = 44100) {
        // Frames become bytes here: 4000 stereo frames of 16-bit samples make a 16000-byte buffer.
        IDirectSoundBuffer* b = Make(flags, channels, rate, 16, frames * channels * 2);
        Fill16(b, [value](DWORD) { return value; });
        return b;
    }
    // Calls `sample` with the index of each interleaved sample, so in a stereo buffer index 5 is
    // the right channel of frame 2. It returns void because the ASSERT macros need that; the
    // helpers that return a value use EXPECT instead.
    template <class F>
    void Fill16(IDirectSoundBuffer* b, F sample) {
        void* p = nullptr;
        DWORD n = 0;
        // A lock of the entire buffer from offset 0 cannot wrap, so no second pointer is passed.
        ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* s = static_cast<std::int16_t*>(p);
        for (DWORD i = 0; i < n / 2; ++i) s[i] = sample(i);
        ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    }
    // Mixes frames and returns the stereo output.
    std::vector<SHORT> Mix(DWORD frames) {
        // The result is interleaved, left at 2 * i and right at 2 * i + 1, which holds only while
        // the output is stereo. A test that sets a mono output has to call the two backend
        // functions itself.
        EXPECT_EQ(DirectSoundTestMix(frames), frames);
        std::vector<SHORT> out(frames * 2);
        EXPECT_EQ(DirectSoundTestReadOutput(out.data(), frames), frames);
        return out;
    }
    // The play cursor in bytes from the start of the buffer; divide by the block alignment to get
    // frames.
    DWORD Cursor(IDirectSoundBuffer* b) {
        DWORD play = 0, write = 0;
        EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }
    DWORD Status(IDirectSoundBuffer* b) {
        // The starting value is not a status any test expects, so a call that succeeds without
        // writing the status cannot pass for "stopped" (0).
        DWORD s = 0xFFFF;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }

    IDirectSound8* device = nullptr;
    std::vector<IUnknown*> owned;
};

TEST_F(DirectSoundTest, ControlsAnswerOnlyWhenTheirFlagIsSet) {
    struct Case {
        const char* what;
        DWORD flag;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer.
        HRESULT (*call)(IDirectSoundBuffer*);
    } cases[] = {
        {"volume", DSBCAPS_CTRLVOLUME,
         [](IDirectSoundBuffer* b) {
             return b->SetVolume(-100);
         }},
        {"pan", DSBCAPS_CTRLPAN,
         [](IDirectSoundBuffer* b) {
             return b->SetPan(500);
         }},
        {"frequency", DSBCAPS_CTRLFREQUENCY,
         [](IDirectSoundBuffer* b) {
             return b->SetFrequency(22050);
         }},
        {"get volume", DSBCAPS_CTRLVOLUME,
         [](IDirectSoundBuffer* b) {
             LONG v;
             return b->GetVolume(&v);
         }},
        {"get frequency", DSBCAPS_CTRLFREQUENCY,
         [](IDirectSoundBuffer* b) {
             DWORD v;
             return b->GetFrequency(&v);
         }},
    };
    // No control flags at all: the getters must be refused on it just as the setters are.
    IDirectSoundBuffer* plain = Make(0, 1, 44100, 16, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(plain), DSERR_CONTROLUNAVAIL);
        EXPECT_EQ(c.call(Make(c.flag, 1, 44100, 16, 1000)), DS_OK);
    }
    IDirectSoundBuffer* all = Make(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, 1, 44100, 16, 100);
    // Each refused value lies one step outside its range: volume is an attenuation from -10000 to
    // 0, pan runs from -10000 to 10000, and frequency from 100 to 200000.
    EXPECT_EQ(all->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(all->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(all->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(all->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(all->SetFrequency(200001), DSERR_INVALIDPARAM);
    // Zero is accepted although it lies below the minimum of 100, so a range check has to let it
    // through first.
    EXPECT_EQ(all->SetFrequency(0), DS_OK);
    DWORD f = 0;
    EXPECT_EQ(all->GetFrequency(&f), DS_OK);
    EXPECT_EQ(f, 44100u);  // 0 is the buffer's own rate
}

TEST_F(DirectSoundTest, LockThatWrapsGivesTwoParts) {
    IDirectSoundBuffer* b = Make(0, 1, 44100, 16, 1000);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), DS_OK);
    // Kept for the later comparisons, which rely on the sample memory staying at the same address
    // from one lock to the next.
    auto* base = static_cast<std::uint8_t*>(p1);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    b->Unlock(p1, n1, p2, n2);

    // 800 + 400 runs 200 bytes past the 1000-byte end, so the first part is bytes 800 to 999 and
    // the second is bytes 0 to 199.
    ASSERT_EQ(b->Lock(800, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(p1, base + 800);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(p2, base);
    EXPECT_EQ(n2, 200u);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    // The same wrapping range with nowhere to put the second part fails as a whole; it is not
    // shortened to the first 200 bytes.
    EXPECT_EQ(b->Lock(800, 400, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // Offset 1000 is the first byte past the end, and a length of 1001 is one byte more than the
    // buffer holds. The Unlock after them names bytes 990 to 1009, which also end outside.
    EXPECT_EQ(b->Lock(1000, 10, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(base + 990, 20, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, PositionsFollowTheVirtualClockExactly) {
    // Frames are 4 bytes here, so the buffer is 16000 bytes long and 1000 mixed frames move the
    // cursor by 4000 bytes.
    IDirectSoundBuffer* b = Constant16(0, 2, 4000, 100);
    EXPECT_EQ(Status(b), 0u);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    Mix(1000);
    EXPECT_EQ(Cursor(b), 4000u);
    DWORD play = 0, write = 0;
    b->GetCurrentPosition(&play, &write);
    // Adding the buffer size before subtracting gives the distance modulo the buffer, so the check
    // also works when the write cursor has already wrapped and is the smaller number.
    EXPECT_GT((write + 16000 - play) % 16000, 0u);  // the write cursor runs ahead while playing
    Mix(3500);                                      // past the end: wraps to frame 500
    // 1000 + 3500 = 4500 frames, less one turn of 4000, leaves frame 500, which is byte 2000.
    EXPECT_EQ(Cursor(b), 2000u);
    // Stop keeps the position, Play resumes from it; Play while playing changes nothing.
    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(Status(b), 0u);
    Mix(100);
    EXPECT_EQ(Cursor(b), 2000u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Neither call passes the looping flag, so the status below must show playing alone. The
    // second call must not restart or speed up the buffer: 100 frames still add 400 bytes to 2000.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    Mix(100);
    EXPECT_EQ(Cursor(b), 2400u);
    ASSERT_EQ(b->SetCurrentPosition(4002), DS_OK);  // rounded down to a whole frame
    EXPECT_EQ(Cursor(b), 4000u);
    EXPECT_EQ(b->SetCurrentPosition(16000), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, UnloopedBufferStopsAtItsEndWithItsCursorAtZero) {
    IDirectSoundBuffer* b = Constant16(0, 1, 300, 1000);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The block is longer than the 300-frame buffer, so the end falls inside one mix call and the
    // remaining 200 frames must be silent.
    std::vector<SHORT> out = Mix(500);
    EXPECT_EQ(out[2 * 299], 1000);
    EXPECT_EQ(out[2 * 300], 0);  // silence after the end
    EXPECT_EQ(out[2 * 499 + 1], 0);
    EXPECT_EQ(Status(b), 0u);
    // The cursor goes back to 0 instead of staying at byte 600, so a later Play starts from the
    // beginning.
    EXPECT_EQ(Cursor(b), 0u);
}

TEST_F(DirectSoundTest, VolumeAndPanScaleTheMixedOutput) {
    struct Case {
        LONG volume;
        LONG pan;
    } cases[] = {{0, 0}, {-1591, 0}, {-600, 0}, {-10000, 0}, {0, 2000}, {-1000, -3000}, {0, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        IDirectSoundBuffer* b = Constant16(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, 1, 1000, 16000);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        std::vector<SHORT> out = Mix(64);
        // Without this stop the looping buffer would be summed into the output of the next case.
        b->Stop();
        auto gain = [](LONG hundredths) {
            // Volume and pan are hundredths of a decibel, hence the divisor 20 * 100. -10000
            // counts as complete silence, not as 10 to the power -5.
            return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
        };
        // Pan lowers the opposite side and never raises the near one. With volume -1000 and pan
        // -3000 the left is 16000 * 10^-0.5, about 5060, and the right is 16000 * 10^-2 = 160.
        double left = 16000 * gain(c.volume) * (c.pan > 0 ? gain(-c.pan) : 1.0);
        double right = 16000 * gain(c.volume) * (c.pan < 0 ? gain(c.pan) : 1.0);
        // Samples 40 and 41 are the left and right of frame 20. The tolerance of 1 allows for
        // rounding to whole samples.
        EXPECT_NEAR(out[40], left, 1.0);
        EXPECT_NEAR(out[41], right, 1.0);
    }
}

TEST_F(DirectSoundTest, OtherRatesAreResampledToTheOutputRate) {
    // A ramp at 22,050 Hz: each output frame moves half a source frame, halfway values interpolated.
    IDirectSoundBuffer* b = Make(DSBCAPS_CTRLFREQUENCY, 1, 22050, 16, 2000);
    Fill16(b, [](DWORD i) { return static_cast<std::int16_t>(i * 10); });
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<SHORT> out = Mix(100);
    EXPECT_EQ(Cursor(b), 100u);  // 50 frames of 2 bytes
    // Output frame 10 falls on source frame 5, value 50. Frame 11 falls on 5.5, midway between 50
    // and 60, so 55.
    EXPECT_EQ(out[2 * 10], 50);
    EXPECT_EQ(out[2 * 11], 55);
    // The new rate takes effect from the current cursor: a quarter of the output rate turns 100
    // output frames into 25 source frames, or 50 bytes on top of 100.
    ASSERT_EQ(b->SetFrequency(11025), DS_OK);
    Mix(100);
    EXPECT_EQ(Cursor(b), 150u);
    // 8-bit data: 0x80 is silence, 0xC0 half scale.
    IDirectSoundBuffer* c = Make(0, 1, 44100, 8, 100);
    void* p = nullptr;
    DWORD n = 0;
    c->Lock(0, 100, &p, &n, nullptr, nullptr, 0);
    std::memset(p, 0xC0, n);
    c->Unlock(p, n, nullptr, 0);
    // The ramp is stopped so that the 8-bit buffer is heard alone.
    b->Stop();
    c->Play(0, 0, 0);
    out = Mix(10);
    // (0xC0 - 0x80) / 128 is 0.5, and 0.5 * 32768 is 16384.
    EXPECT_EQ(out[0], 16384);
}

TEST_F(DirectSoundTest, VoicesAreSummedAndClipped) {
    IDirectSoundBuffer* a = Constant16(0, 2, 100, 30000);
    IDirectSoundBuffer* b = Constant16(0, 2, 100, 30000);
    IDirectSoundBuffer* c = Constant16(0, 2, 100, -20000);
    a->Play(0, 0, 0);
    b->Play(0, 0, 0);
    std::vector<SHORT> out = Mix(10);
    EXPECT_EQ(out[0], 32767);
    c->Play(0, 0, 0);
    out = Mix(10);
    // The sum is clipped once, after all voices are added: 30000 + 30000 - 20000 is still above
    // 32767. Clipping after each voice would give 32767 - 20000 = 12767.
    EXPECT_EQ(out[0], 32767);  // 40000
    a->Stop();
    b->Stop();
    // The first negative buffer is still playing, so the two together reach -40000 and clip at the
    // lower limit.
    IDirectSoundBuffer* d = Constant16(0, 2, 100, -20000);
    d->Play(0, 0, 0);
    out = Mix(10);
    EXPECT_EQ(out[1], -32768);
}

TEST_F(DirectSoundTest, DuplicatesShareSamplesButNotCursors) {
    IDirectSoundBuffer* original = Constant16(DSBCAPS_CTRLVOLUME, 1, 500, 1234);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(device->DuplicateSoundBuffer(original, &copy), DS_OK);
    // The duplicate comes straight from the device and not from Make, so it has to be handed to
    // the fixture for release.
    owned.push_back(copy);
    void *a = nullptr, *b = nullptr;
    DWORD n = 0;
    original->Lock(0, 1000, &a, &n, nullptr, nullptr, 0);
    original->Unlock(a, n, nullptr, 0);
    copy->Lock(0, 1000, &b, &n, nullptr, nullptr, 0);
    EXPECT_EQ(a, b);  // one copy of the samples
    // Only the first frame changes. The output then shows 777 followed by the original 1234, which
    // proves that the duplicate plays the shared samples.
    static_cast<std::int16_t*>(b)[0] = 777;
    copy->Unlock(b, n, nullptr, 0);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    std::vector<SHORT> out = Mix(4);
    EXPECT_EQ(out[0], 777);
    EXPECT_EQ(out[2], 1234);
    // Four mono frames are 8 bytes; the original was never started and stays at 0.
    EXPECT_EQ(Cursor(copy), 8u);
    EXPECT_EQ(Cursor(original), 0u);
    EXPECT_EQ(copy->SetVolume(-100), DS_OK);  // the duplicate keeps the controls
}

TEST_F(DirectSoundTest, LostBuffersStopAndComeBackThroughRestore) {
    IDirectSoundBuffer* b = Constant16(0, 1, 100, 5000);
    IDirectSoundBuffer* eight = Make(0, 1, 44100, 8, 50);
    void* p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(eight->Lock(0, 50, &p, &n, nullptr, nullptr, 0), DS_OK);
    // A value other than 8-bit silence, so that the 0x80 found after the restore cannot be left
    // over from this fill.
    std::memset(p, 0x10, n);
    eight->Unlock(p, n, nullptr, 0);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // The argument is the number of Restore calls that still fail. It counts for the device as a
    // whole: after two failures and one success on the first buffer, the 8-bit buffer restores at
    // its first try.
    DirectSoundTestLoseDevice(2);
    // The playing and looping bits are gone along with the memory. Restore does not bring them
    // back, so the status afterwards is 0 and the buffer needs a new Play.
    EXPECT_EQ(Status(b), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Lock(0, 10, &p, &n, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DS_OK);
    EXPECT_EQ(Status(b), 0u);
    // The sound memory went with the device: silence until it is refilled.
    ASSERT_EQ(b->Lock(0, 200, &p, &n, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(static_cast<std::int16_t*>(p)[10], 0);
    b->Unlock(p, n, nullptr, 0);
    // Restoring one buffer leaves the others lost; each needs its own call.
    EXPECT_EQ(Status(eight), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(eight->Restore(), DS_OK);
    ASSERT_EQ(eight->Lock(0, 50, &p, &n, nullptr, nullptr, 0), DS_OK);
    // Silence depends on the sample format: unsigned 8-bit data rests at 0x80, signed 16-bit data
    // at 0.
    EXPECT_EQ(static_cast<std::uint8_t*>(p)[3], 0x80);
    eight->Unlock(p, n, nullptr, 0);
}

TEST_F(DirectSoundTest, NotificationPositionsSignalTheirEvents) {
    IDirectSoundBuffer* b = Constant16(DSBCAPS_CTRLPOSITIONNOTIFY, 1, 2000, 1);
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), S_OK);
    // These are auto-reset events: a successful wait clears the event, so a later successful wait
    // proves a new signal.
    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE second = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE stopped = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DSBPOSITIONNOTIFY positions[] = {{1999, first}, {3999, second}, {DSBPN_OFFSETSTOP, stopped}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);
    // The buffer is 2000 frames of 2 bytes, so 3999 is the last valid offset and 4000 is refused.
    DSBPOSITIONNOTIFY outside{4000, first};
    EXPECT_EQ(notify->SetNotificationPositions(1, &outside), DSERR_INVALIDPARAM);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Positions cannot be replaced while the buffer plays, not even by the same set.
    EXPECT_EQ(notify->SetNotificationPositions(3, positions), DSERR_INVALIDCALL);
    // 999 frames put the cursor at byte 1998, just short of the first position.
    Mix(999);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    Mix(1);  // the cursor passes byte 1999
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    // 2000 frames are one full turn from byte 2000, so the cursor passes 3999, wraps, and passes
    // 1999 a second time.
    Mix(2000);  // past the end and round again
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    // Wrapping round in a loop does not count as stopping; the explicit Stop below does.
    EXPECT_EQ(WaitForSingleObject(stopped, 0), WAIT_TIMEOUT);
    b->Stop();
    EXPECT_EQ(WaitForSingleObject(stopped, 0), WAIT_OBJECT_0);
    notify->Release();
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(stopped);
    IDirectSoundNotify* none = nullptr;
    EXPECT_EQ(Make(0, 1, 44100, 16, 100)->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
}

TEST_F(DirectSoundTest, ThreeDPositionsAttenuateWithDistanceAndPan) {
    // A primary buffer is described with zero bytes and no format. DSBCAPS_CTRL3D is what makes
    // the listener interface available on it.
    DSBUFFERDESC pd{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, DS3DALG_DEFAULT};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&pd, &primary, nullptr), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), S_OK);
    // The listener is used to the end of the test, so it must stay valid on its own reference once
    // the primary buffer's is gone.
    primary->Release();

    IDirectSoundBuffer* b = Constant16(DSBCAPS_CTRL3D, 1, 1000, 20000);
    IDirectSound3DBuffer* spatial = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&spatial)), S_OK);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // Beyond the minimum distance of 1 the level is divided by the distance: 20000 / 4 = 5000 at x
    // = 4. The far ear loses another 10 dB there, which leaves about 1581.
    struct Case {
        float x, y, z;
        double left, right;
    } cases[] = {
        {0, 0, 0.5f, 20000, 20000},                    // inside the minimum distance
        {0, 0, 2, 10000, 10000},                       // twice the minimum distance: half
        {4, 0, 0, 5000 * std::pow(10.0, -0.5), 5000},  // to the right: the left ear is quieter
        {0, -3, 0, 20000 / 3.0, 20000 / 3.0},          // below: no side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        ASSERT_EQ(spatial->SetPosition(c.x, c.y, c.z, DS3D_IMMEDIATE), DS_OK);
        std::vector<SHORT> out = Mix(8);
        EXPECT_NEAR(out[4], c.left, 1.0);
        EXPECT_NEAR(out[5], c.right, 1.0);
    }
    // Deferred settings wait for CommitDeferredSettings; moving the listener moves the sound.
    spatial->SetPosition(0, 0, 1, DS3D_IMMEDIATE);
    ASSERT_EQ(spatial->SetPosition(0, 0, 8, DS3D_DEFERRED), DS_OK);
    // The deferred move to 8 is not in force yet, so the sound is still at distance 1 and at full
    // level. After the commit it is 20000 / 8 = 2500.
    EXPECT_NEAR(Mix(4)[0], 20000, 1.0);
    ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
    EXPECT_NEAR(Mix(4)[0], 2500, 1.0);
    // The listener at 4 and the sound at 8 are 4 apart, hence 5000.
    ASSERT_EQ(listener->SetPosition(0, 0, 4, DS3D_IMMEDIATE), DS_OK);
    EXPECT_NEAR(Mix(4)[0], 5000, 1.0);
    // Head-relative: the position is taken in the listener's own frame.
    ASSERT_EQ(spatial->SetMode(DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(spatial->SetPosition(0, 0, 2, DS3D_IMMEDIATE), DS_OK);
    EXPECT_NEAR(Mix(4)[0], 10000, 1.0);
    // With 3D processing off, the position no longer counts and the full level returns.
    ASSERT_EQ(spatial->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
    EXPECT_NEAR(Mix(4)[0], 20000, 1.0);
    spatial->Release();
    listener->Release();
}

TEST_F(DirectSoundTest, CreationChecksAndInterfaces) {
    WAVEFORMATEX mono{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    // 24-bit samples with consistent derived fields, and a 300-byte buffer that holds whole
    // frames, so the bit depth is the one thing left to refuse.
    WAVEFORMATEX odd{WAVE_FORMAT_PCM, 1, 44100, 44100 * 3, 3, 24, 0};
    struct Case {
        const char* what;
        DSBUFFERDESC desc;
        HRESULT expected;
    } cases[] = {
        {"primary with a size", {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 100, 0, nullptr, {}}, DSERR_INVALIDPARAM},
        {"primary with frequency",
         {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLFREQUENCY, 0, 0, nullptr, {}},
         DSERR_INVALIDPARAM},
        {"no format", {sizeof(DSBUFFERDESC), 0, 100, 0, nullptr, {}}, DSERR_INVALIDPARAM},
        {"24-bit", {sizeof(DSBUFFERDESC), 0, 300, 0, &odd, {}}, DSERR_BADFORMAT},
        {"too small", {sizeof(DSBUFFERDESC), 0, 2, 0, &mono, {}}, DSERR_INVALIDPARAM},
        {"stereo 3D", {sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D, 400, 0, &stereo, {}}, DSERR_INVALIDPARAM},
        {"wrong size field", {12, 0, 400, 0, &mono, {}}, DSERR_INVALIDPARAM},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a non-null marker that is never dereferenced, so the null check below proves
        // that a failed call clears the output pointer.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(device->CreateSoundBuffer(&c.desc, &b, nullptr), c.expected);
        EXPECT_EQ(b, nullptr);
    }
    IDirectSoundBuffer* b = Make(DSBCAPS_CTRL3D, 1, 44100, 16, 100);
    IDirectSoundBuffer8* b8 = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&b8)), S_OK);
    // Both interfaces must belong to one object, so the newer pointer converts back to the very
    // same address.
    EXPECT_EQ(static_cast<IDirectSoundBuffer*>(b8), b);
    // QueryInterface added a reference of its own; the one from Make stays with the fixture.
    b8->Release();
    IDirectSound3DBuffer* none = nullptr;
    EXPECT_EQ(Make(0, 1, 44100, 16, 100)->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    // Without DSBCAPS_CTRL3D the primary buffer is created, but it offers no listener.
    DSBUFFERDESC plainPrimary{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, {}};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&plainPrimary, &primary, nullptr), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), E_NOINTERFACE);
    primary->Release();
}

TEST_F(DirectSoundTest, PrimaryFormatSetsTheOutputAndNeedsPriority) {
    DSBUFFERDESC pd{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, DS3DALG_DEFAULT};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&pd, &primary, nullptr), DS_OK);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    // SetUp chose the priority level, so it is lowered here to see the format refused and raised
    // again before the accepted call.
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(primary->SetFormat(&f), DS_OK);
    WAVEFORMATEX back{};
    ASSERT_EQ(primary->GetFormat(&back, sizeof(back), nullptr), DS_OK);
    EXPECT_EQ(back.nSamplesPerSec, 22050u);
    EXPECT_EQ(back.nChannels, 1);
    primary->Release();
    // Mono output at 22,050 Hz: a 22,050 Hz buffer moves one frame per output frame.
    IDirectSoundBuffer* b = Constant16(0, 2, 500, 3000, 22050);
    b->Play(0, 0, 0);
    EXPECT_EQ(DirectSoundTestMix(100), 100u);
    // One sample per frame in mono, which is why the Mix helper with its two samples per frame is
    // not used here.
    std::vector<SHORT> out(100);
    EXPECT_EQ(DirectSoundTestReadOutput(out.data(), 100), 100u);
    // Both channels hold 3000 and so does the mono result: the channels are averaged, where a
    // plain sum would give 6000.
    EXPECT_EQ(out[50], 3000);
    EXPECT_EQ(Cursor(b), 400u);
}

}  // namespace
