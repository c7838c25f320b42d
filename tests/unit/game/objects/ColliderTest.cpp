/*
 * Checks how an enemy answers hit tests through its collider, and when a hit is reported to the
 * stage. A test puts an enemy on the fixture's stage, draws it so that it is active and its tags
 * are placed, then asks TestPoint or TestPolygon. Reports gather in the fixture's collisions as
 * pairs, the other object first and the enemy second, so a test can tell a hit from a reported
 * hit.
 */
#include "projects/game/objects/Collider.h"

#include "projects/game/enemies/SimpleMovers.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

class ColliderTest : public StageFixture {
protected:
    // An active enemy at (x, z) with the given collider and a test visual of half-side 10.
    Enemy* MakeEnemy(Collider* collider, float x = 0.0f, float z = 0.0f) {
        auto* enemy = new Enemy(new StraightMover(x, z, 0, 0), new TestVisual(10.0f), nullptr, collider, 5,
                                ObjectList::Enemies, 0);
        stage->AddObject(enemy);
        enemy->Draw();  // switches it on and places its tags
        return enemy;
    }
    FakePlayer shooter{0.0f, 0.0f};
};

TEST_F(ColliderTest, BareColliderNeverHitsNorReports) {
    Enemy* enemy = MakeEnemy(new Collider);
    Polygon shape(5);
    EXPECT_FALSE(enemy->TestPoint(0, 0, 1, &shooter));
    EXPECT_FALSE(enemy->TestPolygon(&shape, &shooter));
    EXPECT_TRUE(collisions.empty());
}

// The distance must be below the radius: (110, 50) is exactly 10 away and misses, while (105, 55)
// is about 7.1 away and hits. A null other object still gets the true answer but leaves no report.
TEST_F(ColliderTest, CircleHitsStrictlyInsideItsRadiusAndReportsOnlyWithAnOther) {
    Enemy* enemy = MakeEnemy(new CircleCollider(10.0f), 100.0f, 50.0f);
    EXPECT_FALSE(enemy->TestPoint(110.0f, 50.0f, 1, &shooter));  // exactly on the radius
    EXPECT_TRUE(collisions.empty());
    EXPECT_TRUE(enemy->TestPoint(109.9f, 50.0f, 1, nullptr));  // a pure query
    EXPECT_TRUE(collisions.empty());
    EXPECT_TRUE(enemy->TestPoint(105.0f, 55.0f, 1, &shooter));
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_EQ(collisions[0].first, &shooter);
    EXPECT_EQ(collisions[0].second, enemy);
}

TEST_F(ColliderTest, CirclePolygonTestAlwaysReports) {
    Enemy* enemy = MakeEnemy(new CircleCollider(10.0f));
    Polygon near(5), far(5);
    // A closed bar, its fifth point repeating the first. Its near side lies 5 from the circle's
    // centre, within the radius of 10; the copy shifted by 10 starts at 15 and misses.
    const float nearPoints[5][2] = {{5, -2}, {30, -2}, {30, 2}, {5, 2}, {5, -2}};
    for (int i = 0; i < 5; ++i) {
        near.SetPoint(i, nearPoints[i][0], nearPoints[i][1]);
        far.SetPoint(i, nearPoints[i][0] + 10.0f, nearPoints[i][1]);
    }
    EXPECT_FALSE(enemy->TestPolygon(&far, &shooter));
    EXPECT_TRUE(enemy->TestPolygon(&near, &shooter));
    EXPECT_EQ(collisions.size(), 1u);
}

TEST_F(ColliderTest, PolygonColliderFollowsTheVisualsTags) {
    auto* collider = new PolygonCollider(1, 4);
    Enemy* enemy = MakeEnemy(collider, 40.0f, -20.0f);
    // The drawing rebuilt the outline as the square of tags 1 to 4, closed by tag 1 again.
    ASSERT_EQ(collider->polygon->count, 5);
    // The visual's half-side of 10 around x = 40 gives 30 to 50.
    EXPECT_EQ(collider->polygon->minX, 30.0f);
    EXPECT_EQ(collider->polygon->maxX, 50.0f);
    EXPECT_EQ(collider->polygon->points[4].x, collider->polygon->points[0].x);
    EXPECT_EQ(collider->polygon->points[4].z, collider->polygon->points[0].z);
    EXPECT_TRUE(enemy->TestPoint(45.0f, -15.0f, 1, &shooter));
    EXPECT_FALSE(enemy->TestPoint(0.0f, 0.0f, 1, &shooter));
    // Moved and drawn again: the old box does not linger.
    static_cast<StraightMover*>(enemy->mover.get())->x = -100.0f;
    enemy->Draw();
    // -100 + 10 = -90. SetPoint can widen the box but not shrink it, so without a reset before the
    // rebuild maxX would still be 50.
    EXPECT_EQ(collider->polygon->maxX, -90.0f);
    EXPECT_FALSE(enemy->TestPoint(45.0f, -15.0f, 1, &shooter));
    // The one report is from the hit at (45, -15) before the move; the misses added none.
    EXPECT_EQ(collisions.size(), 1u);
}

TEST_F(ColliderTest, InactiveEnemyCannotBeHit) {
    // Built by hand because MakeEnemy draws at once, and this test needs the state before the
    // first drawing.
    auto* enemy = new Enemy(new StraightMover(0, 0, 0, 0), new TestVisual, nullptr, new CircleCollider(10.0f), 5,
                            ObjectList::Enemies, 0);
    stage->AddObject(enemy);
    EXPECT_FALSE(enemy->TestPoint(0, 0, 1, &shooter));
    enemy->Draw();
    EXPECT_TRUE(enemy->TestPoint(0, 0, 1, &shooter));
}

}  // namespace
