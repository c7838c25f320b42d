/*
 * Forwards menu music requests to the given stage and defines the completion flag, initially
 * false.
 */
#include "projects/game/stage/StageMenuCalls.h"

#include "projects/game/stage/Stage.h"

bool g_AllStagesCompleted = false;

void StartStageMusic(Stage* stage) {
    if (stage) stage->StartStageMusic();
}

void ApplyStageMusicVolume(Stage* stage) {
    if (stage) stage->ApplyMusicVolume();
}
