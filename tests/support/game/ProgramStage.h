// Enters play at any stage as the program enters stage 1 (GameStart.h's PushFirstStage), for the
// tests and benchmarks that play a later stage in the program's own loop: the stage's background,
// the stage at difficulty 0 with the selected profile (made when there is none), and the screen
// fader, in that order on the stack.
#pragma once

#include <cstdint>

#include "engine/core/StateStack.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/frontend/GameStart.h"
#include "projects/game/frontend/Profiles.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"

namespace stagerunner {

inline void PushStageInPlay(std::int32_t stageIndex) {
    if (stageIndex == 0) {
        PushFirstStage();
        return;
    }
    // The fader exists before the stage, whose construction starts the fade-in.
    ScreenFader* fader = g_ScreenFader ? g_ScreenFader : new ScreenFader;
    if (!CurrentProfile()) {
        AddProfile(FirstProfileName);
        g_CurrentProfile = static_cast<std::int32_t>(g_Profiles.size()) - 1;
    }
    StateStack::Push(CreateStageBackground(stageIndex));
    StateStack::Push(new Stage(stageIndex, 0, CurrentProfile()));
    StateStack::Push(fader);
}

}  // namespace stagerunner
