// The one component object behind every enemy, boss part, pickup, scenery piece, flash and homing
// rocket: a Mover (position and motion), a Visual (look, tags, death), a Controller (orientation)
// and a Collider (hit shape), with hit points, a score value, its list, and weapons that fire
// bullet volleys from the visual's tags.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "projects/game/objects/GameObject.h"

class Collider;
class Controller;
class Mover;
class Visual;

// How a weapon picks the base direction of a volley.
namespace AimMode {
constexpr std::uint8_t AlongMount = 0;   // the mount tag's Z axis (x and z), not normalised
constexpr std::uint8_t AtPlayer = 1;     // from the tag's origin towards the player, normalised
constexpr std::uint8_t RandomStart = 2;  // as AlongMount, the first angle drawn anew per volley
}  // namespace AimMode

struct EnemyWeapon {
    std::uint8_t mount = 0;       // tag frame the volley starts from
    std::uint8_t bulletKind = 0;  // 10 and above for enemy shots
    std::int32_t shots = 0;       // bullets per volley
    float interval = 0.0f;        // seconds between volleys
    float timer = 0.0f;           // seconds since the last volley
    float speed = 0.0f;           // bullet speed along the direction vector
    std::uint8_t aimMode = AimMode::AlongMount;
    float startAngle = 0.0f;  // rotation of the first bullet from the base direction
    float angleStep = 0.0f;   // added for each further bullet
    std::int32_t damage = 0;
};

class Enemy : public GameObject {
public:
    std::unique_ptr<Mover> mover;
    std::unique_ptr<Visual> visual;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<Collider> collider;
    std::vector<EnemyWeapon> weapons;
    std::int32_t maxHp;
    std::int32_t hp;  // below 1: dead
    std::int32_t scoreValue;
    std::int32_t listIndex;
    std::uint8_t active = 0;  // collisions and firing; switched on by the visual's first drawing
    std::uint8_t weaponsEnabled = 1;

    // Takes ownership of the four components (raw pointers: the stage content hands them over
    // freshly made). Score value = 2 × hp.
    Enemy(Mover* mover, Visual* visual, Controller* controller, Collider* collider, std::int32_t hp,
          std::int32_t listIndex, std::int32_t weaponCount);
    // Deletes mover, visual, controller and collider in this order; then the removal report.
    ~Enemy() override;

    // Fills weapon record `index`; an index outside the records is ignored. initialTimer lets a
    // weapon start part-way through its interval (negative: a delayed first volley).
    void SetWeapon(std::int32_t index, std::uint8_t mount, std::uint8_t bulletKind, float interval, float speed,
                   std::uint8_t aimMode, float startAngle, float angleStep, std::int32_t shots, std::int32_t damage,
                   float initialTimer);

    // Starts fetching the parts (mover, visual, controller, collider, weapons) into the cache.
    void PrefetchParts() const;
    // Weapons, the shoot sound, the rocket strike, then the four components.
    bool Update(double dt, const InputState* input) override;
    bool Draw() override;
    std::uint8_t GetGroup() override;
    std::int32_t GetListIndex() override;
    bool TestPoint(float x, float z, std::int32_t flag, GameObject* other) override;
    bool TestPolygon(Polygon* shape, GameObject* other) override;
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;

private:
    // Fires the due volleys; true when at least one bullet left.
    bool FireWeapons(double dt);
    std::int32_t FireVolley(EnemyWeapon& weapon);
    void StrikeAsRocket();
};
