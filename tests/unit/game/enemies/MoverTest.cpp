/*
 * Checks how the movers change position and velocity, when they end their enemy and how they
 * answer messages. The fixture builds an enemy around a mover; a test then steps the mover with a
 * time in seconds and reads its fields or its position. Tests that pass a null enemy look at the
 * movement alone. Where a mover draws random numbers, the test fills the tables twice with one
 * seed: once for the mover, once to repeat its draws in the same order as expected values.
 */
#include <cmath>

#include "engine/model/BezierPath.h"
#include "projects/game/enemies/HomingMover.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

class MoverTest : public StageFixture {
protected:
    // Points to the visual of the latest Drive call, so it must be read before the next enemy is
    // built.
    TestVisual* visual = nullptr;

    // An enemy (not listed) driven by the given mover.
    std::unique_ptr<Enemy> Drive(Mover* mover, int hp = 10) {
        visual = new TestVisual;
        return std::make_unique<Enemy>(mover, visual, nullptr, new Collider, hp, ObjectList::Enemies, 0);
    }
    static D3DXVECTOR3 Position(Mover* mover) {
        // Starting from -1 lets a component that GetPosition leaves unwritten show up, since the
        // tests expect y to be 0 or a set height.
        D3DXVECTOR3 p(-1, -1, -1);
        mover->GetPosition(&p);
        return p;
    }
};

TEST_F(MoverTest, FieldEdgeIsInsideAndJustBeyondItEndsTheEnemy) {
    struct Case {
        float x, z;
        bool staysAlive;
    } cases[] = {
        {600.0f, 0.0f, true},    {600.01f, 0.0f, false},  {-600.0f, 0.0f, true},
        {-600.01f, 0.0f, false}, {0.0f, 550.0f, true},    {0.0f, 550.01f, false},
        {0.0f, -550.0f, true},   {0.0f, -550.01f, false}, {NAN, 0.0f, false},
    };
    for (const Case& c : cases) {
        // Zero speed keeps the mover exactly on the coordinate under test during the step.
        auto enemy = Drive(new StraightMover(c.x, c.z, 0, 0));
        enemy->mover->Update(1.0 / 64, enemy.get());
        EXPECT_EQ(enemy->hp > 0, c.staysAlive) << c.x << ", " << c.z;
        EXPECT_EQ(visual->record->stopEmitters, c.staysAlive ? 0 : 1);
    }
}

TEST_F(MoverTest, EveryMovingKindAppliesTheFieldRuleButTheFixedOne) {
    BezierPath path(1, 0);
    // All four control points coincide, so the path is a single point at x = 700, beyond the limit
    // of 600.
    const D3DXVECTOR2 a(700, 0), b(700, 0);
    path.SetSegment(0, &a, &a, &b, &b, 1.0f);
    // The homing rocket leaves upwards at full speed from just below the top edge.
    Mover* outside[] = {new StraightMover(700, 0, 0, 0), new HomingMover(0, 549, nullptr, 0, 549),
                        new JitterMover(700, 0, 0, 0, 0, 0, 1), new SineMover(700, 0, 0, 0, 1, 0),
                        new PathMover(&path, 0, 0, 0)};
    // The rocket climbs from 549 to 549 + 750 * 0.1 = 624, past 550; the others already start at x
    // = 700. The enemy holds the mover, so the raw pointer is good only within its iteration.
    for (Mover* mover : outside) {
        auto enemy = Drive(mover);
        mover->Update(0.1, enemy.get());
        EXPECT_EQ(enemy->hp, 0);
    }
    // The second argument is the height, which comes back as y; x = 700 is as far out as before,
    // yet hp stays at 10.
    auto fixed = Drive(new FixedMover(700, 5, 0));
    fixed->mover->Update(0.1, fixed.get());
    EXPECT_EQ(fixed->hp, 10);
    EXPECT_EQ(Position(fixed->mover.get()).y, 5.0f);
}

