/*
 * Checks an enemy's life inside a stage: its answers to messages, damage and death, weapon volleys
 * and a rocket's strike. Enemies are added to the stage's lists and stepped through UpdateList,
 * and their bullets are read back from the enemy shots list. Drawing matters as much as updating,
 * because an enemy neither fires nor can be hit until it has been drawn once. That is why the
 * firing tests call Draw before their first frame.
 */
#include "projects/game/enemies/Enemy.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "projects/game/enemies/HomingMover.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/visuals/Bullet.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

class EnemyTest : public StageFixture {
protected:
    // The visual of the enemy made last; each MakeEnemy call overwrites it. It must not be used
    // once that enemy has been deleted.
    TestVisual* visual = nullptr;

    // The enemy is handed to the stage, which deletes it when it is finished, so tests must not
    // delete it themselves. It has no controller.
    Enemy* MakeEnemy(int weapons, float x = 0.0f, float z = 100.0f, int hp = 5) {
        visual = new TestVisual(10.0f);
        auto* enemy = new Enemy(new StraightMover(x, z, 0, 0), visual, nullptr, new CircleCollider(10.0f), hp,
                                ObjectList::Enemies, weapons);
        stage->AddObject(enemy);
        return enemy;
    }

    // Lists the bullets newest first, in list order. The cast relies on the enemy shots list
    // holding nothing but bullets in these tests.
    std::vector<Bullet*> EnemyShots() {
        std::vector<Bullet*> shots;
        for (GameObject* o = stage->lists[ObjectList::EnemyShots]; o; o = o->next) {
            shots.push_back(static_cast<Bullet*>(o));
        }
        return shots;
    }

    // One frame of the enemies list followed by its drawing, as the stage runs them.
    void Frame(double dt) {
        // Updating comes first, so an enemy first drawn in this frame can fire in the next one at
        // the earliest.
        stage->UpdateList(dt, nullptr, ObjectList::Enemies);
        stage->DrawList(ObjectList::Enemies);
    }

    int ShootSounds() const { return stage->soundRequests[StageSound::EnemyShoot]; }
};

TEST_F(EnemyTest, ConstructionSetsHitPointsScoreAndInactivity) {
    Enemy* enemy = MakeEnemy(2, 0, 0, 7);
    EXPECT_EQ(enemy->OnMessage(GameMessage::GetHp, 0, nullptr), 7);
    EXPECT_EQ(enemy->OnMessage(GameMessage::GetMaxHp, 0, nullptr), 7);
    // Seven hit points give a score value of 14, twice as much.
    EXPECT_EQ(enemy->OnMessage(GameMessage::GetScoreValue, 0, nullptr), 14);
    EXPECT_EQ(enemy->active, 0);
    EXPECT_EQ(enemy->weaponsEnabled, 1);
    EXPECT_EQ(enemy->weapons.size(), 2u);
    EXPECT_EQ(enemy->GetGroup(), ObjectGroup::Enemy);
    EXPECT_EQ(enemy->GetListIndex(), ObjectList::Enemies);
    for (std::int32_t message : {2, 4, 20, 21, 99}) EXPECT_EQ(enemy->OnMessage(message, 3, nullptr), 0);
}

TEST_F(EnemyTest, PositionMessagesAndCollectReachTheComponents) {
    Enemy* enemy = MakeEnemy(0, 12.0f, -34.0f);
    float p2[2] = {0, 0};
    // Starting from 9 proves that y is really written; a zeroed array would pass even if it were
    // left alone.
    float p3[3] = {9, 9, 9};
    enemy->OnMessage(GameMessage::GetPosition2D, 0, p2);
    enemy->OnMessage(GameMessage::GetPosition3D, 0, p3);
    EXPECT_EQ(p2[0], 12.0f);
    EXPECT_EQ(p2[1], -34.0f);
    EXPECT_EQ(p3[0], 12.0f);
    EXPECT_EQ(p3[1], 0.0f);
    EXPECT_EQ(p3[2], -34.0f);
    enemy->OnMessage(GameMessage::Collect, 0, nullptr);
    EXPECT_EQ(visual->record->collects, 1);
    enemy->OnMessage(GameMessage::SetActive, 1, nullptr);
    EXPECT_EQ(enemy->active, 1);
    enemy->OnMessage(GameMessage::SetActive, 0, nullptr);
    EXPECT_EQ(enemy->active, 0);
}

