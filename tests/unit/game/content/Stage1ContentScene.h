// The stage content tests' scene: a stage of index 0 at a chosen difficulty with a player that
// only answers its position, seeded random tables, and no archive (every model and texture is
// missing, as the content must survive). Helpers read the enemies the content put into play.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/PathMover.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/Wave.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace contenttest {

constexpr double Frame = 1.0 / 100.0;

class ContentStage : public ::testing::Test {
protected:
    void Open(std::int32_t difficulty, unsigned seed = 1) {
        stage.reset();
        FillRandomTables(1233 + seed);  // the seed varies both kinds of draw
        crt::srand(seed);
        ArchiveManager::DestroyInstance();
        stage = std::make_unique<Stage>(0, difficulty);
        player = new FakePlayer(0.0f, -300.0f);
        stage->player = player;
        stage->AddObject(player);
    }
    void SetUp() override { Open(0); }
    void TearDown() override {
        stage.reset();
        g_CurrentBoss = nullptr;
    }

    // The enemies of the Enemies list, head (newest spawn) first.
    std::vector<Enemy*> Enemies() const {
        std::vector<Enemy*> out;
        for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) {
            if (auto* enemy = dynamic_cast<Enemy*>(o)) out.push_back(enemy);
        }
        return out;
    }
    int CountEnemies() const { return static_cast<int>(Enemies().size()); }
    // The enemies spawned since the list held `before` of them (spawns go to the head).
    std::vector<Enemy*> Newest(int before) const {
        std::vector<Enemy*> all = Enemies();
        const int fresh = static_cast<int>(all.size()) - before;
        return std::vector<Enemy*>(all.begin(), all.begin() + (fresh > 0 ? fresh : 0));
    }
    void ClearEnemies() { stage->ClearList(ObjectList::Enemies); }

    // One frame of the wave; with `playEnemies` the Enemies list is updated too (they move,
    // leave the field and die).
    WaveResult Step(Wave& wave, double dt = Frame, bool playEnemies = false) {
        WaveResult result;
        wave.Update(&result, static_cast<float>(dt));
        if (playEnemies) stage->UpdateList(dt, nullptr, ObjectList::Enemies);
        return result;
    }
    // Frames of `dt` until the wave reports done; the frames it took, or -1 within `most`.
    int FramesUntilDone(Wave& wave, double dt, int most, bool playEnemies = false) {
        for (int frame = 1; frame <= most; ++frame) {
            if (Step(wave, dt, playEnemies).done) return frame;
        }
        return -1;
    }
    // Deletes every enemy the wave owns, as if each were shot down.
    void ShootDownMembers(Wave& wave) {
        const std::vector<GameObject*> members = wave.Members();
        for (GameObject* member : members) {
            stage->RemoveObject(member);
            delete member;
        }
    }

    // Fires `enemy` from a visual with real muzzles at a fixed place, switched on, for `updates`
    // updates of `dt`; returns the most enemy shots a single update added (and their total in
    // `total`). A weapon fires at most one volley per update whatever its interval, so this is at
    // most VolleyShots(enemy).
    int MostShotsInOneUpdate(Enemy& enemy, int updates, double dt, int* total = nullptr) {
        enemy.visual.reset(new TestVisual(10.0f));
        enemy.mover.reset(new FixedMover(0.0f, 0.0f, 0.0f));
        enemy.active = 1;
        int most = 0, before = CountShots(), first = before;
        for (int u = 0; u < updates; ++u) {
            enemy.Update(dt, nullptr);
            const int now = CountShots();
            most = std::max(most, now - before);
            before = now;
        }
        if (total) *total = before - first;
        return most;
    }
    int CountShots() const {
        int n = 0;
        for (GameObject* o = stage->lists[ObjectList::EnemyShots]; o; o = o->next) ++n;
        return n;
    }

    std::unique_ptr<Stage> stage;
    FakePlayer* player = nullptr;  // owned by the stage's PlayerSide list
};

// The StraightMover of an enemy; fails the test when it has another.
inline StraightMover* Straight(Enemy* enemy) {
    auto* mover = dynamic_cast<StraightMover*>(enemy->mover.get());
    EXPECT_NE(mover, nullptr);
    return mover;
}

// Stage 1's pots are the only enemies with a hit circle of 64.
inline bool IsPot(Enemy* enemy) {
    auto* circle = dynamic_cast<CircleCollider*>(enemy->collider.get());
    return circle && circle->radius == 64.0f;
}

// The shots of one volley of every weapon of `enemy`: the most one update may fire.
inline int VolleyShots(const Enemy& enemy) {
    int shots = 0;
    for (const EnemyWeapon& weapon : enemy.weapons) shots += weapon.shots;
    return shots;
}

// The shortest weapon interval of `enemy` (a large number without weapons).
inline float ShortestInterval(const Enemy& enemy) {
    float shortest = 1e9f;
    for (const EnemyWeapon& weapon : enemy.weapons) shortest = std::min(shortest, weapon.interval);
    return shortest;
}

