#include "projects/game/content/stage4/Stage4MidBossWave.h"

#include <new>
#include <numbers>

#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/content/stage4/Stage4Waves.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"

using content::CapDamage;

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr const char* BossTexture = "enemies_4_boss.jpg";

// The looks, by rand() mod 3; their turns are MidBossLookController's.
enum Look { Sokowir, Hindus, Gruszka };

// Hit circles: the sokowir's own, and those that stand in for an outline the model cannot give.
constexpr float SokowirRadius = 75.0f;
constexpr float HindusRadius = 30.0f;
constexpr float GruszkaRadius = 38.0f;

// The hindus is drawn from its model and its outline twin. The twin turns only by the spin its
// controller holds: the aiming one holds a sway of 0, so its outline, and with it the mount of
// every weapon, never turns and the guns along the mount fire straight up the screen; facing its
// heading it spins the outline by its roll.
Visual* LookVisual(Look look, Collider*& collider) {
    if (look == Hindus) {
        auto* twin = new TwinModelVisual("hindus.avr2", "hindus_col.avr2", BossTexture, content::MidBossScale, 0.0f);
        collider = content::OutlineCollider(*twin, 1, 4, HindusRadius);
        return twin;
    }
    if (look == Sokowir) {
        collider = new CircleCollider(SokowirRadius);
        return new ModelVisual("sokowir.avr2", BossTexture, "IDLE", content::MidBossScale, 0.0f);
    }
    auto* visual = new ModelVisual("gruszka.avr2", BossTexture, "IDLE", content::MidBossScale, 0.0f);
    collider = content::OutlineCollider(*visual, 1, 6, GruszkaRadius);
    return visual;
}

void ArmMidBoss(Enemy* enemy, std::int32_t d) {
    enemy->SetWeapon(0, 0, 26, 2.0f - 0.05f * d, (5.0f * d + 75.0f) * 4.0f, AimMode::AlongMount, 0.0f, 0.0f, 1,
                     CapDamage(d + 4), 0.0f);
    enemy->SetWeapon(1, 0, 23, 4.0f - 0.1f * d, (d + 8) * 25.0f, AimMode::AlongMount, 0.0f, TwoPi / 30.0f, 30,
                     CapDamage(d + 3), 0.0f);
    enemy->SetWeapon(2, 0, 27, 1.0f - 0.02f * d, (5.0f * d + 100.0f) * 4.0f, AimMode::AtPlayer, 0.0f, 0.0f, 1,
                     CapDamage(d + 2), 0.0f);
    enemy->SetWeapon(3, 0, 12, 2.0f - 0.05f * d, (5.0f * d + 175.0f) * 2.0f, AimMode::RandomStart, 0.0f, 0.1f, d + 3,
                     CapDamage(d + 2), 0.0f);
}

}  // namespace

Enemy* CreateStage4MidBoss() {
    const std::int32_t d = content::StageDifficulty();
    // Draws in this order: the start, the look, the controller, the hit points.
    Mover* mover = content::MidBossMover(450.0f);
    const auto look = static_cast<Look>(crt::rand() % 3);
    Collider* collider = nullptr;
    Visual* visual = LookVisual(look, collider);
    Controller* controller = content::MidBossLookController(look);
    const std::int32_t hp = crt::rand() % ((5 * d + 5) * 8) + (d + 1) * 350;
    auto* enemy = new Enemy(mover, visual, controller, collider, hp, ObjectList::Enemies, 4);
    ArmMidBoss(enemy, d);
    return enemy;
}

Stage4MidBossWave::Stage4MidBossWave() : MidBossWave(CreateStage4MidBoss, Stage4WaveCount) {}

Wave* Stage4MidBossWave::Create() { return new (std::nothrow) Stage4MidBossWave; }