// Damage returns 1 only for the hit that brings the hit points to 0: 5 - 2 = 3 returns 0, then 3 -
// 3 = 0 returns 1. A further hit returns 0 again, so a caller counting kills by this result counts
// the enemy once.
TEST_F(EnemyTest, KillIsReportedOnceAndALaterHitChangesNothing) {
    Enemy* enemy = MakeEnemy(0, 0, 0, 5);
    auto* mover = static_cast<StraightMover*>(enemy->mover.get());
    EXPECT_EQ(enemy->OnMessage(GameMessage::Damage, 2, nullptr), 0);
    EXPECT_EQ(enemy->hp, 3);
    EXPECT_EQ(enemy->OnMessage(GameMessage::Damage, 3, nullptr), 1);
    EXPECT_EQ(enemy->hp, 0);
    EXPECT_EQ(visual->record->hits, 2);
    const float x = mover->x, z = mover->z;
    EXPECT_FALSE(x == 0.0f && z == 0.0f) << "a hit pushes the enemy";
    // The bound covers the sideways push of both hits together.
    EXPECT_LE(std::fabs(x), 3.0f);
    EXPECT_EQ(enemy->OnMessage(GameMessage::Damage, 5, nullptr), 0);
    EXPECT_EQ(enemy->hp, 0);
    EXPECT_EQ(visual->record->hits, 2);
    EXPECT_EQ(mover->x, x);
    EXPECT_EQ(mover->z, z);
}

TEST_F(EnemyTest, VolleysComeAfterTheIntervalHasPassedAndTheTimerRestartsFromZero) {
    Enemy* enemy = MakeEnemy(1);
    // The arguments are weapon index, mount tag, bullet kind, interval in seconds, speed, aim
    // mode, first angle, angle step, shots per volley, damage and starting timer.
    enemy->SetWeapon(0, 0, 10, 1.0f, 200.0f, AimMode::AlongMount, 0, 0, 1, 3, 0.0f);
    enemy->Draw();
    std::vector<int> volleyFrames;
    for (int frame = 1; frame <= 8; ++frame) {
        const size_t before = EnemyShots().size();
        Frame(0.3);
        // Frame 8 tells a restart from a carried remainder: keeping the 0.2 s left over at frame 4
        // would reach 1.1 s, and so fire, at frame 7.
        if (EnemyShots().size() > before) volleyFrames.push_back(frame);
    }
    // 0.3 s frames: 1.2 s (frame 4) and 2.4 s (frame 8); 0.9 s and 1.0 s do not pass 1.0.
    EXPECT_EQ(volleyFrames, (std::vector<int>{4, 8}));
    EXPECT_EQ(ShootSounds(), 2);
}

TEST_F(EnemyTest, NeverDrawnEnemyNeitherFiresNorCanBeHit) {
    Enemy* enemy = MakeEnemy(1);
    enemy->SetWeapon(0, 0, 10, 0.1f, 200.0f, AimMode::AlongMount, 0, 0, 3, 3, 0.0f);
    // Three seconds pass with an interval of 0.1 s, so only the missing draw can be holding the
    // weapon back.
    for (int i = 0; i < 10; ++i) stage->UpdateList(0.3, nullptr, ObjectList::Enemies);
    EXPECT_TRUE(EnemyShots().empty());
    EXPECT_EQ(ShootSounds(), 0);
    FakePlayer shooter(0, 100);
    EXPECT_FALSE(stage->TestPointList(ObjectList::Enemies, 0, 100, 1, &shooter));
    enemy->Draw();
    // One update fires at most one volley: 0.3 s spans several intervals of 0.1 s, yet just the
    // three bullets of a single volley appear.
    stage->UpdateList(0.3, nullptr, ObjectList::Enemies);
    EXPECT_EQ(EnemyShots().size(), 3u);
    EXPECT_TRUE(stage->TestPointList(ObjectList::Enemies, 0, 100, 1, &shooter));
}

TEST_F(EnemyTest, TwoWeaponsFiringInOneFramePlayOneShootSound) {
    Enemy* enemy = MakeEnemy(3);
    enemy->SetWeapon(0, 0, 10, 0.5f, 200.0f, AimMode::AlongMount, 0, 0, 2, 3, 0.0f);
    enemy->SetWeapon(1, 1, 11, 0.5f, 200.0f, AimMode::AlongMount, 0, 0, 1, 3, 0.0f);
    enemy->SetWeapon(2, 2, 12, 0.5f, 200.0f, AimMode::AlongMount, 0, 0, 0, 3, 0.0f);  // no shots
    enemy->Draw();
    Frame(0.6);
    EXPECT_EQ(EnemyShots().size(), 3u);
    // The volleys give 2 + 1 + 0 bullets, but the sound is requested once for the enemy's frame
    // and not once for each weapon.
    EXPECT_EQ(ShootSounds(), 1);
    EXPECT_EQ(enemy->weapons[2].timer, 0.0f) << "a weapon without shots still restarts its interval";
}

