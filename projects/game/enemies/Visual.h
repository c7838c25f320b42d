// The drawing component of an Enemy: it draws the enemy, runs its animation and death sequence,
// supplies the attachment-tag frames that weapons fire from and polygon colliders are built
// from, and switches the enemy's collisions and firing with GameMessage::SetActive as it draws.
#pragma once

#include <cstdint>

struct InputState;
struct ModelTagFrame;
class Enemy;

class Visual {
public:
    Visual() = default;
    Visual(const Visual&) = delete;
    Visual& operator=(const Visual&) = delete;
    virtual ~Visual() = default;

    // False means the owner is finished and is to be deleted.
    virtual bool Update(double dt, const InputState* input, Enemy* owner) = 0;
    // (x, y, z): the mover's position; (qx, qy, qz, qw): the controller's rotation.
    virtual bool Draw(float x, float y, float z, float qx, float qy, float qz, float qw, Enemy* owner) = 0;
    virtual std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) { return 0; }
    // Tag frame `index` as the last drawing left it (0: the model itself), or null.
    virtual const ModelTagFrame* GetTag(std::int32_t index) { return nullptr; }
};
