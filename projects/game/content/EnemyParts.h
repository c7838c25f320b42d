// Parts that the stage content's enemy builders share.
#pragma once

#include <cstdint>

class Collider;
class Enemy;
class GameObject;
class Model;
class ModelVisual;
class TwinModelVisual;

namespace content {

// The hit shape of an enemy drawn by `visual` whose outline runs through its model's tags
// firstTag .. firstTag + tagCount - 1: a PolygonCollider over them. When the model could not be
// had, or has fewer tags than the outline needs, the polygon would never be placed and the enemy
// could not be hit; it gets a CircleCollider of fallbackRadius instead.
Collider* OutlineCollider(const ModelVisual& visual, std::int32_t firstTag, std::int32_t tagCount,
                          float fallbackRadius);
// The same for a twin-model enemy, whose outline runs through the tags of its second model.
Collider* OutlineCollider(const TwinModelVisual& visual, std::int32_t firstTag, std::int32_t tagCount,
                          float fallbackRadius);

// The stage's player, the target of aiming controllers; null without a stage.
GameObject* PlayerObject();

// A ModelVisual of the model file playing "IDLE" from time 0, without a texture of its own, at
// scale 1 (the form of every ordinary enemy).
ModelVisual* PlainModelVisual(const char* modelFile);

// Weapon `index` of the enemy firing single shots of bullet `kind` along mount `mount`, turned by
// `startAngle`, every `interval` seconds at `speed`, from a timer of `initialTimer`.
void SetSingleShotWeapon(Enemy* enemy, std::int32_t index, std::uint8_t mount, std::uint8_t kind, float interval,
                         float speed, std::int32_t damage, float initialTimer = 0.0f, float startAngle = 0.0f);

}  // namespace content
