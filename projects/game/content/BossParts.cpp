/*
 * Builds the enemies that make up a boss and keeps a boss wave's pointers to them in order. A part
 * starts above the field and is then moved by writing straight into its mover. The wave holds raw
 * pointers: BossPartsLeft takes a non-null one as a part in play and FinishBossParts dereferences
 * it, so ForgetBossPart has to run for each member that is removed.
 */
#include "projects/game/content/BossParts.h"

#include <algorithm>

#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"
#include "projects/game/waves/Wave.h"

namespace content {

ModelVisual* BossPartVisual(const char* model, const char* texture, float startTime, float scale) {
    return new ModelVisual(model, texture, "IDLE", scale, startTime);
}

Enemy* BuildBossPart(Visual* visual, Controller* controller, Collider* collider, std::int32_t hp,
                     std::int32_t weapons) {
    return new Enemy(new FixedMover(0.0f, 0.0f, BossPartStartZ), visual, controller, collider, hp, ObjectList::Enemies,
                     weapons);
}

void MoveBossPart(Enemy* part, float x, float y, float z) {
    // The cast is unchecked, so the part must still carry the FixedMover that BuildBossPart gave
    // it.
    auto* fixed = static_cast<FixedMover*>(part->mover.get());
    fixed->x = x;
    fixed->y = y;
    fixed->z = z;
}

void FinishBossParts(Enemy* const* parts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (parts[i] && parts[i]->hp > 0) parts[i]->OnMessage(GameMessage::Damage, PartFinishDamage, nullptr);
    }
}

bool BossPartsLeft(const Enemy* main, Enemy* const* parts, std::size_t count) {
    return main || std::any_of(parts, parts + count, [](const Enemy* part) { return part != nullptr; });
}

WaveResult* BossWaveResult(WaveResult* out, bool partsLeft) {
    out->done = partsLeft ? 0 : 1;
    out->next = partsLeft ? -1 : 0;
    return out;
}

void ForgetBossPart(const GameObject* member, Enemy*& main, Enemy** parts, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (parts[i] == member) parts[i] = nullptr;
    }
    if (member == main) {
        // Compared while `main` still holds the address; with `main` cleared first the test would
        // fail and g_CurrentBoss would keep pointing at the removed enemy.
        if (g_CurrentBoss == main) g_CurrentBoss = nullptr;
        main = nullptr;
    }
}

}  // namespace content
