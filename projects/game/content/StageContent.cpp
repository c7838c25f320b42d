// The stage index dispatch, and the stages whose content is not written yet: until it is, the
// directors of stages 3 and 4 run with no waves (their clocks, mid-boss and boss phases and their
// warnings run, but nothing is spawned and the stage does not end), and those stages hold no
// models or textures of their own. The content of stages 1 and 2 is in stage1/ and stage2/.
#include "projects/game/content/StageContent.h"

#include "projects/game/waves/WaveDirector.h"

namespace {

// Seconds of normal waves before the boss phase of a stage without content.
constexpr float EmptyStageLength = 300.0f;

WaveDirector* CreateEmptyDirector() { return new WaveDirector(EmptyStageLength); }

}  // namespace

WaveDirector* CreateStage3Director() { return CreateEmptyDirector(); }
WaveDirector* CreateStage4Director() { return CreateEmptyDirector(); }

void PreloadStage3Assets() {}
void PreloadStage4Assets() {}
void ReleaseStage3Assets() {}
void ReleaseStage4Assets() {}

WaveDirector* CreateStageDirector(std::int32_t stageIndex) {
    switch (stageIndex) {
    case 0:
        return CreateStage1Director();
    case 1:
        return CreateStage2Director();
    case 2:
        return CreateStage3Director();
    case 3:
        return CreateStage4Director();
    default:
        return nullptr;
    }
}

void PreloadStageAssets(std::int32_t stageIndex) {
    switch (stageIndex) {
    case 0:
        PreloadStage1Assets();
        break;
    case 1:
        PreloadStage2Assets();
        break;
    case 2:
        PreloadStage3Assets();
        break;
    case 3:
        PreloadStage4Assets();
        break;
    default:
        break;
    }
}

void ReleaseStageAssets(std::int32_t stageIndex) {
    switch (stageIndex) {
    case 0:
        ReleaseStage1Assets();
        break;
    case 1:
        ReleaseStage2Assets();
        break;
    case 2:
        ReleaseStage3Assets();
        break;
    case 3:
        ReleaseStage4Assets();
        break;
    default:
        break;
    }
}
