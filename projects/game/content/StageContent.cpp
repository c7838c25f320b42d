// The stage index dispatch, and the stage whose content is not written yet: until it is, the
// director of stage 4 runs with no waves (its clock, mid-boss and boss phases and its warnings
// run, but nothing is spawned and the stage does not end), and that stage holds no models or
// textures of its own. The content of stages 1 to 3 is in stage1/ to stage3/.
#include "projects/game/content/StageContent.h"

#include "projects/game/waves/WaveDirector.h"

namespace {

// Seconds of normal waves before the boss phase of a stage without content.
constexpr float EmptyStageLength = 300.0f;

WaveDirector* CreateEmptyDirector() { return new WaveDirector(EmptyStageLength); }

}  // namespace

WaveDirector* CreateStage4Director() { return CreateEmptyDirector(); }

void PreloadStage4Assets() {}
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
