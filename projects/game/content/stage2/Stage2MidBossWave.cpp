/*
 * Builds the mid-boss of stage 2 and plugs it into the shared MidBossWave, which receives the
 * builder function and the number of ordinary waves. The builder draws one of three looks, but all
 * of them get the same four guns and the same range of hit points.
 */
#include "projects/game/content/stage2/Stage2MidBossWave.h"

#include <new>
#include <numbers>

#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/content/stage2/Stage2Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"

using content::CapDamage;

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// By rand() mod 3.
constexpr content::MidBossLook Looks[3] = {
    {"mackoryj.avr2", 0, 36.0f},
    {"bat.avr2", 4, 50.0f},
    {"lev2_matwa.avr2", 3, 35.0f},
};

void ArmMidBoss(Enemy* enemy, std::int32_t d) {
    enemy->SetWeapon(0, 0, 19, 2.0f - 0.05f * d, (5.0f * d + 75.0f) * 4.0f, AimMode::AlongMount, 0.0f, 0.0f, 1,
                     CapDamage(d + 2), 0.0f);
    // A full ring: 30 shots, each 12 degrees from the next.
    enemy->SetWeapon(1, 0, 18, 4.0f - 0.1f * d, (5.0f * d + 50.0f) * 4.0f, AimMode::AlongMount, 0.0f, TwoPi / 30.0f, 30,
                     CapDamage(d / 2 + 2), 0.0f);
    enemy->SetWeapon(2, 0, 17, 1.0f - 0.02f * d, (5.0f * d + 200.0f) * 2.0f, AimMode::AtPlayer, 0.0f, 0.0f, 1,
                     CapDamage(d + 3), 0.0f);
    // The fan widens with the difficulty: 3 shots at d = 0, and 5 at d = 5, which span 0.4
    // radians.
    enemy->SetWeapon(3, 0, 21, 2.0f - 0.05f * d, 15.0f * d + 350.0f, AimMode::RandomStart, 0.0f, 0.1f, d / 2 + 3,
                     CapDamage(d + 1), 0.0f);
}

}  // namespace

Enemy* CreateStage2MidBoss() {
    const std::int32_t d = content::StageDifficulty();
    // Draws in this order: the start, the look, the controller, the hit points.
    Mover* mover = content::MidBossMover(450.0f);
    // MidBossModel sets this along with the visual, so it has to run before the enemy is built.
    Collider* collider = nullptr;
    ModelVisual* visual = content::MidBossModel(Looks[crt::rand() % 3], "enemies_2_boss.png", collider);
    Controller* controller = content::MidBossController();
    // At d = 5 the remainder is 0 to 239 and the base 1250, so the hit points lie between 1250 and
    // 1489.
    const std::int32_t hp = crt::rand() % ((5 * d + 5) * 8) + 200 * d + 250;
    auto* enemy = new Enemy(mover, visual, controller, collider, hp, ObjectList::Enemies, 4);
    ArmMidBoss(enemy, d);
    return enemy;
}

Stage2MidBossWave::Stage2MidBossWave() : MidBossWave(CreateStage2MidBoss, Stage2WaveCount) {}

Wave* Stage2MidBossWave::Create() { return new (std::nothrow) Stage2MidBossWave; }
