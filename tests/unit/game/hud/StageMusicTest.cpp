// The stage's music on the sound layer's test backend: the stage's track played looping at the
// volume of the profile's level (0..10, clamped), restarted from its start by a new holding of
// the track, its volume following the level, and nothing held for a stage without a track.
#include <gtest/gtest.h>

#include <memory>

#include "engine/archive/ArchiveManager.h"
#include "engine/model/ParticleSystem.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundManager.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ScorePopup.h"
#include "tests/unit/sound/SoundTestSupport.h"

namespace {

class StageMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        DirectSoundUseTestBackend(true);
        g_SoundManager = new SoundManager();
        ASSERT_EQ(g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY), S_OK);
        ASSERT_EQ(g_SoundManager->SetPrimaryFormat(2, 44100, 16), S_OK);
        ArchiveManager::DestroyInstance();
        path = soundtest::TempPath("stage-music.zip");
        const soundtest::Bytes track = soundtest::EncodeOgg(44100, 3);
        // Stage 2 has no track in this archive.
        ASSERT_TRUE(soundtest::WriteFile(path, soundtest::Zip({{"stage_1.ogg", track}, {"stage_3.ogg", track}})));
        ArchiveManager::Instance()->Mount(path, 0);
    }
    void TearDown() override {
        stage.reset();
        ClearScorePopups();
        ParticleSystem::DestroyInstance();
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        delete g_SoundManager;
        g_SoundManager = nullptr;
        DirectSoundUseTestBackend(false);
        std::remove(path.c_str());
    }

    void MakeStage(std::int32_t stageIndex, std::int32_t musicLevel) {
        ProfileRecord profile;
        profile.musicVolume = musicLevel;
        stage = std::make_unique<Stage>(stageIndex, 0, &profile);
    }

    static LONG VolumeOf(MusicStream* music) {
        LONG volume = 1;
        EXPECT_EQ(music->buffer->GetVolume(&volume), DS_OK);
        return volume;
    }
    static DWORD StatusOf(MusicStream* music) {
        DWORD status = 0;
        music->buffer->GetStatus(&status);
        return status;
    }
    ArchiveEntry* Entry(const char* name) { return ArchiveManager::Instance()->FindEntry(name); }

    std::string path;
    std::unique_ptr<Stage> stage;
};

TEST_F(StageMusicTest, TrackPlaysLoopingAtTheProfilesLevelClampedToItsRange) {
    struct Case {
        std::int32_t level;
        LONG volume;
    };
    // trunc(10000 x (0.1 v)^0.25 - 10000): silence at 0, full at 10; levels outside are clamped.
    const Case cases[] = {{0, -10000}, {10, 0}, {5, -1591}, {-3, -10000}, {42, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        MakeStage(0, c.level);
        ASSERT_NE(stage->music, nullptr);
        EXPECT_EQ(stage->music->entry, Entry("stage_1.ogg"));
        EXPECT_EQ(VolumeOf(stage->music), c.volume);
        EXPECT_EQ(StatusOf(stage->music), static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
        EXPECT_EQ(stage->music->loop, 1);
        stage.reset();
        // The stage gave its holding back.
        EXPECT_EQ(Entry("stage_1.ogg")->refCount, 0);
    }
}

TEST_F(StageMusicTest, VolumeFollowsTheLevelAndARestartPlaysTheTrackFromItsStart) {
    MakeStage(2, 10);
    ASSERT_NE(stage->music, nullptr);
    EXPECT_EQ(stage->music->entry, Entry("stage_3.ogg"));

    stage->musicVolume = 0;
    stage->ApplyMusicVolume();
    EXPECT_EQ(VolumeOf(stage->music), -10000);
    stage->musicVolume = 11;
    stage->ApplyMusicVolume();
    EXPECT_EQ(VolumeOf(stage->music), 0);

    // Let the track run on, then restart it: decoded from its start and playing looping at the
    // level now set, held once more by the stage. Another holder keeps the same stream alive across the restart,
    // so the start comes from the rewind, not from a fresh load.
    MusicStream* other = MusicCache::Acquire("stage_3.ogg");
    ASSERT_EQ(other, stage->music);
    stage->music->buffer->SetCurrentPosition(200000);
    stage->music->RefillTick();
    stage->musicVolume = 5;
    stage->StartStageMusic();
    ASSERT_EQ(stage->music, other);
    EXPECT_EQ(Entry("stage_3.ogg")->refCount, 2);
    // Decoded again from the track's start (the rewind leaves the buffer's play position alone).
    EXPECT_EQ(stage->music->writeCursor, 0);
    EXPECT_EQ(VolumeOf(stage->music), -1591);
    EXPECT_EQ(StatusOf(stage->music), static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    MusicCache::Release(other);
    EXPECT_EQ(Entry("stage_3.ogg")->refCount, 1);
}

TEST_F(StageMusicTest, StageWithoutATrackHoldsNoMusicAndItsCallsDoNothing) {
    // Stage 2's track is missing from the archive; index 7 names no stage at all.
    for (std::int32_t index : {1, 7, -1}) {
        SCOPED_TRACE(index);
        MakeStage(index, 10);
        EXPECT_EQ(stage->music, nullptr);
        stage->ApplyMusicVolume();
        stage->StartStageMusic();
        stage->OnDeactivate();
        stage->OnActivate();
        EXPECT_EQ(stage->music, nullptr);
    }
}

}  // namespace
