// The hit grid must not change what the list tests find: the same world is played twice from the
// same seeds, once with the grid and once walking the whole list, and both must report the same
// hits (tester, owner) in the same order. The hit rules of the test move, damage, switch off,
// add, append and remove enemies in the middle of the tests.
#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "engine/model/ParticleSystem.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/visuals/Bullet.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

// Drifts with a velocity that turns a little every frame; answers Push and Stop; counts how often
// its position is read (each plain-walk test of a circle reads it once).
class DriftMover : public Mover {
public:
    float x, z, vx, vz;
    long* reads;
    DriftMover(float x, float z, float vx, float vz, long* reads) : x(x), z(z), vx(vx), vz(vz), reads(reads) {}
    bool Update(double dt, Enemy*) override {
        vx += RandomSigned() * 20.0f;
        vz += RandomSigned() * 20.0f;
        x += vx * static_cast<float>(dt);
        z += vz * static_cast<float>(dt);
        return true;
    }
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override {
        ++*reads;
        *out = D3DXVECTOR3(x, 0.0f, z);
        return out;
    }
    std::int32_t OnMessage(std::int32_t message, std::int32_t, void* data) override {
        if (message == GameMessage::Push && data) {
            x += static_cast<float*>(data)[0];
            z += static_cast<float*>(data)[1];
        }
        if (message == GameMessage::Stop) vx = vz = 0.0f;
        return 0;
    }
};

// A collider kind the grid does not know: a square of half-side `half` around the owner.
class SquareCollider : public Collider {
public:
    float half;
    explicit SquareCollider(float half) : half(half) {}
    bool TestPoint(float x, float z, std::int32_t, GameObject* other, Enemy* self) override {
        D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
        self->mover->GetPosition(&p);
        if (std::fabs(x - p.x) >= half || std::fabs(z - p.z) >= half) return false;
        if (other) g_Stage->OnCollision(other, self);
        return true;
    }
};

// An object of the enemy list that is no Enemy: a vertical beam at x0 of half-width w that
// wanders sideways on its own update.
class Beam : public GameObject {
public:
    float x0, w;
    Beam(float x0, float w) : x0(x0), w(w) {}
    bool Update(double, const InputState*) override {
        x0 += RandomSigned() * 10.0f;
        return true;
    }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Beam; }
    bool TestPoint(float x, float, std::int32_t, GameObject* other) override {
        if (std::fabs(x - x0) >= w) return false;
        if (other) g_Stage->OnCollision(other, this);
        return true;
    }
};

// The player's side: each update tests an outline at a drifting place against the enemies and
// their shots, then a handful of rocket points against the enemies.
class Tester : public GameObject {
public:
    std::mt19937* random;
    Polygon outline{5};
    explicit Tester(std::mt19937* random) : random(random) {}
    bool Update(double, const InputState*) override {
        std::uniform_real_distribution<float> place(-500.0f, 500.0f);
        const float cx = place(*random);
        const float cz = place(*random);
        const float h = std::uniform_real_distribution<float>(5.0f, 60.0f)(*random);
        outline.ResetBox();
        const float corners[5][2] = {{-1, -1}, {1, -1}, {0.3f, 1}, {-1, 0.5f}, {-1, -1}};
        for (int i = 0; i < 5; ++i) outline.SetPoint(i, cx + corners[i][0] * h, cz + corners[i][1] * h);
        g_Stage->TestPolygonList(ObjectList::Enemies, &outline, this);
        g_Stage->TestPolygonList(ObjectList::EnemyShots, &outline, this);
        for (int i = 0; i < 4; ++i)
            g_Stage->TestPointList(ObjectList::Enemies, place(*random), place(*random), 1, this);
        return true;
    }
    bool Draw() override { return true; }
    std::uint8_t GetGroup() override { return ObjectGroup::Player; }
    std::int32_t GetListIndex() override { return ObjectList::PlayerSide; }
};

struct World {
    std::unique_ptr<Stage> stage;
    std::mt19937 random;
    std::map<GameObject*, int> ids;  // an address reused by a new object takes the new id
    int nextId = 0;
    int frame = 0;
    long positionReads = 0;
    std::vector<GameObject*> removed;  // unlinked by a hit rule, deleted after the frame
    std::vector<std::tuple<int, int, int, float, float>> hits;
    std::map<std::uint8_t, int> hitsByGroup;
    int circleHits = 0, polygonHits = 0, squareHits = 0;

    int Id(GameObject* object) {
        auto found = ids.find(object);
        return found == ids.end() ? -1 : found->second;
    }

