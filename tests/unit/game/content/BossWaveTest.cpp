// The stage-1 boss wave: its parts as built at two difficulties, the spine that no shot can hit,
// the beams that hang only between live gonds and lie on them, the spin cycle's bounds, the
// gonds' first volleys, the core's death ending the wave, and a spine model without the gonds'
// tags, which must neither crash nor stall the stage.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "projects/game/objects/Polygon.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/content/BossScene.h"

namespace {

using bosstest::BossScene;

constexpr float Pi = std::numbers::pi_v<float>;

class BossWaveTest : public BossScene {};

struct WeaponCase {
    int difficulty;
    std::int32_t coreHp, gondHp;
    std::int32_t ringDamage[2], gondDamage;
    float ringSpeed[2], gondInterval, gondSpeed;
};

TEST_F(BossWaveTest, BuildsEveryPartInListOrderWithItsHitPointsAndWeapons) {
    const WeaponCase cases[] = {
        {0, 400, 200, {3, 2}, 2, {250, 400}, 4.0f, 400},
        {6, 2800, 1400, {8, 8}, 8, {370, 460}, 3.4f, 460},
        // The gonds' interval passes 0 and is kept as its formula gives it: a shot in every update.
        {45, 18400, 9200, {8, 8}, 8, {1150, 850}, 4.0f - 0.1f * 45, 850},
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(c.difficulty);
        stage->ClearList(ObjectList::Enemies);
        stage->difficulty = c.difficulty;
        StartBoss();
        ASSERT_TRUE(wave->loadError.empty()) << wave->loadError;
        std::vector<GameObject*> expected = {wave->core, wave->spine};
        for (Enemy* gond : wave->gonds) expected.push_back(gond);
        for (BossBeam* beam : wave->beams) expected.push_back(beam);
        std::vector<GameObject*> listed;
        for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) listed.push_back(o);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(g_CurrentBoss, wave->core);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(listed[i]->Owner(), wave.get()) << "part " << i;
        for (int i = 6; i < 10; ++i) EXPECT_EQ(listed[i]->Owner(), nullptr) << "beam " << i - 6;

        Enemy* core = wave->core;
        EXPECT_EQ(core->hp, c.coreHp);
        EXPECT_EQ(wave->spine->hp, 10);
        EXPECT_TRUE(wave->spine->weapons.empty());
        ASSERT_EQ(core->weapons.size(), 2u);
        for (int w = 0; w < 2; ++w) {
            const EnemyWeapon& ring = core->weapons[w];
            EXPECT_EQ(ring.bulletKind, w == 0 ? 15 : 14);
            EXPECT_EQ(ring.shots, 15);
            EXPECT_FLOAT_EQ(ring.interval, 9.0f);
            EXPECT_FLOAT_EQ(ring.timer, 3.5f);
            EXPECT_FLOAT_EQ(ring.speed, c.ringSpeed[w]);
            EXPECT_FLOAT_EQ(ring.startAngle, w == 0 ? 0.0f : Pi / 15);
            EXPECT_FLOAT_EQ(ring.angleStep, 2 * Pi / 15);
            EXPECT_EQ(ring.damage, c.ringDamage[w]);
            EXPECT_EQ(ring.aimMode, AimMode::AlongMount);
        }
        for (int i = 0; i < 4; ++i) {
            Enemy* gond = wave->gonds[i];
            EXPECT_EQ(gond->hp, c.gondHp);
            ASSERT_EQ(gond->weapons.size(), 1u);
            const EnemyWeapon& volley = gond->weapons[0];
            EXPECT_EQ(volley.bulletKind, 12);
            EXPECT_EQ(volley.aimMode, AimMode::AtPlayer);
            EXPECT_EQ(volley.shots, 3);
            EXPECT_FLOAT_EQ(volley.startAngle, -0.1f);
            EXPECT_FLOAT_EQ(volley.angleStep, 0.1f);
            EXPECT_FLOAT_EQ(volley.interval, c.gondInterval);
            EXPECT_FLOAT_EQ(volley.speed, c.gondSpeed);
            EXPECT_FLOAT_EQ(volley.timer, static_cast<float>(i));
            EXPECT_EQ(volley.damage, c.gondDamage);
        }
        // Only the core carries the boss texture; the others draw with it still bound.
        EXPECT_NE(static_cast<ModelVisual*>(core->visual.get())->texture, nullptr);
        EXPECT_EQ(static_cast<ModelVisual*>(wave->spine->visual.get())->texture, nullptr);
        EXPECT_EQ(static_cast<ModelVisual*>(wave->gonds[0]->visual.get())->texture, nullptr);
        EXPECT_FLOAT_EQ(wave->mover->maxSpeed, (5.0f * c.difficulty + 50.0f) * 2.0f + 30.0f * c.difficulty);
        wave.reset();
    }
}

