// The stage index dispatch. Each stage's content is in stage1/ to stage4/.
#include "projects/game/content/StageContent.h"

// The index counts from 0 while the functions count from 1, so index 2 gives the third stage.
// Callers must be ready for null. Nothing is preloaded here.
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

// The cases must match those of CreateStageDirector, or a stage would hold another stage's models
// and textures.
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

// Pass the index that was preloaded; a different one reaches another stage's release function.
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
