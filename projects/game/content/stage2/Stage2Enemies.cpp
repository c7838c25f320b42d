/*
 * Assembles the enemies of stage 2 from a mover, a visual, a controller and a collider, then arms
 * those that shoot. All but the mine read the difficulty once, while being built, so a later
 * change does not touch enemies already made. Some builders make their own mover from a start and
 * a velocity, while the matwa and the snake parts take one from their wave. Where the collider is
 * cut from the model's outline, the visual has to be made first, because it is both measured and
 * handed to the enemy.
 */
#include "projects/game/content/stage2/Stage2Enemies.h"

#include <cstdio>
#include <numbers>

#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"

using content::CapDamage;
using content::StageDifficulty;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float SnakeScale = 2.0f;

// Radii of the hit circles that stand in for an outline the model cannot give.
constexpr float BatRadius = 40.0f;
constexpr float MatwaRadius = 28.0f;
// For the head and the tail only; the middle parts use a plain circle of 12.
constexpr float SnakeEndRadius = 18.0f;

// Keeps the scale the same for all snake parts, so that they fit together as one body.
ModelVisual* SnakeVisual(const char* modelFile) {
    return new ModelVisual(modelFile, nullptr, "IDLE", SnakeScale, 0.0f);
}

// Both kiewkas: the model, a heading that starts from where it came from, spinning at a random
// roll speed, and the same gun.
Enemy* FinishKiewka(Mover* mover, float x, float z, float vx, float vz) {
    const std::int32_t d = StageDifficulty();
    // The heading starts from the point one second of flight behind the start: for a start at (0,
    // 450) and a velocity of (0, -150) that is (0, 600).
    auto* enemy = new Enemy(mover, content::PlainModelVisual("kiewka.avr2"),
                            new HeadingController(x - vx, z - vz, RandomSigned() * 5.0f, 0.0f),
                            new CircleCollider(25.0f), 4 * d + 2, ObjectList::Enemies, 1);
    // At d = 5 the interval is 0.7 s. The halving is an integer division, so d = 4 and d = 5 both
    // pass 3 to CapDamage.
    content::SetSingleShotWeapon(enemy, 0, 0, 18, 0.9f - 0.04f * d, 10.0f * d + 450.0f, CapDamage(d / 2 + 1));
    return enemy;
}

}  // namespace

Enemy* CreateMackoryjEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    // Three draws in this order: sway amplitude, frequency, phase.
    const float amplitude = RandomSigned() * 50.0f + 100.0f;
    // The draws are named locals because C++ does not fix the order in which call arguments are
    // evaluated; moved into the SineMover call, they could swap values.
    const float frequency = RandomSigned() * 2.0f + 4.0f;
    const float phase = RandomSigned() * 5.0f;
    auto* enemy = new Enemy(new SineMover(x, z, -200.0f, amplitude, frequency, phase),
                            content::PlainModelVisual("mackoryj.avr2"), new HeadingController(x, z - 10.0f, 0.0f, 0.0f),
                            new CircleCollider(36.0f), 5 * d + 6, ObjectList::Enemies, 1);
    content::SetSingleShotWeapon(enemy, 0, 0, 20, 0.8f - 0.04f * d, 10.0f * d + 400.0f, CapDamage(d + 2));
    return enemy;
}

Enemy* CreateKiewkaEnemy(float x, float z, float vx, float vz) {
    // Start and velocity are passed twice: the mover flies by them and FinishKiewka works out the
    // first heading from them.
    return FinishKiewka(new JitterMover(x, z, vx, vz, 150.0f, 150.0f, 1.0f), x, z, vx, vz);
}

Enemy* CreateTrunkKiewkaEnemy(float x, float z, float vx, float vz) {
    // Only the mover differs from the ordinary kiewka, so a change to the gun or the hit points in
    // FinishKiewka reaches the boss's larvae too.
    return FinishKiewka(new WanderMover(x, z, -1, 200.0f, 400.0f, vx, vz), x, z, vx, vz);
}

Enemy* CreateBatEnemy(float x, float z, float vx, float vz) {
    const std::int32_t d = StageDifficulty();
    // Kept in a local because OutlineCollider reads the same visual that the enemy is given;
    // BatRadius is its fallback.
    ModelVisual* visual = content::PlainModelVisual("bat.avr2");
    auto* enemy =
        new Enemy(new StraightMover(x, z, vx, vz), visual, new AimController(content::PlayerObject(), 0.2f, 0.0f),
                  content::OutlineCollider(*visual, 1, 4, BatRadius), 10 * d + 8, ObjectList::Enemies, 1);
    content::SetSingleShotWeapon(enemy, 0, 1, 17, 0.8f - 0.03f * d, 10.0f * d + 400.0f, CapDamage(d + 2));
    return enemy;
}