    template <typename T>
    T* Named(T* object) {
        ids[object] = nextId++;
        return object;
    }

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    // One enemy of a random kind; every collider kind and several movers appear.
    GameObject* MakeEnemy() {
        const float x = Uniform(-450.0f, 450.0f);
        const float z = Uniform(-420.0f, 420.0f);
        const int kind = Pick(10);
        if (kind == 9) return Named(new Beam(x, Uniform(1.0f, 6.0f)));
        Mover* mover = nullptr;
        switch (Pick(4)) {
        case 0:
            mover = new FixedMover(x, 0.0f, z);
            break;
        case 1:
            mover = new SineMover(x, z, 0.0f, 60.0f, 2.0f, 0.0f);
            break;
        default:
            mover = new DriftMover(x, z, Uniform(-80.0f, 80.0f), Uniform(-80.0f, 80.0f), &positionReads);
            break;
        }
        Collider* collider = nullptr;
        if (kind <= 3) {
            collider = new CircleCollider(kind == 3 ? -Uniform(5.0f, 20.0f) : Uniform(3.0f, 30.0f));
        } else if (kind <= 5) {
            collider = new PolygonCollider(1, 4);
        } else if (kind == 6) {
            collider = new SquareCollider(Uniform(4.0f, 15.0f));
        } else if (kind == 7) {
            collider = new Collider;
        }  // kind 8: no collider
        auto* enemy = new Enemy(mover, new TestVisual(Uniform(4.0f, 25.0f)), nullptr, collider, 1 + Pick(6),
                                ObjectList::Enemies, 1);
        if (Pick(3) == 0) enemy->SetWeapon(0, 0, 10, 0.4f, 150.0f, AimMode::AtPlayer, 0.0f, 0.5f, 3, 1, 0.0f);
        if (Pick(4) != 0) enemy->Draw();  // the rest wait for the frame's drawing to switch on
        return Named(enemy);
    }

