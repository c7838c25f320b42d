// The models and the boss texture stage 3 holds while it is played: every enemy and boss model.
#include "projects/game/content/StageAssets.h"
#include "projects/game/content/StageContent.h"

namespace {

StageAssets& Stage3Assets() {
    static StageAssets assets(
        {"awing.avr2", "flyer.avr2", "crusher.avr2", "lev3_mine.avr2", "crystal_bind.avr2", "crystal_mid.avr2",
         "crystal_head.avr2", "station.avr2", "lev3_core.avr2", "lev3_szczypiec.avr2", "lev3_szczypiec_points.avr2"},
        {"enemies_3_boss.jpg"});
    return assets;
}

}  // namespace

void PreloadStage3Assets() { Stage3Assets().Preload(); }

void ReleaseStage3Assets() { Stage3Assets().Release(); }
