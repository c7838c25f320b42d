/*
 * Assembles each enemy from a mover for its path, a visual, a controller for its turn, a collider
 * and hit points, and sets its gun afterwards if it has one. The difficulty d is read once per
 * builder and feeds the hit points and shot figures, and for the mine and the sokowir the movement
 * too. Where the hit shape comes from a model's outline, the visual has to be made first.
 */
#include "projects/game/content/stage4/Stage4Enemies.h"

#include <numbers>

#include "engine/base/FastMath.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/EnemyParts.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"

using content::CapDamage;
using content::PlainModelVisual;
using content::StageDifficulty;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Radii of the hit circles that stand in for an outline the outline model cannot give.
constexpr float HindusRadius = 24.0f;
constexpr float SzyszkaRadius = 24.0f;
constexpr float GruszkaRadius = 30.0f;

// The hindus's pair of shots: from past a half turn back from its mount's axis, 0.4 apart.
constexpr float HindusStartAngle = -(Pi + 0.4f);
constexpr float HindusAngleStep = 0.4f;

// Null stands where the mid-boss names its boss texture, and 1 where it passes its larger scale.
TwinModelVisual* OutlinedVisual(const char* model, const char* outline) {
    return new TwinModelVisual(model, outline, nullptr, 1.0f, 0.0f);
}

// Shared by the plain and the weaving jackal, so a change here reaches both. It returns its
// argument so that a builder can wrap the new enemy in one expression.
Enemy* ArmJackal(Enemy* jackal, std::int32_t d) {
    jackal->SetWeapon(0, 0, 23, 1.0f - 0.02f * d, 20.0f * d + 250.0f, AimMode::RandomStart, 0.0f, 0.0f, 1,
                      CapDamage(d + 2), 0.0f);
    return jackal;
}

}  // namespace

Enemy* CreateHindusEnemy(float x, float z, float vx, float vz) {
    const std::int32_t d = StageDifficulty();
    TwinModelVisual* visual = OutlinedVisual("hindus.avr2", "hindus_col.avr2");
    // The visual is both handed over and read by the collider, hence its own statement above. The
    // last argument is the number of weapons, so SetWeapon may use index 0 only.
    auto* enemy = new Enemy(new StraightMover(x, z, vx, vz), visual, new HeadingController(x, z, 4.0f, 0.0f),
                            content::OutlineCollider(*visual, 1, 4, HindusRadius), 5 * d + 6, ObjectList::Enemies, 1);
    enemy->SetWeapon(0, 1, 27, 1.5f - 0.05f * d, 15.0f * d + 400.0f, AimMode::AlongMount, HindusStartAngle,
                     HindusAngleStep, 2, CapDamage(d + 3), 0.0f);
    return enemy;
}

Enemy* CreateSzyszkaEnemy(float x, float z, float vx, float vz) {
    const std::int32_t d = StageDifficulty();
    TwinModelVisual* visual = OutlinedVisual("szyszka.avr2", "szyszka_col.avr2");
    // The heading controller starts from the same x and z as the mover, so the first step already
    // gives the true direction of travel. With a sway of 0 it rolls steadily at 4 radians per
    // second, a turn in about 1.6 s.
    auto* enemy = new Enemy(new StraightMover(x, z, vx, vz), visual, new HeadingController(x, z, 4.0f, 0.0f),
                            content::OutlineCollider(*visual, 1, 3, SzyszkaRadius), 8 * d + 10, ObjectList::Enemies, 1);
    enemy->SetWeapon(0, 0, 26, 1.0f - 0.04f * d, 15.0f * d + 350.0f, AimMode::AtPlayer, 0.0f, 0.0f, 1, CapDamage(d + 2),
                     0.0f);
    return enemy;
}

Enemy* CreateLev4MineEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    // The division d / 4 is whole, so d 0 to 3 give 3 waypoints and d 4 gives 4. At d = 2 the two
    // motion figures are 320 and 420. With 0 weapons there is no slot to arm.
    return new Enemy(
        new WanderMover(x, z, d / 4 + 3, (5.0f * d + 150.0f) * 2.0f, (5.0f * d + 200.0f) * 2.0f, 0.0f, 0.0f),
        PlainModelVisual("lev4_mine.avr2"), new HeadingController(x, z, 4.0f, 0.0f), new CircleCollider(16.0f), d + 1,
        ObjectList::Enemies, 0);
}

Enemy* CreateGruszkaEnemy(float x, float z, float vx, float vz) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = PlainModelVisual("gruszka.avr2");
    // The controller keeps the model on the player, so a gun along the mount follows that aim
    // without aiming itself. Its spin is 0 and only the sway of 0.5 rolls the model.
    auto* enemy =
        new Enemy(new StraightMover(x, z, vx, vz), visual, new AimController(content::PlayerObject(), 0.5f, 0.0f),
                  content::OutlineCollider(*visual, 1, 6, GruszkaRadius), 10 * d + 12, ObjectList::Enemies, 1);
    enemy->SetWeapon(0, 0, 27, 1.0f - 0.02f * d, 20.0f * d + 400.0f, AimMode::AlongMount, 0.0f, 0.0f, 1,
                     CapDamage(d / 2 + 3), 0.0f);
    return enemy;
}

Enemy* CreateJackalEnemy(float x, float z, float vx, float vz) {
    const std::int32_t d = StageDifficulty();
    // A sway above 0 makes the controller ignore its roll speed: the jackal rocks by half the sway
    // wave, within about 0.73 radians, and never rolls right over.
    return ArmJackal(new Enemy(new JitterMover(x, z, vx, vz, 150.0f, 150.0f, 1.0f), PlainModelVisual("jackal.avr2"),
                               new HeadingController(0.0f, 0.0f, 0.0f, 0.5f), new CircleCollider(30.0f), 4 * d + 5,
                               ObjectList::Enemies, 1),
                     d);
}

Enemy* CreateSokowirEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    // At d = 4 it sinks at 150 with 240 hit points. It spins in yaw only, at 3 radians per second,
    // which leaves its circle unchanged.
    auto* enemy = new Enemy(new StraightMover(x, z, 0.0f, -130.0f - 5.0f * d), PlainModelVisual("sokowir.avr2"),
                            new RotatorController(0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f), new CircleCollider(64.0f),
                            35 * d + 100, ObjectList::Enemies, 1);
    // A full ring of 20 shots.
    enemy->SetWeapon(0, 0, 26, 1.5f - 0.03f * d, 15.0f * d + 450.0f, AimMode::AlongMount, 0.0f, Pi / 10.0f, 20,
                     CapDamage(d + 3), 0.0f);
    return enemy;
}

Enemy* CreateWeavingJackalEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    // Drawn for each jackal, so that two spawned together do not weave in step.
    const float phase = RandomSigned() * 5.0f;
    // The hit points match the plain jackal's 5 at d = 0 and pull ahead after that: 33 against 21
    // at d = 4.
    return ArmJackal(new Enemy(new SineMover(x, z, -200.0f, 100.0f, 10.0f, phase), PlainModelVisual("jackal.avr2"),
                               new HeadingController(0.0f, 0.0f, 0.0f, 0.5f), new CircleCollider(30.0f), 7 * d + 5,
                               ObjectList::Enemies, 1),
                     d);
}
