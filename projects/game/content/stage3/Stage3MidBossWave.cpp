/*
 * Builds the stage's mid-boss in one of three looks taken from the models of ordinary enemies,
 * with the same four weapons whichever look is drawn. CreateStage3MidBoss draws the parts and hit
 * points, joins them in an Enemy and has ArmMidBoss set the weapons. The wave class adds no
 * behaviour here: it hands that builder and the stage's wave count to MidBossWave.
 */
#include "projects/game/content/stage3/Stage3MidBossWave.h"

#include <new>
#include <numbers>

#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/content/stage3/Stage3Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"

using content::CapDamage;

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// By rand() mod 3; their turns are MidBossLookController's.
constexpr content::MidBossLook Looks[3] = {
    {"station.avr2", 0, 75.0f},
    {"crusher.avr2", 0, 50.0f},
    {"awing.avr2", 3, 38.0f},
};

// Fills slots 0 to 3, matching the 4 given to the Enemy constructor. Every timer starts at 0, so
// each weapon waits one interval before it first fires.
void ArmMidBoss(Enemy* enemy, std::int32_t d) {
    enemy->SetWeapon(0, 0, 15, 2.0f - 0.05f * d, (5.0f * d + 75.0f) * 4.0f, AimMode::AlongMount, 0.0f, 0.0f, 1,
                     CapDamage(d + 4), 0.0f);
    // 30 shots a thirtieth of a turn apart close a full ring.
    enemy->SetWeapon(1, 0, 23, 4.0f - 0.1f * d, (d + 8) * 25.0f, AimMode::AlongMount, 0.0f, TwoPi / 30.0f, 30,
                     CapDamage(d / 2 + 3), 0.0f);
    enemy->SetWeapon(2, 0, 24, 1.0f - 0.02f * d, (5.0f * d + 200.0f) * 2.0f, AimMode::AtPlayer, 0.0f, 0.0f, 1,
                     CapDamage(d + 3), 0.0f);
    // The shots stand 0.1 radians apart from a random start: at d 4, 7 shots span 0.6 radians,
    // about 34 degrees.
    enemy->SetWeapon(3, 0, 12, 2.0f - 0.05f * d, 20.0f * d + 350.0f, AimMode::RandomStart, 0.0f, 0.1f, d + 3,
                     CapDamage(d + 2), 0.0f);
}

}  // namespace

Enemy* CreateStage3MidBoss() {
    const std::int32_t d = content::StageDifficulty();
    // Draws in this order: the start, the look, the controller, the hit points.
    Mover* mover = content::MidBossMover(450.0f);
    const std::int32_t look = crt::rand() % 3;
    // MidBossModel fills this in to suit the look, so it has to run before the Enemy is built.
    Collider* collider = nullptr;
    ModelVisual* visual = content::MidBossModel(Looks[look], "enemies_3_boss.jpg", collider);
    Controller* controller = content::MidBossLookController(look);
    // The range is 8 to just under 9 times (5d + 5) * 8: 320 to 359 at d 0, 1280 to 1439 at d 3.
    const std::int32_t hp = crt::rand() % ((5 * d + 5) * 8) + (5 * d + 5) * 64;
    auto* enemy = new Enemy(mover, visual, controller, collider, hp, ObjectList::Enemies, 4);
    ArmMidBoss(enemy, d);
    return enemy;
}

Stage3MidBossWave::Stage3MidBossWave() : MidBossWave(CreateStage3MidBoss, Stage3WaveCount) {}

Wave* Stage3MidBossWave::Create() { return new (std::nothrow) Stage3MidBossWave; }
