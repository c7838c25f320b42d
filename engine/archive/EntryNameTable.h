// The name table of the archive manager: entry name -> ArchiveEntry*, unique keys, the first
// entry of a name kept. Open addressing over one array of slots, so that inserting allocates
// nothing beyond growing that array, which Reserve does once per mounted directory. The keys are
// views of the entries' own names (up to the first zero byte): entries never move once their
// archive's directory has been read.
#pragma once

#include "engine/archive/ArchiveEntry.h"

#include <cstddef>
#include <string_view>
#include <vector>

class EntryNameTable {
public:
    // Makes room for `more` names beyond those held, so that inserting them does not regrow.
    void Reserve(std::size_t more);
    // Inserts the entry under its name unless the name is present (the present entry stays).
    void Insert(ArchiveEntry* entry);
    ArchiveEntry* Find(std::string_view name) const;
    void Clear();
    std::size_t Size() const { return count; }

private:
    struct Slot {
        std::size_t hash = 0;
        ArchiveEntry* entry = nullptr;  // null: empty slot
    };
    static std::string_view KeyOf(const ArchiveEntry& entry);
    void Rehash(std::size_t capacity);
    void Place(std::size_t hash, ArchiveEntry* entry);

    std::vector<Slot> slots;  // a power of two in size, at most half full
    std::size_t count = 0;
};
