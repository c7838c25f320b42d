/*
 * Checks how controllers turn an enemy's travel, the elapsed time or a target's position into the
 * rotation it is drawn with. A test builds an enemy around a controller, moves it by writing to
 * its mover, calls Update with a chosen time step, then reads the controller's fields or the
 * quaternion from GetRotation. The movers are not stepped here, so an enemy moves only when a test
 * or the controller itself moves it.
 */
#include "projects/game/enemies/Controller.h"

#include <cmath>
#include <numbers>

#include "projects/game/enemies/SimpleMovers.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

D3DXQUATERNION Ypr(float yaw, float pitch, float roll) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    return q;
}

// Compares component by component, although q and -q are the same rotation. The expected angles
// must therefore not be wrapped: a roll of 4.0 gives w = cos 2, while 4.0 - 2π gives the opposite
// sign.
void ExpectRotation(Controller& controller, float yaw, float pitch, float roll) {
    D3DXQUATERNION got;
    controller.GetRotation(&got);
    const D3DXQUATERNION want = Ypr(yaw, pitch, roll);
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
    EXPECT_NEAR(got.w, want.w, 1e-5f);
}

class ControllerTest : public StageFixture {
protected:
    std::unique_ptr<Enemy> MakeEnemy(Controller* controller, float x = 0, float z = 0) {
        return std::make_unique<Enemy>(new StraightMover(x, z, 0, 0), new TestVisual, controller, new Collider, 5,
                                       ObjectList::Enemies, 0);
    }
    // The cast is unchecked and holds only because MakeEnemy builds every enemy on a
    // StraightMover.
    StraightMover* MoverOf(Enemy* enemy) { return static_cast<StraightMover*>(enemy->mover.get()); }
};

TEST_F(ControllerTest, SwayWaveFormula) {
    // At time 0 both sines vanish and the cosine term leaves 0.2, whatever the second argument,
    // which scales only the slow sin(t / 2) term.
    EXPECT_FLOAT_EQ(SwayWave(0.0f, 1.0f), 0.2f);
    const float t = 1.3f;
    EXPECT_FLOAT_EQ(SwayWave(t, 1.0f / 6.0f), 0.2f * std::cos(4 * t) + 0.25f * std::sin(t) + std::sin(t / 2) / 6.0f);
}

TEST_F(ControllerTest, HeadingFollowsTravelButNotPushesNorTinySteps) {
    auto* controller = new HeadingController(0, 0, 8, 0);
    auto enemy = MakeEnemy(controller);
    controller->Update(0.1, enemy.get());
    EXPECT_EQ(controller->heading, 0.0f) << "not moved: up the screen";
    // A step along +x gives atan2(5, 0) = π/2, so headings are measured from +z towards +x.
    MoverOf(enemy.get())->x = 5;
    controller->Update(0.1, enemy.get());
    EXPECT_FLOAT_EQ(controller->heading, Pi / 2);
    // A push by the hit rules shifts the remembered position along with the enemy.
    float push[2] = {0, -3};
    enemy->mover->OnMessage(GameMessage::Push, 0, push);
    // Without this call the next Update would take the push for 3 units of travel towards -z and
    // turn the heading to π.
    controller->AddOffset(0, -3);
    controller->Update(0.1, enemy.get());
    EXPECT_FLOAT_EQ(controller->heading, Pi / 2);
    // Steps of 0.006 accumulate until they pass 0.01 in all.
    MoverOf(enemy.get())->z -= 0.006f;
    controller->Update(0.1, enemy.get());
    EXPECT_FLOAT_EQ(controller->heading, Pi / 2);
    // The ignored step must not move the remembered position: only 0.006 + 0.006 = 0.012 exceeds
    // the threshold.
    MoverOf(enemy.get())->z -= 0.006f;
    controller->Update(0.1, enemy.get());
    EXPECT_FLOAT_EQ(controller->heading, Pi);
}

TEST_F(ControllerTest, HeadingRollSpinsWithoutSwayAndFollowsTheWaveWithIt) {
    auto* spinning = new HeadingController(0, 0, 8, 0);
    auto rocket = MakeEnemy(spinning);
    spinning->Update(0.25, rocket.get());
    spinning->Update(0.25, rocket.get());
    // With no sway amount the roll is rate times elapsed time: 8 * (0.25 + 0.25) = 4.0.
    EXPECT_FLOAT_EQ(spinning->roll, 4.0f);
    ExpectRotation(*spinning, 0, 0, 4.0f);

    auto* swaying = new HeadingController(0, 0, 8, 0.5f);
    auto enemy = MakeEnemy(swaying);
    swaying->Update(0.25, enemy.get());
    swaying->Update(0.25, enemy.get());
    EXPECT_FLOAT_EQ(swaying->roll, 0.5f * SwayWave(0.5f, 1.0f));
}

TEST_F(ControllerTest, SwayControllerPushesItsEnemySidewaysAndFacesDown) {
    FillRandomTables(21);
    auto* controller = new SwayController(40);
    // Refilling with the same seed replays the draw the constructor used for its starting time.
    FillRandomTables(21);
    const float start = RandomSigned() * 20.0f;
    EXPECT_EQ(controller->time, start);
    auto enemy = MakeEnemy(controller, 0, 50);
    controller->Update(0.5, enemy.get());
    const float wave = SwayWave(start + 0.5f, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(controller->wave, wave);
    // The push is wave * strength * time step, with the wave taken after the clock has advanced by
    // 0.5.
    EXPECT_FLOAT_EQ(MoverOf(enemy.get())->x, wave * 40 * 0.5f);
    EXPECT_EQ(MoverOf(enemy.get())->z, 50.0f);
    ExpectRotation(*controller, Pi, 0, wave);
}

TEST_F(ControllerTest, RotatorSpinsAtItsRates) {
    RotatorController controller(0, 0, 0, 3, 0, 0);
    // This Update must work without an enemy, since it is handed null.
    controller.Update(0.5, nullptr);
    controller.Update(0.5, nullptr);
    EXPECT_FLOAT_EQ(controller.yaw, 3.0f);
    ExpectRotation(controller, 3.0f, 0, 0);
}

TEST_F(ControllerTest, AimControllerFacesItsTarget) {
    FakePlayer below(100, -200);
    auto* controller = new AimController(&below, 0, 0);
    auto enemy = MakeEnemy(controller, 100, 200);
    controller->Update(0.1, enemy.get());
    // atan2(0, 400) = 0, and the drawn yaw turns by π: facing down the screen.
    EXPECT_FLOAT_EQ(controller->aim, 0.0f);
    ExpectRotation(*controller, Pi, 0, 0);
    below.x = 300;
    below.z = 200;  // to the right
    // The target is read afresh on each Update. Enemy minus target is now (-200, 0), so the aim is
    // atan2(-200, 0) = -π/2 before the half turn.
    controller->Update(0.1, enemy.get());
    ExpectRotation(*controller, -Pi / 2 + Pi, 0, 0);
}

}  // namespace
