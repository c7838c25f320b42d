// What the play-through tests share: the runner's options for a run of the scripted pilot.
#pragma once

#include <cstdint>

#include "platform/d3d9/Direct3D9.h"
#include "tests/support/game/StageRunner.h"
#include "tests/unit/archive/ArchiveFixtures.h"

namespace playthrough {

// Stage `stageIndex` at `difficulty` on a copy of the built data in `scratch`, a profile of `lives`
// lives, the device counting its calls only.
inline stagerunner::RunnerOptions PilotRunOptions(const archive_fixtures::ScratchFolder& scratch,
                                                  std::int32_t stageIndex, std::int32_t difficulty,
                                                  std::int32_t lives) {
    stagerunner::RunnerOptions options;
    options.archive = SKYVORN_DATA_ARCHIVE;
    options.workDir = scratch.path.string();
    options.stageIndex = stageIndex;
    options.difficulty = difficulty;
    options.recordMode = D3D9RecordMode::Counts;
    options.profile.lives = lives;
    return options;
}

}  // namespace playthrough
