#include "projects/game/stage/Stage.h"

#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "projects/game/objects/GameObject.h"

namespace {

bool ValidList(std::int32_t list) { return list >= 0 && list < ObjectList::Count; }

}  // namespace

void Stage::AddObject(GameObject* object) {
    if (!object) return;
    const std::int32_t list = object->GetListIndex();
    if (!ValidList(list)) return;
    object->prev = nullptr;
    object->next = lists[list];
    if (lists[list]) lists[list]->prev = object;
    lists[list] = object;
}

void Stage::AppendObject(GameObject* object) {
    if (!object) return;
    const std::int32_t list = object->GetListIndex();
    if (!ValidList(list)) return;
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
    if (object->prev) {
        object->prev->next = object->next;
    } else if (lists[list] == object) {
        lists[list] = object->next;
    }
    if (object->next) object->next->prev = object->prev;
}

void Stage::UpdateList(double dt, const InputState* input, std::int32_t list) {
    if (!ValidList(list)) return;
    GameObject* object = lists[list];
    while (object) {
        // The next link is read after the update, so that an object appended behind the tail
        // during the update is updated in this pass too (a removed object keeps its links).
        const bool keep = object->Update(dt, input);
        GameObject* following = object->next;
        if (!keep) {
            RemoveObject(object);
            delete object;
        }
        object = following;
    }
}

void Stage::DrawList(std::int32_t list) {
    if (!ValidList(list)) return;
    for (GameObject* object = lists[list]; object; object = object->next) object->Draw();
}

bool Stage::TestPointList(std::int32_t list, float x, float z, std::int32_t flag, GameObject* other) {
    if (!ValidList(list)) return false;
    bool hit = false;
    for (GameObject* object = lists[list]; object; object = object->next) {
        if (object->TestPoint(x, z, flag, other)) hit = true;
    }
    return hit;
}

bool Stage::TestPolygonList(std::int32_t list, Polygon* shape, GameObject* other) {
    if (!ValidList(list)) return false;
    bool hit = false;
    for (GameObject* object = lists[list]; object; object = object->next) {
        if (object->TestPolygon(shape, other)) hit = true;
    }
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