TEST_F(BossWaveTest, TheSpineCannotBeHitByShotOrOutline) {
    StartBoss();
    Run(0.5f);
    Enemy* spine = wave->spine;
    ASSERT_TRUE(spine->active);
    const FixedMover& at = Place(spine);
    Bullet shot(1, at.x, at.z, 0, 1, 300, 1);
    EXPECT_FALSE(spine->TestPoint(at.x, at.z, 1, &shot));
    Polygon cover(5);
    const float corners[5][2] = {{-400, -400}, {400, -400}, {400, 400}, {-400, 400}, {-400, -400}};
    for (int i = 0; i < 5; ++i) cover.SetPoint(i, at.x + corners[i][0], at.z + corners[i][1]);
    EXPECT_FALSE(spine->TestPolygon(&cover, player));
    EXPECT_EQ(spine->hp, 10);
    // The core standing on the same spot can be hit.
    EXPECT_TRUE(wave->core->TestPoint(at.x, at.z, 1, nullptr));
}

TEST_F(BossWaveTest, CoreAndSpineFollowTheSharedMoverAndTheGondsAndBeamsTheSpineTags) {
    StartBoss();
    Run(2.5f);  // the spine has been turning since 2 s into the cycle
    // The wave alone, so that the spine's tags are still those of the last drawing it read.
    wave->Update(&result, 1.0f / 60.0f);
    D3DXVECTOR3 p;
    wave->mover->GetPosition(&p);
    for (Enemy* part : {wave->core, wave->spine}) {
        EXPECT_EQ(Place(part).x, p.x);
        EXPECT_EQ(Place(part).z, p.z);
    }
    auto tag = [&](int k) {
        const ModelTagFrame* frame = wave->spine->visual->GetTag(k);
        EXPECT_NE(frame, nullptr) << "tag " << k;
        return frame ? frame->origin : D3DXVECTOR3(0, 0, 0);
    };
    const D3DXVECTOR3 centre = tag(0);
    // Turned: gond 0 is no longer straight up the screen from the centre.
    EXPECT_GT(std::fabs(tag(1).x - centre.x), 10.0f);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const D3DXVECTOR3 own = tag(i + 1);
        const D3DXVECTOR3 next = tag((i + 1) % 4 + 1);
        EXPECT_NEAR(std::hypot(own.x - centre.x, own.z - centre.z), bosstest::SpineRadius, 1e-2f);
        EXPECT_EQ(Place(wave->gonds[i]).x, own.x);
        EXPECT_EQ(Place(wave->gonds[i]).y, 0.0f);
        EXPECT_EQ(Place(wave->gonds[i]).z, own.z);
        // Beam i joins gond i to gond i + 1; its hit triangle closes at the spine's centre.
        const BossBeam* beam = wave->beams[i];
        const float expected[3][2] = {{own.x, own.z}, {next.x, next.z}, {centre.x, centre.z}};
        const float* held[3] = {beam->pointA, beam->pointB, beam->pointC};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(held[k][0], expected[k][0]) << "corner " << k;
            EXPECT_EQ(held[k][1], expected[k][1]) << "corner " << k;
            EXPECT_EQ(beam->shape->points[k].x, expected[k][0]) << "shape point " << k;
            EXPECT_EQ(beam->shape->points[k].z, expected[k][1]) << "shape point " << k;
        }
        EXPECT_EQ(beam->shape->points[3].x, own.x);
        EXPECT_EQ(beam->shape->points[3].z, own.z);
        // A point inside the triangle hits the beam, one beyond the line A-B does not.
        const float inX = (own.x + next.x + centre.x) / 3, inZ = (own.z + next.z + centre.z) / 3;
        Bullet shot(12, 0, 0, 0, 1, 300, 1);
        EXPECT_TRUE(wave->beams[i]->TestPoint(inX, inZ, 1, &shot));
        const float outX = 2 * (own.x + next.x) / 2 - inX, outZ = 2 * (own.z + next.z) / 2 - inZ;
        EXPECT_FALSE(wave->beams[i]->TestPoint(outX, outZ, 1, &shot));
    }
}

