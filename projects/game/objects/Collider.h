// The hit-shape component of an Enemy. The bare Collider never collides (flashes, scenery); a
// CircleCollider is a radius around the enemy's position; a PolygonCollider is an outline rebuilt
// from the model's attachment tags each time the enemy is drawn. A collider that finds a hit
// reports it itself to Stage::OnCollision.
#pragma once

#include <cstdint>
#include <memory>

#include "projects/game/objects/Polygon.h"

class Enemy;
class GameObject;

class Collider {
public:
    Collider() = default;
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;
    virtual ~Collider();

    virtual bool Update(double dt, Enemy* owner);
    // The flag is passed through from GameObject::TestPoint and never read.
    virtual bool TestPoint(float x, float z, std::int32_t flag, GameObject* other, Enemy* self);
    virtual bool TestPolygon(Polygon* shape, GameObject* other, Enemy* self);
    virtual std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data);
};

class CircleCollider : public Collider {
public:
    float radius;

    explicit CircleCollider(float radius) : radius(radius) {}
    bool Update(double dt, Enemy* owner) override;
    // Hit when the point lies strictly within the radius of the owner's position; reported when
    // other is set (a null other is a pure query).
    bool TestPoint(float x, float z, std::int32_t flag, GameObject* other, Enemy* self) override;
    // Hit when the shape touches the circle; always reported.
    bool TestPolygon(Polygon* shape, GameObject* other, Enemy* self) override;
};

class PolygonCollider : public Collider {
public:
    std::unique_ptr<Polygon> polygon;  // tagCount + 1 points, the last repeating the first
    std::int32_t firstTag;
    std::int32_t tagCount;

    PolygonCollider(std::int32_t firstTag, std::int32_t tagCount);
    bool Update(double dt, Enemy* owner) override;
    bool TestPoint(float x, float z, std::int32_t flag, GameObject* other, Enemy* self) override;
    bool TestPolygon(Polygon* shape, GameObject* other, Enemy* self) override;
    // RebuildShape (data: the enemy's Visual): the outline from the world origins of the visual's
    // tag frames firstTag .. firstTag + tagCount - 1, closed by the first again. Returns 0.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};
