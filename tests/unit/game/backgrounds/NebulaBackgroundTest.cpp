// The nebula's clocks and phases: 20 s of quiet, then a planet pass of 30 s or a meteor shower of
// 15 s chosen by the runtime generator (the phase drawn before the planet's place), then quiet
// again; the meteors a shower puts into the Scenery list, built from the random table in the
// order of their parts; the textures taken and given back; and the background each stage gets.
#include <typeinfo>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "projects/game/backgrounds/BioBackground.h"
#include "projects/game/backgrounds/IonStormBackground.h"
#include "projects/game/backgrounds/NebulaBackground.h"
#include "projects/game/backgrounds/PlainBackdrop.h"
#include "projects/game/backgrounds/WarpBackground.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/backgrounds/BackgroundScene.h"

namespace {

class NebulaPhases : public backgroundtest::BackgroundScene {
protected:
    // A seed of the runtime generator whose first number picks `phase` (1 + rand mod 2).
    static unsigned SeedFor(std::uint8_t phase) {
        for (unsigned seed = 1;; ++seed) {
            crt::srand(seed);
            if (1 + crt::rand() % 2 == phase) return seed;
        }
    }

    // Runs the quiet phase out in steps of a quarter second (exact in binary): 80 steps bring
    // phaseTime to 20.0 exactly, which is not yet past it.
    static void RunQuiet(NebulaBackground& sky) {
        for (int i = 0; i < 80; ++i) sky.Update(0.25, nullptr);
    }
};

TEST_F(NebulaPhases, QuietForTwentySecondsThenAPhaseAndPlaceFromTheGenerator) {
    for (std::uint8_t wanted : {NebulaPhase::Planet, NebulaPhase::MeteorShower}) {
        SCOPED_TRACE(int(wanted));
        const unsigned seed = SeedFor(wanted);
        crt::srand(seed);
        crt::rand();
        const int place = crt::rand() % backgroundtest::ScreenWidth;

        NebulaBackground sky;
        EXPECT_EQ(sky.phase, NebulaPhase::Quiet);
        crt::srand(seed);
        RunQuiet(sky);
        EXPECT_EQ(sky.phase, NebulaPhase::Quiet) << "20.0 s is not past the quiet";
        EXPECT_FLOAT_EQ(sky.phaseTime, 20.0f);
        sky.meteorTime = 5.0f;
        sky.Update(0.25, nullptr);
        EXPECT_EQ(sky.phase, wanted);
        EXPECT_FLOAT_EQ(sky.phaseTime, 0.0f);
        EXPECT_EQ(sky.planetX, place);
        EXPECT_FLOAT_EQ(sky.scrollTime, 20.25f);
        EXPECT_FLOAT_EQ(sky.blendTime, 30.25f);
        EXPECT_EQ(SceneryCount(), 0) << "the meteor clock starts again with the phase";
    }
}

TEST_F(NebulaPhases, APlanetPassLastsThirtySeconds) {
    crt::srand(SeedFor(NebulaPhase::Planet));
    NebulaBackground sky;
    RunQuiet(sky);
    sky.Update(0.25, nullptr);
    ASSERT_EQ(sky.phase, NebulaPhase::Planet);
    for (int i = 0; i < 120; ++i) sky.Update(0.25, nullptr);
    EXPECT_EQ(sky.phase, NebulaPhase::Planet) << "30.0 s is not past the pass";
    sky.Update(0.25, nullptr);
    EXPECT_EQ(sky.phase, NebulaPhase::Quiet);
    EXPECT_FLOAT_EQ(sky.phaseTime, 0.0f);
    EXPECT_EQ(SceneryCount(), 0) << "a planet pass spawns no meteors";
    // And round again: quiet for 20 s before the next choice.
    RunQuiet(sky);
    EXPECT_EQ(sky.phase, NebulaPhase::Quiet);
}

TEST_F(NebulaPhases, AShowerSpawnsAMeteorEachTimeItsClockPassesOneSecond) {
    crt::srand(SeedFor(NebulaPhase::MeteorShower));
    NebulaBackground sky;
    RunQuiet(sky);
    sky.Update(0.25, nullptr);
    ASSERT_EQ(sky.phase, NebulaPhase::MeteorShower);
    // The choosing frame counts its step too; a meteor when the clock reaches 1.25 (1.0 is not
    // past it), so one every 1.25 s: at 1.0, 2.25, ... 14.75 s of the phase.
    std::vector<float> spawnTimes;
    int before = SceneryCount();
    while (sky.phase == NebulaPhase::MeteorShower) {
        sky.Update(0.25, nullptr);
        if (SceneryCount() > before) {
            EXPECT_EQ(SceneryCount(), before + 1) << "one meteor at a time";
            spawnTimes.push_back(sky.phaseTime);
            EXPECT_FLOAT_EQ(sky.meteorTime, 0.0f);
            before = SceneryCount();
        }
        ASSERT_LT(spawnTimes.size(), 20u);
    }
    ASSERT_EQ(spawnTimes.size(), 12u);
    for (std::size_t i = 0; i < spawnTimes.size(); ++i) EXPECT_FLOAT_EQ(spawnTimes[i], 1.0f + 1.25f * i) << i;
    EXPECT_FLOAT_EQ(sky.phaseTime, 0.0f) << "the shower ends on the first frame past 15 s";
}

TEST_F(NebulaPhases, AShowerAtSixtyFramesASecondSpawnsAtMostFifteen) {
    crt::srand(SeedFor(NebulaPhase::MeteorShower));
    NebulaBackground sky;
    RunQuiet(sky);
    sky.Update(0.25, nullptr);
    ASSERT_EQ(sky.phase, NebulaPhase::MeteorShower);
    int frames = 0;
    while (sky.phase == NebulaPhase::MeteorShower && frames < 2000) {
        sky.Update(1.0 / 60.0, nullptr);
        ++frames;
    }
    EXPECT_EQ(sky.phase, NebulaPhase::Quiet);
    EXPECT_NEAR(frames, 15 * 60, 2);
    EXPECT_GE(SceneryCount(), 14);
    EXPECT_LE(SceneryCount(), 15);
}

// A meteor: bare collider, a rotator from rest with roll, pitch and yaw speeds of 3 x RandomSigned
// drawn in that order, the rock model without a texture of its own at 0.5 x RandomSigned + 1,
// then a straight mover from (200 x RandomSigned - 150, 450) with vz = 50 x RandomSigned - 100
// and vx = 50 x (RandomSigned + 1), drawn as vz, vx, x; one hit point, no weapons, Scenery.
TEST_F(NebulaPhases, AMeteorIsBuiltFromTheRandomTableInTheOrderOfItsParts) {
    FillRandomTables(99);
    float r[7];
    for (float& value : r) value = RandomSigned();
    FillRandomTables(99);
    NebulaBackground::SpawnMeteor();

    ASSERT_EQ(SceneryCount(), 1);
    auto* meteor = dynamic_cast<Enemy*>(stage->lists[ObjectList::Scenery]);
    ASSERT_NE(meteor, nullptr);
    EXPECT_EQ(meteor->hp, 1);
    EXPECT_EQ(meteor->listIndex, ObjectList::Scenery);
    EXPECT_TRUE(meteor->weapons.empty());
    ASSERT_NE(meteor->collider, nullptr);
    EXPECT_EQ(typeid(*meteor->collider), typeid(Collider)) << "a collider that never collides";

    auto* spin = dynamic_cast<RotatorController*>(meteor->controller.get());
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(spin->rollSpeed, 3.0f * r[0]);
    EXPECT_FLOAT_EQ(spin->pitchSpeed, 3.0f * r[1]);
    EXPECT_FLOAT_EQ(spin->yawSpeed, 3.0f * r[2]);
    EXPECT_FLOAT_EQ(spin->yaw, 0.0f);
    EXPECT_FLOAT_EQ(spin->pitch, 0.0f);
    EXPECT_FLOAT_EQ(spin->roll, 0.0f);

    auto* look = dynamic_cast<ModelVisual*>(meteor->visual.get());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->texture, nullptr) << "the rock shows the texture the background binds";
    EXPECT_FLOAT_EQ(look->scale, 0.5f * r[3] + 1.0f);