TEST_F(MoverTest, PushAndStopPerKind) {
    float push[2] = {3.0f, -4.0f};
    auto straight = std::make_unique<StraightMover>(1, 2, 10, 10);
    straight->OnMessage(GameMessage::Push, 0, push);
    straight->OnMessage(GameMessage::Stop, 0, nullptr);
    // Push carries an x, z pair that is added to the position: 1 + 3 = 4 and 2 - 4 = -2, while y
    // stays as it was.
    EXPECT_EQ(Position(straight.get()), D3DXVECTOR3(4, 0, -2));
    EXPECT_EQ(straight->vx, 0.0f);
    EXPECT_EQ(straight->vz, 0.0f);

    auto sine = std::make_unique<SineMover>(1, 2, 10, 5, 1, 0);
    sine->OnMessage(GameMessage::Push, 0, push);
    sine->OnMessage(GameMessage::Stop, 0, nullptr);  // no reaction
    EXPECT_EQ(sine->speedZ, 10.0f);
    EXPECT_EQ(Position(sine.get()), D3DXVECTOR3(4, 0, -2));

    auto fixed = std::make_unique<FixedMover>(1, 7, 2);
    fixed->OnMessage(GameMessage::Push, 0, push);
    EXPECT_EQ(Position(fixed.get()), D3DXVECTOR3(4, 7, -2));
    EXPECT_EQ(fixed->OnMessage(GameMessage::Retarget, 0, nullptr), 0);
}

TEST_F(MoverTest, PushOnAPathMoverShiftsTheWholePath) {
    BezierPath path(1, 0);
    const D3DXVECTOR2 p0(0, 0), p3(0, 100);
    // Doubled end points make a straight line, from z = 0 to z = 100 in 10 seconds.
    path.SetSegment(0, &p0, &p0, &p3, &p3, 10.0f);
    auto enemy = Drive(new PathMover(&path, 5, 0, 0));
    auto* mover = static_cast<PathMover*>(enemy->mover.get());
    // A step of zero time puts the mover on the start of its path, shifted by the offset of 5 in
    // x.
    mover->Update(0.0, enemy.get());
    EXPECT_EQ(Position(mover), D3DXVECTOR3(5, 0, 0));
    float push[2] = {2.0f, 1.0f};
    mover->OnMessage(GameMessage::Push, 0, push);
    mover->Update(10.0, enemy.get());  // the end of the path
    // The offset and the push add up on top of the path's end: x = 0 + 5 + 2 = 7 and z = 100 + 0 +
    // 1 = 101. A push that moved only the current position would be lost at the next update.
    EXPECT_EQ(Position(mover), D3DXVECTOR3(7, 0, 101));
}

TEST_F(MoverTest, PathMoverHaltsOnceItsOwnerIsDead) {
    BezierPath path(1, 0);
    const D3DXVECTOR2 p0(0, 0), p3(0, 100);
    path.SetSegment(0, &p0, &p0, &p3, &p3, 10.0f);
    auto enemy = Drive(new PathMover(&path, 0, 0, 0));
    auto* mover = static_cast<PathMover*>(enemy->mover.get());
    mover->Update(4.0, enemy.get());
    const float z = mover->z;
    enemy->hp = 0;
    mover->Update(4.0, enemy.get());
    // The second update would have brought the path time to 8; with hp at 0 neither the time nor
    // the position advances.
    EXPECT_EQ(mover->pathTime, 4.0f);
    EXPECT_EQ(mover->z, z);
}

TEST_F(MoverTest, OwnedPathIsDeletedWithItsMover) {
    // The sanitizer build reports a leak if the owned path survives.
    auto* path = new BezierPath(1, 0);
    const D3DXVECTOR2 p(0, 0);
    path->SetSegment(0, &p, &p, &p, &p, 1.0f);
    // The last argument of 1 hands the path over to the mover. The other tests pass 0 because
    // their paths live on the stack and must not be deleted.
    auto enemy = Drive(new PathMover(path, 0, 0, 1));
    enemy->mover->Update(0.1, enemy.get());
    EXPECT_EQ(Position(enemy->mover.get()), D3DXVECTOR3(0, 0, 0));
}

TEST_F(MoverTest, WanderMoverLeavesAfterItsWaypointLimit) {
    auto enemy = Drive(new WanderMover(0, 0, 5, 200, 300, 0, 0));
    auto* mover = static_cast<WanderMover*>(enemy->mover.get());
    // Sit on each waypoint in turn: the sixth reached waypoint picks the exit below the field.
    for (int reached = 1; reached <= 6; ++reached) {
        mover->x = mover->waypointX;
        mover->z = mover->waypointZ;
        mover->Update(1.0 / 64, enemy.get());
        EXPECT_EQ(mover->waypointsReached, reached);
        if (reached <= 5) {
            EXPECT_GE(mover->waypointZ, -300.0f) << reached;
        } else {
            // The exit lies beyond the bottom limit of -550, so the field rule ends the enemy on
            // its way there.
            EXPECT_EQ(mover->waypointZ, -600.0f);
        }
    }
    int frames = 0;
    // The cap of 1920 frames, 30 seconds, keeps the loop finite if the mover never leaves.
    while (enemy->hp > 0 && frames < 64 * 30) {
        mover->Update(1.0 / 64, enemy.get());
        ++frames;
    }
    EXPECT_EQ(enemy->hp, 0) << "flies off below the bottom edge";
}