TEST_F(EnemyTest, WeaponWithoutShotsOrTagPlaysNoSound) {
    Enemy* enemy = MakeEnemy(1);
    enemy->SetWeapon(0, 0, 10, 0.5f, 200.0f, AimMode::AlongMount, 0, 0, 0, 3, 0.0f);
    enemy->Draw();
    Frame(0.6);
    // Without tags the visual offers no mount to fire from, so even four shots a volley produce
    // neither bullets nor sound. The timer restarts all the same.
    visual->hasTags = false;
    enemy->SetWeapon(0, 0, 10, 0.5f, 200.0f, AimMode::AlongMount, 0, 0, 4, 3, 0.0f);
    Frame(0.6);
    EXPECT_EQ(enemy->weapons[0].timer, 0.0f);
    EXPECT_TRUE(EnemyShots().empty());
    EXPECT_EQ(ShootSounds(), 0);
}

TEST_F(EnemyTest, NegativeInitialTimerDelaysTheFirstVolley) {
    Enemy* enemy = MakeEnemy(1);
    enemy->SetWeapon(0, 0, 10, 1.0f, 200.0f, AimMode::AlongMount, 0, 0, 1, 3, -1.0f);
    enemy->Draw();
    // The timer goes from -1.0 to 0.5, short of the 1.0 s interval; the next frame brings it to
    // 1.1 and fires.
    Frame(1.5);
    EXPECT_TRUE(EnemyShots().empty());
    Frame(0.6);
    EXPECT_EQ(EnemyShots().size(), 1u);
}

TEST_F(EnemyTest, RingStartsAlongTheMountAndKeepsTheAxisLength) {
    Enemy* enemy = MakeEnemy(1);
    const int n = 5;
    // Five steps of 72 degrees close the circle, so the bullets are spread evenly.
    const float step = 2.0f * std::numbers::pi_v<float> / n;
    enemy->SetWeapon(0, 3, 14, 0.5f, 150.0f, AimMode::AlongMount, 0.0f, step, n, 4, 0.0f);
    enemy->Draw();
    visual->tags[3].axisZ = D3DXVECTOR3(0.0f, 0.0f, -2.0f);  // a scaled model: axis of length 2
    Frame(0.6);
    std::vector<Bullet*> shots = EnemyShots();
    ASSERT_EQ(shots.size(), 5u);
    // Added at the head, so the first bullet of the volley is the last in the list.
    Bullet* first = shots.back();
    EXPECT_EQ(first->dirX, 0.0f);
    // An angle of zero leaves the mount's axis as it is, including its length of 2, since it is
    // not normalised when firing along the mount.
    EXPECT_EQ(first->dirZ, -2.0f);
    EXPECT_EQ(first->x, visual->tags[3].origin.x);
    EXPECT_EQ(first->z, visual->tags[3].origin.z);
    EXPECT_EQ(first->kind, 14);
    EXPECT_EQ(first->speed, 150.0f);
    EXPECT_EQ(first->OnMessage(GameMessage::GetDamage, 0, nullptr), 4);
    for (const Bullet* b : shots) {
        EXPECT_NEAR(std::hypot(b->dirX, b->dirZ), 2.0f, 1e-5f) << "the speed scales with the axis length";
    }
    // The second bullet is turned by one step: (dx cos a - dz sin a, dx sin a + dz cos a).
    const Bullet* second = shots[shots.size() - 2];
    // With dx = 0 and dz = -2 this comes to (2 sin 72°, -2 cos 72°), about (1.902, -0.618).
    EXPECT_NEAR(second->dirX, 2.0f * std::sin(step), 1e-5f);
    EXPECT_NEAR(second->dirZ, -2.0f * std::cos(step), 1e-5f);
}

TEST_F(EnemyTest, AimedVolleyHeadsForThePlayerNormalised) {
    FakePlayer player(30.0f, 140.0f);
    stage->player = &player;
    Enemy* enemy = MakeEnemy(1, 0, 100);
    enemy->SetWeapon(0, 0, 10, 0.5f, 200.0f, AimMode::AtPlayer, 0, 0, 1, 3, 0.0f);
    enemy->Draw();
    Frame(0.6);
    ASSERT_EQ(EnemyShots().size(), 1u);
    // The player is (30, 40) away from the enemy at (0, 100), a distance of 50, which gives (0.6,
    // 0.8).
    EXPECT_NEAR(EnemyShots()[0]->dirX, 0.6f, 1e-6f);
    EXPECT_NEAR(EnemyShots()[0]->dirZ, 0.8f, 1e-6f);
    // The player is local to this test and is destroyed before the fixture's stage, so the stage
    // must not keep pointing to it.
    stage->player = nullptr;
}