struct DeadGondsCase {
    std::vector<int> dead;
    std::vector<int> beamsLeft;
};

TEST_F(BossWaveTest, BeamsHangOnlyBetweenLiveGonds) {
    const DeadGondsCase cases[] = {
        {{}, {0, 1, 2, 3}}, {{2}, {0, 3}}, {{1}, {2, 3}}, {{3}, {0, 1}}, {{0, 2}, {}}, {{0, 1}, {2}},
    };
    for (const DeadGondsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dead));
        stage->ClearList(ObjectList::Enemies);
        StartBoss();
        Run(0.2f);
        std::vector<BossBeam*> before(wave->beams.begin(), wave->beams.end());
        for (int g : c.dead) wave->gonds[g]->OnMessage(GameMessage::Damage, 100000, nullptr);
        Frame();
        for (int i = 0; i < 4; ++i) {
            const bool kept = std::find(c.beamsLeft.begin(), c.beamsLeft.end(), i) != c.beamsLeft.end();
            EXPECT_EQ(wave->beams[i] != nullptr, kept) << "beam " << i;
            EXPECT_EQ(Listed(before[i]), kept) << "beam " << i;
        }
        // The dead gonds play their death out and go; their beams stay gone.
        Run(2.0f);
        for (int g : c.dead) EXPECT_EQ(wave->gonds[g], nullptr) << "gond " << g;
        int beams = 0;
        for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next)
            beams += o->GetGroup() == ObjectGroup::Beam;
        EXPECT_EQ(beams, static_cast<int>(c.beamsLeft.size()));
        EXPECT_EQ(result.done, 0);
        wave.reset();
    }
}

TEST_F(BossWaveTest, TheCoresDeathTakesEveryPartWithItAndEndsTheWave) {
    StartBoss();
    Run(0.5f);
    const std::int32_t scoreBefore = player->score;
    wave->core->hp = 0;
    Frame();
    // The wave's own blows: 100 to the spine, 100000 to each gond, none of them scored.
    EXPECT_EQ(wave->spine->hp, 10 - 100);
    for (Enemy* gond : wave->gonds) EXPECT_EQ(gond->hp, 200 - 100000);
    EXPECT_EQ(player->score, scoreBefore);
    for (BossBeam* beam : wave->beams) EXPECT_EQ(beam, nullptr);
    EXPECT_EQ(result.done, 0);
    EXPECT_EQ(result.next, -1);
    Run(3.0f);
    EXPECT_EQ(wave->core, nullptr);
    EXPECT_EQ(wave->spine, nullptr);
    for (Enemy* gond : wave->gonds) EXPECT_EQ(gond, nullptr);
    EXPECT_EQ(g_CurrentBoss, nullptr);
    EXPECT_EQ(CountList(ObjectList::Enemies), 0);
    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(result.next, 0);
}

TEST_F(BossWaveTest, TheStagesKillAllReadsTheBeamsAndLeavesThemStanding) {
    StartBoss();
    Run(0.5f);
    const int killsBefore = stage->kills;
    stage->KillAllEnemies();
    // Core, spine and gonds die (six kills, scored); the beams take no damage.
    EXPECT_EQ(stage->kills - killsBefore, 6);
    for (BossBeam* beam : wave->beams) EXPECT_TRUE(Listed(beam));
    Frame();
    for (BossBeam* beam : wave->beams) EXPECT_EQ(beam, nullptr);
}

struct CycleCase {
    float start, dt;
    float coreYaw, spineYaw;
};

