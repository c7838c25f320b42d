// For screenshot tests that survey the play field for what is lit: the stage's own sky (stars and
// cloud wisps) swapped for the plain dark backdrop, so that only the objects and the HUD stand out.
#pragma once

#include "engine/core/StateStack.h"
#include "projects/game/backgrounds/PlainBackdrop.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/stage/Stage.h"

namespace gamescreenshot {

// Rebuilds the stack of play (background, stage, fader) around a plain backdrop.
inline void UsePlainBackdrop(Stage* stage) {
    StageBackground* sky = stage->Background();
    ScreenFader* fader = g_ScreenFader;
    if (fader) StateStack::Remove(fader);
    StateStack::Remove(stage);
    if (sky) {
        StateStack::Remove(sky);
        delete sky;
    }
    StateStack::Push(new PlainBackdrop);
    StateStack::Push(stage);
    if (fader) StateStack::Push(fader);
}

}  // namespace gamescreenshot