    GameObject* RandomEnemy() {
        int count = 0;
        for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) ++count;
        if (count == 0) return nullptr;
        GameObject* o = stage->lists[ObjectList::Enemies];
        for (int i = Pick(count); i > 0; --i) o = o->next;
        return o;
    }

    // The hit rules of the test, drawn from the world's own generator.
    void OnHit(GameObject* other, GameObject* self) {
        // Enemy shots are made by the weapons, without a name: they go by their position.
        const bool enemyShot = self->GetListIndex() == ObjectList::EnemyShots;
        float where[3] = {0.0f, 0.0f, 0.0f};
        if (enemyShot) self->OnMessage(GameMessage::GetPosition3D, 0, where);
        hits.emplace_back(frame, Id(other), enemyShot ? -1 : Id(self), where[0], where[2]);
        ++hitsByGroup[self->GetGroup()];
        Enemy* enemy = self->GetListIndex() == ObjectList::Enemies && self->GetGroup() == ObjectGroup::Enemy
                           ? dynamic_cast<Enemy*>(self)
                           : nullptr;
        if (enemy && enemy->collider) {
            if (dynamic_cast<CircleCollider*>(enemy->collider.get())) ++circleHits;
            if (dynamic_cast<PolygonCollider*>(enemy->collider.get())) ++polygonHits;
            if (dynamic_cast<SquareCollider*>(enemy->collider.get())) ++squareHits;
        }
        const int roll = Pick(100);
        if (enemy && roll < 55) {
            enemy->OnMessage(GameMessage::Damage, 1, nullptr);  // pushes it a little
        } else if (enemy && roll < 65) {
            float push[2] = {Uniform(-150.0f, 150.0f), Uniform(-150.0f, 150.0f)};  // onto later tests
            enemy->mover->OnMessage(GameMessage::Push, 0, push);
        } else if (enemy && roll < 68) {
            enemy->active = 0;
        } else if (roll < 72) {
            // A rule that shakes every enemy says so.
            for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) {
                float push[2] = {Uniform(-20.0f, 20.0f), Uniform(-20.0f, 20.0f)};
                if (Enemy* e = dynamic_cast<Enemy*>(o); e && e->mover) e->mover->OnMessage(GameMessage::Push, 0, push);
            }
            stage->InvalidateHitGrid();
        } else if (roll < 76) {
            stage->AddObject(MakeEnemy());
        } else if (roll < 80) {
            stage->AppendObject(MakeEnemy());
        } else if (roll < 84) {
            GameObject* victim = RandomEnemy();
            if (victim) {
                stage->RemoveObject(victim);
                removed.push_back(victim);
            }
        }
    }

    void TopUpShots(int count) {
        for (int i = 0; i < count; ++i) {
            float x = Uniform(-440.0f, 440.0f);
            float z = Uniform(-440.0f, 440.0f);
            // A third aimed right at an enemy's position, where the tests are closest to an edge.
            GameObject* target = Pick(3) == 0 ? RandomEnemy() : nullptr;
            float at[2];
            if (target && dynamic_cast<Enemy*>(target) && target->OnMessage(GameMessage::GetPosition2D, 0, at) == 0 &&
                static_cast<Enemy*>(target)->mover) {
                x = at[0] + Uniform(-35.0f, 35.0f);
                z = at[1] + Uniform(-35.0f, 35.0f);
            }
            stage->AddObject(Named(new Bullet(1, x, z, Uniform(-1.0f, 1.0f), 1.0f, 600.0f, 1)));
        }
    }

    void Frame() {
        // The shots' pass comes before or after the enemies' as the lists are ordered.
        static const std::int32_t orders[3][4] = {
            {ObjectList::PlayerSide, ObjectList::Enemies, ObjectList::PlayerShots, ObjectList::EnemyShots},
            {ObjectList::Enemies, ObjectList::PlayerShots, ObjectList::PlayerSide, ObjectList::EnemyShots},
            {ObjectList::PlayerShots, ObjectList::PlayerSide, ObjectList::Enemies, ObjectList::EnemyShots}};
        const int order = Pick(3);
        for (std::int32_t list : orders[order]) stage->UpdateList(1.0 / 64.0, nullptr, list);
        stage->DrawList(ObjectList::Enemies);
        for (GameObject* object : removed) delete object;
        removed.clear();
        for (int i = Pick(3); i > 0; --i) stage->AddObject(MakeEnemy());
        TopUpShots(40 + Pick(40));
        ++frame;
    }

    World(unsigned seed, bool grid) : random(seed) {
        // The spark bursts of the hits draw from the shared random tables as the particle pool
        // allows: every world starts with an empty pool.
        ParticleSystem::DestroyInstance();
        FillRandomTables(seed);
        crt::srand(seed);
        stage = std::make_unique<Stage>(0, 0);
        stage->hitGridEnabled = grid;
        stage->collisionHandler = [this](GameObject* other, GameObject* self) {
            OnHit(other, self);
        };
        Tester* tester = Named(new Tester(&random));
        stage->player = tester;
        stage->AddObject(tester);
        for (int i = 0; i < 250; ++i) stage->AddObject(MakeEnemy());
        TopUpShots(60);
    }

    ~World() {
        for (GameObject* object : removed) delete object;
        stage.reset();
        ParticleSystem::DestroyInstance();
    }
};

TEST(HitGridEquivalenceTest, SameHitsInTheSameOrderAsTheListWalk) {
    for (unsigned seed : {7u, 2024u}) {
        World plain(seed, false);
        for (int i = 0; i < 200; ++i) plain.Frame();
        const std::vector<std::tuple<int, int, int, float, float>> expected = plain.hits;
        const long plainReads = plain.positionReads;
        const int circleHits = plain.circleHits, polygonHits = plain.polygonHits, squareHits = plain.squareHits;
        const int beamHits = plain.hitsByGroup[ObjectGroup::Beam];
        const int shotsCaught = plain.hitsByGroup[ObjectGroup::Shot];
        plain.stage.reset();

        World grid(seed, true);
        for (int i = 0; i < 200; ++i) grid.Frame();
        const std::size_t common = std::min(grid.hits.size(), expected.size());
        for (std::size_t i = 0; i < common; ++i) {
            ASSERT_EQ(grid.hits[i], expected[i])
                << "seed " << seed << ", hit " << i << " (frame " << std::get<0>(expected[i]) << ")";
        }
        ASSERT_EQ(grid.hits.size(), expected.size()) << "seed " << seed;
        // The world exercises every kind of hit, and the grid really passed enemies by: a plain
        // walk reads the position of every circle at every test (the grid reads them at each of
        // the many rebuilds this world's hit rules cause).
        EXPECT_GT(circleHits, 1000);
        EXPECT_GT(polygonHits, 300);
        EXPECT_GT(squareHits, 100);
        EXPECT_GT(beamHits, 100);
        EXPECT_GT(shotsCaught, 10);
        EXPECT_LT(grid.positionReads * 2, plainReads) << "seed " << seed;
    }
}

}  // namespace
