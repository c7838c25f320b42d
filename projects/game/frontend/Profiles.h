// The main menu's operations on the profile list (g_Profiles, player/ProfileRecord.h).
#pragma once

#include <cstdint>
#include <string>

// Appends a new profile with the given name and the new-profile defaults; neither selects nor saves.
void AddProfile(const std::string& name);
// The index of the first profile whose name has exactly these bytes (case-sensitive); -1 for none.
std::int32_t FindProfileByName(const std::string& name);
// Removes the selected profile (later ones move up) and selects none; nothing when none is selected.
// It does not save.
void DeleteCurrentProfile();
// Scrambles the name of profile `index` in place, or unscrambles it: the step is its own inverse.
// An index outside the list changes nothing.
void ScrambleProfileName(std::int32_t index);
// The same step on a run of name bytes.
void ScrambleNameBytes(std::string& name);
