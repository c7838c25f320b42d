// Aiming, lock and firing on a stage built on the recording device: the unprojected aim point,
// the cursor, the barrel sweep and bullet kinds, the lock's hold and grace, rockets and the gun.
#include <cmath>

#include "projects/game/enemies/HomingMover.h"
#include "tests/unit/game/stage/StageScene.h"

namespace stagetest {
namespace {

using StageAimTest = StageScene;

// Checks the path from screen pixels to a world point. The edge works out at about 409, and the
// mapping is linear, so a cursor halfway between centre and border gives half of that. Screen y
// grows downwards while world z grows upwards, hence cursor y 0 gives +edge.
TEST_F(StageAimTest, CursorPointsUnprojectOntoTheBulletPlane) {
    // Through the real viewport (1024 x 768) and the projection (pi/4, aspect 1): the plane lies
    // 987.5 below the eye, so the screen's edges reach 987.5 tan(pi/8) to each side.
    const float edge = 987.5f * std::tan(D3DX_PI / 8.0f);
    struct Case {
        float cursorX, cursorY, x, z;
    } cases[] = {
        {512, 384, 0, 0},  {1024, 384, edge, 0}, {0, 384, -edge, 0},
        {512, 0, 0, edge}, {512, 768, 0, -edge}, {768, 192, edge / 2, edge / 2},
    };
    EXPECT_EQ(stage->cursorX, 512.0f) << "construction centres the cursor";
    EXPECT_EQ(stage->cursorY, 384.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursorX << ", " << c.cursorY);
        stage->cursorX = c.cursorX;
        stage->cursorY = c.cursorY;
        stage->UpdateAim(0.01);
        EXPECT_NEAR(stage->aimPoint.x, c.x, 0.05f);
        EXPECT_FLOAT_EQ(stage->aimPoint.y, 12.5f);
        EXPECT_NEAR(stage->aimPoint.z, c.z, 0.05f);
    }
}

// The angle is measured from +z towards +x. From (100, -100) to (200, 0) both differences are 100,
// which gives pi/4.
TEST_F(StageAimTest, AimAngleTurnsTheGunFromTheMuzzle) {
    player->x = 100.0f;
    player->z = -100.0f;
    AimAt(200.0f, 0.0f);
    stage->UpdateAim(0.01);
    EXPECT_NEAR(player->aimAngle, D3DX_PI / 4.0f, 1e-3f);
    AimAt(100.0f, -300.0f);
    stage->UpdateAim(0.01);
    // Straight down may come out as pi or -pi, which are the same direction, so only the size is
    // compared.
    EXPECT_NEAR(std::fabs(player->aimAngle), D3DX_PI, 1e-3f) << "straight down the screen";
}

// The scale is 0.5 + 0.3 * sensitivity, with the sensitivity first limited to 0 to 10. At 10 a
// move of 10 gives 35 pixels, so 512 becomes 547. The result is then held to 0 to 1024 across and
// 0 to 768 down.
TEST_F(StageAimTest, CursorMovesBySensitivityAndStaysOnTheScreen) {
    struct Case {
        std::int32_t sensitivity;
        std::int32_t dx, dy;
        float x, y;
    } cases[] = {
        {0, 10, -10, 517, 379},         // s = 0.5
        {10, 10, 10, 547, 419},         // s = 3.5
        {50, 10, 10, 547, 419},         // a profile value above 10 counts as 10
        {-4, 10, 10, 517, 389},         // below 0 as 0
        {5, 100000, -100000, 1024, 0},  // pushed past the edges
        {5, -100000, 100000, 0, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        stage->cursorX = 512.0f;
        stage->cursorY = 384.0f;
        stage->mouseSensitivity = c.sensitivity;
        input.mouseDX = c.dx;
        input.mouseDY = c.dy;
        stage->MoveCursor(&input);
        EXPECT_FLOAT_EQ(stage->cursorX, c.x);
        EXPECT_FLOAT_EQ(stage->cursorY, c.y);
    }
    // The position is written past the edge directly and the mouse does not move, so this shows
    // that MoveCursor clamps even without a movement.
    stage->cursorX = 5000.0f;
    stage->cursorY = 384.0f;
    input.mouseDX = input.mouseDY = 0;
    stage->MoveCursor(&input);
    stage->UpdateAim(0.01);
    EXPECT_NEAR(stage->aimPoint.x, 987.5f * std::tan(D3DX_PI / 8.0f), 0.05f) << "the clamped cursor aims";
}

// The barrels sweep out and back without repeating either end, so a full cycle has 2m - 2 steps:
// for m = 3 the indices 0 to 3 give 0, 1, 2, 1.
TEST(GunTables, BarrelSweepByBarrelCount) {
    const std::vector<std::vector<std::int32_t>> sweeps = {
        {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1, 0, 1}, {0, 1, 2, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 3, 2, 1, 0}};
    for (std::int32_t m = 1; m <= 5; ++m) {
        SCOPED_TRACE(m);
        std::int32_t index = 0;
        for (std::int32_t expected : sweeps[m - 1]) {
            EXPECT_EQ(GunBarrel(index, m), expected);
            ++index;
            // The last index of a cycle is 2m - 3. For one barrel that is -1, so the index returns
            // to 0 after every shot.
            if (index > 2 * m - 3) index = 0;
        }
    }
    EXPECT_EQ(GunBarrel(7, 3), 0) << "a step left from five barrels still names one of three";
}

// Up to level 5 all barrels fire kind 1. Each level from 6 to 10 gives one more barrel kind 2, in
// a symmetric pattern: level 7 has two, at barrels 1 and 3. Levels 11 to 15 repeat the pattern
// with kind 3, and higher levels stay there.
TEST(GunTables, BulletKindByGunLevelAndBarrel) {
    // Kinds of barrels 0 to 4 by gun level.
    const struct {
        std::int32_t level;
        std::uint8_t kinds[5];
    } rows[] = {
        {0, {1, 1, 1, 1, 1}},  {1, {1, 1, 1, 1, 1}},  {5, {1, 1, 1, 1, 1}},  {6, {1, 1, 2, 1, 1}},
        {7, {1, 2, 1, 2, 1}},  {8, {2, 1, 2, 1, 2}},  {9, {2, 2, 1, 2, 2}},  {10, {2, 2, 2, 2, 2}},
        {11, {2, 2, 3, 2, 2}}, {12, {2, 3, 2, 3, 2}}, {13, {3, 2, 3, 2, 3}}, {14, {3, 3, 2, 3, 3}},
        {15, {3, 3, 3, 3, 3}}, {40, {3, 3, 3, 3, 3}},
    };
    for (const auto& row : rows) {
        for (int b = 0; b < 5; ++b) EXPECT_EQ(GunBulletKind(row.level, b), row.kinds[b]) << row.level << " " << b;
    }
}

// The bullets of the PlayerShots list, oldest first.
std::vector<Bullet*> ShotsOldestFirst(Stage* stage) {
    std::vector<Bullet*> shots;
    for (GameObject* o = stage->lists[ObjectList::PlayerShots]; o; o = o->next) {
        // New objects enter at the list's head, so walking from the head meets the newest first;
        // inserting at the front turns the order round. The cast relies on this list holding
        // nothing but bullets.
        shots.insert(shots.begin(), static_cast<Bullet*>(o));
    }
    return shots;
}

TEST_F(StageAimTest, GunSweepsItsBarrelsAndDrainsEnergy) {
    player->gunLevel = 3;
    AimAt(0.0f, 200.0f);  // straight up the screen: aim angle 0
    input.mouseButtons[MouseLeft] = KeyHeld;
    // The frame limit ends the loop if the gun never fires, so a failure shows up in the size
    // check below instead of hanging the test.
    for (int frame = 0; frame < 400 && CountList(ObjectList::PlayerShots) < 4; ++frame) {
        stage->UpdateAim(0.01);
        stage->FireWeapons(0.01, &input);
    }
    const std::vector<Bullet*> shots = ShotsOldestFirst(stage.get());
    ASSERT_EQ(shots.size(), 4u);
    const std::int32_t barrels[4] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const float angle = std::atan2(shots[i]->dirX, shots[i]->dirZ);
        // Each barrel is turned 0.1 radians further than the one before, so the third shot, from
        // barrel 2, leaves at 0.2. It starts 45 units from the player along its own direction.
        EXPECT_NEAR(angle, 0.1f * barrels[i], 1e-4f) << "shot " << i;
        EXPECT_EQ(shots[i]->kind, 1);
        EXPECT_EQ(shots[i]->damage, 1);
        EXPECT_NEAR(shots[i]->x, player->x + 45.0f * std::sin(angle), 1e-3f);
    }
    EXPECT_EQ(stage->gunShots, 4);
    EXPECT_EQ(player->muzzleFlashes, 4);
    // One shot costs 30 / (18 * 3 * 20), about 0.0278, so four drain about 0.111.
    EXPECT_NEAR(player->drained, 4 * 30.0f / ((20.7f - 2.7f) * 3 * 20), 1e-5f);
    EXPECT_NEAR(stage->gunCooldown, 0.05f / 3.0f, 1e-6f) << "cooldown set from the interval over m";
}

TEST_F(StageAimTest, GunLevelsOutsideTheFormulaStayFinite) {
    // The 2.7 in the drain formula for level 3 is 0.9 * 3. The same product for level 23 is 20.7,
    // which would make the divisor zero, and level 30 would make it negative; 0 and -3 would fail
    // as a barrel count.
    for (std::int32_t level : {-3, 0, 23, 30}) {
        SCOPED_TRACE(level);
        stage->ClearList(ObjectList::PlayerShots);
        player->gunLevel = level;
        player->drained = 0.0f;
        player->energy = 30.0f;
        // A cooldown below zero lets the gun fire in this very call, and the cleared list makes
        // the count of 1 belong to this level alone.
        stage->gunCooldown = -1.0f;
        stage->barrelIndex = 0;
        AimAt(0.0f, 200.0f);
        stage->UpdateAim(0.01);
        input.mouseButtons[MouseLeft] = KeyHeld;
        stage->FireWeapons(0.01, &input);
        ASSERT_EQ(CountList(ObjectList::PlayerShots), 1);
        EXPECT_TRUE(std::isfinite(player->drained) && player->drained > 0.0f) << player->drained;
        EXPECT_TRUE(std::isfinite(stage->gunCooldown) && stage->gunCooldown > 0.0f);
    }
}

// The speed is 1000 plus the player's velocityZ, with a floor of 800: -100 gives 900, but -500
// would give 500 and is raised to 800.
TEST_F(StageAimTest, BulletSpeedFollowsThePlayerButNeverBelow800) {
    struct Case {
        float vz;
        float speed;
    } cases[] = {{0, 1000}, {500, 1500}, {-500, 800}, {-100, 900}};
    AimAt(0.0f, 200.0f);
    stage->UpdateAim(0.01);
    input.mouseButtons[MouseLeft] = KeyHeld;
    for (const Case& c : cases) {
        stage->ClearList(ObjectList::PlayerShots);
        stage->gunCooldown = -1.0f;
        player->velocityZ = c.vz;
        stage->FireWeapons(0.01, &input);
        ASSERT_EQ(CountList(ObjectList::PlayerShots), 1);
        EXPECT_NEAR(static_cast<Bullet*>(stage->lists[ObjectList::PlayerShots])->speed, c.speed, 0.01f) << c.vz;
    }
}

TEST_F(StageAimTest, ShotSoundRepeatsAtMostEveryInterval) {
    AimAt(0.0f, 200.0f);
    input.mouseButtons[MouseLeft] = KeyHeld;
    for (int frame = 0; frame < 100; ++frame) {  // one second
        stage->UpdateAim(0.01);
        stage->FireWeapons(0.01, &input);
    }
    EXPECT_GE(Sounds(StageSound::PlayerShoot), 15);
    // With 0.05 s between shots, one second has room for the first shot and 20 more. The lower
    // bound allows for shots slipping to the next 0.01 s frame.
    EXPECT_LE(Sounds(StageSound::PlayerShoot), 21);
    EXPECT_GE(stage->gunShots, 15) << "frames that divide the interval do not stall the gun on 0";
    EXPECT_LE(stage->gunShots, 21);
    player->dying = true;
    const int before = stage->gunShots;
    // Half a second is far longer than the interval, so the cooldown cannot be what holds this
    // shot back.
    stage->FireWeapons(0.5, &input);
    EXPECT_EQ(stage->gunShots, before) << "a dying player does not fire";
}

// lockedTarget is what the aim is on in this frame, while lastLockedTarget outlives short losses
// and carries the hold time. The two losses here, of 0.4 s and 0.6 s, lie on either side of the
// grace period.
TEST_F(StageAimTest, LockHoldsThroughShortLossesOnly) {
    player->rockets = 3;
    Enemy* enemy = StandingEnemy(0.0f, 100.0f, 30.0f, 40);
    stage->AddObject(enemy);
    auto frame = [&](bool onTarget, double dt) {
        AimAt(onTarget ? 0.0f : 300.0f, 100.0f);
        stage->UpdateAim(dt);
    };
    frame(true, 0.1);
    EXPECT_EQ(stage->lockedTarget, enemy);
    EXPECT_EQ(stage->lockHoldTime, 0.0f) << "the first frame of a lock holds nothing yet";
    EXPECT_EQ(stage->lockedHp, 40);
    EXPECT_EQ(stage->lockedMaxHp, 40);
    frame(true, 0.1);
    EXPECT_FLOAT_EQ(stage->lockHoldTime, 0.1f);
    frame(false, 0.2);
    frame(false, 0.2);
    EXPECT_EQ(stage->lockedTarget, nullptr);
    EXPECT_EQ(stage->lastLockedTarget, enemy) << "lost for 0.4 s: still held";
    frame(true, 0.1);
    // The hold goes from 0.1 to 0.2: the frame that finds the enemy again counts, the 0.4 s
    // without it do not.
    EXPECT_FLOAT_EQ(stage->lockHoldTime, 0.2f) << "found again within the grace: the hold grows on";
    for (int i = 0; i < 3; ++i) frame(false, 0.2);
    EXPECT_EQ(stage->lastLockedTarget, nullptr) << "lost for 0.6 s: let go";
    EXPECT_EQ(stage->lockHoldTime, 0.0f);
    frame(true, 0.1);
    EXPECT_EQ(stage->lockHoldTime, 0.0f) << "a fresh lock starts from 0";
}

// Five frames on the target would build up a hold if the player had rockets; without them only the
// marker's alpha responds.
TEST_F(StageAimTest, WithoutRocketsTheMarkerFollowsButNothingIsHeld) {
    Enemy* enemy = StandingEnemy(0.0f, 100.0f, 30.0f, 40);
    stage->AddObject(enemy);
    AimAt(0.0f, 100.0f);
    for (int i = 0; i < 5; ++i) stage->UpdateAim(0.1);
    EXPECT_EQ(stage->lockedTarget, enemy);
    EXPECT_FLOAT_EQ(stage->lockAlpha, 1.0f);
    EXPECT_EQ(stage->lockHoldTime, 0.0f);
    AimAt(300.0f, 100.0f);
    stage->UpdateAim(0.2);
    // One frame of 0.2 s takes off 0.6, leaving 0.4. The next would give -0.2 and stops at 0.
    EXPECT_NEAR(stage->lockAlpha, 0.4f, 1e-5f) << "fades at 3 per second";
    stage->UpdateAim(0.2);
    EXPECT_EQ(stage->lockAlpha, 0.0f);
}

// The enemy added last stands at the head of the list. It wins although the other lies exactly
// under the aim point, so list order decides and not distance.
TEST_F(StageAimTest, TheEnemyNearestTheListHeadIsLocked) {
    Enemy* back = StandingEnemy(0.0f, 100.0f, 30.0f, 10);
    Enemy* front = StandingEnemy(5.0f, 100.0f, 30.0f, 10);
    stage->AddObject(back);
    stage->AddObject(front);
    AimAt(0.0f, 100.0f);
    stage->UpdateAim(0.01);
    EXPECT_EQ(stage->lockedTarget, front);
}

// Whole-number division would turn 39/40 into 0. Negative hp gives 0, hp above the maximum gives
// 1, and a maximum of 0 gives 0 instead of a division by zero.
TEST_F(StageAimTest, LockFractionIsARealFractionWithinZeroAndOne) {
    struct Case {
        std::int32_t hp, maxHp;
        float fraction;
    } cases[] = {{40, 40, 1.0f}, {10, 40, 0.25f}, {39, 40, 0.975f}, {0, 40, 0.0f},
                 {-7, 40, 0.0f}, {50, 40, 1.0f},  {5, 0, 0.0f}};
    for (const Case& c : cases) {
        stage->lockedHp = c.hp;
        stage->lockedMaxHp = c.maxHp;
        EXPECT_FLOAT_EQ(stage->LockFraction(), c.fraction) << c.hp << "/" << c.maxHp;
    }
}

TEST_F(StageAimTest, RocketsAlternatePodsAndFlyAtAHeldLock) {
    player->rockets = 3;
    Enemy* enemy = StandingEnemy(0.0f, 100.0f, 30.0f, 200);
    stage->AddObject(enemy);
    AimAt(0.0f, 100.0f);
    input.mouseButtons[MouseRight] = KeyPressed | KeyHeld;
    // These pointers are borrowed: each mover belongs to its rocket, so they hold only while the
    // rockets stay on the stage.
    std::vector<HomingMover*> movers;
    for (int i = 0; i < 2; ++i) {
        stage->UpdateAim(0.01);
        stage->FireWeapons(0.01, &input);
        // The player is already in this list, so the first rocket makes it 2. The newest rocket is
        // at the head, where the next line picks it up.
        ASSERT_EQ(CountList(ObjectList::PlayerSide), 2 + i);
        auto* rocket = static_cast<Enemy*>(stage->lists[ObjectList::PlayerSide]);
        EXPECT_EQ(rocket->GetGroup(), ObjectGroup::Enemy);
        EXPECT_EQ(rocket->hp, 1);
        movers.push_back(dynamic_cast<HomingMover*>(rocket->mover.get()));
        ASSERT_NE(movers.back(), nullptr);
    }
    EXPECT_EQ(movers[0]->target, nullptr) << "fired on the lock's first frame: to the aim point";
    EXPECT_NEAR(movers[0]->pointZ, 100.0f, 0.05f);
    EXPECT_FLOAT_EQ(movers[0]->x, player->x - 20.0f) << "pod 0 first";
    // The second UpdateAim raises the hold time above 0, and that makes this rocket home in on the
    // enemy rather than fly to a point.
    EXPECT_EQ(movers[1]->target, enemy) << "a lock held over two frames";
    EXPECT_FLOAT_EQ(movers[1]->x, player->x + 20.0f) << "then pod 1";
    EXPECT_EQ(player->rockets, 1);
    EXPECT_EQ(player->rocketsFired, 2);
    EXPECT_EQ(stage->missilesFired, 2);
    EXPECT_EQ(Sounds(StageSound::Rocket), 2);
}

// Without stock, a rocket needs a running free-rockets timer whose icon is visible. The icon
// follows the sign of sin(25 * time) only near the end: at 8.0 the sine of 200 is negative too,
// yet the rocket fires.
TEST_F(StageAimTest, RocketsNeedStockOrAShownFreeRocketsPowerUp) {
    struct Case {
        std::int32_t rockets;
        float freeRockets;
        bool fires;
    } cases[] = {
        {0, -1.0f, false}, {1, -1.0f, true},
        {0, 8.0f, true},   {0, 1.0f, false},  // sin(25) < 0: the blinking icon is hidden in this frame
        {0, 0.05f, true},                     // sin(1.25) > 0: shown
    };
    input.mouseButtons[MouseRight] = KeyPressed;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rockets << " " << c.freeRockets);
        player->rockets = c.rockets;
        player->powerUpTimers[PowerUpTimer::FreeRockets] = c.freeRockets;
        const int before = stage->missilesFired;
        stage->FireWeapons(0.0, &input);
        EXPECT_EQ(stage->missilesFired - before, c.fires ? 1 : 0);
        if (c.fires && c.freeRockets > 0.0f) EXPECT_EQ(player->rockets, c.rockets) << "free rockets cost none";
    }
    // Held without pressed is what a frame after the press looks like; with five rockets in stock,
    // only the missing press can stop the shot.
    input.mouseButtons[MouseRight] = KeyHeld;
    player->rockets = 5;
    const int before = stage->missilesFired;
    stage->FireWeapons(0.0, &input);
    EXPECT_EQ(stage->missilesFired, before) << "a held button fires only when it went down";
}

}  // namespace
}  // namespace stagetest
