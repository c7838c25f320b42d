#include "projects/game/stage/StageMenuCalls.h"

#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundManager.h"
#include "projects/game/stage/Stage.h"

bool g_AllStagesCompleted = false;

void StartStageMusic(Stage* stage) {
    if (stage == nullptr || stage->music == nullptr) return;
    stage->music->Rewind();
    stage->music->SetVolume(VolumeFromLevel(stage->musicVolume));
    stage->music->Play(1);
}

void ApplyStageMusicVolume(Stage* stage) {
    if (stage == nullptr || stage->music == nullptr) return;
    stage->music->SetVolume(VolumeFromLevel(stage->musicVolume));
}
