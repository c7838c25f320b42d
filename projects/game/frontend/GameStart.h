// How the game enters play until the front end exists: straight into stage 1 at the first
// difficulty with a player made from a fresh profile.
#pragma once

#include "engine/core/State.h"

// The bottom of the stack while the stage backgrounds are not built: it clears the picture, and
// Escape asks the program to end (the in-game menu that Escape opens in play is not built either).
class ProgramBackdrop : public State {
public:
    bool Update(double dt, InputState* input) override;
    bool Draw() override;
};

// Pushes the backdrop, the stage and the screen fader (made here when there is none), so that
// the stack reads backdrop, stage, fader. The engine must run with the archive mounted.
void PushFirstStage();