Enemy* CreateLev2MineEnemy(float vx, float vz) {
    // The scale is drawn first and sizes both the model and the hit circle; then the start
    // (x, then z) and the three spin rates (yaw, pitch, roll).
    const float scale = RandomSigned() * 0.4f + 1.3f;
    const float x = RandomSigned() * 400.0f;
    const float z = RandomSigned() * 50.0f + 450.0f;
    const float yawSpeed = RandomSigned() * 3.0f;
    const float pitchSpeed = RandomSigned() * 3.0f;
    const float rollSpeed = RandomSigned() * 3.0f;
    // The hit circle grows with the model: a scale of 1.5 gives a radius of 24. The difficulty is
    // not read, so the single hit point holds at every level.
    return new Enemy(new JitterMover(x, z, vx, vz, 500.0f, 500.0f, 0.5f),
                     new ModelVisual("lev2_mine.avr2", nullptr, "IDLE", scale, 0.0f),
                     new RotatorController(0.0f, 0.0f, 0.0f, yawSpeed, pitchSpeed, rollSpeed),
                     new CircleCollider(16.0f * scale), 1, ObjectList::Enemies, 0);
}

Enemy* CreateLev2MatwaEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = content::PlainModelVisual("lev2_matwa.avr2");
    // The builder gets a mover but no coordinates, so the heading starts from zeros instead of a
    // point behind the start as for the kiewkas.
    auto* enemy = new Enemy(mover, visual, new HeadingController(0.0f, 0.0f, 0.0f, 0.5f),
                            content::OutlineCollider(*visual, 1, 3, MatwaRadius), 5 * d + 5, ObjectList::Enemies, 1);
    // The random last argument starts each gun's timer differently, so matwas following one
    // another on a path do not fire in step.
    content::SetSingleShotWeapon(enemy, 0, 1, 21, 0.9f - 0.04f * d, 15.0f * d + 350.0f, CapDamage(d + 2),
                                 RandomSigned() * 0.5f);
    return enemy;
}

Enemy* CreateSnakeHeadEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = SnakeVisual("snake_head.avr2");
    auto* enemy = new Enemy(mover, visual, new HeadingController(0.0f, 0.0f, 0.0f, 0.5f),
                            content::OutlineCollider(*visual, 1, 4, SnakeEndRadius), 4 * d + 5, ObjectList::Enemies, 1);
    // The head has the shortest interval of the snake: 0.4 s at d = 5, against 0.6 s for the tail
    // and the middle parts.
    content::SetSingleShotWeapon(enemy, 0, 0, 22, 0.5f - 0.02f * d, 10.0f * d + 500.0f, CapDamage(d + 2),
                                 RandomSigned() * 0.5f);
    return enemy;
}

Enemy* CreateSnakeTailEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = SnakeVisual("snake_tail.avr2");
    // Hit points and collider settings match the head's; only the model and the gun differ.
    auto* enemy = new Enemy(mover, visual, new HeadingController(0.0f, 0.0f, 0.0f, 0.5f),
                            content::OutlineCollider(*visual, 1, 4, SnakeEndRadius), 4 * d + 5, ObjectList::Enemies, 1);
    // The tail fires backwards.
    content::SetSingleShotWeapon(enemy, 0, 0, 22, 0.7f - 0.02f * d, 20.0f * d + 250.0f, CapDamage(d / 2 + 2),
                                 RandomSigned() * 0.5f, Pi);
    return enemy;
}

// Unlike the two ends, a middle part fires sideways: the volley starts at Pi / 2 and steps by Pi,
// which puts its two shots at 90 and 270 degrees.
Enemy* CreateSnakeMidEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    // One of the three middle models, drawn first; then the roll speed and the gun's timer.
    char modelFile[32];
    // The remainder 0 to 2 plus 1 gives models 1 to 3, the three that Stage2Assets.cpp lists. A
    // finished name has 16 characters and so fits the buffer, which lives only until this function
    // returns.
    std::snprintf(modelFile, sizeof modelFile, "snake_mid_%d.avr2", crt::rand() % 3 + 1);
    ModelVisual* visual = SnakeVisual(modelFile);
    auto* enemy = new Enemy(mover, visual, new HeadingController(0.0f, 0.0f, RandomSigned() * 5.0f, 0.5f),
                            new CircleCollider(12.0f), 4 * d + 2, ObjectList::Enemies, 1);
    // Two shots a volley, one to each side.
    enemy->SetWeapon(0, 0, 22, 0.7f - 0.02f * d, 20.0f * d + 250.0f, AimMode::AlongMount, Pi / 2.0f, Pi, 2,
                     CapDamage(d + 1), RandomSigned());
    return enemy;
}
