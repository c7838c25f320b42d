// The hit grid's candidates: every object whose exact test hits a point or shape must be among
// them, in list order, however close the test comes to the edge of its shape.
#include <algorithm>
#include <cmath>
#include <vector>

#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/HitGrid.h"
#include "projects/game/objects/Polygon.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

class SquareCollider : public Collider {};  // a kind the grid does not know

Enemy* MakeEnemy(float x, float z, Collider* collider, bool active = true) {
    auto* enemy =
        new Enemy(new FixedMover(x, 0.0f, z), new TestVisual(8.0f), nullptr, collider, 5, ObjectList::Enemies, 0);
    enemy->Draw();
    enemy->active = active ? 1 : 0;
    return enemy;
}

TEST(HitGridTest, ExtentOfEachKindOfObject) {
    Stage stage(0, 0);
    struct Case {
        const char* name;
        GameObject* object;
        HitExtent extent;
    };
    std::unique_ptr<GameObject> owned[] = {
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new CircleCollider(5.0f))),
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new CircleCollider(-5.0f))),
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new PolygonCollider(1, 4))),
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new PolygonCollider(1, 0))),  // never rebuilt
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new Collider)),
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, nullptr)),
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new CircleCollider(5.0f), false)),
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new SquareCollider)),
        std::unique_ptr<GameObject>(MakeEnemy(NAN, 20.0f, new CircleCollider(5.0f))),
        std::unique_ptr<GameObject>(MakeEnemy(10.0f, 20.0f, new CircleCollider(INFINITY))),
        std::unique_ptr<GameObject>(new FakePlayer(0.0f, 0.0f)),
    };
    const Case cases[] = {
        {"circle", owned[0].get(), HitExtent::Box},
        {"circle of negative radius", owned[1].get(), HitExtent::Box},
        {"polygon", owned[2].get(), HitExtent::Box},
        {"polygon with an inverted box", owned[3].get(), HitExtent::Unbounded},
        {"bare collider", owned[4].get(), HitExtent::None},
        {"no collider", owned[5].get(), HitExtent::None},
        {"inactive", owned[6].get(), HitExtent::None},
        {"unknown collider", owned[7].get(), HitExtent::Unbounded},
        {"circle at a position not a number", owned[8].get(), HitExtent::Unbounded},
        {"circle of infinite radius", owned[9].get(), HitExtent::Unbounded},
        {"object that is no Enemy", owned[10].get(), HitExtent::Unbounded},
    };
    for (const Case& c : cases) {
        HitBox box;
        EXPECT_EQ(ObjectHitExtent(c.object, &box), c.extent) << c.name;
    }
    HitBox box;
    ObjectHitExtent(owned[1].get(), &box);
    EXPECT_LE(box.minX, 5.0f);
    EXPECT_GE(box.maxZ, 25.0f);
    ObjectHitExtent(owned[2].get(), &box);  // the outline's own box: half-side 8 around (10, 20)
    EXPECT_EQ(box.minX, 2.0f);
    EXPECT_EQ(box.maxX, 18.0f);
    EXPECT_EQ(box.minZ, 12.0f);
    EXPECT_EQ(box.maxZ, 28.0f);
}

