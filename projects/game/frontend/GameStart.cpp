#include "projects/game/frontend/GameStart.h"

#include "engine/core/StateStack.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"

void PushFirstStage() {
    // The fader exists before the stage, whose construction starts the fade-in.
    ScreenFader* fader = g_ScreenFader ? g_ScreenFader : new ScreenFader;
    const ProfileRecord freshProfile;
    StateStack::Push(CreateStageBackground(0));
    StateStack::Push(new Stage(0, 0, &freshProfile));
    StateStack::Push(fader);
}
