// The online ranking's worker: one connection to the ranking server on its own thread, so that the
// menu keeps drawing while the network is slow. A name check asks for the next free number of a
// name; an upload stores a profile's best difficulty and score and asks for its place.
//
// The worker works on copies: the name, the profile and the settings are copied at construction
// and the worker never touches g_Profiles. Its results are published by `running` (the Thread
// base): they may be read once IsRunning() is false, and the main thread then hands a first
// upload's number to the profile with ApplyNameNum.
#pragma once

#include "engine/base/Thread.h"
#include "projects/game/frontend/RankingConfig.h"
#include "projects/game/player/ProfileRecord.h"

#include <cstdint>
#include <string>

enum class RankingMode : std::uint8_t { CheckName = 0, Upload = 1 };

// How many times a first upload takes the next free number and inserts it when another player took
// that number between the two statements.
inline constexpr std::int32_t MaxNameNumAttempts = 10;

class RankingThread : public Thread {
public:
    // A check of `name`; not started.
    RankingThread(const std::string& name, const RankingConfig& config);
    // An upload of a copy of `profile`; not started.
    RankingThread(const ProfileRecord& profile, const RankingConfig& config);
    // Joins the thread before the copies it reads are freed.
    ~RankingThread() override;

    DWORD Run() override;

    // The checked name, or the uploaded profile's name.
    std::string GetName() const { return name; }
    // After a successful first upload, gives `target` the number the server stored; true when it
    // did. Only for the profile the upload was made of (same name, still without a number).
    bool ApplyNameNum(ProfileRecord* target) const;

    const RankingMode mode;
    // Results, valid once the thread has ended; all 0 until then and after a failed start.
    std::int32_t nextNameNum = 0;  // a check: the name's largest number plus 1, 1 for a new name
    std::uint8_t success = 0;      // 1 when every step worked
    std::int32_t place = 0;        // an upload: the profile's place, 1 = best
    std::int32_t newNameNum = 0;   // a first upload: the number stored with the row, 0 for none
    // What failed, for the log: the step and the client library's error number, never a host, an
    // account or a password. Empty after a success.
    std::string failure;

private:
    const std::string name;
    const ProfileRecord profile;
    const RankingConfig config;
};
