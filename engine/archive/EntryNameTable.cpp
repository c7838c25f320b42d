/*
 * Finds entries by name in an open-addressing hash table with linear probing. Slots hold the hash
 * and a pointer to the entry, and names are read through that pointer, so entries must stay in
 * place with unchanged names while listed. Insert keeps the table at most half full, so each probe
 * meets an empty slot and stops.
 */
#include "engine/archive/EntryNameTable.h"

#include <functional>

namespace {

std::size_t HashName(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

std::string_view EntryNameTable::KeyOf(const ArchiveEntry& entry) {
    std::string_view key(entry.name);
    return key.substr(0, key.find('\0'));
}

void EntryNameTable::Reserve(std::size_t more) {
    const std::size_t needed = (count + more) * 2;
    if (needed <= slots.size()) {
        return;
    }
    // The capacity must be a power of two, since probing uses size - 1 as a bit mask. 30 names
    // need 60 slots and get 64.
    std::size_t capacity = 16;
    while (capacity < needed) {
        capacity *= 2;
    }
    Rehash(capacity);
}

void EntryNameTable::Rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots);
    for (const Slot& slot : old) {
        if (slot.entry) {
            Place(slot.hash, slot.entry);
        }
    }
}

// Skips the duplicate check and leaves count alone, because Rehash passes entries that were
// already distinct.
void EntryNameTable::Place(std::size_t hash, ArchiveEntry* entry) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (!slots[i].entry) {
            slots[i] = Slot{hash, entry};
            return;
        }
    }
}

void EntryNameTable::Insert(ArchiveEntry* entry) {
    // With 8 names in 16 slots, 18 exceeds 16 and Reserve(9) asks for 34, giving 64.
    if ((count + 1) * 2 > slots.size()) {
        Reserve(count + 1);  // doubles at least, so that single inserts stay amortised
    }
    const std::string_view key = KeyOf(*entry);
    const std::size_t hash = HashName(key);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (!slot.entry) {
            slot = Slot{hash, entry};
            count += 1;
            return;
        }
        if (slot.hash == hash && KeyOf(*slot.entry) == key) {
            return;  // the first entry of a name stays
        }
    }
}

ArchiveEntry* EntryNameTable::Find(std::string_view name) const {
    // Without slots the mask would wrap to the largest value and index outside the vector.
    if (slots.empty()) {
        return nullptr;
    }
    const std::size_t hash = HashName(name);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (!slot.entry) {
            return nullptr;
        }
        if (slot.hash == hash && KeyOf(*slot.entry) == name) {
            return slot.entry;
        }
    }
}

void EntryNameTable::Clear() {
    slots.clear();
    count = 0;
}
