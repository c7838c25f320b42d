#include "projects/game/stage/Stage.h"

#include <cmath>

#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/objects/Polygon.h"

namespace {

bool ValidList(std::int32_t list) { return list >= 0 && list < ObjectList::Count; }

// Besides the read-ahead by the latest walk's order (which knows nothing of objects new since),
// the object after the current one is fetched while the current one is worked on. Only the
// address is used: should it be unlinked and deleted meanwhile, the walk still reads the link
// anew afterwards.
void PrefetchFollowing(const GameObject* object) {
    const char* following = reinterpret_cast<const char*>(object->next);
    if (!following) return;
    __builtin_prefetch(following);
    __builtin_prefetch(following + 64);
}

// One step of a walk: the read-ahead (when this walk has it) and the fetch of the next object.
void StepWalk(WalkAhead& ahead, bool reading, const GameObject* object) {
    if (reading) ahead.Step(object);
    PrefetchFollowing(object);
}

}  // namespace

void Stage::AddObject(GameObject* object) {
    if (!object) return;
    const std::int32_t list = object->GetListIndex();
    if (!ValidList(list)) return;
    if (list == ObjectList::Enemies) InvalidateHitGrid();
    object->prev = nullptr;
    object->next = lists[list];
    if (lists[list]) lists[list]->prev = object;
    lists[list] = object;
}

void Stage::AppendObject(GameObject* object) {
    if (!object) return;
    const std::int32_t list = object->GetListIndex();
    if (!ValidList(list)) return;
    if (list == ObjectList::Enemies) InvalidateHitGrid();
    object->next = nullptr;
    GameObject* tail = lists[list];
    if (!tail) {
        object->prev = nullptr;
        lists[list] = object;
        return;
    }
    while (tail->next) tail = tail->next;
    tail->next = object;
    object->prev = tail;
}

void Stage::RemoveObject(GameObject* object) {
    if (!object) return;
    const std::int32_t list = object->GetListIndex();
    if (!ValidList(list)) return;
    if (list == ObjectList::Enemies) InvalidateHitGrid();
    if (object->prev) {
        object->prev->next = object->next;
    } else if (lists[list] == object) {
        lists[list] = object->next;
    }
    if (object->next) object->next->prev = object->prev;
}

void Stage::UpdateList(double dt, const InputState* input, std::int32_t list) {
    if (!ValidList(list)) return;
    InvalidateHitGrid();
    if (++updateDepth == 1) updatingList = list;
    WalkAhead& ahead = walkAhead[list];
    const bool reading = ahead.Begin();
    GameObject* object = lists[list];
    while (object) {
        // The next link is read after the update, so that an object appended behind the tail
        // during the update is updated in this pass too (a removed object keeps its links).
        StepWalk(ahead, reading, object);
        const bool keep = object->Update(dt, input);
        GameObject* following = object->next;
        if (!keep) {
            RemoveObject(object);
            delete object;
        }
        object = following;
    }
    if (reading) ahead.End();
    if (--updateDepth == 0) updatingList = -1;
    InvalidateHitGrid();
}

void Stage::DrawList(std::int32_t list) {
    if (!ValidList(list)) return;
    InvalidateHitGrid();
    WalkAhead& ahead = walkAhead[list];
    const bool reading = ahead.Begin();
    for (GameObject* object = lists[list]; object; object = object->next) {
        StepWalk(ahead, reading, object);
        object->Draw();
    }
    if (reading) ahead.End();
}

bool Stage::TestPointList(std::int32_t list, float x, float z, std::int32_t flag, GameObject* other) {
    if (!ValidList(list)) return false;
    if (list == ObjectList::Enemies && UseHitGrid() && std::isfinite(x) && std::isfinite(z)) {
        return TestPointGrid(x, z, flag, other);
    }
    WalkAhead& ahead = walkAhead[list];
    const bool reading = ahead.Begin();
    bool hit = false;
    for (GameObject* object = lists[list]; object; object = object->next) {
        StepWalk(ahead, reading, object);
        if (object->TestPoint(x, z, flag, other)) hit = true;
    }
    if (reading) ahead.End();
    return hit;
}

