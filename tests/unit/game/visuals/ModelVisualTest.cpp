// Model visuals on the recording device: loading with or without emitters, the enemy switched on
// by drawing and off by dying, the death sequence and its end, the hit flash with the restored
// material and ambient, the texture left bound for the next enemy of the list, twin models, and
// visuals whose model is missing.
#include <cmath>

#include "engine/archive/ArchiveEntry.h"
#include "engine/core/TextureResource.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/HomingMover.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/visuals/ModelVisual.h"
#include "tests/unit/game/visuals/VisualTestSupport.h"

namespace {

// Adds enemies to the base scene's stage and steps them by hand. Tests keep raw pointers to
// enemies and visuals, so once an enemy has left its list they go no further than comparing its
// address or reading a value saved beforehand.
class ModelVisualTest : public visualtest::VisualScene {
protected:
    // An enemy of the Enemies list at (x, z) with the visual, listed on the stage.
    Enemy* Listed(Visual* visual, float x = 0, float z = 0, Controller* controller = nullptr,
                  Collider* collider = nullptr) {
        auto* enemy = new Enemy(new StraightMover(x, z, 0, 0), visual, controller, collider ? collider : new Collider,
                                5, ObjectList::Enemies, 0);
        stage->AddObject(enemy);
        return enemy;
    }
    // Walks the list comparing addresses and never dereferences `enemy`, so it can be asked about
    // an enemy the stage has already removed.
    bool Listed(const Enemy* enemy) {
        for (GameObject* o = stage->lists[ObjectList::Enemies]; o; o = o->next)
            if (o == enemy) return true;
        return false;
    }
    // One frame as the stage runs it: update, then draw.
    void Frame(double dt) {
        // Only the Enemies list is stepped. Objects on other lists, such as the rockets on
        // PlayerSide, keep their state unless an enemy changes it.
        stage->UpdateList(dt, nullptr, ObjectList::Enemies);
        stage->DrawList(ObjectList::Enemies);
    }
};

TEST_F(ModelVisualTest, LoadsTheModelStartsIdleAndRegistersOnlyAnEmittingInstance) {
    ModelVisual plain("plain.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    ModelVisual smoky("smoky.avr2", nullptr, "IDLE", 2.0f, 0.75f);
    ASSERT_NE(plain.look.instance, nullptr);
    ASSERT_NE(smoky.look.instance, nullptr);
    EXPECT_EQ(plain.look.instance->instanceFlags, 0);
    EXPECT_EQ(smoky.look.instance->instanceFlags, InstanceEmit | InstanceDrawParticles | InstanceRegistered);
    EXPECT_EQ(plain.look.instance->currentAnimation, plain.look.model->FindAnimation("IDLE"));
    // Advanced by the start time (keyframes of 0.5 s: into the second one), before it could emit.
    EXPECT_EQ(smoky.look.instance->currentKeyframe, 1);
    // The 0.75 s start time uses up one keyframe of 0.5 s and leaves 0.25 s inside keyframe 1.
    EXPECT_NEAR(smoky.look.instance->keyframeTime, 0.25f, 1e-5f);
    EXPECT_EQ(smoky.look.instance->emitterStates[0].accumulator, 0.0f);
    // A negative timer marks a visual that is not dying; the first dying update takes it to zero
    // or above.
    EXPECT_EQ(plain.deathTimer, -1.0f);
    EXPECT_EQ(plain.hitFlash, 0.0f);
    EXPECT_EQ(smoky.scale, 2.0f);
    EXPECT_EQ(plain.look.model->entry->refCount, 1);
}

TEST_F(ModelVisualTest, DestructionGivesBackTheModelTheTextureAndTheParticles) {
    // The entries are remembered outside the block because the visuals that lead to them are
    // destroyed before the final checks.
    ArchiveEntry* model = nullptr;
    ArchiveEntry* texture = nullptr;
    {
        ModelVisual a("smoky.avr2", "skin.png", "IDLE", 1.0f, 0.0f);
        ModelVisual b("smoky.avr2", "skin.png", "IDLE", 1.0f, 0.0f);
        ASSERT_NE(a.texture, nullptr);
        EXPECT_EQ(a.texture, b.texture);
        model = a.look.model->entry;
        texture = a.texture->entry;
        EXPECT_EQ(model->refCount, 2);
        EXPECT_EQ(texture->refCount, 2);
        // Half a second of steps fills the emitter. Without live particles the free count at the
        // end would match the pool size even if destruction returned nothing.
        for (int i = 0; i < 5; ++i) {
            a.Update(0.1, nullptr, nullptr);
            a.Draw(0, 0, 0, 0, 0, 0, 1, nullptr);
        }
        EXPECT_GT(a.look.LiveParticles(), 0u);
    }
    // Two visuals shared each entry, so the resource goes only when the second one drops its
    // reference.
    EXPECT_EQ(model->resource, nullptr);
    EXPECT_EQ(texture->resource, nullptr);
    EXPECT_EQ(ParticleSystem::Instance()->instances, nullptr);
    EXPECT_EQ(ParticleSystem::Instance()->CountFree(), ParticleSystem::PoolSize);
}

TEST_F(ModelVisualTest, DrawingSwitchesTheEnemyOnAndDyingSwitchesItOffAtOnce) {
    auto* visual = new ModelVisual("plain.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    Enemy* enemy = Listed(visual, 30, 40);
    EXPECT_EQ(enemy->active, 0);
    stage->UpdateList(0.1, nullptr, ObjectList::Enemies);
    EXPECT_EQ(enemy->active, 0) << "inactive until drawn";
    stage->DrawList(ObjectList::Enemies);
    EXPECT_EQ(enemy->active, 1);
    // The tags the drawing placed: tag 0 is the model at its position.
    ASSERT_NE(visual->GetTag(0), nullptr);
    EXPECT_FLOAT_EQ(visual->GetTag(0)->origin.x, 30.0f);
    EXPECT_FLOAT_EQ(visual->GetTag(0)->origin.z, 40.0f);
    // Index 0 is the model itself and its own tags follow from 1, so a model with four tags
    // answers 0 to 4 and 5 is the first index out of range.
    EXPECT_NE(visual->GetTag(4), nullptr);
    EXPECT_EQ(visual->GetTag(5), nullptr) << "beyond the model's four tags";
    EXPECT_EQ(visual->GetTag(-1), nullptr);

    // Setting hp directly bypasses the damage message; the next update is what notices the death.
    enemy->hp = 0;
    stage->UpdateList(0.1, nullptr, ObjectList::Enemies);
    EXPECT_EQ(enemy->active, 0);
    EXPECT_EQ(enemy->weaponsEnabled, 0);
    // The timer counts from 0, not from its idle value of -1, so one dying update of 0.1 s gives
    // 0.1.
    EXPECT_FLOAT_EQ(visual->deathTimer, 0.1f);
    EXPECT_EQ(visual->look.instance->nextAnimation, visual->look.model->FindAnimation("DEATH"));
    // Drawing is what switches a living enemy on, so this draw would undo the switch-off if the
    // visual did not take dying into account.
    stage->DrawList(ObjectList::Enemies);
    EXPECT_EQ(enemy->active, 0) << "a dying enemy's drawing keeps it off";
}

// Steps of 0.125 s are exact in binary, so eight of them sum to exactly 1.0 and the test can tell
// "above one second" from "one second reached". Steps of 0.1 s would leave that to rounding.
TEST_F(ModelVisualTest, DeadEnemyIsRemovedInTheFirstUpdateAfterOneSecond) {
    auto* visual = new ModelVisual("plain.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    Enemy* enemy = Listed(visual);
    Frame(0.125);
    enemy->hp = 0;
    // The timer starts at the dying frame's dt: 0.125, 0.25 .. 1.0 (not above 1), then 1.125.
    for (int frame = 1; frame <= 8; ++frame) {
        Frame(0.125);
        ASSERT_TRUE(Listed(enemy)) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(visual->deathTimer, 1.0f);
    Frame(0.125);
    EXPECT_FALSE(Listed(enemy));
}

TEST_F(ModelVisualTest, LiveParticlesKeepADyingEnemyUntilTheyAreGone) {
    auto* visual = new ModelVisual("smoky.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    Enemy* enemy = Listed(visual);
    for (int i = 0; i < 10; ++i) Frame(0.05);
    ASSERT_GT(visual->look.LiveParticles(), 0u);
    enemy->hp = 0;
    // The emitter keeps emitting: well past one second the enemy stays.
    for (int i = 0; i < 60; ++i) Frame(0.05);
    ASSERT_TRUE(Listed(enemy));
    EXPECT_GT(visual->deathTimer, 2.9f);
    // Stopped emitters (as the field rule stops them): the enemy goes once the last particle has died.
    enemy->OnMessage(GameMessage::SetActive, 0, nullptr);
    visual->OnMessage(GameMessage::StopEmitters, 0, nullptr);
    EXPECT_TRUE(visual->look.instance->instanceFlags & InstanceStopEmitters);
    int frames = 0;
    // The frame limit ends the loop if the enemy never goes. It equals 5 s, ten times the 0.5 s
    // particle lifetime.
    while (Listed(enemy) && frames < 100) {
        // Particles die while drawn; the update after the last one has gone removes the enemy.
        const std::uint32_t live = visual->look.LiveParticles();
        stage->UpdateList(0.05, nullptr, ObjectList::Enemies);
        if (Listed(enemy)) {
            EXPECT_GT(live, 0u) << "kept past one second without a live particle";
        } else {
            EXPECT_EQ(live, 0u);
        }
        stage->DrawList(ObjectList::Enemies);
        ++frames;
    }
    EXPECT_FALSE(Listed(enemy));
    // The timer is already past one second here, so an update that ignored the particles would
    // remove the enemy in the first pass and leave the count at 1.
    EXPECT_GT(frames, 1) << "the particles alive at the stop live out their life";
}

TEST_F(ModelVisualTest, ModelWithoutDeathDiesInItsCurrentAnimation) {
    auto* visual = new ModelVisual("nodeath.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    Enemy* enemy = Listed(visual);
    Frame(0.1);
    enemy->hp = 0;
    Frame(0.1);
    EXPECT_GE(visual->deathTimer, 0.0f);
    // This model has IDLE alone, at index 0. Both indices staying 0 shows that the failed search
    // for DEATH did not start another animation, while the death timer runs as usual.
    EXPECT_EQ(visual->look.instance->nextAnimation, 0);
    EXPECT_EQ(visual->look.instance->currentAnimation, 0);
}

TEST_F(ModelVisualTest, DyingEnemyTurnsAwayOnlyTheRocketsChasingIt) {
    auto* visual = new ModelVisual("plain.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    Enemy* enemy = Listed(visual);
    Enemy* other = Listed(new ModelVisual("plain.avr2", nullptr, "IDLE", 1.0f, 0.0f), 100, 100);
    auto* chasing = new HomingMover(0, -300, enemy, 0, 0);
    auto* elsewhere = new HomingMover(0, -300, other, 0, 0);
    // The rockets are never updated in this test, so a change of target can only come from the
    // dying enemy's own frame.
    stage->AddObject(new Enemy(chasing, nullptr, nullptr, new Collider, 1, ObjectList::PlayerSide, 0));
    stage->AddObject(new Enemy(elsewhere, nullptr, nullptr, new Collider, 1, ObjectList::PlayerSide, 0));
    Frame(0.1);
    EXPECT_EQ(chasing->target, enemy);
    enemy->hp = 0;
    Frame(0.1);
    // The target is dropped in the first dying frame, about a second before the enemy leaves the
    // list, so the rocket does not go on holding a pointer to a removed enemy.
    EXPECT_EQ(chasing->target, nullptr);
    EXPECT_EQ(elsewhere->target, other);
}

TEST_F(ModelVisualTest, HitFlashLowersThePowerRaisesTheAmbientAndRestoresBoth) {
    auto* visual = new ModelVisual("plain.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    Enemy* enemy = Listed(visual);
    // The channels are red 60, green 45 and blue 30, different from each other so that a mixed-up
    // channel shows in the expected colours.
    GetDevice()->SetRenderState(D3DRS_AMBIENT, 0xFF3C2D1E);
    enemy->OnMessage(GameMessage::Damage, 1, nullptr);
    EXPECT_FLOAT_EQ(visual->hitFlash, 1.0f);
    struct Case {
        double dt;  // the update before the drawing
        float power;
        DWORD ambient;
    };
    // The cases run in order on one enemy, so their times add up. The flash falls from 1 to 0.5 to
    // 0, and the power follows 30 - 28 * flash: 2, 16, 30. At full flash the channels gain 195,
    // 210 and 220, giving 255, 255 and 250; at half flash they gain half of that, rounded down.
    const Case cases[] = {
        {0.0, 2.0f, 0xFFFFFFFA},     // full flash
        {0.125, 16.0f, 0xFF9D968C},  // half: 60 + 97, 45 + 105, 30 + 110
        {0.125, 30.0f, 0xFF3C2D1E},  // gone after a quarter of a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        // The first case draws with no update in between, so it sees the flash before any of it
        // has faded.
        if (c.dt > 0) stage->UpdateList(c.dt, nullptr, ObjectList::Enemies);
        ClearRecording();
        stage->DrawList(ObjectList::Enemies);
        ASSERT_EQ(Recording().draws.size(), 1u);
        EXPECT_FLOAT_EQ(Recording().draws[0].material.Power, c.power);
        EXPECT_EQ(Recording().draws[0].renderStates[D3DRS_AMBIENT], c.ambient);
        // The recorded draw holds the flash values, while the device is read after drawing. Both
        // the device and the stage's material must be back to normal, or the next object drawn
        // would inherit the flash.
        D3DMATERIAL9 after{};
        GetDevice()->GetMaterial(&after);
        EXPECT_FLOAT_EQ(after.Power, 30.0f);
        EXPECT_FLOAT_EQ(stage->material.Power, 30.0f);
        EXPECT_FLOAT_EQ(after.Diffuse.r, 1.0f);
        EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0xFF3C2D1Eu);
    }
    EXPECT_LE(visual->hitFlash, 0.01f);
}

// Unlike the material and ambient, the texture is not put back after drawing. What an enemy
// without a texture shows therefore depends on what was drawn before it, and changing the list
// order changes the picture.
TEST_F(ModelVisualTest, OwnTextureStaysBoundForTheNextEnemyOfTheList) {
    // Drawn from the head: the boss (added last) first, then the enemy without a texture.
    Listed(new ModelVisual("plain.avr2", nullptr, "IDLE", 1.0f, 0.0f));
    auto* boss = new ModelVisual("plain.avr2", "boss.png", "IDLE", 1.25f, 0.0f);
    Listed(boss);
    ASSERT_NE(boss->texture, nullptr);
    ClearRecording();
    stage->DrawList(ObjectList::Enemies);
    ASSERT_EQ(Recording().draws.size(), 2u);
    EXPECT_EQ(Recording().draws[0].textures[0], boss->texture->texture);
    EXPECT_EQ(Recording().draws[1].textures[0], boss->texture->texture);
}

TEST_F(ModelVisualTest, TwinDrawsTheOutlineTurnedByTheSpinAndGivesItsTags) {
    auto* visual = new TwinModelVisual("plain.avr2", "outline.avr2", nullptr, 1.5f, 0.0f);
    auto* collider = new PolygonCollider(1, 6);
    // The three angles are all non-zero, so the check on the second model's matrix would fail if
    // the 0.3 or 0.2 turn reached it along with the 0.7 yaw.
    Enemy* enemy = Listed(visual, 50, -20, new RotatorController(0.7f, 0.3f, 0.2f, 0, 0, 0), collider);
    ClearRecording();
    stage->DrawList(ObjectList::Enemies);
    EXPECT_EQ(enemy->active, 1);
    ASSERT_EQ(Recording().draws.size(), 2u);
    // The second model: no scale, no tumbling, only the controller's yaw about the vertical.
    const D3DMATRIX& world = Recording().draws[1].world;
    EXPECT_NEAR(world._11, std::cos(0.7f), 1e-5f);
    EXPECT_NEAR(world._13, -std::sin(0.7f), 1e-5f);
    EXPECT_NEAR(world._22, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(world._41, 50.0f);
    EXPECT_FLOAT_EQ(world._43, -20.0f);
    // The first: scaled 1.5 and tumbled.
    const D3DMATRIX& first = Recording().draws[0].world;
    // A rotation keeps the length of a row, so the squared length of the first row is the squared
    // scale, 2.25, whatever the tumbling angles are.
    EXPECT_NEAR(first._11 * first._11 + first._12 * first._12 + first._13 * first._13, 1.5f * 1.5f, 1e-4f);
    // Tags and outline come from the second model (six tags; the first has four).
    EXPECT_NE(visual->GetTag(6), nullptr);
    EXPECT_EQ(visual->GetTag(7), nullptr);
    // The returned pointer leads straight into the second model's tag frames under the same index;
    // it is not a copy.
    EXPECT_EQ(visual->GetTag(3), &visual->outline.instance->tagFrames[3]);
    // Drawing also fills the collider's polygon. Tags count from 1 and points from 0, so tag 6
    // supplies point 5.
    EXPECT_FLOAT_EQ(collider->polygon->points[5].x, visual->GetTag(6)->origin.x);
}

TEST_F(ModelVisualTest, TwinStaysWhileItsSecondModelHasLiveParticles) {
    auto* visual = new TwinModelVisual("plain.avr2", "smoky.avr2", nullptr, 1.0f, 0.0f);
    Enemy* enemy = Listed(visual);
    // Only the second model has an emitter, so any particles holding this enemy back must be
    // counted there.
    for (int i = 0; i < 10; ++i) Frame(0.05);
    ASSERT_EQ(visual->look.LiveParticles(), 0u);
    ASSERT_GT(visual->outline.LiveParticles(), 0u);
    enemy->hp = 0;
    Frame(0.05);
    EXPECT_EQ(visual->look.instance->nextAnimation, visual->look.model->FindAnimation("DEATH"));
    EXPECT_EQ(visual->outline.instance->nextAnimation, visual->outline.model->FindAnimation("DEATH"));
    // The second model keeps emitting: the first has no particle, yet the enemy stays.
    for (int i = 0; i < 30; ++i) Frame(0.05);
    ASSERT_TRUE(Listed(enemy));
    EXPECT_GT(visual->deathTimer, 1.5f);
    EXPECT_EQ(visual->look.LiveParticles(), 0u);
    // The message reaches both models; the first takes the stop flag although it has no emitter.
    visual->OnMessage(GameMessage::StopEmitters, 0, nullptr);
    EXPECT_TRUE(visual->look.instance->instanceFlags & InstanceStopEmitters);
    EXPECT_TRUE(visual->outline.instance->instanceFlags & InstanceStopEmitters);
    int frames = 0;
    while (Listed(enemy) && frames < 200) {
        const std::uint32_t live = visual->outline.LiveParticles();
        stage->UpdateList(0.05, nullptr, ObjectList::Enemies);
        // The order of the conditions matters: the visual is read only while the enemy is still
        // listed. With the timer already past one second, it is the particle count that has to
        // justify the enemy staying.
        if (Listed(enemy)) EXPECT_TRUE(visual->deathTimer <= 1.0f || live > 0) << "frame " << frames;
        stage->DrawList(ObjectList::Enemies);
        ++frames;
    }
    EXPECT_GT(frames, 1) << "the particles alive at the stop live out their life";
    EXPECT_FALSE(Listed(enemy));
}

TEST_F(ModelVisualTest, MissingModelDrawsNothingHasNoTagsAndStillDies) {
    // One name is not in the archive at all; the other is there with three bytes that are no
    // model. Both must end with null model and instance pointers.
    for (const char* name : {"absent.avr2", "broken.avr2"}) {
        SCOPED_TRACE(name);
        auto* visual = new ModelVisual(name, "absent.png", "IDLE", 1.0f, 0.0f);
        EXPECT_EQ(visual->look.model, nullptr);
        EXPECT_EQ(visual->look.instance, nullptr);
        EXPECT_EQ(visual->texture, nullptr);
        Enemy* enemy = Listed(visual);
        ClearRecording();
        Frame(0.1);
        EXPECT_TRUE(Recording().draws.empty());
        EXPECT_EQ(visual->GetTag(0), nullptr);
        // Both messages arrive with no instance behind the visual and must be harmless.
        visual->OnMessage(GameMessage::StopEmitters, 0, nullptr);
        visual->OnMessage(GameMessage::Damage, 1, nullptr);
        enemy->hp = 0;
        // Twelve steps of 0.1 s pass the one-second limit with a frame to spare. With no model
        // there are no particles to wait for, so the timer alone decides.
        for (int i = 0; i < 12; ++i) Frame(0.1);
        EXPECT_FALSE(Listed(enemy));
    }
    // With the first model missing, the second still draws and supplies the tags. The enemies of
    // the loop are gone by now, so the single draw is the twin's.
    auto* twin = new TwinModelVisual("absent.avr2", "plain.avr2", nullptr, 1.0f, 0.0f);
    Listed(twin);
    ClearRecording();
    Frame(0.1);
    EXPECT_EQ(Recording().draws.size(), 1u);
    EXPECT_NE(twin->GetTag(1), nullptr);
}

}  // namespace
