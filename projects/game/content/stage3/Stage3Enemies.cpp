/*
 * Puts stage-3 enemies together from parts: a mover for the path, a controller for the turning, a
 * model to draw and a collider for the hit shape. A builder makes these parts, joins them in one
 * new Enemy, sets its weapons if it has some and returns it for the wave to spawn. Rising
 * difficulty d adds hit points and damage to the armed enemies and shortens their firing
 * intervals. Random draws give enemies of one kind different motion or timing.
 */
#include "projects/game/content/stage3/Stage3Enemies.h"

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

// Weapon steps are in radians, and a ring closes when shots times step make 2 Pi: 20 * Pi / 10 for
// the station, 5 * 2 Pi / 5 for the middle crystal. Change the count and the step together.
constexpr float Pi = std::numbers::pi_v<float>;

// Radii of the hit circles that stand in for an outline the model cannot give.
constexpr float AwingRadius = 30.0f;
constexpr float CrystalHeadRadius = 20.0f;

}  // namespace

// The caller chooses the mover and the phase because both depend on the flyer's place in its wave.
Enemy* CreateFlyerEnemy(Mover* mover, float phase) {
    const std::int32_t d = StageDifficulty();
    // The last argument of Enemy matches the number of weapon slots set afterwards, here 2 for
    // slots 0 and 1. The same holds for the other builders, with 0 for the unarmed ones.
    auto* enemy =
        new Enemy(mover, PlainModelVisual("flyer.avr2"), new HeadingController(0.0f, 0.0f, 0.0f, RandomSigned()),
                  new CircleCollider(22.0f), 2 * d + 3, ObjectList::Enemies, 2);
    // At d 4 this is 0.8 s and the shots fly at 390. Weapon timers count up to the interval, so a
    // phase of -1.5 puts the first volley 2.3 s away.
    const float interval = 1.0f - 0.05f * d;
    const float speed = 10.0f * d + 350.0f;
    // The two guns differ only in the final 1 and -1, which send their shots to opposite sides.
    // They share the interval and phase and so fire together.
    content::SetSingleShotWeapon(enemy, 0, 0, 23, interval, speed, CapDamage(d + 2), phase, 1.0f);
    content::SetSingleShotWeapon(enemy, 1, 0, 23, interval, speed, CapDamage(d + 2), phase, -1.0f);
    return enemy;
}

Enemy* CreateCrusherEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    auto* enemy = new Enemy(new WanderMover(x, z, 5, 200.0f, 300.0f, 0.0f, 0.0f), PlainModelVisual("crusher.avr2"),
                            new AimController(content::PlayerObject(), 0.0f, 8.0f), new CircleCollider(50.0f),
                            17 * d + 20, ObjectList::Enemies, 1);
    // The start timer is drawn, so two crushers spawned in the same update do not fire in step. At
    // d 10 the interval is 0.7 s and the speed 550.
    content::SetSingleShotWeapon(enemy, 0, 0, 23, 1.0f - 0.03f * d, 10.0f * d + 450.0f, CapDamage(d + 2),
                                 RandomSigned(), 1.0f);
    return enemy;
}

Enemy* CreateLev3MineEnemy(float x, float z) {
    // Four draws in this order: the speed down, the weave's amplitude, frequency and phase.
    const float speedZ = RandomSigned() * 100.0f - 200.0f;
    // Each draw has a statement of its own because C++ does not fix the order in which function
    // arguments are evaluated. Drawn inside the constructor call, the values could trade places.
    const float amplitude = RandomSigned() * 20.0f + 50.0f;
    const float frequency = RandomSigned() * 2.0f + 4.0f;
    const float phase = RandomSigned() * 5.0f;
    return new Enemy(new SineMover(x, z, speedZ, amplitude, frequency, phase), PlainModelVisual("lev3_mine.avr2"),
                     new HeadingController(x, z, 4.0f, 0.0f), new CircleCollider(16.0f), 1, ObjectList::Enemies, 0);
}

