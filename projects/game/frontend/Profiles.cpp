#include "projects/game/frontend/Profiles.h"

#include "projects/game/player/ProfileRecord.h"

namespace {

// The two fixed values the name bytes are combined with, at even and at odd positions. They are
// part of the save file's format: changing them makes every stored name unreadable.
constexpr std::uint8_t EvenNameKey = 0xA7;
constexpr std::uint8_t OddNameKey = 0x3C;

}  // namespace

void AddProfile(const std::string& name) {
    ProfileRecord record;  // the defaults of a new profile
    record.name = name;
    g_Profiles.push_back(record);
}

std::int32_t FindProfileByName(const std::string& name) {
    for (std::size_t i = 0; i < g_Profiles.size(); ++i) {
        if (g_Profiles[i].name == name) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void DeleteCurrentProfile() {
    if (CurrentProfile() == nullptr) return;
    g_Profiles.erase(g_Profiles.begin() + g_CurrentProfile);
    g_CurrentProfile = -1;
}

void ScrambleNameBytes(std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint8_t key = (i % 2 == 0) ? EvenNameKey : OddNameKey;
        name[i] = static_cast<char>(static_cast<std::uint8_t>(name[i]) ^ key);
    }
}

void ScrambleProfileName(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_Profiles.size()) return;
    ScrambleNameBytes(g_Profiles[static_cast<std::size_t>(index)].name);
}
