// The stage's music: one looping track per stage from the music cache, its volume following the
// profile's music level through the sound layer's curve.
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundManager.h"
#include "projects/game/stage/Stage.h"

namespace {

const char* const StageTracks[] = {"stage_1.ogg", "stage_2.ogg", "stage_3.ogg", "stage_4.ogg"};

const char* TrackOf(std::int32_t stageIndex) {
    return stageIndex >= 0 && stageIndex < 4 ? StageTracks[stageIndex] : nullptr;
}

}  // namespace

void Stage::StartStageMusic() {
    if (music) {
        // Rewound before it goes back, so that a later holder of the same track starts it anew.
        music->Rewind();
        MusicCache::Release(music);
        music = nullptr;
    }
    const char* track = TrackOf(stageIndex);
    if (!track) return;
    music = MusicCache::Acquire(track);
    if (!music) return;
    ApplyMusicVolume();
    music->Play(1);
}

void Stage::ApplyMusicVolume() {
    // VolumeFromLevel clamps the level to 0..10.
    if (music) music->SetVolume(VolumeFromLevel(musicVolume));
}
