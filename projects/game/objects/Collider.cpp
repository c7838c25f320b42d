/*
 * Tests hit shapes in the x-z plane and passes hits on to the stage. A circle is measured from the
 * owner's current position, while a polygon uses the corners stored by its last RebuildShape
 * message. Point tests with a null other only answer the question; polygon tests report every hit.
 */
#include "projects/game/objects/Collider.h"

#include "engine/model/ModelInstance.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/enemies/Visual.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"

Collider::~Collider() = default;

bool Collider::Update(double, Enemy*) { return true; }

bool Collider::TestPoint(float, float, std::int32_t, GameObject*, Enemy*) { return false; }

bool Collider::TestPolygon(Polygon*, GameObject*, Enemy*) { return false; }

std::int32_t Collider::OnMessage(std::int32_t, std::int32_t, void*) { return 0; }

namespace {

D3DXVECTOR3 OwnerPosition(Enemy* self) {
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    // Without an owner or a mover the circle is tested around the world origin.
    if (self && self->mover) self->mover->GetPosition(&position);
    return position;
}

void Report(GameObject* other, Enemy* self) {
    // With no stage the report is dropped, but the caller still returns true for the hit.
    if (g_Stage) g_Stage->OnCollision(other, self);
}

}  // namespace

bool CircleCollider::Update(double, Enemy*) { return true; }

bool CircleCollider::TestPoint(float x, float z, std::int32_t, GameObject* other, Enemy* self) {
    const D3DXVECTOR3 p = OwnerPosition(self);
    const float dx = x - p.x;
    const float dz = z - p.z;
    // Squared distances avoid a square root. With radius 5, an offset of (3, 4) gives 25 < 25, a
    // miss.
    if (!(dx * dx + dz * dz < radius * radius)) return false;
    if (other) Report(other, self);
    return true;
}

bool CircleCollider::TestPolygon(Polygon* shape, GameObject* other, Enemy* self) {
    if (!shape) return false;
    const D3DXVECTOR3 p = OwnerPosition(self);
    if (!shape->IntersectsCircle(p.x, p.z, radius)) return false;
    Report(other, self);
    return true;
}

PolygonCollider::PolygonCollider(std::int32_t firstTag, std::int32_t tagCount)
    : polygon(std::make_unique<Polygon>(tagCount + 1)), firstTag(firstTag), tagCount(tagCount) {}

bool PolygonCollider::Update(double, Enemy*) { return true; }

bool PolygonCollider::TestPoint(float x, float z, std::int32_t, GameObject* other, Enemy* self) {
    // The corners are already in world coordinates, so the owner's position is not added; self is
    // only passed on to the report.
    if (!polygon->ContainsPoint(x, z)) return false;
    if (other) Report(other, self);
    return true;
}

bool PolygonCollider::TestPolygon(Polygon* shape, GameObject* other, Enemy* self) {
    if (!polygon->IntersectsPolygon(shape)) return false;
    Report(other, self);
    return true;
}

std::int32_t PolygonCollider::OnMessage(std::int32_t message, std::int32_t, void* data) {
    if (message != GameMessage::RebuildShape || !data || tagCount <= 0) return 0;
    Visual* visual = static_cast<Visual*>(data);
    polygon->ResetBox();
    for (std::int32_t i = 0; i < tagCount; ++i) {
        const ModelTagFrame* frame = visual->GetTag(firstTag + i);
        if (!frame) continue;  // a model without that tag leaves its corner where it was
        polygon->SetPoint(i, frame->origin.x, frame->origin.z);
    }
    // Taken after the loop, so the closing point matches the first corner's new place.
    const PolygonPoint first = polygon->points[0];
    polygon->SetPoint(tagCount, first.x, first.z);
    return 0;
}
