#include "projects/game/waves/WaveDirector.h"

#include <array>
#include <string>
#include <vector>

#include "projects/game/enemies/SimpleMovers.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

// What the scripted waves did, in order: "start N" for normal wave N, "midboss", "boss".
std::vector<std::string> g_Log;
// Seconds a normal wave runs before it finishes and names a random successor among three.
float g_NormalLife = 10.0f;
int g_BossParts = 3;

// Runs for `life` seconds, then finishes naming a successor (crt::rand() mod 3, or a fixed one).
class ScriptedWave : public Wave {
public:
    float life;
    int successor;  // -2: random among 0..2
    float time = 0.0f;
    ScriptedWave(float life, int successor) : life(life), successor(successor) {}
    WaveResult* Update(WaveResult* out, float dt) override {
        time += dt;
        out->done = 0;
        out->next = -1;
        if (time >= life) {
            out->done = 1;
            out->next = successor == -2 ? crt::rand() % 3 : successor;
        }
        return out;
    }
};

template <int N>
Wave* MakeNormal() {
    g_Log.push_back("start " + std::to_string(N));
    return new ScriptedWave(g_NormalLife, -2);
}

// The mid-boss fights for 20 s and hands back to normal wave 0.
Wave* MakeMidBoss() {
    g_Log.push_back("midboss");
    return new ScriptedWave(20.0f, 0);
}

// Spawns its parts into the stage at its first update and is done once every part is gone.
class BossWave : public Wave {
public:
    int alive = 0;
    bool spawned = false;
    WaveResult* Update(WaveResult* out, float) override {
        if (!spawned) {
            spawned = true;
            for (int i = 0; i < g_BossParts; ++i) {
                auto* part = new Enemy(new FixedMover(0, 0, 100), new TestVisual, nullptr, new Collider, 50,
                                       ObjectList::Enemies, 0);
                g_Stage->AppendObject(part);
                part->SetOwner(this);
                ++alive;
            }
        }
        out->done = spawned && alive == 0 ? 1 : 0;
        out->next = 0;  // ignored: the clock has run out
        return out;
    }
    void OnMemberRemoved(GameObject*) override { --alive; }
};

Wave* MakeBoss() {
    g_Log.push_back("boss");
    return new BossWave;
}

class WaveDirectorTest : public StageFixture {
protected:
    static constexpr float Step = 1.0f / 64.0f;
    std::unique_ptr<WaveDirector> director;
    float clock = 0.0f;

    void SetUp() override {
        StageFixture::SetUp();
        g_Log.clear();
        g_NormalLife = 10.0f;
        g_BossParts = 3;
        stage->state = StageState::Play;
    }

    void MakeDirector(float stageLength) {
        director = std::make_unique<WaveDirector>(stageLength);
        director->AddFactory(&MakeNormal<0>);
        director->AddFactory(&MakeNormal<1>);
        director->AddFactory(&MakeNormal<2>);
        director->SetSpecialFactory(0, &MakeMidBoss);
        director->SetSpecialFactory(1, &MakeBoss);
    }

    // One frame: the director, then the stage's flow, which ends a Warning after 3 s.
    std::uint8_t Frame() {
        clock += Step;
        const std::uint8_t done = director->Update(Step);
        if (stage->state == StageState::Warning) {
            stage->stateTime += Step;
            if (stage->stateTime > 3.0f) stage->state = StageState::Play;
        }
        return done;
    }

    // Runs until `predicate` holds or `seconds` have passed; true when it held.
    template <class Predicate>
    bool RunUntil(float seconds, Predicate predicate) {
        for (float t = 0; t < seconds; t += Step) {
            if (predicate()) return true;
            Frame();
        }
        return predicate();
    }

    static std::vector<std::string> Expected(unsigned seed, int normals) {
        crt::srand(seed);
        std::vector<std::string> log;
        for (int i = 0; i < normals; ++i) log.push_back("start " + std::to_string(crt::rand() % 3));
        return log;
    }
};