Enemy* CreateAwingEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    // The drift first, then the sway (0 or below: no roll at all).
    const float drift = RandomSigned() * 40.0f;
    const float sway = RandomSigned();
    // The visual is made ahead of the Enemy because the collider is taken from its outline. Both
    // calls in one argument list would have no fixed order.
    ModelVisual* visual = PlainModelVisual("awing.avr2");
    // Hit points go up in sixes: 6 at d 0, 18 at d 2.
    auto* enemy =
        new Enemy(new StraightMover(x, z, drift, -200.0f), visual, new HeadingController(x, z, 0.0f, sway),
                  content::OutlineCollider(*visual, 1, 3, AwingRadius), (3 * d + 3) * 2, ObjectList::Enemies, 1);
    content::SetSingleShotWeapon(enemy, 0, 0, 23, 0.5f - 0.01f * d, 15.0f * d + 300.0f, CapDamage(d + 3));
    return enemy;
}

Enemy* CreateStationEnemy(float x, float z) {
    const std::int32_t d = StageDifficulty();
    // Only the weave is drawn here. The speed down is fixed at 100, half the value the mine's
    // speed is drawn around.
    const float amplitude = RandomSigned() * 50.0f + 100.0f;
    const float frequency = RandomSigned() * 2.0f + 4.0f;
    const float phase = RandomSigned() * 5.0f;
    // The ring's timer starts at 0, so a station first fires one full interval after its start:
    // 1.7 s at d 0, 1.2 s at d 5.
    auto* enemy = new Enemy(new SineMover(x, z, -100.0f, amplitude, frequency, phase), PlainModelVisual("station.avr2"),
                            new RotatorController(0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f), new CircleCollider(74.0f),
                            50 * d + 80, ObjectList::Enemies, 1);
    // A full ring of 20 shots.
    enemy->SetWeapon(0, 0, 24, 1.7f - 0.1f * d, (d + 10) * 25.0f, AimMode::AlongMount, 0.0f, Pi / 10.0f, 20,
                     CapDamage(d + 2), 0.0f);
    return enemy;
}

Enemy* CreateCrystalHeadEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    ModelVisual* visual = PlainModelVisual("crystal_head.avr2");
    auto* enemy =
        new Enemy(mover, visual, new HeadingController(0.0f, 0.0f, 0.0f, 0.5f),
                  content::OutlineCollider(*visual, 1, 4, CrystalHeadRadius), 3 * d + 3, ObjectList::Enemies, 1);
    // The division is on integers, so the damage passed to CapDamage rises at every second level:
    // 3 at d 0 and 1, 4 at d 2 and 3.
    content::SetSingleShotWeapon(enemy, 0, 0, 24, 0.8f - 0.02f * d, 10.0f * d + 350.0f, CapDamage(d / 2 + 3));
    return enemy;
}

// With no weapon to scale, difficulty only adds hit points. At d 4 a bind piece has 11, a middle
// piece 14 and the head 15.
Enemy* CreateCrystalBindEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    return new Enemy(mover, PlainModelVisual("crystal_bind.avr2"), new HeadingController(0.0f, 0.0f, 0.0f, 0.5f),
                     new CircleCollider(15.0f), 2 * d + 3, ObjectList::Enemies, 0);
}

Enemy* CreateCrystalMidEnemy(Mover* mover) {
    const std::int32_t d = StageDifficulty();
    // The drawn third controller argument differs from one middle piece to the next, while the
    // head and bind pieces pass 0. The weapon's timer starts at 2.5 of an interval of 4 s at d 0,
    // so the first volley comes after 1.5 s.
    auto* enemy = new Enemy(mover, PlainModelVisual("crystal_mid.avr2"),
                            new HeadingController(0.0f, 0.0f, RandomSigned() * 5.0f, 0.5f), new CircleCollider(15.0f),
                            3 * d + 2, ObjectList::Enemies, 1);
    // Five shots spread round the piece from a random start.
    enemy->SetWeapon(0, 0, 23, 4.0f - 0.1f * d, (d + 10) * 25.0f, AimMode::RandomStart, 0.0f, 2.0f * Pi / 5.0f, 5,
                     CapDamage(d + 1), 2.5f);
    return enemy;
}
