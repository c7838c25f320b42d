// A director for runs of a stage before its content exists: a chain of waves, each sending one
// target down the screen (it leaves the field unless shot), a mid-boss and a boss that each stand
// in front of the player until destroyed. The stage length is the director's.
#pragma once

#include <cstdint>

class WaveDirector;

namespace stagerunner {

struct TestDirectorPlan {
    float stageLength = 120.0f;
    float waveInterval = 2.0f;  // seconds from one wave to the next
    std::int32_t targetHp = 2;  // of each wave's target
    std::int32_t bossHp = 40;   // of the mid-boss and the boss
    float bossX = 0.0f, bossZ = 100.0f;
};

// A new director with the plan's waves, its first wave started.
WaveDirector* CreateTestDirector(const TestDirectorPlan& plan);

}  // namespace stagerunner
