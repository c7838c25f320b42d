// Read-ahead for the walks of one object list. A linked list makes every step of a walk wait for
// the object it steps to, and the objects of a long list (thousands of shots) are no longer in
// the cache when the next walk comes. Lists change little from one walk to the next, so the order
// the latest walk met its objects in tells which objects the current walk will reach shortly:
// those are fetched ahead while the walk works on the current one.
//
// Only addresses are kept. A recorded object may have been deleted since; it is never read, only
// fetched and compared, so a stale or reused address costs a useless fetch and nothing else.
#pragma once

#include <cstddef>
#include <vector>

class GameObject;

class WalkAhead {
public:
    // Starts a walk; false (and no read-ahead) while another walk of the same list is under way.
    bool Begin() {
        if (walking) return false;
        walking = true;
        cursor = 0;
        current.clear();
        return true;
    }

    // The walk has reached `object`: finds it among the next few recorded objects (skipping the
    // ones that have gone since; a new object is simply not found), records it and fetches the
    // object expected Distance steps further on.
    void Step(const GameObject* object) {
        const std::size_t end = cursor + Window < last.size() ? cursor + Window : last.size();
        for (std::size_t look = cursor; look < end; ++look) {
            if (last[look] == object) {
                cursor = look + 1;
                break;
            }
        }
        if (cursor + Distance < last.size()) {
            const char* ahead = reinterpret_cast<const char*>(last[cursor + Distance]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);  // objects are larger than a cache line
        }
        current.push_back(object);
    }

    // Ends the walk begun by a successful Begin; its order is the record for the next walk.
    void End() {
        last.swap(current);
        walking = false;
    }

private:
    static constexpr std::size_t Distance = 12;  // objects fetched ahead of the walk
    static constexpr std::size_t Window = 16;    // recorded objects searched for the current one

    std::vector<const GameObject*> last;     // the latest walk's order
    std::vector<const GameObject*> current;  // the order of the walk under way
    std::size_t cursor = 0;                  // the first recorded object not yet passed
    bool walking = false;
};
