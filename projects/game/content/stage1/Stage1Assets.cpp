// The models and textures stage 1 holds while it is played: every enemy and boss model but the
// pot's, whose model is loaded with the first pot built and freed with the last one gone, and
// the boss and beam textures.
#include "projects/game/content/StageAssets.h"
#include "projects/game/content/StageContent.h"

namespace {

StageAssets& Stage1Assets() {
    static StageAssets assets({"fighter.avr2", "ceptor.avr2", "bird.avr2", "rabbit.avr2", "mine.avr2", "core.avr2",
                               "gond.avr2", "spine.avr2"},
                              {"enemies_boss.jpg", "beam.jpg"});
    return assets;
}

}  // namespace

void PreloadStage1Assets() { Stage1Assets().Preload(); }

void ReleaseStage1Assets() { Stage1Assets().Release(); }
