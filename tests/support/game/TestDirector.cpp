/*
 * Builds a WaveDirector whose waves put Enemy objects, each made of a mover, a TargetVisual and a
 * circle collider, into the global stage. CreateTestDirector copies its plan to g_Plan, because
 * the wave factories are plain functions without arguments and the waves read their settings from
 * there. The plan is therefore shared: a second call also changes what waves of an earlier
 * director read. Waves spawn from Update, not on construction, so they can be created before
 * g_Stage is set.
 */
#include "tests/support/game/TestDirector.h"

#include <cmath>

#include "engine/base/FastMath.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/Visual.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"

namespace stagerunner {

namespace {

// Shown to the collision rules while alive; gone once its hit points are spent, turning away the
// rockets that chase it as the game's own visuals do when their enemy dies.
class TargetVisual : public Visual {
public:
    bool Update(double, const InputState*, Enemy* owner) override {
        if (owner->hp >= 1) return true;
        if (g_Stage) g_Stage->RetargetMissiles(owner);
        return false;
    }
    // Paints nothing; each call sends the owner SetActive with 1 instead.
    bool Draw(float, float, float, float, float, float, float, Enemy* owner) override {
        owner->OnMessage(GameMessage::SetActive, 1, nullptr);
        return true;
    }
};

TestDirectorPlan g_Plan;

Enemy* Target(Mover* mover, std::int32_t hp, float radius) {
    auto* enemy = new Enemy(mover, new TargetVisual, nullptr, new CircleCollider(radius), hp, ObjectList::Enemies, 0);
    enemy->active = 1;
    return enemy;
}

// One target falling from the top; the next wave after the interval.
class FallingTargetWave : public Wave {
public:
    float time = 0.0f;
    bool spawned = false;
    WaveResult* Update(WaveResult* out, float dt) override {
        if (!spawned && g_Stage) {
            // With a sign draw of -0.4 and a size draw of 0.5 the first argument is -(200 + 150 *
            // 0.5) = -275, so it is never nearer to 0 than 200.
            Enemy* target = Target(
                new StraightMover((RandomSigned() < 0.0f ? -1.0f : 1.0f) * (200.0f + 150.0f * std::abs(RandomSigned())),
                                  500.0f, 0.0f, -120.0f),
                g_Plan.targetHp, 30.0f);
            target->SetOwner(this);
            g_Stage->AddObject(target);
            spawned = true;
        }
        time += dt;
        // The comparison is strict: at an interval of 2 and steps of 0.5 the fifth update ends the
        // wave, not the fourth. Next is 0, the one factory added, so the wave follows itself.
        if (time > g_Plan.waveInterval) {
            out->done = 1;
            out->next = 0;
        }
        return out;
    }
};

// A standing boss; done once it is destroyed.
class StandingBossWave : public Wave {
public:
    bool spawned = false;
    WaveResult* Update(WaveResult* out, float) override {
        if (!spawned && g_Stage) {
            Enemy* boss = Target(new FixedMover(g_Plan.bossX, 0.0f, g_Plan.bossZ), g_Plan.bossHp, 60.0f);
            boss->SetOwner(this);
            g_Stage->AddObject(boss);
            spawned = true;
        }
        // Before the boss is spawned there are no members either; without the flag the wave would
        // end while still waiting for a stage.
        out->done = spawned && Members().empty() ? 1 : 0;
        return out;
    }
};

Wave* MakeFallingTargetWave() { return new FallingTargetWave; }
Wave* MakeStandingBossWave() { return new StandingBossWave; }

}  // namespace

WaveDirector* CreateTestDirector(const TestDirectorPlan& plan) {
    g_Plan = plan;
    auto* director = new WaveDirector(plan.stageLength);
    director->AddFactory(&MakeFallingTargetWave);
    director->SetSpecialFactory(0, &MakeStandingBossWave);
    director->SetSpecialFactory(1, &MakeStandingBossWave);
    director->StartWave(0);
    return director;
}

}  // namespace stagerunner