bool Stage::TestPolygonList(std::int32_t list, Polygon* shape, GameObject* other) {
    if (!ValidList(list)) return false;
    if (list == ObjectList::Enemies && shape && UseHitGrid()) {
        const HitBox box{shape->minX, shape->minZ, shape->maxX, shape->maxZ};
        if (std::isfinite(box.minX) && std::isfinite(box.minZ) && std::isfinite(box.maxX) && std::isfinite(box.maxZ) &&
            box.minX <= box.maxX && box.minZ <= box.maxZ) {
            return TestPolygonGrid(shape, other);
        }
    }
    WalkAhead& ahead = walkAhead[list];
    const bool reading = ahead.Begin();
    bool hit = false;
    for (GameObject* object = lists[list]; object; object = object->next) {
        StepWalk(ahead, reading, object);
        if (object->TestPolygon(shape, other)) hit = true;
    }
    if (reading) ahead.End();
    return hit;
}

GameObject* Stage::GetObjectAt(std::int32_t list, std::int32_t index) {
    if (!ValidList(list)) return nullptr;
    GameObject* object = lists[list];
    for (std::int32_t i = 0; object && i < index; ++i) object = object->next;
    return object ? object : lists[list];
}

void Stage::ClearList(std::int32_t list) {
    if (!ValidList(list)) return;
    InvalidateHitGrid();
    GameObject* head = lists[list];
    lists[list] = nullptr;
    DeleteObjectChain(head);
}

void Stage::PlaySound(std::int32_t slot, std::int32_t) {
    if (slot < 0 || slot >= StageSound::Count) return;
    ++soundRequests[slot];
    SoundEffectResource* resource = sounds[slot];
    if (!resource || !resource->sound) return;
    resource->sound->Play(0, 0, VolumeFromLevel(soundVolume), 0, 0);
}

void Stage::InvalidateHitGrid() {
    hitGridValid = false;
    if (gridTestActive) gridTestDisturbed = true;
}

bool Stage::UseHitGrid() const {
    return hitGridEnabled && updateDepth == 1 && updatingList != ObjectList::Enemies && !gridTestActive;
}

void Stage::RefreshHitShape(GameObject* object) {
    if (!hitGridValid || !hitGrid.Holds(object)) return;
    const std::int32_t slot = hitGrid.SlotOf(object);
    hitGrid.Refresh(slot);
    // The candidates of a test under way were picked before; an enemy it has still to reach may
    // have moved into the test.
    if (gridTestActive && slot > gridTestSlot) gridTestDisturbed = true;
}

template <typename Test, typename Changed>
bool Stage::AskCandidates(Test test, Changed testChanged) {
    gridTestActive = true;
    gridTestDisturbed = false;
    bool hit = false;
    for (const std::int32_t slot : candidates) {
        GameObject* object = hitGrid.ObjectAt(slot);
        gridTestSlot = slot;
        if (test(object)) hit = true;
        if (gridTestDisturbed || testChanged()) {
            // The rest as the plain walk does it, from the object after this one.
            for (GameObject* rest = object->next; rest; rest = rest->next) {
                if (test(rest)) hit = true;
            }
            break;
        }
    }
    gridTestActive = false;
    return hit;
}

bool Stage::TestPointGrid(float x, float z, std::int32_t flag, GameObject* other) {
    if (!hitGridValid) {
        hitGrid.Build(lists[ObjectList::Enemies]);
        hitGridValid = true;
    }
    candidates.clear();
    hitGrid.PointCandidates(x, z, candidates);
    return AskCandidates([&](GameObject* object) { return object->TestPoint(x, z, flag, other); },
                         [] { return false; });
}

bool Stage::TestPolygonGrid(Polygon* shape, GameObject* other) {
    if (!hitGridValid) {
        hitGrid.Build(lists[ObjectList::Enemies]);
        hitGridValid = true;
    }
    const HitBox box{shape->minX, shape->minZ, shape->maxX, shape->maxZ};
    candidates.clear();
    hitGrid.BoxCandidates(box, candidates);
    // A hit rule may also change the shape being tested; the candidates were picked by its box.
    return AskCandidates([&](GameObject* object) { return object->TestPolygon(shape, other); },
                         [&] {
                             return shape->minX != box.minX || shape->minZ != box.minZ || shape->maxX != box.maxX ||
                                    shape->maxZ != box.maxZ;
                         });
}

void DeleteObjectChain(GameObject* first) {
    if (!first) return;
    GameObject* last = first;
    while (last->next) last = last->next;
    // From the tail back to `first`; each object's prev is read before it is deleted.
    while (true) {
        GameObject* previous = last->prev;
        const bool wasFirst = last == first;
        delete last;
        if (wasFirst) break;
        last = previous;
    }
}