TEST_F(WaveDirectorTest, FullStageTimeline) {
    MakeDirector(140.0f);
    crt::srand(42);
    director->StartWave(-1);  // the first wave, chosen at random
    ASSERT_EQ(g_Log.size(), 1u);

    // Nine 10-second waves run back to back (each successor is updated in the frame it starts,
    // so each finishes one frame earlier than the last); the one finishing just before 90 s,
    // after the mid-boss timer passed 85 s, names a successor that is ignored, and the warning
    // opens in that frame.
    ASSERT_TRUE(RunUntil(100.0f, [&] { return stage->state == StageState::Warning; }));
    EXPECT_EQ(clock, 10.0f + 8 * (10.0f - Step));
    EXPECT_EQ(g_Log, Expected(42, 9));
    EXPECT_EQ(director->midBossPhase, 1);
    EXPECT_FLOAT_EQ(director->elapsed, 85.0f - Step) << "the stage clock stopped just under 85 s";

    // Nothing starts during the warning; the mid-boss comes in the first update back in Play.
    ASSERT_TRUE(RunUntil(5.0f, [&] { return stage->state == StageState::Play; }));
    EXPECT_EQ(g_Log.size(), 9u);
    Frame();
    ASSERT_EQ(g_Log.size(), 10u);
    EXPECT_EQ(g_Log.back(), "midboss");

    // The mid-boss's successor restarts normal play and its finishing resets the timer.
    ASSERT_TRUE(RunUntil(25.0f, [&] { return g_Log.size() == 11; }));
    EXPECT_EQ(g_Log.back(), "start 0");
    EXPECT_EQ(director->midBossPhase, 0);
    EXPECT_LT(director->midBossTimer, 0.1f);
    EXPECT_FLOAT_EQ(director->elapsed, 85.0f - Step);

    // Normal waves until the clock passes 140 s: their successors are then ignored and the boss
    // warning opens when the last of them has finished.
    ASSERT_TRUE(RunUntil(80.0f, [&] { return director->bossPhase == 1; }));
    EXPECT_GE(director->elapsed, 140.0f);
    EXPECT_EQ(stage->state, StageState::Warning);
    for (const std::string& entry : g_Log) EXPECT_NE(entry, "boss");
    ASSERT_TRUE(RunUntil(5.0f, [&] { return g_Log.back() == "boss"; }));

    // Done only when every boss part is gone.
    Frame();
    ASSERT_EQ(CountList(ObjectList::Enemies), 3);
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(Frame(), 0);
        GameObject* first = stage->lists[ObjectList::Enemies];
        stage->RemoveObject(first);
        delete first;
    }
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(director->bossPhase, 0);
    EXPECT_EQ(Frame(), 1) << "done stays done";
    EXPECT_EQ(g_Log.back(), "boss") << "the boss wave's successor never starts";
}

TEST_F(WaveDirectorTest, WaveNamingASuccessorWithoutFinishingRunsBesideIt) {
    struct Spawner : Wave {
        int frames = 0;
        WaveResult* Update(WaveResult* out, float) override {
            out->done = 0;
            out->next = ++frames == 1 ? 1 : -1;
            return out;
        }
    };
    static Spawner* spawner = nullptr;
    director = std::make_unique<WaveDirector>(100.0f);
    director->AddFactory([]() -> Wave* { return spawner = new Spawner; });
    director->AddFactory(&MakeNormal<1>);
    director->StartWave(0);
    Frame();
    // The successor was appended and updated in the same pass.
    ASSERT_EQ(director->waves.size(), 2u);
    EXPECT_EQ(static_cast<ScriptedWave*>(director->waves[1].get())->time, Step);
    EXPECT_EQ(director->waves[0].get(), spawner);
}

TEST_F(WaveDirectorTest, AnyWaveFinishingEndsTheMidBossPhase) {
    MakeDirector(500.0f);
    director->midBossTimer = 86.0f;
    director->midBossPhase = 1;
    g_NormalLife = 1.0f;
    director->StartWave(2);
    ASSERT_TRUE(RunUntil(2.0f, [&] { return director->midBossPhase == 0; }));
    EXPECT_EQ(director->midBossTimer, 0.0f);
}

TEST_F(WaveDirectorTest, ClockStoppingExactlyOnTheStageLengthDoesNotStall) {
    // The mid-boss timer holds the stage clock at 85 - 1/64 s; with the stage length exactly
    // there, neither successors nor the mid-boss may start, so the boss must.
    MakeDirector(85.0f - Step);
    g_NormalLife = 100.0f;
    director->StartWave(0);
    ASSERT_TRUE(RunUntil(110.0f, [&] { return director->bossPhase == 1; }));
    EXPECT_EQ(director->elapsed, 85.0f - Step);
    EXPECT_NEAR(clock, 100.0f, 0.05f);
    ASSERT_TRUE(RunUntil(5.0f, [&] { return g_Log.back() == "boss"; }));
}

