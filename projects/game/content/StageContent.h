// The entry points of the four stages' content: the director that runs a stage's waves, and the
// preload and release of the models and textures a stage holds while it is played. Only the
// stage calls them.
#pragma once

#include <cstdint>

class WaveDirector;

WaveDirector* CreateStage1Director();
WaveDirector* CreateStage2Director();
WaveDirector* CreateStage3Director();
WaveDirector* CreateStage4Director();

void PreloadStage1Assets();
void PreloadStage2Assets();
void PreloadStage3Assets();
void PreloadStage4Assets();
void ReleaseStage1Assets();
void ReleaseStage2Assets();
void ReleaseStage3Assets();
void ReleaseStage4Assets();

// By stage index 0..3; an index outside gives no director and loads nothing.
WaveDirector* CreateStageDirector(std::int32_t stageIndex);
void PreloadStageAssets(std::int32_t stageIndex);
void ReleaseStageAssets(std::int32_t stageIndex);
