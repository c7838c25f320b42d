// How the game enters play until the front end exists: straight into stage 1 at the first
// difficulty with a player made from a fresh profile.
#pragma once

// Pushes the stage's background, the stage and the screen fader (made here when there is none),
// so that the stack reads background, stage, fader. The engine must run with the archive mounted.
void PushFirstStage();
