// One player profile: what a profile keeps from one game to the next and its settings, and the
// list of all profiles with the selected one. A stage copies the selected profile into its Player
// and writes the player's progress back; the in-game options change its sensitivity and volumes;
// the main menu creates, selects and deletes profiles, and the save file (frontend/SaveFile.h)
// stores the list. The defaults are the values of a newly created profile.
//
// The list lives here, below the stage and the menus that read it; the operations of the main
// menu and the file live in frontend/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProfileRecord {
    std::int32_t score = 0;
    std::uint8_t bestDifficulty = 0;  // the highest difficulty reached (0-based)
    std::uint8_t bestStage = 0;       // the highest stage index (0-3) reached at that difficulty
    std::int32_t gunLevel = 1;
    std::int32_t rockets = 10;
    std::int32_t healthRegen = 1;
    std::int32_t energyRegen = 1;
    std::int32_t lives = 3;
    std::int32_t Name_num = 0;  // the online ranking's number for this name; 0 until the first upload
    std::int32_t mouseSensitivity = 5;
    std::int32_t soundVolume = 10;
    std::int32_t musicVolume = 10;
    std::string name;  // bytes, not necessarily text; at most 255 of them are stored in the file

    bool operator==(const ProfileRecord&) const = default;
};

// Every profile in file order; indices are positions.
extern std::vector<ProfileRecord> g_Profiles;
// The index of the selected profile; -1 for none (at start, after a load, after a deletion).
extern std::int32_t g_CurrentProfile;

// The selected profile; null when g_CurrentProfile names none.
ProfileRecord* CurrentProfile();
