/*
 * Assembles stage-1 enemies from a mover, a model visual, a controller and a collider, then arms
 * them. The builders that fit weapons read the difficulty d on each call and derive speeds,
 * intervals and damage from it, the damage through CapDamage. Bird, fighters and rabbit take their
 * collider from the model's outline, with a circle radius as the substitute, so their visual has
 * to be made first; the others have a fixed circle. Both ceptor builders end in FinishCeptor and
 * differ only in mover and hit points.
 */
#include "projects/game/content/stage1/Stage1Enemies.h"

#include <numbers>

#include "engine/base/FastMath.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/visuals/ModelVisual.h"

using content::CapDamage;
using content::StageDifficulty;

namespace {

constexpr float HalfPi = std::numbers::pi_v<float> / 2.0f;

// Radii of the hit circles that stand in for an outline the model cannot give.
constexpr float BirdRadius = 40.0f;
constexpr float FighterRadius = 24.0f;
constexpr float RabbitRadius = 36.0f;

// The fan of three that fighters fire: -0.3, 0 and +0.3 radians about the nose.
void SetFighterFan(Enemy* enemy, float interval, float speed, std::int32_t damage, float initialTimer) {
    // The first angle is -0.3 and the step 0.3. A different count or step needs a new first angle,
    // or the fan no longer centres on the nose.
    enemy->SetWeapon(0, 1, 14, interval, speed, AimMode::AlongMount, -0.3f, 0.3f, 3, damage, initialTimer);
}

// The constructor's last argument is the number of weapons and has to cover the slots armed below,
// here 0 and 1. The same holds for the other builders.
Enemy* FinishCeptor(Mover* mover, std::int32_t hp) {
    const std::int32_t d = StageDifficulty();
    auto* enemy =
        new Enemy(mover, content::PlainModelVisual("ceptor.avr2"), new HeadingController(0.0f, 0.0f, 0.0f, 0.5f),
                  new CircleCollider(22.0f), hp, ObjectList::Enemies, 2);
    const float speed = 15.0f * d + 350.0f;
    content::SetSingleShotWeapon(enemy, 0, 1, 10, 1.0f - 0.03f * d, speed, CapDamage(d + 1));
    // d / 2 is an integer division, so this gun's damage rises only every second level: d = 2 and
    // d = 3 both give 2 before the cap.
    content::SetSingleShotWeapon(enemy, 1, 2, 11, 1.5f - 0.03f * d, speed, CapDamage(d / 2 + 1));
    return enemy;
}

}  // namespace

Enemy* CreateBirdEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    // d / 3 + 3 grows in whole steps: 3 for d = 0 to 2, 4 from d = 3.
    auto* mover = new WanderMover(x, z, d / 3 + 3, (5.0f * d + 150.0f) * 2.0f, (5.0f * d + 200.0f) * 2.0f, 0.0f, 0.0f);
    ModelVisual* visual = content::PlainModelVisual("bird.avr2");
    // The outline is read from *visual while the arguments are evaluated, before the new Enemy
    // receives the pointer.
    auto* enemy = new Enemy(mover, visual, new HeadingController(0.0f, 0.0f, 0.0f, 0.5f),
                            content::OutlineCollider(*visual, 1, 8, BirdRadius), 6 * d + 8, ObjectList::Enemies, 3);
    const std::int32_t damage = CapDamage(d / 2 + 1);
    const float sideInterval = 1.5f - 0.08f * d;
    const float sideSpeed = 20.0f * d + 200.0f;
    content::SetSingleShotWeapon(enemy, 0, 1, 11, 2.5f - 0.15f * d, 20.0f * d + 400.0f, damage);
    enemy->SetWeapon(1, 2, 10, sideInterval, sideSpeed, AimMode::AlongMount, HalfPi, 0.0f, 1, damage, 0.0f);
    // Mirrors the gun above to the other side. Starting half an interval apart makes the two
    // alternate: at d = 0 the interval is 1.5 s and this timer starts at 0.75.
    enemy->SetWeapon(2, 8, 10, sideInterval, sideSpeed, AimMode::AlongMount, -HalfPi, 0.0f, 1, damage,
                     sideInterval / 2.0f);
    return enemy;
}

