/*
 * Runs animated models as enemy visuals, from loading through hit flash and death to release.
 * VisualModel pairs a cached model with its instance, and both visual classes pass theirs to the
 * same helpers. Update goes through RunDeathAndFlash, which starts the death, counts it out and
 * advances the instances. Draw goes through DrawFlashing and then AfterDraw, which needs the tags
 * that rendering has just placed. The hit flash and death timer link the two: messages and Update
 * write them, Draw reads them.
 */
#include "projects/game/visuals/ModelVisual.h"

#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"

namespace {

constexpr float DeathDuration = 1.0f;
constexpr float DeathBlendTime = 0.3f;
// A hit sets the flash to 1, so it is gone after a quarter of a second.
constexpr float FlashDecayPerSecond = 4.0f;
constexpr float FlashVisibleAbove = 0.01f;
constexpr float MaterialPower = 30.0f;
constexpr D3DCOLOR PlayAmbient = 0xFF3C2D1E;  // red 60, green 45, blue 30

// The pool the model's particles come from (the engine's pool for models from the cache).
ParticleSystem* PoolOf(const Model* model) {
    return model->particleSystem ? model->particleSystem : ParticleSystem::Instance();
}

TextureResource* AcquireTexture(const char* name) { return name ? g_TextureCache.Acquire(name) : nullptr; }

// Takes the pointer by reference and clears it, so a second call releases nothing.
void ReleaseTexture(TextureResource*& texture) {
    if (texture) g_TextureCache.Release(texture);
    texture = nullptr;
}

// Binds the visual's own texture and leaves it bound, so that what the same list draws next
// without a texture of its own inherits it.
void BindOwnTexture(const TextureResource* texture) {
    IDirect3DDevice9* device = GetDevice();
    if (texture && device) device->SetTexture(0, texture->texture);
}

// The death step shared by both kinds: false once the owner is finished.
bool RunDeathAndFlash(float& deathTimer, float& hitFlash, double dt, Enemy* owner, VisualModel* const* models,
                      int count) {
    // The timer is also the state: negative means alive, zero or more means dying. With particles
    // living until 1.6 s, the death ends in the first update that counts none, not at 1 s.
    if (deathTimer >= 0.0f) {
        deathTimer += static_cast<float>(dt);
        std::uint32_t live = 0;
        for (int i = 0; i < count; ++i) live += models[i]->LiveParticles();
        if (deathTimer > DeathDuration && live == 0) return false;
    } else if (owner && owner->hp < 1) {
        // Reached once per death, because the timer set below is never negative again, even when
        // dt is 0. Without an owner this branch is never taken.
        for (int i = 0; i < count; ++i) models[i]->StartDeath();
        owner->active = 0;
        owner->weaponsEnabled = 0;
        deathTimer = static_cast<float>(dt);
        if (g_Stage) g_Stage->RetargetMissiles(owner);
    }
    // The last step may land slightly below zero; DrawFlashing ignores values up to 0.01, so a
    // negative flash never reaches its colour arithmetic.
    if (hitFlash > 0.0f) hitFlash -= FlashDecayPerSecond * static_cast<float>(dt);
    // Also runs in the update that starts the death, so the blend begins without losing a frame.
    for (int i = 0; i < count; ++i) models[i]->Advance(static_cast<float>(dt));
    return true;
}

// Draws through `draw`, inside a lowered material power and a raised ambient while the hit
// flash shows; both are restored afterwards.
template <class DrawModels>
void DrawFlashing(float hitFlash, DrawModels draw) {
    IDirect3DDevice9* device = GetDevice();
    // Without a device the models are still drawn, just with no state changes around them.
    if (!(hitFlash > FlashVisibleAbove) || !device) {
        draw();
        return;
    }
    const float f = hitFlash;
    D3DMATERIAL9 fallback{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, MaterialPower};
    // A reference, so the stage's own material is altered and must get its power back below. The
    // white fallback serves only when there is no stage.
    D3DMATERIAL9& material = g_Stage ? g_Stage->material : fallback;
    // Power falls from 30 to 2 at full flash; at half flash it is 16.
    material.Power = MaterialPower - 28.0f * f;
    device->SetMaterial(&material);
    // At full flash the ambient is 255, 255, 250; at half flash it is 157, 150, 140. The flash
    // must not exceed 1, or the masked channels would wrap round to dark values.
    const DWORD red = 60 + static_cast<DWORD>(195.0f * f);
    const DWORD green = 45 + static_cast<DWORD>(210.0f * f);
    const DWORD blue = 30 + static_cast<DWORD>(220.0f * f);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF000000u | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
    draw();
    material.Power = MaterialPower;
    device->SetMaterial(&material);
    // Goes back to the fixed play ambient, not to a value read beforehand, so a different ambient
    // set by the caller would be lost.
    device->SetRenderState(D3DRS_AMBIENT, PlayAmbient);
}

// After drawing: the collider rebuilds its outline from the tags just placed, and the owner is
// switched on while alive, off while dying.
void AfterDraw(Visual* visual, std::int32_t outlineInstance, float deathTimer, Enemy* owner) {
    if (!owner) return;
    // Must follow the drawing, otherwise the outline would be built from the previous frame's
    // tags.
    if (owner->collider) owner->collider->OnMessage(GameMessage::RebuildShape, outlineInstance, visual);
    owner->OnMessage(GameMessage::SetActive, deathTimer < 0.0f ? 1 : 0, nullptr);
}

const ModelTagFrame* TagOf(const VisualModel& m, std::int32_t index) {
    // An index equal to tagCount is valid, since frame 0 is the model itself: a model with 3 tags
    // answers 0 to 3.
    if (!m.instance || !m.instance->tagFrames || index < 0 || index > m.model->tagCount) return nullptr;
    return &m.instance->tagFrames[index];
}

// The angle by which the outline model is turned about the vertical: the roll of a heading
// controller, the yaw of a rotator, the sway of an aim controller; 0 for anything else.
float OutlineSpin(Controller* controller) {
    // A null controller fails all three casts and gives 0.
    if (auto* heading = dynamic_cast<HeadingController*>(controller)) return heading->roll;
    if (auto* rotator = dynamic_cast<RotatorController*>(controller)) return rotator->yaw;
    if (auto* aim = dynamic_cast<AimController*>(controller)) return aim->sway;
    return 0.0f;
}

}  // namespace

