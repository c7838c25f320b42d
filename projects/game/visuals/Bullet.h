// A projectile: the player's shots (kinds 1 to 3) and every enemy weapon's (10 to 27). It flies
// straight at a constant speed, dies when it hits or leaves the field (|x|, |z| above 450) and
// throws a spark burst when it hits. Player shots look for enemies themselves; enemy shots are
// found by the player's hit polygon.
#pragma once

#include <cstdint>

#include "projects/game/objects/GameObject.h"

class Bullet : public GameObject {
public:
    static constexpr float FieldEdge = 450.0f;
    static constexpr float FlightHeight = 12.5f;

    std::uint8_t kind;
    float x, z;
    float dirX, dirZ;  // as the creator gives it; its length scales the speed
    float speed;
    std::int32_t damage;
    std::uint8_t dead = 0;  // caught by the player's polygon

    Bullet(std::uint8_t kind, float x, float z, float dirX, float dirZ, float speed, std::int32_t damage)
        : kind(kind), x(x), z(z), dirX(dirX), dirZ(dirZ), speed(speed), damage(damage) {}

    bool Update(double dt, const InputState* input) override;
    // One quad of the shot atlas ("shots.jpg", which the stage binds for the shot lists with its
    // blending), shaped, sized and coloured by the kind; kinds without a look draw nothing.
    bool Draw() override;
    std::uint8_t GetGroup() override;
    // Kinds below 10 are player shots, the rest enemy shots.
    std::int32_t GetListIndex() override;
    // The player's hit polygon catching an enemy shot: reported, and the bullet is marked dead.
    bool TestPolygon(Polygon* shape, GameObject* other) override;
    // GetDamage answers the damage; GetPosition3D writes (x, 12.5, z).
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;
};