    auto* path = dynamic_cast<StraightMover*>(meteor->mover.get());
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->vz, 50.0f * r[4] - 100.0f);
    EXPECT_FLOAT_EQ(path->vx, 50.0f * (r[5] + 1.0f));
    EXPECT_FLOAT_EQ(path->x, 200.0f * r[6] - 150.0f);
    EXPECT_FLOAT_EQ(path->z, 450.0f);
}

TEST_F(NebulaPhases, MeteorsDriftDownAndLeaveTheField) {
    FillRandomTables(5);
    NebulaBackground::SpawnMeteor();
    auto* meteor = dynamic_cast<Enemy*>(stage->lists[ObjectList::Scenery]);
    ASSERT_NE(meteor, nullptr);
    auto* path = dynamic_cast<StraightMover*>(meteor->mover.get());
    ASSERT_NE(path, nullptr);
    EXPECT_LE(path->vz, -50.0f);
    EXPECT_GE(path->vz, -150.0f);
    EXPECT_GE(path->vx, 0.0f);
    EXPECT_LE(path->vx, 100.0f);
    // At 50 units a second or more it crosses the 1,000 units of the field within 20 s, and its
    // death then takes it out of the list.
    for (int i = 0; i < 25 * 60 && SceneryCount() > 0; ++i) stage->UpdateList(1.0 / 60.0, nullptr, ObjectList::Scenery);
    EXPECT_EQ(SceneryCount(), 0);
}

