// The scenes the stages' mid-boss, boss and director tests share, with every model missing: the
// mid-boss's four weapons far up the difficulties and its wave's end, a boss wave played frame by
// frame as play runs it, and a director's length, factories and first waves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "projects/game/content/StageContent.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/waves/WaveDirector.h"
#include "tests/unit/game/content/Stage1ContentScene.h"

namespace bosstest {

// A mid-boss weapon as built, from the mid-boss's mount 0.
struct MidBossWeapon {
    int kind, aim;
    float interval, speed, step;
    int shots, damage;
};

class MidBossStage : public contenttest::ContentStage {
protected:
    // The mid-boss's weapons at each difficulty of `cases`.
    void ExpectMidBossWeapons(Enemy* (*create)(), const std::map<int, std::vector<MidBossWeapon>>& cases) {
        for (const auto& [d, weapons] : cases) {
            SCOPED_TRACE("difficulty " + std::to_string(d));
            Open(d);
            std::unique_ptr<Enemy> boss(create());
            ASSERT_EQ(boss->weapons.size(), weapons.size());
            for (std::size_t w = 0; w < weapons.size(); ++w) {
                SCOPED_TRACE("weapon " + std::to_string(w));
                const EnemyWeapon& got = boss->weapons[w];
                EXPECT_EQ(got.mount, 0);
                EXPECT_EQ(got.bulletKind, weapons[w].kind);
                EXPECT_EQ(got.aimMode, weapons[w].aim);
                EXPECT_NEAR(got.interval, weapons[w].interval, 1e-4f);
                EXPECT_NEAR(got.speed, weapons[w].speed, 1e-3f);
                EXPECT_NEAR(got.angleStep, weapons[w].step, 1e-5f);
                EXPECT_EQ(got.shots, weapons[w].shots);
                EXPECT_EQ(got.damage, weapons[w].damage);
            }
        }
    }
    // At difficulty d every interval is kept as its formula gives it, past 0 far up the
    // difficulties, and each weapon fires at most one volley per update however long the update.
    void ExpectFarIntervals(Enemy* (*create)(), int d) {
        for (double dt : {contenttest::Frame, 0.5}) {
            SCOPED_TRACE("difficulty " + std::to_string(d) + ", updates of " + std::to_string(dt) + " s");
            Open(d);
            std::unique_ptr<Enemy> boss(create());
            const float intervals[] = {2.0f - 0.05f * d, 4.0f - 0.1f * d, 1.0f - 0.02f * d, 2.0f - 0.05f * d};
            ASSERT_EQ(boss->weapons.size(), std::size(intervals));
            for (std::size_t w = 0; w < boss->weapons.size(); ++w)
                EXPECT_NEAR(boss->weapons[w].interval, intervals[w], 1e-4f);
            int total = 0;
            EXPECT_LE(MostShotsInOneUpdate(*boss, 30, dt, &total), contenttest::VolleyShots(*boss));
            EXPECT_GT(total, 0);
        }
    }

    // The wave builds its mid-boss as the current boss and runs while it lives; once it is gone
    // the wave is done and names one of the stage's waves to follow.
    template <class Wave>
    void ExpectWaveEndsWhenTheMidBossIsGone(int waveCount) {
        ClearEnemies();
        auto wave = std::unique_ptr<Wave>(static_cast<Wave*>(Wave::Create()));
        ASSERT_NE(wave->boss, nullptr);
        EXPECT_EQ(Enemies(), std::vector<Enemy*>{wave->boss});
        EXPECT_EQ(wave->boss->Owner(), wave.get());
        EXPECT_EQ(g_CurrentBoss, wave->boss);
        EXPECT_EQ(Step(*wave).done, 0);
        Enemy* boss = wave->boss;
        stage->RemoveObject(boss);
        delete boss;
        EXPECT_EQ(g_CurrentBoss, nullptr);
        EXPECT_EQ(wave->boss, nullptr);
        const WaveResult result = Step(*wave);
        EXPECT_EQ(result.done, 1);
        EXPECT_GE(result.next, 0);
        EXPECT_LT(result.next, waveCount);
    }
};

// A boss wave of type Wave started on the stage and stepped one frame at a time.
template <class Wave>
class BossWaveStage : public contenttest::ContentStage {
protected:
    void Start() {
        ClearEnemies();
        wave.reset(static_cast<Wave*>(Wave::Create()));
    }
    void TearDown() override {
        ContentStage::TearDown();  // the parts go first and report to the wave
        wave.reset();
    }
    // One frame as play runs it: the wave, the enemies drawn when `drawParts` (drawing arms parts
    // whose weapons wait for their model's tags), then the enemies. Returns the enemies the wave
    // spawned.
    std::vector<Enemy*> Frame(float dt = 0.01f) {
        const int before = CountEnemies();
        wave->Update(&result, dt);
        std::vector<Enemy*> spawned = Newest(before);
        if (drawParts) {
            for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) o->Draw();
        }
        stage->UpdateList(dt, nullptr, ObjectList::Enemies);
        return spawned;
    }
    D3DXVECTOR3 MoverPosition() {
        D3DXVECTOR3 p;
        wave->mover->GetPosition(&p);
        return p;
    }
    static const FixedMover& Place(Enemy* part) { return *static_cast<FixedMover*>(part->mover.get()); }