void VisualModel::Load(const char* fileName, const char* animation, float startTime) {
    model = fileName ? ModelCache::Acquire(fileName) : nullptr;
    if (!model) return;
    instance = std::make_unique<ModelInstance>();
    model->BindInstance(instance.get());
    const int start = model->FindAnimation(animation);
    // An unknown animation name is no error: the instance keeps the state it had after binding.
    if (start >= 0) instance->SetAnimation(static_cast<std::uint16_t>(start));
    // The start-time advance comes before the emitters are switched on, so it emits nothing.
    instance->Advance(startTime);
    if (model->emitterCount > 0) {
        // Only models with emitters are flagged and registered, and Release tests the same count
        // to undo it.
        instance->instanceFlags = InstanceEmit | InstanceDrawParticles;
        if (ParticleSystem* pool = PoolOf(model)) pool->RegisterInstance(instance.get());
    }
}

void VisualModel::Release() {
    if (!model) return;
    if (model->emitterCount > 0) {
        // The pool was given the bare instance pointer, so it has to drop it before the instance
        // is freed.
        if (ParticleSystem* pool = PoolOf(model)) pool->UnregisterInstance(instance.get());
    }
    instance->Clear();
    instance.reset();
    // The model goes last because the steps above still read its emitter count and pool. Clearing
    // the pointer makes a repeated Release do nothing.
    ModelCache::Release(model);
    model = nullptr;
}

void VisualModel::StartDeath() {
    if (!model) return;
    const int death = model->FindAnimation("DEATH");
    // A model without "DEATH" simply keeps playing its current animation until the owner is
    // finished.
    if (death >= 0) instance->BlendTo(static_cast<std::uint16_t>(death), DeathBlendTime);
}

