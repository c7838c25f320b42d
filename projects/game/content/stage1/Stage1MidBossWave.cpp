/*
 * Builds the stage-1 mid-boss: a random row of a small table picks the model, which in turn
 * decides the controller and the collider, and the same four weapons are fitted whatever the look.
 * The wave's constructor passes the builder on as a function instead of calling it.
 */
#include "projects/game/content/stage1/Stage1MidBossWave.h"

#include <new>
#include <numbers>

#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/content/stage1/Stage1Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

using content::CapDamage;

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// outlineTags also selects the branch in CreateStage1MidBoss: above 0, the outline runs over tags
// 1 to that number.
struct MidBossLook {
    const char* model;
    std::int32_t outlineTags;  // 0: the pot's hit circle
    float fallbackRadius;      // of the circle that stands in for a missing outline
};

// By rand() mod 4.
constexpr MidBossLook Looks[4] = {
    {"fighter.avr2", 3, 30.0f},
    {"rabbit.avr2", 7, 45.0f},
    {"bird.avr2", 8, 50.0f},
    {"pot.avr2", 0, 64.0f},
};

// Fills slots 0 to 3, so the enemy must have been built with four weapons. Slots 0 and 3 share
// interval and start timer and therefore fire together.
void ArmMidBoss(Enemy* enemy, std::int32_t d) {
    const float volleyInterval = 2.0f - 0.1f * d;
    enemy->SetWeapon(0, 0, 12, volleyInterval, (d + 10) * 30.0f, AimMode::AlongMount, 0.0f, 0.0f, 1, CapDamage(d + 2),
                     0.0f);
    // Thirty shots 12 degrees apart, a full ring.
    enemy->SetWeapon(1, 0, 13, 4.0f - 0.1f * d, 15.0f * d + 200.0f, AimMode::AlongMount, 0.0f, TwoPi / 30.0f, 30,
                     CapDamage(d + 1), 0.0f);
    enemy->SetWeapon(2, 0, 15, 1.5f - 0.05f * d, (5.0f * d + 100.0f) * 4.0f, AimMode::AtPlayer, 0.0f, 0.0f, 1,
                     CapDamage(d / 2 + 2), 0.0f);
    // The count d / 2 + 3 uses integer division: 3 shots at d = 1, 4 at d = 2.
    enemy->SetWeapon(3, 0, 12, volleyInterval, 15.0f * d + 350.0f, AimMode::RandomStart, 0.0f, 0.1f, d / 2 + 3,
                     CapDamage(d + 2), 0.0f);
}

}  // namespace

Enemy* CreateStage1MidBoss() {
    const std::int32_t d = content::StageDifficulty();
    Mover* mover = content::MidBossMover(525.0f);
    const MidBossLook& look = Looks[crt::rand() % 4];
    auto* visual = new ModelVisual(look.model, "enemies_boss.jpg", "IDLE", 1.25f, 0.0f);
    Controller* controller = nullptr;
    Collider* collider = nullptr;
    if (look.outlineTags == 0) {
        controller = new RotatorController(0.0f, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f);
        // The pot's fixed radius is written here; its table row's fallbackRadius is not read.
        collider = new CircleCollider(64.0f);
    } else {
        controller = content::MidBossController();
        collider = content::OutlineCollider(*visual, 1, look.outlineTags, look.fallbackRadius);
    }
    // At d = 2 this is 0 to 59 plus 450, so 450 to 509 hit points.
    const std::int32_t hp = crt::rand() % ((5 * d + 5) * 4) + (d + 1) * 150;
    auto* enemy = new Enemy(mover, visual, controller, collider, hp, ObjectList::Enemies, 4);
    ArmMidBoss(enemy, d);
    return enemy;
}

Stage1MidBossWave::Stage1MidBossWave() : MidBossWave(CreateStage1MidBoss, Stage1WaveCount) {}

// Gives null when the memory for the wave cannot be had.
Wave* Stage1MidBossWave::Create() { return new (std::nothrow) Stage1MidBossWave; }
