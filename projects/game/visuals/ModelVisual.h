// The model-based visuals of enemies, bosses, scenery and homing rockets. A ModelVisual plays one
// ".avr2" model through one instance; a TwinModelVisual draws two models at the same place, the
// first for the look and the second for the hit outline (its tags feed a polygon collider).
//
// Both run their instances' animation and emitters, flash when hit (lowering the stage
// material's power and raising the ambient light while they draw), and play the death sequence:
// once the owner's hit points fall below 1 the owner is switched off, the model blends to its
// "DEATH" animation when it has one, and the owner is finished in the first update after more
// than a second in which no particle of the visual's instances is alive.
#pragma once

#include <memory>

#include "projects/game/enemies/Visual.h"

class Model;
class ModelInstance;
struct TextureResource;

// One model with its instance (both null when the model file is missing or is no model).
struct VisualModel {
    Model* model = nullptr;  // one model-cache reference
    std::unique_ptr<ModelInstance> instance;

    // Acquires the model, binds an instance, starts the animation of that name and advances it
    // by startTime; then, when the model has emitters, lets the instance emit and draw its
    // particles and registers it with the particle pool.
    void Load(const char* fileName, const char* animation, float startTime);
    // Unregisters, frees the instance and releases the model.
    void Release();
    // Blends to "DEATH" over 0.3 s when the model has it.
    void StartDeath();
    void StopEmitters();
    std::uint32_t LiveParticles() const;
    void Advance(float dt);
};

class ModelVisual : public Visual {
public:
    TextureResource* texture = nullptr;  // one texture-cache reference; null: draws with the bound texture
    VisualModel look;
    float deathTimer = -1.0f;  // -1 while alive; seconds since the death started
    float hitFlash = 0.0f;     // 1 when hit, falling by 4 per second
    float scale;

    ModelVisual(const char* modelFile, const char* textureFile, const char* animation, float scale, float startTime);
    ~ModelVisual() override;

    bool Update(double dt, const InputState* input, Enemy* owner) override;
    bool Draw(float x, float y, float z, float qx, float qy, float qz, float qw, Enemy* owner) override;
    // Damage starts the hit flash; StopEmitters stops the instance's emission. Always 0.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
    // Tag frame `index` of the instance as last drawn (0: the model); null beyond the model's tags
    // or without a model.
    const ModelTagFrame* GetTag(std::int32_t index) override;
};

class TwinModelVisual : public Visual {
public:
    TextureResource* texture = nullptr;
    VisualModel look;     // drawn scaled with the controller's rotation
    VisualModel outline;  // drawn unscaled, turned about the vertical by the controller's spin
    float deathTimer = -1.0f;
    float hitFlash = 0.0f;
    float scale;

    // Both instances start "IDLE" at startTime.
    TwinModelVisual(const char* modelFile, const char* outlineFile, const char* textureFile, float scale,
                    float startTime);
    ~TwinModelVisual() override;

    bool Update(double dt, const InputState* input, Enemy* owner) override;
    bool Draw(float x, float y, float z, float qx, float qy, float qz, float qw, Enemy* owner) override;
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
    // Tag frames of the outline model.
    const ModelTagFrame* GetTag(std::int32_t index) override;
};