    // After the boss's death, frames until the wave is done (1000 at the most): `part`, while it
    // is in play, stands where it was as the shared mover goes on without it, and no frame
    // spawns an enemy when `noSpawns`. Then every part is gone, the wave names wave 0 and nobody
    // is the current boss.
    void ExpectStandsUntilTheWaveEnds(Enemy* const& part, bool noSpawns) {
        const float standX = Place(part).x, standZ = Place(part).z;
        float farthest = 0.0f;
        int frames = 1;
        while (!result.done && frames < 1000) {
            if (part) {
                EXPECT_FLOAT_EQ(Place(part).x, standX) << "stands where the boss died";
                EXPECT_FLOAT_EQ(Place(part).z, standZ);
                const D3DXVECTOR3 p = MoverPosition();
                farthest = std::max(farthest, std::hypot(p.x - standX, p.z - standZ));
            }
            const std::vector<Enemy*> spawned = Frame();
            if (noSpawns) {
                EXPECT_TRUE(spawned.empty());
            }
            ++frames;
        }
        EXPECT_GT(farthest, 5.0f) << "the mover went on without the part";
        ASSERT_EQ(result.done, 1);
        EXPECT_EQ(result.next, 0);
        EXPECT_EQ(g_CurrentBoss, nullptr);
        EXPECT_EQ(CountEnemies(), 0);
    }
    // Without a stage neither the boss wave nor the mid-boss wave MidBoss builds anything, and
    // both are done at their first update.
    template <class MidBoss>
    void ExpectNothingBuiltWithoutAStage() {
        stage.reset();
        Wave empty;
        WaveResult out;
        empty.Update(&out, 0.01f);
        EXPECT_EQ(out.done, 1);
        EXPECT_EQ(g_CurrentBoss, nullptr);
        MidBoss noMidBoss;
        noMidBoss.Update(&out, 0.01f);
        EXPECT_EQ(out.done, 1);
    }

    bool drawParts = true;
    std::unique_ptr<Wave> wave;
    WaveResult result;
};

// What a stage's director is built with: its length at difficulty d is 15 d + lengthAtZero.
struct DirectorSpec {
    std::int32_t stageIndex;
    float lengthAtZero;
    std::vector<WaveFactory> factories;
    WaveFactory midBoss, boss;
    std::vector<int> difficulties;
};

class DirectorStage : public contenttest::ContentStage {
protected:
    void ExpectDirector(const DirectorSpec& spec) {
        for (int d : spec.difficulties) {
            SCOPED_TRACE("difficulty " + std::to_string(d));
            Open(d);
            std::unique_ptr<WaveDirector> director(CreateStageDirector(spec.stageIndex));
            ASSERT_NE(director, nullptr);
            EXPECT_FLOAT_EQ(director->stageLength, 15.0f * d + spec.lengthAtZero);
            ASSERT_EQ(director->factories.size(), spec.factories.size());
            for (std::size_t i = 0; i < spec.factories.size(); ++i)
                EXPECT_EQ(director->factories[i], spec.factories[i]) << "index " << i;
            EXPECT_EQ(director->midBossFactory, spec.midBoss);
            EXPECT_EQ(director->bossFactory, spec.boss);
            EXPECT_EQ(director->waves.size(), 1u) << "already running its first wave";
            director.reset();
            ClearEnemies();
        }
    }
    // The types of the first waves the director starts with over `seeds` seeds.
    std::set<std::string> FirstWaves(WaveDirector* (*create)(), const std::vector<unsigned>& seeds) {
        std::set<std::string> first;
        for (unsigned seed : seeds) {
            Open(0, seed);
            std::unique_ptr<WaveDirector> director(create());
            EXPECT_EQ(director->waves.size(), 1u);
            if (!director->waves.empty()) first.insert(typeid(*director->waves.front()).name());
            director.reset();
            ClearEnemies();
        }
        return first;
    }
};

}  // namespace bosstest
