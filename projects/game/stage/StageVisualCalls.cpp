// The stage operations that visuals call: the bonus rain a pickup starts and the retargeting of
// the player's rockets when their target starts to die.
#include "platform/crt/CRand.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/HomingMover.h"
#include "projects/game/stage/Stage.h"

void Stage::StartBonusRain() {
    bonusRainTimer = 0.2f;
    bonusRainCount = 20 + crt::rand() % 40;
}

void Stage::RetargetMissiles(GameObject* target) {
    if (!target) return;
    for (GameObject* object = lists[ObjectList::PlayerSide]; object; object = object->next) {
        if (object->GetGroup() != ObjectGroup::Enemy) continue;
        auto* rocket = static_cast<Enemy*>(object);
        auto* homing = dynamic_cast<HomingMover*>(rocket->mover.get());
        if (homing && homing->target == target) homing->OnMessage(GameMessage::Retarget, 0, nullptr);
    }
}
