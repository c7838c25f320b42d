// Plays sound effects and music through SDL's real audio path for about a second, with SDL's disk
// driver writing what the device is given to a file that the test then reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundManager.h"
#include "platform/win32/Win32System.h"
#include "tests/unit/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Polls `done` every 5 ms until it holds or `milliseconds` have passed; true when it held.
template <typename Condition>
bool WaitFor(Condition done, DWORD milliseconds = 10000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= milliseconds) return false;
        Sleep(5);
    }
    return true;
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        output = TempPath("disk_audio.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        DirectSoundUseTestBackend(false);
        g_SoundManager = new SoundManager();
        ASSERT_EQ(g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY), S_OK);
        ASSERT_EQ(g_SoundManager->SetPrimaryFormat(2, 44100, 16), S_OK);
        ASSERT_EQ(DirectSoundOutputRate(), 44100u);
        ASSERT_EQ(DirectSoundOutputChannels(), 2u);
    }
    void TearDown() override {
        delete g_SoundManager;
        g_SoundManager = nullptr;
        std::remove(output.c_str());
    }
    // The 16-bit stereo samples the device was given (read after the device is closed).
    std::vector<std::int16_t> Written() {
        delete g_SoundManager;
        g_SoundManager = nullptr;
        std::vector<std::int16_t> samples;
        std::FILE* f = std::fopen(output.c_str(), "rb");
        if (!f) return samples;
        std::int16_t block[4096];
        std::size_t n;
        while ((n = std::fread(block, 2, 4096, f)) > 0) samples.insert(samples.end(), block, block + n);
        std::fclose(f);
        return samples;
    }
    std::string output;
};

TEST_F(SdlAudioTest, EffectPlaysThroughTheDeviceAndEndsByItself) {
    // Half a second of a 441 Hz tone at 12000, played at volume level 5.
    std::vector<std::int16_t> tone(22050);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * i / 100.0));
    Bytes image = PcmWave(1, 44100, 16, Samples16(tone));
    Sound* sound = nullptr;
    ASSERT_EQ(g_SoundManager->CreateFromWaveImage(&sound, image.data(), static_cast<DWORD>(image.size()),
                                                  DSBCAPS_CTRLVOLUME, DS3DALG_DEFAULT, 2),
              S_OK);
    ASSERT_EQ(sound->Play(0, 0, VolumeFromLevel(5), 0, 0), S_OK);
    EXPECT_TRUE(sound->IsPlaying());
    // Half a second of sound plays out, and the buffer stops by itself.
    const DWORD start = GetTickCount();
    EXPECT_TRUE(WaitFor([&] { return !sound->IsPlaying(); }));
    EXPECT_GE(GetTickCount() - start, 300u);  // not before the sound could have played
    DWORD position = 1;
    sound->GetBuffer(0)->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u);
    delete sound;

    std::vector<std::int16_t> written = Written();
    ASSERT_GE(written.size(), 2u * 22050);
    int peak = 0;
    for (std::int16_t s : written) peak = std::max(peak, std::abs(static_cast<int>(s)));
    const double expected = 12000 * std::pow(10.0, VolumeFromLevel(5) / 2000.0);
    EXPECT_NEAR(peak, expected, expected * 0.02);
}

TEST_F(SdlAudioTest, PrimaryFormatReopensTheOutput) {
    ASSERT_EQ(g_SoundManager->SetPrimaryFormat(1, 22050, 16), S_OK);
    EXPECT_EQ(DirectSoundOutputRate(), 22050u);
    EXPECT_EQ(DirectSoundOutputChannels(), 1u);
    std::vector<std::int16_t> constant(4410, 9000);  // 0.2 s at 22,050 Hz
    Bytes image = PcmWave(1, 22050, 16, Samples16(constant));
    Sound* sound = nullptr;
    ASSERT_EQ(g_SoundManager->CreateFromWaveImage(&sound, image.data(), static_cast<DWORD>(image.size()),
                                                  DSBCAPS_CTRLVOLUME, DS3DALG_DEFAULT, 1),
              S_OK);
    ASSERT_EQ(sound->Play(0, 0, 0, 0, 0), S_OK);
    EXPECT_TRUE(WaitFor([&] { return !sound->IsPlaying(); }));
    delete sound;
    std::vector<std::int16_t> written = Written();
    std::size_t full = 0;
    for (std::int16_t s : written) full += s == 9000;
    EXPECT_EQ(full, constant.size());  // every sample once, one channel, no resampling
}

TEST_F(SdlAudioTest, LoopingMusicKeepsPlayingWhileRefilled) {
    std::string archive = TempPath("music.zip");
    ASSERT_TRUE(WriteFile(archive, Zip({{"menu.ogg", EncodeOgg(44100 / 2, 2)}})));
    ArchiveManager::Instance()->Mount(archive, 0);
    MusicStream* music = MusicCache::Acquire("menu.ogg");
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->Play(1), DS_OK);
    // Frames at about 60 a second until a second of sound has played: the half-second track twice.
    DWORD position = 0;
    EXPECT_TRUE(WaitFor([&] {
        GetFrameCallbacks()->Run();
        Sleep(16);
        music->buffer->GetCurrentPosition(&position, nullptr);
        return position >= 88200u;
    }));
    DWORD status = 0;
    music->buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_GT(music->writeCursor, 0);
    MusicCache::Release(music);
    ArchiveManager::DestroyInstance();
    std::remove(archive.c_str());

    std::vector<std::int16_t> written = Written();
    ASSERT_GE(written.size(), 2u * 22050);
    std::size_t loud = 0;
    for (std::int16_t s : written) loud += std::abs(static_cast<int>(s)) > 2000;
    EXPECT_GT(loud, written.size() / 4);  // the track loops: sound all the way, no silent gap
}

}  // namespace
