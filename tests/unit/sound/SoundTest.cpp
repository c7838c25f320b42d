/*
 * Runs the sound classes against the DirectSound test backend and checks buffer choice, refilling,
 * volume and 3D gain, streaming, creation errors and the effect cache. Each fixture test gets a
 * fresh SoundManager with a stereo 44,100 Hz 16-bit primary format, builds WAVE data in memory and
 * turns it into sounds through the global g_SoundManager. DirectSoundTestMix moves playback on by
 * a number of frames, and the mixed output is then read as left and right pairs, so index 2n is
 * the left sample of frame n. The cache tests put a mounted ZIP archive on top of the same setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/WaveFile.h"
#include "platform/crt/CRand.h"
#include "platform/win32/Win32System.h"
#include "tests/unit/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Values climb by 13 from -3000, so neighbouring samples differ and a shifted or repeated copy
// fails a comparison. The cast keeps the low 16 bits, so long ramps wrap: sample 2751 is 32763 and
// sample 2752 is -32760.
Bytes Ramp16(std::size_t samples) {
    std::vector<std::int16_t> s(samples);
    for (std::size_t i = 0; i < samples; ++i) s[i] = static_cast<std::int16_t>(i * 13 - 3000);
    return Samples16(s);
}

// Holds the global manager for one test at a time, together with the image bytes its sounds read
// from.
class SoundLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chosen before Initialize so that the manager's device comes from the test backend.
        DirectSoundUseTestBackend(true);
        g_SoundManager = new SoundManager();
        ASSERT_EQ(g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY), S_OK);
        ASSERT_EQ(g_SoundManager->SetPrimaryFormat(2, 44100, 16), S_OK);
    }
    void TearDown() override {
        // Test bodies keep their sounds in locals or release them before returning, so the sounds
        // are gone before the manager that made them.
        delete g_SoundManager;
        g_SoundManager = nullptr;
    }
    // The image is kept by the fixture: a sound reads from it again whenever it refills a buffer.
    Sound* FromImage(const Bytes& bytes, DWORD count, DWORD flags = DSBCAPS_CTRLVOLUME) {
        images.push_back(bytes);
        const Bytes& image = images.back();
        Sound* sound = nullptr;
        EXPECT_EQ(g_SoundManager->CreateFromWaveImage(&sound, image.data(), static_cast<DWORD>(image.size()), flags,
                                                      DS3DALG_DEFAULT, count),
                  S_OK);
        return sound;
    }
    // Copies the buffer's first `bytes` bytes. A lock from offset 0 cannot wrap while `bytes` is
    // within the buffer's size, so no second region is asked for. The copy is made before Unlock,
    // which ends the use of the pointer.
    static Bytes Contents(IDirectSoundBuffer* b, DWORD bytes) {
        void* p = nullptr;
        DWORD n = 0;
        EXPECT_EQ(b->Lock(0, bytes, &p, &n, nullptr, nullptr, 0), DS_OK);
        Bytes out(static_cast<std::uint8_t*>(p), static_cast<std::uint8_t*>(p) + n);
        b->Unlock(p, n, nullptr, 0);
        return out;
    }
    // Where the buffer's first `bytes` bytes lie (locked and unlocked again).
    static void* DataAddress(IDirectSoundBuffer* b, DWORD bytes) {
        void* p = nullptr;
        DWORD n = 0;
        b->Lock(0, bytes, &p, &n, nullptr, nullptr, 0);
        b->Unlock(p, n, nullptr, 0);
        return p;
    }
    static DWORD Status(IDirectSoundBuffer* b) {
        DWORD s = 0;
        b->GetStatus(&s);
        return s;
    }
    // A list, because push_back leaves earlier elements where they are: sounds keep reading from
    // the data addresses handed out in FromImage.
    std::list<Bytes> images;
};

TEST(SoundVolume, ProfileLevelsBecomeHundredthsOfADecibel) {
    // Levels outside 0 to 10 are clamped: -3 gives the same -10000 as 0, and 14 the same 0 as 10.
    // The steps between are uneven: going from 10 to 9 costs 259, going from 1 to 0 costs 5624.
    struct Case {
        int level;
        LONG volume;
    } cases[] = {{10, 0}, {5, -1591}, {0, -10000}, {1, -4376}, {9, -259}, {-3, -10000}, {14, 0}};
    for (const Case& c : cases) EXPECT_EQ(VolumeFromLevel(c.level), c.volume) << c.level;
}

TEST_F(SoundLayerTest, VolumeLevelGivesItsGainInTheMixedOutput) {
    // With a constant signal the output depends on the gain alone, whichever frame is checked.
    std::vector<std::int16_t> constant(2000, 16000);
    std::unique_ptr<Sound> sound(FromImage(PcmWave(1, 44100, 16, Samples16(constant)), 1));
    ASSERT_TRUE(sound);
    for (int level : {10, 5, 0}) {
        SCOPED_TRACE(level);
        // The sound has a single buffer, so it is stopped and put back to its start before each
        // level.
        sound->Stop();
        sound->Rewind();
        ASSERT_EQ(sound->Play(0, 0, VolumeFromLevel(level), 0, 0), DS_OK);
        ASSERT_EQ(DirectSoundTestMix(100), 100u);
        std::vector<SHORT> out(200);
        ASSERT_EQ(DirectSoundTestReadOutput(out.data(), 100), 100u);
        // Volume is in hundredths of a decibel and amplitude gain is 10^(dB/20), hence the
        // division by 2000. Level 5 gives -1591, a gain of about 0.160 and an output near 2562.
        // Level 0 is expected to be full silence.
        double expected = level == 0 ? 0.0 : 16000 * std::pow(10.0, VolumeFromLevel(level) / 2000.0);
        // Indices 100 and 101 are the left and right samples of frame 50; a mono sound reaches
        // both sides equally.
        EXPECT_NEAR(out[100], expected, 1.0);
        EXPECT_NEAR(out[101], expected, 1.0);
    }
}

TEST_F(SoundLayerTest, IdleBuffersArePickedFirstThenARandomBusyOne) {
    // 5000 frames is far longer than the 50 mixed in the loop, so no buffer becomes idle by
    // reaching its end.
    std::unique_ptr<Sound> sound(FromImage(PcmWave(1, 44100, 16, Ramp16(5000)), 5));
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->count, 5u);
    for (DWORD k = 0; k < 5; ++k) {
        ASSERT_EQ(sound->Play(0, 0, -100, 0, 0), DS_OK);
        for (DWORD i = 0; i < 5; ++i) {
            // After play number k, exactly the buffers 0 to k are playing: each Play took the next
            // idle one.
            EXPECT_EQ((Status(sound->GetBuffer(i)) & DSBSTATUS_PLAYING) != 0, i <= k) << k << " " << i;
        }
        DirectSoundTestMix(10);  // each buffer stands at its own place
    }
    // The lowest idle one is preferred.
    sound->GetBuffer(3)->Stop();
    // Buffer 3 was stopped first, so picking 1 shows that the index decides and not the order of
    // stopping.
    sound->GetBuffer(1)->Stop();
    EXPECT_EQ(sound->PickFreeBuffer(), sound->GetBuffer(1));
    // The first of these two plays takes buffer 1, which leaves 3 as the only idle one for the
    // second.
    sound->Play(0, 0, -100, 0, 0);
    sound->Play(0, 0, -100, 0, 0);
    EXPECT_TRUE(Status(sound->GetBuffer(3)) & DSBSTATUS_PLAYING);

    // All busy: buffer rand() mod 5 is started again from where it stands (it gets the new volume).
    crt::srand(4321);
    // The draw is made once to learn the result, then the same seed is set again so that Play
    // draws the same number. Any other use of crt::rand between the second srand and the pick
    // would break the match.
    const DWORD expected = static_cast<DWORD>(crt::rand()) % 5;
    crt::srand(4321);
    DWORD before = 0;
    sound->GetBuffer(expected)->GetCurrentPosition(&before, nullptr);
    // The volume -700 differs from the -100 used so far, which marks the buffer that was picked.
    ASSERT_EQ(sound->Play(0, 0, -700, 0, 0), DS_OK);
    for (DWORD i = 0; i < 5; ++i) {
        LONG v = 0;
        sound->GetBuffer(i)->GetVolume(&v);
        EXPECT_EQ(v, i == expected ? -700 : -100) << i;
    }
    DWORD after = 0;
    sound->GetBuffer(expected)->GetCurrentPosition(&after, nullptr);
    // Nothing is mixed between the two readings, so a changed position could come only from Play
    // moving the cursor.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->Stop(), S_OK);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundLayerTest, Play3DSetsThePositionAndFrequencyOffset) {
    std::vector<std::int16_t> constant(4000, 20000);
    std::unique_ptr<Sound> sound(
        FromImage(PcmWave(1, 22050, 16, Samples16(constant)), 2, DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY));
    ASSERT_TRUE(sound);
    DS3DBUFFER p{};
    p.dwSize = sizeof(DS3DBUFFER);
    // The source is 4 units away and the minimum distance is 2, so the gain is 2/4 and the
    // constant 20000 comes out as 10000.
    p.vPosition = {0, 0, 4};
    p.flMinDistance = 2;
    p.flMaxDistance = 100;
    p.dwMode = DS3DMODE_NORMAL;
    // The last argument is added to the buffer's own rate: 22050 + 22050 = 44100.
    ASSERT_EQ(sound->Play3D(&p, 0, 0, 22050), DS_OK);
    DWORD frequency = 0;
    sound->GetBuffer(0)->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
    DirectSoundTestMix(10);
    std::vector<SHORT> out(20);
    DirectSoundTestReadOutput(out.data(), 10);
    EXPECT_NEAR(out[10], 10000, 1.0);  // twice the minimum distance
    IDirectSound3DBuffer* spatial = nullptr;
    ASSERT_EQ(sound->Get3DBuffer(1, &spatial), S_OK);
    // Get3DBuffer hands out a reference that the caller has to release.
    spatial->Release();
    // Another 3D algorithm than the mixer's own: the sound is made, with DS_NO_VIRTUALIZATION.
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    Sound* fallback = nullptr;
    const Bytes& image = images.back();
    // The manager is called directly because FromImage insists on S_OK, while DS_NO_VIRTUALIZATION
    // is a different success code that still comes with a usable sound.
    EXPECT_EQ(g_SoundManager->CreateFromWaveImage(&fallback, image.data(), static_cast<DWORD>(image.size()),
                                                  DSBCAPS_CTRL3D, other, 3),
              DS_NO_VIRTUALIZATION);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->count, 3u);
    delete fallback;
    ASSERT_EQ(sound->Get3DBuffer(0, &spatial), S_OK);
    spatial->Release();
    // Two buffers give the valid indices 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(sound->Get3DBuffer(2, &spatial), E_INVALIDARG);
}

TEST_F(SoundLayerTest, DuplicatedBuffersShareOneCopyOfTheSound) {
    std::unique_ptr<Sound> sound(FromImage(PcmWave(1, 44100, 16, Ramp16(300)), 7));
    ASSERT_TRUE(sound);
    // Equal data addresses for the first and last buffer show shared memory; equal contents alone
    // would also hold for separate copies. The 300 samples take 600 bytes.
    EXPECT_EQ(DataAddress(sound->GetBuffer(0), 600), DataAddress(sound->GetBuffer(6), 600));
    EXPECT_EQ(Contents(sound->GetBuffer(6), 600), Ramp16(300));
    EXPECT_EQ(sound->GetBuffer(7), nullptr);
}

TEST_F(SoundLayerTest, EffectBuffersAreMadeOnTheirOwnAndEachFilled) {
    Bytes samples = Ramp16(200);
    // DirectSound cannot duplicate buffers that have DSBCAPS_CTRLFX, so each one has its own
    // memory and must be filled separately. That is why all three contents are checked below.
    std::unique_ptr<Sound> sound(FromImage(PcmWave(1, 44100, 16, samples), 3, DSBCAPS_CTRLFX));
    ASSERT_TRUE(sound);
    EXPECT_NE(DataAddress(sound->GetBuffer(0), 400), DataAddress(sound->GetBuffer(2), 400));
    for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(Contents(sound->GetBuffer(i), 400), samples) << i;
}

TEST_F(SoundLayerTest, SoundShorterThanItsBufferIsPaddedWithSilence) {
    for (WORD bits : {8, 16}) {
        SCOPED_TRACE(bits);
        Bytes samples(100, 0x33);
        Bytes image = PcmWave(1, 44100, bits, samples);
        auto* wave = new WaveFile();
        ASSERT_EQ(wave->OpenWaveImage(image.data(), static_cast<DWORD>(image.size()), WAVEFILE_READ), S_OK);
        // The description points at this copy of the format, which lives until the buffer has been
        // created.
        WAVEFORMATEX f = *wave->format;
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0, 240, 0, &f, DS3DALG_DEFAULT};
        IDirectSoundBuffer* b = nullptr;
        ASSERT_EQ(g_SoundManager->device->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        // The Sound is built by hand so that the buffer (240 bytes) can be longer than the wave
        // (100 bytes). Its constructor already fills the buffer, without repeating the wave.
        Sound sound(&b, 240, 1, wave, 0);
        Bytes padded = Contents(b, 240);
        // 8-bit PCM is unsigned and rests at its midpoint 0x80, while 16-bit PCM is signed and
        // rests at 0.
        const std::uint8_t silence = bits == 8 ? 0x80 : 0x00;
        for (int i = 0; i < 240; ++i) ASSERT_EQ(padded[i], i < 100 ? 0x33 : silence) << i;
        // With repeat the wave fills the buffer again and again.
        ASSERT_EQ(sound.FillBuffer(b, true), S_OK);
        Bytes repeated = Contents(b, 240);
        // The wave goes in as 100 + 100 + 40 bytes, the last copy being cut at the buffer's end.
        EXPECT_EQ(std::count(repeated.begin(), repeated.end(), 0x33), 240);
    }
}

TEST_F(SoundLayerTest, LostBufferIsRestoredAndRefilledBeforeItPlays) {
    Bytes samples = Ramp16(400);
    std::unique_ptr<Sound> sound(FromImage(PcmWave(1, 44100, 16, samples), 2));
    ASSERT_TRUE(sound);
    DirectSoundTestLoseDevice(3);  // three restores fail, retried every 10 ms
    EXPECT_TRUE(Status(sound->GetBuffer(0)) & DSBSTATUS_BUFFERLOST);
    DWORD start = GetTickCount();
    ASSERT_EQ(sound->Play(0, 0, 0, 0, 0), DS_OK);
    // Three failed restores at 10 ms each make about 30 ms; the bound of 25 leaves some room for
    // timer granularity.
    EXPECT_GE(GetTickCount() - start, 25u);
    // Compared for equality, so the lost flag must be gone and no looping flag may be set.
    EXPECT_EQ(Status(sound->GetBuffer(0)), DSBSTATUS_PLAYING);
    EXPECT_EQ(Contents(sound->GetBuffer(0), 800), samples);
    DirectSoundTestMix(4);
    std::vector<SHORT> out(8);
    DirectSoundTestReadOutput(out.data(), 4);
    // Index 6 is the left sample of frame 3, -2961 in the ramp, which shows that playback began at
    // the first sample and at full volume.
    EXPECT_EQ(out[6], static_cast<SHORT>(3 * 13 - 3000));
}

TEST_F(SoundLayerTest, CreationArgumentsAndEmptySounds) {
    Sound* sound = nullptr;
    Bytes empty = PcmWave(1, 44100, 16, Bytes{});
    // A wave whose data chunk is empty is refused, and the output pointer stays null.
    EXPECT_EQ(g_SoundManager->CreateFromWaveImage(&sound, empty.data(), static_cast<DWORD>(empty.size()),
                                                  DSBCAPS_CTRLVOLUME, DS3DALG_DEFAULT, 1),
              E_FAIL);
    EXPECT_EQ(sound, nullptr);
    Bytes good = PcmWave(1, 44100, 16, Ramp16(10));
    EXPECT_EQ(g_SoundManager->CreateFromWaveImage(&sound, good.data(), static_cast<DWORD>(good.size()), 0,
                                                  DS3DALG_DEFAULT, 0),
              E_INVALIDARG);
    // Only 10 bytes are offered, too few for a wave, yet the result is E_INVALIDARG: the null
    // output pointer is noticed before the image is parsed.
    EXPECT_EQ(g_SoundManager->CreateFromWaveImage(nullptr, good.data(), 10, 0, DS3DALG_DEFAULT, 1), E_INVALIDARG);
    EXPECT_EQ(g_SoundManager->CreateFromFile(&sound, "not_a_file.wav", 0, DS3DALG_DEFAULT, 1), E_FAIL);
    SoundManager idle;
    // Here too the short size does not matter, since a manager without Initialize refuses before
    // looking at the image.
    EXPECT_EQ(idle.CreateFromWaveImage(&sound, good.data(), 10, 0, DS3DALG_DEFAULT, 1), CO_E_NOTINITIALIZED);
    EXPECT_EQ(idle.SetPrimaryFormat(2, 44100, 16), CO_E_NOTINITIALIZED);
    IDirectSound3DListener* listener = nullptr;
    EXPECT_EQ(idle.GetListener(&listener), CO_E_NOTINITIALIZED);
    ASSERT_EQ(g_SoundManager->GetListener(&listener), S_OK);
    listener->Release();

    // Raw PCM and a file on disk make sounds as well.
    Bytes pcm = Ramp16(50);
    // Mono 16-bit at 44,100 Hz: 2 bytes per frame and 88,200 bytes per second, so the 50 samples
    // fill 100 bytes.
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    ASSERT_EQ(g_SoundManager->CreateFromPcm(&sound, pcm.data(), 100, &f, 0, DS3DALG_DEFAULT, 2), S_OK);
    EXPECT_EQ(Contents(sound->GetBuffer(1), 100), pcm);
    delete sound;
    std::string path = TempPath("effect.wav");
    ASSERT_TRUE(WriteFile(path, good));
    ASSERT_EQ(g_SoundManager->CreateFromFile(&sound, path.c_str(), 0, DS3DALG_DEFAULT, 1), S_OK);
    // The buffer is sized from the data chunk alone: 10 samples of 2 bytes, headers not counted.
    EXPECT_EQ(sound->bufferSize, 20u);
    delete sound;
    std::remove(path.c_str());
}

TEST_F(SoundLayerTest, StreamingSoundRefillsBehindTheCursorAndStopsAfterTheEnd) {
    Bytes samples = Ramp16(1500);  // 3000 bytes
    std::string path = TempPath("stream.wav");
    ASSERT_TRUE(WriteFile(path, PcmWave(1, 44100, 16, samples)));
    // Auto-reset and initially unsignalled, so a successful wait below can only come from a
    // notification.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    StreamingSound* stream = nullptr;
    // Four parts of 1000 bytes make a 4000-byte buffer, larger than the 3000-byte wave.
    ASSERT_EQ(g_SoundManager->CreateStreaming(&stream, path.c_str(), 0, DS3DALG_DEFAULT, 4, 1000, event), S_OK);
    std::unique_ptr<StreamingSound> owner(stream);
    IDirectSoundBuffer* b = stream->GetBuffer(0);
    Bytes filled = Contents(b, 4000);
    // Only the first 3000 bytes are compared, as the wave ends there.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), filled.begin()));
    // Looped: the part at 0 gets the wave's start again.
    ASSERT_EQ(stream->OnNotify(true), S_OK);
    // Each OnNotify call refills one part and moves the write offset on by 1000.
    EXPECT_EQ(stream->nextWriteOffset, 1000u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 1000, Contents(b, 1000).begin()));
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // 600 frames of 2 bytes put the cursor at byte 1200.
    DirectSoundTestMix(600);  // past the first notification position (byte 999)
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // Not looped: after the wave's end the parts are silence and the buffer stops once played.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(stream->OnNotify(false), S_OK);
    EXPECT_EQ(stream->fillWithSilence, 1u);
    // In total 1600 frames, or 3200 bytes, have now been played. That is past the wave's 3000
    // bytes, so the next notification stops the buffer.
    DirectSoundTestMix(1000);
    ASSERT_EQ(stream->OnNotify(false), S_OK);
    EXPECT_EQ(Status(b), 0u);
    // Rewind clears the counters and starts the wave again at play position 0.
    ASSERT_EQ(stream->Rewind(), DS_OK);
    EXPECT_EQ(stream->fillWithSilence, 0u);
    EXPECT_EQ(stream->nextWriteOffset, 0u);
    // Starts at 1 so that the 0 checked below must have been written by GetCurrentPosition.
    DWORD position = 1;
    b->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u);
    // The part at 0 was overwritten by the last notification, so finding the wave's start there
    // proves that both the wave and the write offset were reset.
    ASSERT_EQ(stream->OnNotify(false), S_OK);
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 1000, Contents(b, 1000).begin()));
    CloseHandle(event);
    std::remove(path.c_str());
}

// Adds an archive holding the same effect stored and deflated, plus a wave without sample data.
// The base SetUp runs first and the base TearDown last, so the manager exists for as long as
// effects may be loaded.
class SoundCacheTest : public SoundLayerTest {
protected:
    void SetUp() override {
        SoundLayerTest::SetUp();
        path = TempPath("effects.zip");
        Bytes effect = PcmWave(1, 22050, 8, Bytes(300, 0x90));
        ASSERT_TRUE(WriteFile(
            path,
            Zip({{"stored.wav", effect}, {"packed.wav", effect, true}, {"empty.wav", PcmWave(1, 22050, 8, Bytes{})}})));
        ArchiveManager::Instance()->Mount(path, 0);
    }
    void TearDown() override {
        // The archive manager goes before the file it has mounted is removed.
        ArchiveManager::DestroyInstance();
        std::remove(path.c_str());
        SoundLayerTest::TearDown();
    }
    std::string path;
};

TEST_F(SoundCacheTest, EffectsLoadWithTheCurrentBufferCount) {
    for (const char* name : {"stored.wav", "packed.wav"}) {
        SCOPED_TRACE(name);
        // The count is read when an effect is loaded. Each effect is fully released at the end of
        // its round, so nothing cached with another count is reused.
        g_SoundBufferCount = 3;
        SoundEffectResource* effect = SoundCache::Acquire(name);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->sound, nullptr);
        EXPECT_EQ(effect->sound->count, 3u);
        // A second Acquire returns the same object and raises its count to 2, so two releases are
        // needed to destroy it.
        EXPECT_EQ(SoundCache::Acquire(name), effect);
        EXPECT_EQ(effect->entry->refCount, 2);
        // The sound outlives the load's mapping: a lost buffer is refilled from the resource's copy.
        DirectSoundTestLoseDevice(0);
        ASSERT_EQ(effect->sound->Play(0, 0, 0, 0, 0), S_OK);
        EXPECT_EQ(Contents(effect->sound->GetBuffer(0), 300), Bytes(300, 0x90));
        const bool destroyed = SoundCache::Release(effect);
        EXPECT_FALSE(destroyed);
        // Release returns true once the object is destroyed. The second call is made only if the
        // first left it alive, so a failed expectation does not lead to using a deleted effect.
        if (!destroyed) {
            EXPECT_TRUE(SoundCache::Release(effect));
        }
    }
    // The count is global and outlives the test, so it is set to 1 again for whatever runs next.
    g_SoundBufferCount = 1;
    // An effect with no sound data is still cached, holding no sound.
    SoundEffectResource* empty = SoundCache::Acquire("empty.wav");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->sound, nullptr);
    EXPECT_EQ(SoundCache::Acquire("empty.wav"), empty);
    const bool destroyed = SoundCache::Release(empty);
    EXPECT_FALSE(destroyed);
    if (!destroyed) {
        EXPECT_TRUE(SoundCache::Release(empty));
    }
}

}  // namespace
