/*
 * Tests positions against the play field and ends an owner outside it through its hit points,
 * leaving the deletion to the owner's own update.
 */
#include "projects/game/enemies/Mover.h"

#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Visual.h"
#include "projects/game/objects/GameMessage.h"

bool InsideField(float x, float z) {
    // Written as "inside" so that a NaN coordinate fails it.
    return x >= -FieldHalfWidth && x <= FieldHalfWidth && z >= -FieldHalfHeight && z <= FieldHalfHeight;
}

// A null owner is accepted and simply has no rule applied.
void ApplyFieldRule(float x, float z, Enemy* owner) {
    if (!owner || InsideField(x, z)) return;
    owner->hp = 0;
    if (owner->visual) owner->visual->OnMessage(GameMessage::StopEmitters, 0, nullptr);
}
