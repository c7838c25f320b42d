// How the game enters play until the front end exists: straight into stage 1 at the first
// difficulty, with the first profile of "save.dat" (made when the file holds none), so that what a
// player earns is kept from one game to the next.
#pragma once

#include "projects/game/frontend/SaveFile.h"

// The name of the profile the program makes when "save.dat" holds none.
inline constexpr const char* FirstProfileName = "Pilot";

// Loads the profiles of the save file at `path` and selects the first; when there is none (no file,
// an empty list, or a damaged file that was moved aside) it adds a new profile named
// FirstProfileName and selects it. Returns what the load found: a file that exists but could not be
// read, or a damaged one that could not be moved aside, must not be saved over, so the program does
// not play on those.
ProfileLoadResult SelectPlayProfile(const char* path);

// Pushes the stage's background, the stage (with the selected profile) and the screen fader (made
// here when there is none), so that the stack reads background, stage, fader. The engine must run
// with the archive mounted; the profile comes from SelectPlayProfile.
void PushFirstStage();