void VisualModel::StopEmitters() {
    // The flag is added to the others, so the particle drawing enabled by Load stays set.
    if (instance) instance->instanceFlags |= InstanceStopEmitters;
}

// A visual whose model failed to load counts no particles, so its death lasts only the fixed time.
std::uint32_t VisualModel::LiveParticles() const { return instance ? instance->CountLiveParticles() : 0; }

void VisualModel::Advance(float dt) {
    if (instance) instance->Advance(dt);
}

ModelVisual::ModelVisual(const char* modelFile, const char* textureFile, const char* animation, float scale,
                         float startTime)
    : texture(AcquireTexture(textureFile)), scale(scale) {
    look.Load(modelFile, animation, startTime);
}

ModelVisual::~ModelVisual() {
    ReleaseTexture(texture);
    look.Release();
}

bool ModelVisual::Update(double dt, const InputState*, Enemy* owner) {
    VisualModel* const models[] = {&look};
    return RunDeathAndFlash(deathTimer, hitFlash, dt, owner, models, 1);
}

bool ModelVisual::Draw(float x, float y, float z, float qx, float qy, float qz, float qw, Enemy* owner) {
    BindOwnTexture(texture);
    const D3DXQUATERNION rotation(qx, qy, qz, qw);
    DrawFlashing(hitFlash, [&] {
        if (look.instance) look.instance->RenderScaled(x, y, z, &rotation, scale);
    });
    AfterDraw(this, 0, deathTimer, owner);
    return true;
}

std::int32_t ModelVisual::OnMessage(std::int32_t message, std::int32_t, void*) {
    // A new hit restarts the flash at full strength instead of adding to what is left.
    if (message == GameMessage::Damage) hitFlash = 1.0f;
    if (message == GameMessage::StopEmitters) look.StopEmitters();
    return 0;
}

const ModelTagFrame* ModelVisual::GetTag(std::int32_t index) { return TagOf(look, index); }

TwinModelVisual::TwinModelVisual(const char* modelFile, const char* outlineFile, const char* textureFile, float scale,
                                 float startTime)
    : texture(AcquireTexture(textureFile)), scale(scale) {
    look.Load(modelFile, "IDLE", startTime);
    outline.Load(outlineFile, "IDLE", startTime);
}

TwinModelVisual::~TwinModelVisual() {
    ReleaseTexture(texture);
    look.Release();
    outline.Release();
}

bool TwinModelVisual::Update(double dt, const InputState*, Enemy* owner) {
    // Both models share one death: each blends on its own, but the end waits until neither has
    // living particles.
    VisualModel* const models[] = {&look, &outline};
    return RunDeathAndFlash(deathTimer, hitFlash, dt, owner, models, 2);
}

bool TwinModelVisual::Draw(float x, float y, float z, float qx, float qy, float qz, float qw, Enemy* owner) {
    BindOwnTexture(texture);
    const D3DXQUATERNION rotation(qx, qy, qz, qw);
    // The outline takes only this one angle, while the look follows the full rotation.
    const float spin = owner ? OutlineSpin(owner->controller.get()) : 0.0f;
    DrawFlashing(hitFlash, [&] {
        if (look.instance) look.instance->RenderScaled(x, y, z, &rotation, scale);
        // The scale is not applied here, so changing it resizes what is seen but not the hit
        // outline.
        if (outline.instance) outline.instance->Render(x, y, z, spin);
    });
    // Instance 1 names the outline model; ModelVisual passes 0 for its only one.
    AfterDraw(this, 1, deathTimer, owner);
    return true;
}

std::int32_t TwinModelVisual::OnMessage(std::int32_t message, std::int32_t, void*) {
    if (message == GameMessage::Damage) hitFlash = 1.0f;
    if (message == GameMessage::StopEmitters) {
        look.StopEmitters();
        outline.StopEmitters();
    }
    return 0;
}

// Indices count the outline model's tags, not those of the visible model.
const ModelTagFrame* TwinModelVisual::GetTag(std::int32_t index) { return TagOf(outline, index); }
