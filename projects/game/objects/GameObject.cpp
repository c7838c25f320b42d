/*
 * Keeps an object and its wave linked from both sides, and supplies the neutral answers a subclass
 * inherits unless it overrides them.
 */
#include "projects/game/objects/GameObject.h"

#include "projects/game/waves/Wave.h"

GameObject::~GameObject() {
    if (owner) {
        Wave* wave = owner;
        wave->ForgetMember(this);
        // Cleared before the report, so OnMemberRemoved already sees the object without an owner.
        owner = nullptr;
        wave->OnMemberRemoved(this);
    }
}

std::int32_t GameObject::GetListIndex() { return 1; }

bool GameObject::TestPoint(float, float, std::int32_t, GameObject*) { return false; }

bool GameObject::TestPolygon(Polygon*, GameObject*) { return false; }

std::int32_t GameObject::OnMessage(std::int32_t, std::int32_t, void*) { return 0; }

void GameObject::SetOwner(Wave* wave) {
    if (owner == wave) return;
    if (owner) owner->ForgetMember(this);
    owner = wave;
    if (owner) owner->AddMember(this);
}