TEST_F(MoverTest, WanderMoverWithoutLimitKeepsWandering) {
    // A limit of -1 means no limit; with 5, the sixth waypoint would already be the exit.
    auto enemy = Drive(new WanderMover(0, 0, -1, 200, 300, 0, 0));
    auto* mover = static_cast<WanderMover*>(enemy->mover.get());
    for (int i = 0; i < 64 * 120; ++i) mover->Update(1.0 / 64, enemy.get());
    EXPECT_GT(mover->waypointsReached, 10);
    EXPECT_EQ(enemy->hp, 10);
    EXPECT_LE(std::hypot(mover->vx, mover->vz), mover->maxSpeed + 1e-3f);
}

TEST_F(MoverTest, WanderMoverWhoseNewWaypointIsItsOwnPositionStaysFinite) {
    auto enemy = Drive(new WanderMover(0, 0, -1, 200, 300, 0, 0));
    auto* mover = static_cast<WanderMover*>(enemy->mover.get());
    // Read the next waypoint the mover will draw, stand on it and reach the current one.
    FillRandomTables(3);
    const float nextX = RandomSigned() * 300.0f;
    const float nextZ = RandomSigned() * 300.0f;
    // Refilling rewinds the tables, so the mover's next draws are again nextX and nextZ, x before
    // z.
    FillRandomTables(3);
    mover->x = nextX;
    mover->z = nextZ;
    mover->waypointX = nextX;
    // The current waypoint is 10 units away, close enough to count as reached in the coming
    // update.
    mover->waypointZ = nextZ + 10.0f;
    mover->vx = 1.0f;
    mover->Update(1.0 / 64, enemy.get());
    // These two checks prove that the new waypoint is the spot the mover was placed on. Without
    // them the checks for finite values could pass without touching the case where the direction
    // has length zero.
    ASSERT_EQ(mover->waypointX, nextX);
    ASSERT_EQ(mover->waypointZ, nextZ);
    EXPECT_TRUE(std::isfinite(mover->vx) && std::isfinite(mover->vz));
    EXPECT_TRUE(std::isfinite(mover->x) && std::isfinite(mover->z));
    EXPECT_EQ(enemy->hp, 10);
}

TEST_F(MoverTest, WanderMoverScalesWithDifficulty) {
    // The difficulty has to be set before the movers are built, as they scale their values on
    // construction. At 2 the wander values grow by 60 (100 to 160, 200 to 260), the jitter ranges
    // by 20, and the jitter mover's accelerations double (4 to 8, 6 to 12).
    stage->difficulty = 2;
    WanderMover mover(0, 0, -1, 100, 200, 0, 0);
    EXPECT_EQ(mover.acceleration, 160.0f);
    EXPECT_EQ(mover.maxSpeed, 260.0f);
    JitterMover jitter(0, 0, 4, 6, 10, 20, 1);
    EXPECT_EQ(jitter.jitterX, 30.0f);
    EXPECT_EQ(jitter.jitterZ, 40.0f);
    EXPECT_EQ(jitter.ax, 8.0f);
    EXPECT_EQ(jitter.az, 12.0f);
}

TEST_F(MoverTest, JitterMoverDrawsZThenXThenTheNextInterval) {
    JitterMover mover(0, 0, 0, 0, 100, 50, 2.0f);
    FillRandomTables(5);
    mover.Update(1.01, nullptr);
    FillRandomTables(5);
    // Declarators are initialised from left to right, so this line repeats the draws in the order
    // z, x, interval.
    const float rz = RandomSigned(), rx = RandomSigned(), ri = RandomSigned();
    EXPECT_EQ(mover.az, rz * 50.0f);
    EXPECT_EQ(mover.ax, rx * 100.0f);
    // The base interval is 2 seconds; a draw of 0.4, for example, would give 0.4 * 0.25 + 2 = 2.1.
    EXPECT_EQ(mover.nextChange, ri * 0.25f + 2.0f);
    EXPECT_EQ(mover.timer, 0.0f);
}

TEST_F(MoverTest, SineMoverWeavesAndDrifts) {
    SineMover mover(0, 0, -100, 50, 2, 0);
    mover.Update(0.5, nullptr);
    EXPECT_FLOAT_EQ(mover.phase, 1.0f);
    // The phase advances first, to 2 * 0.5 = 1, and its sine then sets a sideways speed rather
    // than an offset, hence the second factor of 0.5 for the time step.
    EXPECT_FLOAT_EQ(mover.x, std::sin(1.0f) * 50 * 0.5f);
    EXPECT_FLOAT_EQ(mover.z, -50.0f);
}