TEST_F(EnemyTest, AimingFromThePlayersOwnPositionGivesAFiniteDirection) {
    // Player and enemy coincide, so the distance is 0 and plain normalising would divide by it.
    // The test asks only for a finite direction of length 1, not for a particular one.
    FakePlayer player(0.0f, 100.0f);
    stage->player = &player;
    Enemy* enemy = MakeEnemy(1, 0, 100);
    enemy->SetWeapon(0, 0, 10, 0.5f, 200.0f, AimMode::AtPlayer, 0.3f, 0, 1, 3, 0.0f);
    enemy->Draw();
    Frame(0.6);
    ASSERT_EQ(EnemyShots().size(), 1u);
    const Bullet* shot = EnemyShots()[0];
    EXPECT_TRUE(std::isfinite(shot->dirX) && std::isfinite(shot->dirZ));
    EXPECT_NEAR(std::hypot(shot->dirX, shot->dirZ), 1.0f, 1e-5f);
    stage->player = nullptr;
}

TEST_F(EnemyTest, RandomStartDrawsTheFirstAngleForEveryVolley) {
    Enemy* enemy = MakeEnemy(1);
    enemy->SetWeapon(0, 0, 10, 0.5f, 200.0f, AimMode::RandomStart, 0.0f, 0.1f, 1, 3, 0.0f);
    enemy->Draw();
    // Filled just before the volleys so that the same seed can replay their draws below. This
    // works only while each volley takes one random number and nothing else draws in between.
    FillRandomTables(77);
    Frame(0.6);
    Frame(0.6);
    FillRandomTables(77);
    std::vector<Bullet*> shots = EnemyShots();
    ASSERT_EQ(shots.size(), 2u);
    for (int i = 1; i >= 0; --i) {  // oldest bullet last in the list
        const float angle = RandomSigned() * 100.0f;
        // Turning the mount's axis (0, -1) by the angle gives (sin a, -cos a).
        EXPECT_NEAR(shots[i]->dirX, std::sin(angle), 1e-5f);
        EXPECT_NEAR(shots[i]->dirZ, -std::cos(angle), 1e-5f);
    }
}

TEST_F(EnemyTest, DyingEnemyStopsFiringAndIsDeletedWhenItsVisualEnds) {
    Enemy* enemy = MakeEnemy(1);
    enemy->SetWeapon(0, 0, 10, 0.5f, 200.0f, AimMode::AlongMount, 0, 0, 1, 3, 0.0f);
    visual->deathTime = 0.5f;
    // Taken now because the visual goes away with the enemy, while the death count is still read
    // afterwards.
    auto record = visual->record;
    enemy->Draw();
    enemy->OnMessage(GameMessage::Damage, 10, nullptr);
    Frame(0.3);  // the visual starts dying: inactive, weapons off
    EXPECT_EQ(record->deaths, 1);
    Frame(0.3);
    // The enemy stays in its list while its visual plays the death out, and leaves it only on the
    // third frame.
    EXPECT_EQ(CountList(ObjectList::Enemies), 1);
    Frame(0.3);
    EXPECT_EQ(CountList(ObjectList::Enemies), 0);
    // The timer would have passed 0.5 s on the second frame, so the empty list shows that dying
    // switched the weapon off.
    EXPECT_EQ(EnemyShots().size(), 0u);
}

TEST_F(EnemyTest, RocketStrikeDamagesThroughTheStageAndStopsTheRocket) {
    Enemy* target = MakeEnemy(0, 0, 100);
    // Drawn so that it can be hit; the rocket, which is 5 units from its centre, starts inside its
    // collision radius of 10.
    target->Draw();
    auto* rocketMover = new HomingMover(0.0f, 95.0f, target, 0, 0);
    auto* rocket =
        new Enemy(rocketMover, new TestVisual(2.0f, 0.2f), nullptr, new Collider, 1, ObjectList::PlayerSide, 0);
    stage->AddObject(rocket);
    rocket->Draw();
    // Only the player's side is updated, so the strike comes from the rocket's own step and not
    // from the target's.
    stage->UpdateList(0.01, nullptr, ObjectList::PlayerSide);
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].first, rocket);
    EXPECT_EQ(collisions[0].second, target);
    // The strike also uses up the rocket's single hit point, and its mover is frozen with no
    // velocity left.
    EXPECT_EQ(rocket->hp, 0);
    EXPECT_EQ(rocketMover->frozen, 1);
    EXPECT_EQ(rocketMover->vx, 0.0f);
    EXPECT_EQ(rocketMover->vz, 0.0f);
}

}  // namespace
