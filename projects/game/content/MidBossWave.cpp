/*
 * Runs a wave around a single enemy and supplies the mover, controllers and model such an enemy is
 * built from. The constructor builds the boss, spawns it and makes it the current one; after that
 * Update only polls `done`, which OnMemberRemoved sets. Where there is nothing to fight the
 * constructor sets `done` itself, so the first Update already names a successor.
 */
#include "projects/game/content/MidBossWave.h"

#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

namespace content {

MidBossWave::MidBossWave(Enemy* (*build)(), std::int32_t waveCount) : waveCount(waveCount) {
    // Tested before `build` runs: without a stage SpawnAtTail would delete the enemy, and `boss`
    // and g_CurrentBoss would point at freed memory.
    if (!g_Stage) {
        done = 1;
        return;
    }
    boss = build();
    if (!boss) {
        done = 1;
        return;
    }
    SpawnAtTail(boss, this);
    g_CurrentBoss = boss;
}

WaveResult* MidBossWave::Update(WaveResult* out, float) { return WaveFinishedWhen(out, done != 0, waveCount); }

void MidBossWave::OnMemberRemoved(GameObject* member) {
    // Any removed member ends the wave, since the boss is the only enemy it spawns.
    done = 1;
    if (member == boss) {
        if (g_CurrentBoss == boss) g_CurrentBoss = nullptr;
        boss = nullptr;
    }
}

Mover* MidBossMover(float z0) { return new WanderMover(RandomSigned() * 400.0f, z0, -1, 300.0f, 200.0f, 0.0f, 0.0f); }

Controller* MidBossController() {
    switch (crt::rand() % 3) {
    case 0:
        return new AimController(PlayerObject(), 0.5f, 0.0f);
    case 1:
        return new SwayController(20.0f);
    default:
        return new HeadingController(0.0f, 0.0f, 0.0f, 0.5f);
    }
}

ModelVisual* MidBossModel(const MidBossLook& look, const char* texture, Collider*& collider) {
    auto* visual = new ModelVisual(look.model, texture, "IDLE", MidBossScale, 0.0f);
    // The visual comes first because the outline check reads its model. An outline of 6 tags from
    // tag 1 needs a model with at least 6, or the circle of `radius` is used.
    collider = look.outlineTags == 0 ? new CircleCollider(look.radius)
                                     : OutlineCollider(*visual, 1, look.outlineTags, look.radius);
    return visual;
}

Controller* MidBossLookController(std::int32_t look) {
    switch (look) {
    case 0:
        return new RotatorController(0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f);
    case 1:
        if (crt::rand() % 2 == 0) return new AimController(PlayerObject(), 0.0f, 6.0f);
        return new HeadingController(0.0f, 0.0f, 6.0f, 0.0f);
    default:
        return MidBossController();
    }
}

}  // namespace content