Enemy* CreateFighterEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = content::PlainModelVisual("fighter.avr2");
    // Negative z speed is down the screen; d = 4 gives -250 - 20 = -270.
    auto* enemy = new Enemy(new StraightMover(x, z, 0.0f, -250.0f - 5.0f * d), visual, new SwayController(0.0f),
                            content::OutlineCollider(*visual, 1, 3, FighterRadius), 5 * d + 3, ObjectList::Enemies, 1);
    SetFighterFan(enemy, 1.5f - 0.04f * d, 10.0f * d + 500.0f, CapDamage(d + 1), 0.0f);
    return enemy;
}

Enemy* CreatePathFighterEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = content::PlainModelVisual("fighter.avr2");
    // The AimController turns the whole fighter towards the player. The fan itself fires along the
    // mount, so it reaches the player only through that turn.
    auto* enemy = new Enemy(mover, visual, new AimController(content::PlayerObject(), 0.0f, 0.0f),
                            content::OutlineCollider(*visual, 1, 3, FighterRadius), 5 * d + 2, ObjectList::Enemies, 1);
    // A random start spreads the first volleys of fighters that enter together.
    SetFighterFan(enemy, 1.5f - 0.03f * d, 10.0f * d + 500.0f, CapDamage(d + 1), RandomSigned());
    return enemy;
}

Enemy* CreatePotEnemy(float x, float z, float vx, float vz) {
    const std::int32_t d = StageDifficulty();
    auto* enemy = new Enemy(new StraightMover(x, z, vx, vz), content::PlainModelVisual("pot.avr2"),
                            new RotatorController(0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f), new CircleCollider(64.0f),
                            10 * d + 12, ObjectList::Enemies, 1);
    // The interval shrinks from 0.2 s at d = 0 to 0.14 s at d = 4.
    content::SetSingleShotWeapon(enemy, 0, 0, 11, 0.2f - 0.015f * d, 15.0f * d + 400.0f, CapDamage(d + 1));
    return enemy;
}

Enemy* CreateRabbitEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = content::PlainModelVisual("rabbit.avr2");
    auto* enemy = new Enemy(new StraightMover(x, z, 0.0f, -180.0f - 3.0f * d), visual, new SwayController(20.0f),
                            content::OutlineCollider(*visual, 1, 7, RabbitRadius), 15 * d + 7, ObjectList::Enemies, 2);
    const float interval = 2.5f - 0.06f * d;
    const float speed = 20.0f * d + 200.0f;
    const std::int32_t damage = CapDamage(d / 2 + 2);
    enemy->SetWeapon(0, 2, 12, interval, speed, AimMode::AtPlayer, 0.0f, 0.0f, 1, damage, 0.0f);
    // Same gun on the other mount, half an interval out of step: at d = 0 both have 2.5 s and this
    // one starts at 1.25.
    enemy->SetWeapon(1, 7, 12, interval, speed, AimMode::AtPlayer, 0.0f, 0.0f, 1, damage, interval / 2.0f);
    return enemy;
}

Enemy* CreateMineEnemy(float x, float z, float vx, float vz) {
    // Three separate draws, in this order: yaw, pitch and roll speed.
    const float yawSpeed = RandomSigned() * 3.0f;
    // Kept as statements of their own because C++ does not fix the order in which function
    // arguments are evaluated; drawn inside the constructor call, the random values could swap
    // places.
    const float pitchSpeed = RandomSigned() * 3.0f;
    const float rollSpeed = RandomSigned() * 3.0f;
    return new Enemy(new StraightMover(x, z, vx, vz), content::PlainModelVisual("mine.avr2"),
                     new RotatorController(0.0f, 0.0f, 0.0f, yawSpeed, pitchSpeed, rollSpeed),
                     new CircleCollider(16.0f), 1, ObjectList::Enemies, 0);
}

// Fewer hit points than the straight flyer below: at d = 4 it has 13 against 22.
Enemy* CreatePathCeptorEnemy(Mover* mover) { return FinishCeptor(mover, 3 * StageDifficulty() + 1); }

Enemy* CreateCeptorEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    return FinishCeptor(new StraightMover(x, z, 0.0f, -200.0f - 5.0f * d), 5 * d + 2);
}