TEST_F(BossWaveTest, TheSpinCycleSetsCoreAndSpineYawSpeedsWithStrictBounds) {
    const CycleCase cases[] = {
        {0.5f, 0.5f, 0.5f, 0.0f}, {1.5f, 0.5f, 0.5f, -0.8f}, {3.5f, 0.5f, 0.5f, -0.8f},  {4.0f, 0.5f, 0.0f, -0.8f},
        {5.0f, 0.5f, 0.0f, 4.0f}, {5.5f, 0.5f, 0.5f, -1.2f}, {6.5f, 0.25f, 0.5f, -1.2f}, {6.5f, 0.5f, 0.5f, 0.5f},
        {8.5f, 0.5f, 0.5f, 0.5f}, {8.75f, 0.5f, 0.5f, 0.0f},  // past 9 s: back to 0
    };
    StartBoss();
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.dt);
        wave->cycleTimer = c.start;
        wave->Update(&result, c.dt);
        EXPECT_FLOAT_EQ(Spin(wave->core).yawSpeed, c.coreYaw);
        EXPECT_FLOAT_EQ(Spin(wave->spine).yawSpeed, c.spineYaw);
        EXPECT_EQ(Spin(wave->core).pitchSpeed, 0.0f);
        EXPECT_EQ(Spin(wave->spine).rollSpeed, 0.0f);
    }
    EXPECT_EQ(wave->cycleTimer, 0.0f);
}

TEST_F(BossWaveTest, EachGondFiresItsFirstVolleyItsTimerShortOfFourSecondsAfterTheBossIsDrawn) {
    struct Case {
        float at;
        int volleys;
    };
    // Gond 3 starts at 3 of 4 s, gond 2 at 2, gond 1 at 1; the core's rings wait 5.5 s.
    const Case cases[] = {{0.9f, 0}, {1.1f, 1}, {1.9f, 1}, {2.1f, 2}, {3.1f, 3}, {3.9f, 3}, {4.1f, 4}};
    StartBoss();
    float time = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        for (; time < c.at; time += 1.0f / 60.0f) Frame();
        EXPECT_EQ(Sounds(StageSound::EnemyShoot), c.volleys);
        int gondShots = 0;
        for (GameObject* o = stage->lists[ObjectList::EnemyShots]; o; o = o->next)
            gondShots += static_cast<Bullet*>(o)->kind == 12;
        EXPECT_EQ(gondShots, 3 * c.volleys);  // the shots' list is not run here
    }
}

class ShortSpineTest : public BossScene {
protected:
    ShortSpineTest() { spineTags = 3; }
};

class MissingSpineTest : public BossScene {
protected:
    MissingSpineTest() { spineTags = -1; }
};

// A boss without the spine's tags builds nothing, says what is missing and ends at once; a
// director in its boss phase then reports the stage done instead of waiting for ever.
void ExpectNoBossAndAnEndedStage(Stage& stage, Stage1BossWave& wave, const char* missing) {
    EXPECT_NE(wave.loadError.find("spine.avr2"), std::string::npos) << wave.loadError;
    EXPECT_NE(wave.loadError.find(missing), std::string::npos) << wave.loadError;
    EXPECT_EQ(stage.lists[ObjectList::Enemies], nullptr);
    EXPECT_EQ(g_CurrentBoss, nullptr);
    WaveResult out;
    wave.Update(&out, 1.0f / 60.0f);
    EXPECT_EQ(out.done, 1);
    EXPECT_EQ(out.next, 0);
}

void ExpectDirectorEndsTheStage(Stage& stage) {
    WaveDirector director(0.0f);
    director.SetSpecialFactory(1, Stage1BossWave::Create);
    int frames = 0;
    for (; frames < 10 && !director.stageDone; ++frames) {
        director.Update(1.0f / 60.0f);
        stage.state = StageState::Play;  // past the boss warning
    }
    EXPECT_EQ(director.stageDone, 1) << "after " << frames << " frames";
    EXPECT_EQ(stage.lists[ObjectList::Enemies], nullptr);
}

TEST_F(ShortSpineTest, ASpineWithTooFewTagsFailsClearlyAndEndsTheStage) {
    StartBoss();
    ExpectNoBossAndAnEndedStage(*stage, *wave, "has 3 tags");
    ExpectDirectorEndsTheStage(*stage);
}

TEST_F(MissingSpineTest, AMissingSpineFailsClearlyAndEndsTheStage) {
    StartBoss();
    ExpectNoBossAndAnEndedStage(*stage, *wave, "missing");
    ExpectDirectorEndsTheStage(*stage);
}

}  // namespace
