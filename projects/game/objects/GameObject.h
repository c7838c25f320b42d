// The base of everything that lives in a stage list: the player, enemies, bullets and the boss
// beam. The stage drives objects only through these virtual operations; objects talk to each
// other through GameMessage numbers.
#pragma once

#include <cstdint>

struct InputState;
class Polygon;
class Wave;

class GameObject {
public:
    GameObject* next = nullptr;  // towards the tail of the list, null at the tail
    GameObject* prev = nullptr;  // towards the head, null at the head
    // Where the stage's hit grid filed this object: the grid build and the object's list position
    // in it. Written by HitGrid::Build only.
    std::uint64_t hitGridBuild = 0;
    std::int32_t hitGridSlot = -1;

    GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // As its very last step tells the owning wave (if any) that this object is gone.
    virtual ~GameObject();

    // One frame; false asks the stage to unlink and delete the object.
    virtual bool Update(double dt, const InputState* input) = 0;
    virtual bool Draw() = 0;
    virtual std::uint8_t GetGroup() = 0;
    // The list the object is filed in; must not change while it is listed. Default: Enemies.
    virtual std::int32_t GetListIndex();
    // Does the play-plane point hit this object; a hit is reported by the object itself.
    // The flag is passed through unread. Default: no hit.
    virtual bool TestPoint(float x, float z, std::int32_t flag, GameObject* other);
    // Does the closed polygon touch this object; a hit is reported by the object itself. Default: no hit.
    virtual bool TestPolygon(Polygon* shape, GameObject* other);
    // Answers one GameMessage. Default: 0, nothing done.
    virtual std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data);

    // The wave that wants to hear of this object's removal, or null.
    Wave* Owner() const { return owner; }
    // Makes `wave` (or nobody) the owner. The wave keeps track of its members so that, should it be
    // deleted first, their links to it are cleared and no removal report reaches freed memory.
    void SetOwner(Wave* wave);

private:
    friend class Wave;
    Wave* owner = nullptr;
};
