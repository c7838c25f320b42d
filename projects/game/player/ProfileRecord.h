// One player profile: what a profile keeps from one game to the next and its settings. A stage
// copies the selected profile into its Player and writes the player's progress back; the save
// file stores the list of them. The defaults are the values of a newly created profile.
#pragma once

#include <cstdint>
#include <string>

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
    std::string name;
};