TEST_F(NebulaPhases, WithoutAStageNoMeteorIsMade) {
    Stage* saved = g_Stage;
    g_Stage = nullptr;
    NebulaBackground::SpawnMeteor();
    g_Stage = saved;
    EXPECT_EQ(SceneryCount(), 0);
}

TEST_F(NebulaPhases, TheTexturesAreTakenInTheirOrderAndGivenBack) {
    ArchiveManager* archives = ArchiveManager::Instance();
    std::vector<ArchiveEntry*> entries;
    for (const std::string& name : backgroundtest::NebulaTextures()) {
        ArchiveEntry* entry = archives->FindEntry(name.c_str());
        ASSERT_NE(entry, nullptr) << name;
        entries.push_back(entry);
    }
    // A reference held elsewhere keeps the clouds alive past the background.
    TextureResource* held = TextureCache::Acquire("clouds1.png");
    ASSERT_NE(held, nullptr);
    {
        NebulaBackground sky;
        const TextureResource* fields[] = {sky.starsTexture, sky.cloudsTexture, sky.planetTexture, sky.meteorTexture};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ASSERT_NE(fields[i], nullptr) << i;
            EXPECT_EQ(fields[i]->entry, entries[i]) << i;
        }
        EXPECT_EQ(entries[1]->refCount, 2);
        EXPECT_EQ(entries[0]->refCount, 1);
    }
    EXPECT_EQ(entries[0]->resource, nullptr) << "the stars went with the background";
    EXPECT_EQ(entries[3]->resource, nullptr);
    EXPECT_EQ(entries[1]->refCount, 1);
    EXPECT_NE(entries[1]->resource, nullptr);
    TextureCache::Release(held);
}

// Each stage has its own sky; an index no stage has gets the plain backdrop.
TEST_F(NebulaPhases, EachStageHasItsOwnBackground) {
    struct Case {
        std::int32_t stageIndex;
        const std::type_info* type;
    };
    const Case cases[] = {
        {0, &typeid(NebulaBackground)},   {1, &typeid(BioBackground)}, {2, &typeid(WarpBackground)},
        {3, &typeid(IonStormBackground)}, {4, &typeid(PlainBackdrop)}, {-1, &typeid(PlainBackdrop)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<StageBackground> background(CreateStageBackground(c.stageIndex));
        ASSERT_NE(background, nullptr) << c.stageIndex;
        EXPECT_TRUE(typeid(*background) == *c.type) << c.stageIndex;
        EXPECT_TRUE(background->Update(0.5, nullptr));
        EXPECT_TRUE(background->Draw());
        if (c.type != &typeid(PlainBackdrop)) {
            EXPECT_FLOAT_EQ(background->scrollTime, 0.5f) << c.stageIndex;
        }
    }
}

}  // namespace
