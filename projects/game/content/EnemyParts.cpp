/*
 * Supplies the pieces that enemy builders combine: a hit shape that fits the model, the aiming
 * target, a default look and a one-shot weapon. Both OutlineCollider overloads pass their model to
 * OutlineOf, which settles between polygon and circle once, from the model's tag count. The visual
 * therefore has to be built before its collider.
 */
#include "projects/game/content/EnemyParts.h"

#include "engine/model/Model.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

namespace content {

namespace {

Collider* OutlineOf(const Model* model, std::int32_t firstTag, std::int32_t tagCount, float fallbackRadius) {
    // Tag frame k of an instance is the model's tag k - 1, so the last frame needed is the
    // model's tag firstTag + tagCount - 2.
    const bool outlined = model && firstTag >= 0 && tagCount > 0 && firstTag + tagCount - 1 <= model->tagCount;
    // With firstTag 1 and tagCount 4 the model needs at least 4 tags; one with 3 gets the circle,
    // as does a null model.
    if (!outlined) return new CircleCollider(fallbackRadius);
    return new PolygonCollider(firstTag, tagCount);
}

}  // namespace

Collider* OutlineCollider(const ModelVisual& visual, std::int32_t firstTag, std::int32_t tagCount,
                          float fallbackRadius) {
    return OutlineOf(visual.look.model, firstTag, tagCount, fallbackRadius);
}

Collider* OutlineCollider(const TwinModelVisual& visual, std::int32_t firstTag, std::int32_t tagCount,
                          float fallbackRadius) {
    return OutlineOf(visual.outline.model, firstTag, tagCount, fallbackRadius);
}

// The pointer is read at the moment of the call, so a controller built without a stage is handed
// null.
GameObject* PlayerObject() { return g_Stage ? g_Stage->player : nullptr; }

ModelVisual* PlainModelVisual(const char* modelFile) { return new ModelVisual(modelFile, nullptr, "IDLE", 1.0f, 0.0f); }

void SetSingleShotWeapon(Enemy* enemy, std::int32_t index, std::uint8_t mount, std::uint8_t kind, float interval,
                         float speed, std::int32_t damage, float initialTimer, float startAngle) {
    enemy->SetWeapon(index, mount, kind, interval, speed, AimMode::AlongMount, startAngle, 0.0f, 1, damage,
                     initialTimer);
}

}  // namespace content
