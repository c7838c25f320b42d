/*
 * Keeps pointers to members it does not delete, and clears their owner link when destroyed;
 * AddMember leaves setting that link to others.
 */
#include "projects/game/waves/Wave.h"

#include <algorithm>

#include "projects/game/objects/GameObject.h"

Wave::~Wave() {
    for (GameObject* member : members) member->owner = nullptr;
}

void Wave::OnMemberRemoved(GameObject*) {}

void Wave::AddMember(GameObject* member) { members.push_back(member); }

void Wave::ForgetMember(GameObject* member) {
    // The last member fills the gap, so removal changes the order.
    auto found = std::find(members.begin(), members.end(), member);
    if (found == members.end()) return;
    *found = members.back();
    members.pop_back();
}