// The scene of a stage's enemy builders, given as cases with a `name` and a `build`.
// A builder's case: the enemy `build` makes at `difficulty`, its hit points and its weapons as the
// stage's test describes them.
template <class Weapon>
struct BuilderCase {
    const char* name;
    int difficulty;
    std::function<Enemy*()> build;
    int hp;
    std::vector<Weapon> weapons;
};

// A path mover on no path, for the builders that take their mover.
inline Mover* OnPath() { return new PathMover(nullptr, 0.0f, 0.0f, 0); }

// An enemy's part (mover, controller, collider, visual) as the type T it must be; fails the test
// and gives null when it is another.
template <class T, class U>
T* Part(const std::unique_ptr<U>& part) {
    auto* cast = dynamic_cast<T*>(part.get());
    EXPECT_NE(cast, nullptr);
    return cast;
}

// The numbers of a weapon as a builder makes it, the initial timer aside.
struct WeaponNumbers {
    int mount, kind, aim;
    float interval, speed, start, step;
    int shots, damage;
};

class BuilderStage : public ContentStage {
protected:
    // A freshly built enemy has its full `hp` hit points, scores twice them and belongs to no
    // wave or list yet.
    static void ExpectBuiltAlone(const Enemy& enemy, int hp) {
        EXPECT_EQ(enemy.hp, hp);
        EXPECT_EQ(enemy.maxHp, hp);
        EXPECT_EQ(enemy.scoreValue, 2 * hp);
        EXPECT_EQ(enemy.listIndex, ObjectList::Enemies);
        EXPECT_EQ(enemy.Owner(), nullptr);
        EXPECT_EQ(enemy.prev, nullptr) << "not in any list";
        EXPECT_EQ(enemy.next, nullptr) << "not in any list";
    }
    static void ExpectWeaponNumbers(const EnemyWeapon& got, const WeaponNumbers& want) {
        EXPECT_EQ(got.mount, want.mount);
        EXPECT_EQ(got.bulletKind, want.kind);
        EXPECT_EQ(got.aimMode, want.aim);
        EXPECT_NEAR(got.interval, want.interval, 1e-4f);
        EXPECT_NEAR(got.speed, want.speed, 1e-3f);
        EXPECT_NEAR(got.startAngle, want.start, 1e-5f);
        EXPECT_NEAR(got.angleStep, want.step, 1e-5f);
        EXPECT_EQ(got.shots, want.shots);
        EXPECT_EQ(got.damage, want.damage);
    }
    // Each case (name, difficulty, build, hp, weapons) built at its difficulty: alone with its
    // full hit points and as many weapons as the case lists, each compared by
    // `expectWeapon(want, got)`.
    template <class Case, class ExpectWeapon>
    void ExpectBuiltCases(const std::vector<Case>& cases, ExpectWeapon expectWeapon) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at difficulty " + std::to_string(c.difficulty));
            Open(c.difficulty);
            std::unique_ptr<Enemy> enemy(c.build());
            ASSERT_NE(enemy, nullptr);
            ExpectBuiltAlone(*enemy, c.hp);
            ASSERT_EQ(enemy->weapons.size(), c.weapons.size());
            for (std::size_t i = 0; i < c.weapons.size(); ++i) {
                SCOPED_TRACE("weapon " + std::to_string(i));
                expectWeapon(c.weapons[i], enemy->weapons[i]);
            }
        }
    }
    // At each of `difficulties` every damage stays at the cap and each weapon fires at most one
    // volley per update however long the update; at `top`, where every interval has passed 0,
    // the formulas are kept and the enemies with weapons still fire.
    template <class Case>
    void ExpectAtMostOneVolleyPerUpdate(const std::vector<Case>& cases, std::initializer_list<int> difficulties,
                                        int top) {
        for (int d : difficulties) {
            for (const Case& c : cases) {
                for (double dt : {Frame, 0.5}) {
                    SCOPED_TRACE(std::string(c.name) + " at difficulty " + std::to_string(d) + ", updates of " +
                                 std::to_string(dt) + " s");
                    Open(d);
                    std::unique_ptr<Enemy> enemy(c.build());
                    for (const EnemyWeapon& weapon : enemy->weapons) EXPECT_LE(weapon.damage, content::MaxWeaponDamage);
                    if (enemy->weapons.empty()) continue;
                    if (d == top) EXPECT_LE(ShortestInterval(*enemy), 0.0f) << "the formula is kept";
                    const int updates = 60;
                    int total = 0;
                    const int most = MostShotsInOneUpdate(*enemy, updates, dt, &total);
                    EXPECT_LE(most, VolleyShots(*enemy)) << "more than one volley of a weapon in an update";
                    EXPECT_LE(total, updates * VolleyShots(*enemy));
                    if (d == top) EXPECT_GT(total, 0);
                }
            }
        }
    }
};

}  // namespace contenttest