TEST_F(WaveDirectorTest, RandomStartFollowsTheRuntimeGenerator) {
    static std::array<int, 8> started;
    started.fill(0);
    WaveDirector eight(100.0f);
    eight.AddFactory([]() -> Wave* { return ++started[0], new ScriptedWave(1, -1); });
    eight.AddFactory([]() -> Wave* { return ++started[1], new ScriptedWave(1, -1); });
    eight.AddFactory([]() -> Wave* { return ++started[2], new ScriptedWave(1, -1); });
    eight.AddFactory([]() -> Wave* { return ++started[3], new ScriptedWave(1, -1); });
    eight.AddFactory([]() -> Wave* { return ++started[4], new ScriptedWave(1, -1); });
    eight.AddFactory([]() -> Wave* { return ++started[5], new ScriptedWave(1, -1); });
    eight.AddFactory([]() -> Wave* { return ++started[6], new ScriptedWave(1, -1); });
    eight.AddFactory([]() -> Wave* { return ++started[7], new ScriptedWave(1, -1); });
    crt::srand(7);
    for (int i = 0; i < 800; ++i) eight.StartWave(-1);
    std::array<int, 8> expected{};
    crt::srand(7);
    for (int i = 0; i < 800; ++i) ++expected[crt::rand() % 8];
    EXPECT_EQ(started, expected);
    EXPECT_EQ(eight.waves.size(), 800u);
}

TEST_F(WaveDirectorTest, StartWaveOutsideTheFactoriesStartsNothing) {
    WaveDirector empty(100.0f);
    crt::srand(3);
    empty.StartWave(-1);  // no factories: no choice (and no division by zero)
    empty.StartWave(0);
    EXPECT_TRUE(empty.waves.empty());
    const int next = crt::rand();
    crt::srand(3);
    EXPECT_EQ(next, crt::rand()) << "no random number was drawn";
    MakeDirector(100.0f);
    director->StartWave(3);
    director->AddFactory(nullptr);
    director->StartWave(3);
    EXPECT_TRUE(director->waves.empty());
    EXPECT_EQ(director->CreateWave(5), nullptr);
    std::unique_ptr<Wave> created(director->CreateWave(1));
    EXPECT_NE(created, nullptr);
    EXPECT_TRUE(director->waves.empty()) << "CreateWave does not start the wave";
}

// A wave that spawns an owned enemy and finishes at once, while the enemy lives on.
class LeavingWave : public Wave {
public:
    WaveResult* Update(WaveResult* out, float) override {
        auto* enemy =
            new Enemy(new FixedMover(0, 0, 0), new TestVisual, nullptr, new Collider, 1, ObjectList::Enemies, 0);
        g_Stage->AddObject(enemy);
        enemy->SetOwner(this);
        out->done = 1;
        out->next = -1;
        return out;
    }
    void OnMemberRemoved(GameObject*) override { ADD_FAILURE() << "a deleted wave was told of a removal"; }
};

TEST_F(WaveDirectorTest, MembersOfADeletedWaveReportToNobody) {
    director = std::make_unique<WaveDirector>(100.0f);
    director->AddFactory([]() -> Wave* { return new LeavingWave; });
    director->StartWave(0);
    Frame();
    EXPECT_TRUE(director->waves.empty());
    ASSERT_EQ(CountList(ObjectList::Enemies), 1);
    EXPECT_EQ(stage->lists[ObjectList::Enemies]->Owner(), nullptr);
    stage->ClearList(ObjectList::Enemies);  // the sanitizer build catches a use of the freed wave
}

TEST_F(WaveDirectorTest, DeletingTheDirectorClearsTheLinksOfLiveMembers) {
    g_BossParts = 2;
    director = std::make_unique<WaveDirector>(0.0f);  // the clock has run out: the boss's successor is ignored
    director->AddFactory(&MakeBoss);
    director->StartWave(0);
    Frame();
    ASSERT_EQ(CountList(ObjectList::Enemies), 2);
    director.reset();
    for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next) EXPECT_EQ(o->Owner(), nullptr);
}

}  // namespace
