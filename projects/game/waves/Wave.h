// A small scripted spawner of enemies. Each frame it may create enemies and reports whether it has
// finished and which wave should follow it.
#pragma once

#include <cstdint>
#include <vector>

class GameObject;

struct WaveResult {
    std::uint8_t done = 0;   // 1: the wave has finished and may be deleted
    std::int32_t next = -1;  // index of the wave factory to start now, -1 for none
};

class Wave {
public:
    Wave() = default;
    Wave(const Wave&) = delete;
    Wave& operator=(const Wave&) = delete;
    // Clears the owner link of every object that still names this wave, so that those objects,
    // which live on in the stage lists, report their removal to nobody.
    virtual ~Wave();

    // Advances the wave by dt seconds and fills `out`.
    virtual WaveResult* Update(WaveResult* out, float dt) = 0;
    // Called by the destructor of every object owned by this wave. The object is already torn down:
    // the pointer may only be compared. Default: nothing.
    virtual void OnMemberRemoved(GameObject* member);

    // Objects whose owner is this wave (in no particular order).
    const std::vector<GameObject*>& Members() const { return members; }

private:
    friend class GameObject;
    void AddMember(GameObject* member);
    void ForgetMember(GameObject* member);
    std::vector<GameObject*> members;
};

// Creates one wave (each concrete wave has one).
using WaveFactory = Wave* (*)();