class HomingMoverTest : public MoverTest {};

TEST_F(HomingMoverTest, LeavesUpwardsAndCoastsWithoutADirection) {
    HomingMover mover(0, 0, nullptr, 0, 20);  // the point is within 30: arrives at once
    mover.Update(0.01, nullptr);
    EXPECT_EQ(mover.arrived, 1);
    EXPECT_EQ(mover.vx, 0.0f);
    EXPECT_EQ(mover.vz, 750.0f);
    EXPECT_FLOAT_EQ(mover.z, 7.5f);
}

TEST_F(HomingMoverTest, RocketWhoseTargetDiesHeadsForARandomPointThenFliesOnStraight) {
    FakePlayer target(0, 300);
    auto enemy = Drive(new HomingMover(0, -300, &target, 0, 0));
    auto* mover = static_cast<HomingMover*>(enemy->mover.get());
    mover->Update(1.0 / 64, enemy.get());
    // The target is still held after a normal frame, so its loss below comes from the Retarget
    // message.
    EXPECT_EQ(mover->target, &target);
    FillRandomTables(9);
    mover->OnMessage(GameMessage::Retarget, 0, nullptr);
    FillRandomTables(9);
    const float px = RandomSigned() * 400.0f, pz = RandomSigned() * 400.0f;
    EXPECT_EQ(mover->target, nullptr);
    EXPECT_EQ(mover->pointX, px);
    EXPECT_EQ(mover->pointZ, pz);
    int frames = 0;
    while (!mover->arrived && frames < 64 * 10) {
        mover->Update(1.0 / 64, enemy.get());
        ++frames;
    }
    ASSERT_EQ(mover->arrived, 1);
    // The rocket must arrive while its enemy lives, or the next loop would have nothing to check.
    ASSERT_GT(enemy->hp, 0);
    const float dirX = mover->dirX, dirZ = mover->dirZ;
    while (enemy->hp > 0 && frames < 64 * 20) {
        mover->Update(1.0 / 64, enemy.get());
        EXPECT_EQ(mover->dirX, dirX);
        EXPECT_EQ(mover->dirZ, dirZ);
        ++frames;
    }
    EXPECT_EQ(enemy->hp, 0) << "an arrived rocket flies on until it leaves the field";
}

TEST_F(HomingMoverTest, LiveTargetWithinFiveUnitsIsGivenUpForARandomPoint) {
    FakePlayer target(0, 104);
    HomingMover mover(0, 100, &target, 0, 0);
    mover.Update(1.0 / 64, nullptr);
    EXPECT_EQ(mover.target, nullptr);
    EXPECT_EQ(mover.arrived, 0);
    EXPECT_FLOAT_EQ(mover.dirX, 0.0f);
    // This matches the way to the old target, (0, 4) / 4, and not one to the newly drawn point.
    EXPECT_FLOAT_EQ(mover.dirZ, 1.0f);
}

TEST_F(HomingMoverTest, ExactlyOnTheTargetKeepsAFinitePosition) {
    FakePlayer target(10, 20);
    HomingMover mover(10, 20, &target, 0, 0);
    // Clears the launch speed of 750, which could carry the rocket 11.7 units off the target in
    // this step.
    mover.vz = 0.0f;
    mover.Update(1.0 / 64, nullptr);
    EXPECT_TRUE(std::isfinite(mover.dirX) && std::isfinite(mover.dirZ));
    EXPECT_TRUE(std::isfinite(mover.x) && std::isfinite(mover.z));
    EXPECT_EQ(mover.target, nullptr);
}

TEST_F(HomingMoverTest, StopFreezesIt) {
    HomingMover mover(0, 0, nullptr, 300, 300);
    mover.OnMessage(GameMessage::Stop, 0, nullptr);
    // Unfrozen, the launch speed alone would carry it 375 units up in this half second.
    mover.Update(0.5, nullptr);
    EXPECT_EQ(mover.frozen, 1);
    EXPECT_EQ(Position(&mover), D3DXVECTOR3(0, 0, 0));
}

TEST_F(HomingMoverTest, SpeedIsCappedAt750) {
    // The rocket starts at the cap of 750 and its point is about 1414 units off, so it is still
    // steering in all 20 frames.
    HomingMover mover(0, -500, nullptr, 500, 500);
    for (int i = 0; i < 20; ++i) {
        mover.Update(1.0 / 64, nullptr);
        EXPECT_LE(std::hypot(mover.vx, mover.vz), 750.0f + 1e-3f);
    }
}

}  // namespace
