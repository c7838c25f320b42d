/*
 * Puts bullets on a fixture stage by hand and steps one object list at a time, so each test
 * controls exactly when shots move, hit and vanish. Hits arrive in the fixture's collisions as
 * pairs, with the tester first and the object hit second. A bullet that is finished leaves its
 * list during UpdateList, which is why the tests count the list after an update.
 */
#include "projects/game/visuals/Bullet.h"

#include "engine/model/ParticleSystem.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Polygon.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

class BulletTest : public StageFixture {
protected:
    // The Draw call matters: an enemy is switched on by being drawn, and the shots would pass over
    // one that is still off.
    Enemy* MakeTarget(float x, float z) {
        auto* enemy = new Enemy(new StraightMover(x, z, 0, 0), new TestVisual, nullptr, new CircleCollider(10.0f), 5,
                                ObjectList::Enemies, 0);
        stage->AddObject(enemy);
        enemy->Draw();
        return enemy;
    }
};

TEST_F(BulletTest, ListAndGroupByKindAndItsMessages) {
    Bullet player(2, 1, 2, 0, 1, 500, 2), enemy(10, 3, 4, 0, -1, 200, 7), odd(5, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(player.GetListIndex(), ObjectList::PlayerShots);
    EXPECT_EQ(odd.GetListIndex(), ObjectList::PlayerShots);
    EXPECT_EQ(enemy.GetListIndex(), ObjectList::EnemyShots);
    EXPECT_EQ(enemy.GetGroup(), ObjectGroup::Shot);
    EXPECT_EQ(enemy.OnMessage(GameMessage::GetDamage, 0, nullptr), 7);
    float p[3] = {0, 0, 0};
    EXPECT_EQ(enemy.OnMessage(GameMessage::GetPosition3D, 0, p), 0);
    EXPECT_EQ(p[0], 3.0f);
    EXPECT_EQ(p[1], 12.5f);
    EXPECT_EQ(p[2], 4.0f);
    EXPECT_EQ(enemy.OnMessage(GameMessage::Damage, 5, nullptr), 0);
}

TEST_F(BulletTest, FliesUntilItPassesTheBorder) {
    auto* edge = new Bullet(10, 440.0f, 0.0f, 1.0f, 0.0f, 100.0f, 1);
    stage->AddObject(edge);
    // 440 + 100 * 0.1 lands on 450 exactly, and the border itself still counts as inside.
    stage->UpdateList(0.1, nullptr, ObjectList::EnemyShots);  // exactly 450: stays
    ASSERT_EQ(CountList(ObjectList::EnemyShots), 1);
    EXPECT_EQ(edge->x, 450.0f);
    edge->x = 449.99f;
    stage->UpdateList(0.0002, nullptr, ObjectList::EnemyShots);  // 450.01: gone
    EXPECT_EQ(CountList(ObjectList::EnemyShots), 0);
}

TEST_F(BulletTest, PlayerShotHitsEveryEnemyUnderItBeforeMoving) {
    Enemy* first = MakeTarget(0, 0);
    Enemy* second = MakeTarget(5, 0);
    MakeTarget(100, 0);
    // The shot at x = 2 is 2 and 3 units from the first two centres, inside their radius of 10.
    // Moving first would carry it 100 units up, past both.
    stage->AddObject(new Bullet(1, 2, 0, 0, 1, 1000, 1));
    stage->UpdateList(0.1, nullptr, ObjectList::PlayerShots);
    ASSERT_EQ(collisions.size(), 2u);
    EXPECT_TRUE((collisions[0].second == first && collisions[1].second == second) ||
                (collisions[0].second == second && collisions[1].second == first));
    EXPECT_EQ(CountList(ObjectList::PlayerShots), 0);
}

TEST_F(BulletTest, EnemyShotCaughtByThePlayerPolygonIsReportedOnceAndGone) {
    FakePlayer player(0, 0);
    auto* shot = new Bullet(12, 0, 0, 0, -1, 100, 3);
    stage->AddObject(shot);
    Polygon outline(5);
    const float corners[5][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    for (int i = 0; i < 5; ++i) outline.SetPoint(i, corners[i][0], corners[i][1]);
    EXPECT_TRUE(stage->TestPolygonList(ObjectList::EnemyShots, &outline, &player));
    EXPECT_EQ(shot->dead, 1);
    // The polygon test only marks the shot dead; this update unlinks it and must not report the
    // hit again.
    stage->UpdateList(0.01, nullptr, ObjectList::EnemyShots);
    EXPECT_EQ(CountList(ObjectList::EnemyShots), 0);
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].first, &player);
}

}  // namespace
