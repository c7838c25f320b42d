/*
 * Stores the profile list and its selected index; a pointer from CurrentProfile may dangle once
 * the vector changes size.
 */
#include "projects/game/player/ProfileRecord.h"

std::vector<ProfileRecord> g_Profiles;
std::int32_t g_CurrentProfile = -1;

ProfileRecord* CurrentProfile() {
    if (g_CurrentProfile < 0 || static_cast<std::size_t>(g_CurrentProfile) >= g_Profiles.size()) return nullptr;
    return &g_Profiles[static_cast<std::size_t>(g_CurrentProfile)];
}