// Circles far out and of every size, probed at the floats next to their rim along both axes and
// the diagonals, also outside the field where the grid clamps: each exact hit is a candidate.
TEST(HitGridTest, PointCandidatesHoldEveryExactHitAtTheRim) {
    Stage stage(0, 0);
    const float centres[][2] = {{0.0f, 0.0f}, {599.9f, -549.9f}, {-1234.5f, 987.25f}, {31.99f, 32.01f}};
    const float radii[] = {0.001f, 0.37f, 15.0f, 63.99f, 400.0f};
    for (const auto& c : centres) {
        for (float r : radii) stage.AppendObject(MakeEnemy(c[0], c[1], new CircleCollider(r)));
    }
    HitGrid grid;
    grid.Build(stage.lists[ObjectList::Enemies]);
    int probes = 0, hits = 0;
    std::vector<std::int32_t> candidates;
    for (const auto& c : centres) {
        for (float r : radii) {
            for (int direction = 0; direction < 8; ++direction) {
                const float angle = static_cast<float>(direction) * 0.78539816f;
                const float along = r * std::cos(angle);
                const float across = r * std::sin(angle);
                for (float scale : {0.9999f, 1.0f, 1.0001f}) {
                    float x = c[0] + along * scale;
                    float z = c[1] + across * scale;
                    for (int step = -3; step <= 3; ++step) {
                        const float px = step < 0 ? std::nextafter(x, -INFINITY) : std::nextafter(x, INFINITY);
                        x = px;
                        ++probes;
                        candidates.clear();
                        grid.PointCandidates(x, z, candidates);
                        ASSERT_TRUE(std::is_sorted(candidates.begin(), candidates.end()));
                        std::int32_t slot = 0;
                        for (GameObject* o = stage.lists[ObjectList::Enemies]; o; o = o->next, ++slot) {
                            if (!o->TestPoint(x, z, 1, nullptr)) continue;
                            ++hits;
                            EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), slot))
                                << "slot " << slot << " at (" << x << ", " << z << ")";
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(hits, probes / 4);  // the probes really straddle the rims
}

// The filing itself, across one and several cells, on cell edges and past the field: a point's
// candidates are exactly the filed objects whose box holds it, each once and in list order, with
// nothing left over from a neighbouring cell's filing.
TEST(HitGridTest, PointCandidatesAreExactlyTheBoxesThatHoldThePoint) {
    Stage stage(0, 0);
    const float radii[] = {1.0f, 9.0f, 15.99f, 16.0f, 31.0f, 70.0f};
    std::vector<HitBox> boxes;
    for (int i = 0; i < 240; ++i) {
        // Centres on a lattice whose step is not a multiple of the cell size, some on cell edges.
        const float x = -640.0f + static_cast<float>(i % 20) * 67.0f + (i % 7 == 0 ? 0.0f : 0.5f);
        const float z = -590.0f + static_cast<float>(i / 20) * 101.0f;
        stage.AppendObject(MakeEnemy(x, z, new CircleCollider(radii[i % 6])));
        HitBox box;
        ASSERT_EQ(ObjectHitExtent(stage.GetObjectAt(ObjectList::Enemies, i), &box), HitExtent::Box);
        boxes.push_back(box);
    }
    HitGrid grid;
    grid.Build(stage.lists[ObjectList::Enemies]);
    std::vector<std::int32_t> candidates;
    int nonEmpty = 0;
    for (float x = -700.0f; x <= 700.0f; x += 8.0f) {
        for (float z = -650.0f; z <= 650.0f; z += 8.0f) {
            candidates.clear();
            grid.PointCandidates(x, z, candidates);
            std::vector<std::int32_t> expected;
            for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(boxes.size()); ++slot) {
                const HitBox& b = boxes[slot];
                if (x >= b.minX && x <= b.maxX && z >= b.minZ && z <= b.maxZ) expected.push_back(slot);
            }
            ASSERT_EQ(candidates, expected) << "at (" << x << ", " << z << ")";
            if (!expected.empty()) ++nonEmpty;
        }
    }
    EXPECT_GT(nonEmpty, 1000);  // the probes do land in boxes
}

TEST(HitGridTest, RefreshFollowsAnObjectIntoOtherCellsAndOutOfTheOldOnes) {
    Stage stage(0, 0);
    Enemy* mover = MakeEnemy(-300.0f, -300.0f, new CircleCollider(10.0f));
    Enemy* other = MakeEnemy(300.0f, 300.0f, new CircleCollider(10.0f));
    stage.AppendObject(mover);
    stage.AppendObject(other);
    HitGrid grid;
    grid.Build(stage.lists[ObjectList::Enemies]);
    ASSERT_TRUE(grid.Holds(mover));
    float push[2] = {600.0f, 600.0f};
    mover->mover->OnMessage(GameMessage::Push, 0, push);
    grid.Refresh(grid.SlotOf(mover));
    std::vector<std::int32_t> candidates;
    grid.PointCandidates(301.0f, 301.0f, candidates);
    EXPECT_EQ(candidates, (std::vector<std::int32_t>{0, 1}));
    candidates.clear();
    grid.PointCandidates(-300.0f, -300.0f, candidates);
    EXPECT_TRUE(candidates.empty());
    mover->active = 0;
    grid.Refresh(grid.SlotOf(mover));
    candidates.clear();
    grid.PointCandidates(301.0f, 301.0f, candidates);
    EXPECT_EQ(candidates, (std::vector<std::int32_t>{1}));
}

}  // namespace
