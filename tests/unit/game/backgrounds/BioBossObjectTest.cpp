// The swamp's boss effect: one still effect object built into the stage's Scenery list per boss
// phase, damaged by the stop of the effect and forgotten once that kills it, a new one in a later
// phase; an object the stage has deleted with its list is forgotten without being touched; and an
// archive without the effect's model.
#include <typeinfo>

#include "projects/game/backgrounds/BioBackground.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/backgrounds/BackgroundScene.h"

namespace {

class BioBossObject : public backgroundtest::BackgroundScene {
protected:
    bool Listed(const Enemy* object) {
        for (GameObject* o = stage->lists[ObjectList::Scenery]; o; o = o->next) {
            if (o == object) return true;
        }
        return false;
    }
    // Runs the Scenery list until it is empty (the dying object plays out and is removed).
    void RunSceneryOut() {
        for (int i = 0; i < 10 * 60 && SceneryCount() > 0; ++i) {
            stage->UpdateList(1.0 / 60.0, nullptr, ObjectList::Scenery);
        }
    }
};

TEST_F(BioBossObject, BuiltOncePerPhaseAsAStillEffectThatNeverCollides) {
    BioBackground sky;
    EXPECT_EQ(sky.bossObject, nullptr);
    sky.StartBossEffect();
    Enemy* object = sky.bossObject;
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(Listed(object));
    for (int frame = 0; frame < 5; ++frame) sky.StartBossEffect();
    EXPECT_EQ(sky.bossObject, object) << "every frame of the phase keeps the one object";
    EXPECT_EQ(SceneryCount(), 1);

    EXPECT_EQ(object->hp, 1);
    EXPECT_EQ(object->listIndex, ObjectList::Scenery);
    EXPECT_TRUE(object->weapons.empty());
    ASSERT_NE(object->collider, nullptr);
    EXPECT_TRUE(typeid(*object->collider) == typeid(Collider)) << "a collider that never collides";
    auto* path = dynamic_cast<StraightMover*>(object->mover.get());
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->x, 0.0f);
    EXPECT_FLOAT_EQ(path->z, 0.0f);
    EXPECT_FLOAT_EQ(path->vx, 0.0f);
    EXPECT_FLOAT_EQ(path->vz, 0.0f);
    auto* look = dynamic_cast<ModelVisual*>(object->visual.get());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->texture, nullptr);
    EXPECT_FLOAT_EQ(look->scale, 1.0f);
    EXPECT_NE(look->look.instance, nullptr) << "the effect model is loaded";
    auto* spin = dynamic_cast<RotatorController*>(object->controller.get());
    ASSERT_NE(spin, nullptr);
    const float values[] = {spin->yaw, spin->pitch, spin->roll, spin->yawSpeed, spin->pitchSpeed, spin->rollSpeed};
    for (float v : values) EXPECT_FLOAT_EQ(v, 0.0f);

    // A still object stays in the field through a long phase.
    for (int i = 0; i < 60 * 60; ++i) stage->UpdateList(1.0 / 60.0, nullptr, ObjectList::Scenery);
    EXPECT_TRUE(Listed(object));
    EXPECT_EQ(object->hp, 1);
}

TEST_F(BioBossObject, StopKillsItAndALaterPhaseBuildsANewOne) {
    BioBackground sky;
    sky.StopBossEffect();  // outside a boss phase with no object: nothing happens
    EXPECT_EQ(SceneryCount(), 0);
    sky.StartBossEffect();
    Enemy* first = sky.bossObject;
    ASSERT_NE(first, nullptr);

    sky.StopBossEffect();
    EXPECT_EQ(sky.bossObject, nullptr) << "the hit killed it, so it is forgotten";
    EXPECT_EQ(first->hp, 1 - BioBackground::BossObjectDamage);
    EXPECT_TRUE(Listed(first)) << "it dies like any enemy, in the list";
    for (int frame = 0; frame < 5; ++frame) sky.StopBossEffect();
    EXPECT_EQ(first->hp, -99) << "nothing more is sent to it";
    RunSceneryOut();
    EXPECT_EQ(SceneryCount(), 0) << "its death played out and the stage removed it";

    sky.StartBossEffect();
    ASSERT_NE(sky.bossObject, nullptr);
    EXPECT_EQ(sky.bossObject->hp, 1) << "a new object for the later phase";
    EXPECT_EQ(SceneryCount(), 1);
}

// What the stop does by the hit points the object reports.
TEST_F(BioBossObject, StopByTheObjectsHitPoints) {
    struct Case {
        std::int32_t hp;
        std::int32_t hpAfter;
        bool forgotten;
    };
    const Case cases[] = {
        {1, -99, true},    // the effect's own object: one hit kills it
        {100, 0, true},    // exactly killed
        {150, 50, false},  // survives the hit: kept, hit again by the next stop
        {0, 0, false},     // already dying: not hit, kept until the list lets it go
        {-5, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        BioBackground sky;
        sky.StartBossEffect();
        Enemy* object = sky.bossObject;
        ASSERT_NE(object, nullptr);
        object->hp = c.hp;
        sky.StopBossEffect();
        EXPECT_EQ(object->hp, c.hpAfter);
        EXPECT_EQ(sky.bossObject == nullptr, c.forgotten);
        if (!c.forgotten) {
            sky.StartBossEffect();
            EXPECT_EQ(sky.bossObject, object) << "no second object while one is held";
            EXPECT_EQ(SceneryCount(), 1);
        }
        stage->ClearList(ObjectList::Scenery);
        sky.StopBossEffect();
        EXPECT_EQ(sky.bossObject, nullptr);
    }
}

// The stage may delete the Scenery list under the background (a lost game clears every list); the
// stop must not touch the deleted object, and the next phase builds a new one.
TEST_F(BioBossObject, AnObjectDeletedWithItsListIsForgottenUntouched) {
    BioBackground sky;
    sky.StartBossEffect();
    ASSERT_NE(sky.bossObject, nullptr);
    stage->ClearList(ObjectList::Scenery);
    ASSERT_EQ(SceneryCount(), 0);
    sky.StopBossEffect();
    EXPECT_EQ(sky.bossObject, nullptr);
    sky.StartBossEffect();
    ASSERT_NE(sky.bossObject, nullptr);
    EXPECT_TRUE(Listed(sky.bossObject));

    // And without a stage there is neither a list to add to nor an object to touch.
    Stage* saved = g_Stage;
    g_Stage = nullptr;
    sky.StopBossEffect();
    EXPECT_EQ(sky.bossObject, nullptr);
    sky.StartBossEffect();
    EXPECT_EQ(sky.bossObject, nullptr);
    g_Stage = saved;
}

TEST_F(BioBossObject, WithoutItsModelTheObjectStillLivesAndDies) {
    Reopen({"swamp_1.png"}, {});
    BioBackground sky;
    sky.StartBossEffect();
    Enemy* object = sky.bossObject;
    ASSERT_NE(object, nullptr);
    auto* look = dynamic_cast<ModelVisual*>(object->visual.get());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->look.instance, nullptr);
    ClearRecording();
    EXPECT_TRUE(sky.Draw());
    stage->UpdateList(1.0 / 60.0, nullptr, ObjectList::Scenery);
    EXPECT_TRUE(Listed(object));
    sky.StopBossEffect();
    EXPECT_EQ(sky.bossObject, nullptr);
    RunSceneryOut();
    EXPECT_EQ(SceneryCount(), 0);
}

}  // namespace
