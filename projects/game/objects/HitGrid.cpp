#include "projects/game/objects/HitGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/Mover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameObject.h"

namespace {

// Build numbers are unique across every grid, so an object filed by one grid (or by an older
// build) is never taken for a member of the current one.
std::uint64_t g_LastBuild = 0;

bool Finite(const HitBox& box) {
    return std::isfinite(box.minX) && std::isfinite(box.minZ) && std::isfinite(box.maxX) && std::isfinite(box.maxZ);
}

// A finite box that is not inverted gets filed; anything else is asked by every test.
HitExtent Checked(const HitBox& box) {
    if (!Finite(box) || box.minX > box.maxX || box.minZ > box.maxZ) return HitExtent::Unbounded;
    return HitExtent::Box;
}

// The cell column or row of a coordinate, clamped to the grid. The mapping never decreases as
// the coordinate grows (subtracting and scaling floats is monotonic), so a point inside a box
// always falls in one of the cells the box was filed in, even outside the field.
std::int32_t CellIndex(float value, float origin, std::int32_t count) {
    const float cell = (value - origin) * (1.0f / HitGrid::CellSize);
    if (!(cell > 0.0f)) return 0;
    if (cell >= static_cast<float>(count)) return count - 1;
    return static_cast<std::int32_t>(cell);
}

std::int32_t Column(float x) { return CellIndex(x, HitGrid::FieldMinX, HitGrid::Columns); }
std::int32_t Row(float z) { return CellIndex(z, HitGrid::FieldMinZ, HitGrid::Rows); }

// A box no check passes (every comparison with it fails).
constexpr HitBox NothingBox{INFINITY, INFINITY, -INFINITY, -INFINITY};

// The box of a filed entry covers no more than two columns and two rows (the common case of
// small shapes, filed without loops).
template <typename Entry>
bool SmallSpan(const Entry& entry) {
    return entry.lastColumn - entry.firstColumn <= 1 && entry.lastRow - entry.firstRow <= 1;
}

constexpr std::size_t CellCount = static_cast<std::size_t>(HitGrid::Columns) * HitGrid::Rows;

// Inserts the slot in its place unless it is there already; true when it was inserted.
bool InsertSorted(std::vector<std::int32_t>& slots, std::int32_t slot) {
    auto at = std::lower_bound(slots.begin(), slots.end(), slot);
    if (at != slots.end() && *at == slot) return false;
    slots.insert(at, slot);
    return true;
}

void EraseSorted(std::vector<std::int32_t>& slots, std::int32_t slot) {
    auto at = std::lower_bound(slots.begin(), slots.end(), slot);
    if (at != slots.end() && *at == slot) slots.erase(at);
}

bool Inside(const HitBox& b, float x, float z) { return x >= b.minX && x <= b.maxX && z >= b.minZ && z <= b.maxZ; }

bool Meets(const HitBox& b, const HitBox& q) {
    return b.minX <= q.maxX && b.maxX >= q.minX && b.minZ <= q.maxZ && b.maxZ >= q.minZ;
}

}  // namespace

HitExtent ObjectHitExtent(GameObject* object, HitBox* box) {
    // A subclass may test differently from the type it derives from: only the exact types count.
    // The type records are compared by address, which can only fail towards Unbounded.
    if (&typeid(*object) != &typeid(Enemy)) return HitExtent::Unbounded;
    Enemy* enemy = static_cast<Enemy*>(object);
    if (!enemy->active || !enemy->collider) return HitExtent::None;  // Enemy::TestPoint / TestPolygon
    Collider* collider = enemy->collider.get();
    const std::type_info* kind = &typeid(*collider);
    if (kind == &typeid(CircleCollider)) {
        D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);  // as the collider's own test reads it
        if (enemy->mover) enemy->mover->GetPosition(&position);
        const float r = std::fabs(static_cast<CircleCollider*>(collider)->radius);
        // The point test squares a rounded difference; a reach a hundred-thousandth beyond the
        // radius and the coordinates' size leaves room for every rounding step of it. The circle
        // and polygon test rejects by x - r and x + r, which this reach only widens.
        const float reach = r + (r + std::fabs(position.x) + std::fabs(position.z)) * 1e-5f + 1e-3f;
        *box = {position.x - reach, position.z - reach, position.x + reach, position.z + reach};
        return Checked(*box);
    }
    if (kind == &typeid(PolygonCollider)) {
        const Polygon* polygon = static_cast<PolygonCollider*>(collider)->polygon.get();
        if (!polygon) return HitExtent::Unbounded;
        if (polygon->count <= 0) return HitExtent::None;  // the outline tests answer no at once
        *box = {polygon->minX, polygon->minZ, polygon->maxX, polygon->maxZ};
        return Checked(*box);
    }
    if (kind == &typeid(Collider)) return HitExtent::None;  // the bare collider never collides
    return HitExtent::Unbounded;
}

HitGrid::HitGrid() : cellStart(CellCount + 1, 0), cursor(CellCount, 0), extra(CellCount) {}

void HitGrid::Clear() {
    std::fill(cellStart.begin(), cellStart.end(), 0);
    cellSlots.clear();
    for (std::int32_t cell : extraCells) extra[cell].clear();
    extraCells.clear();
    entries.clear();
    unbounded.clear();
    build = 0;
}

void HitGrid::Examine(Entry& entry) {
    entry.extent = ObjectHitExtent(entry.object, &entry.box);
    if (entry.extent != HitExtent::Box) entry.box = NothingBox;
}

namespace {

// How far the build's walk runs ahead of the examination of the shapes: an object's components
// are fetched when the walk reaches it, a polygon collider's outline half this many objects
// later, and the shape is read this many objects later.
constexpr std::size_t ExamineLag = 8;

// Fetches the components an object's hit extent is read from (only addresses are used here; the
// object is a member of the list being built, so its pointers are sound).
void PrefetchComponents(GameObject* object) {
    if (&typeid(*object) != &typeid(Enemy)) return;
    const Enemy* enemy = static_cast<const Enemy*>(object);
    __builtin_prefetch(enemy->mover.get());
    __builtin_prefetch(enemy->collider.get());
}

// Fetches the outline of an enemy with a polygon collider (read once the collider has arrived).
void PrefetchOutline(GameObject* object) {
    if (&typeid(*object) != &typeid(Enemy)) return;
    Collider* collider = static_cast<const Enemy*>(object)->collider.get();
    if (collider && &typeid(*collider) == &typeid(PolygonCollider)) {
        __builtin_prefetch(static_cast<PolygonCollider*>(collider)->polygon.get());
    }
}

}  // namespace

void HitGrid::File(std::int32_t slot) {
    Entry& entry = entries[slot];
    Examine(entry);
    if (entry.extent == HitExtent::Unbounded) unbounded.push_back(slot);
    if (entry.extent != HitExtent::Box) return;
    entry.firstColumn = static_cast<std::int16_t>(Column(entry.box.minX));
    entry.lastColumn = static_cast<std::int16_t>(Column(entry.box.maxX));
    entry.firstRow = static_cast<std::int16_t>(Row(entry.box.minZ));
    entry.lastRow = static_cast<std::int16_t>(Row(entry.box.maxZ));
    if (SmallSpan(entry)) {
        // At most two columns by two rows, counted without branches (a repeated cell adds 0).
        const std::int32_t wide = entry.lastColumn - entry.firstColumn;
        const std::int32_t tall = entry.lastRow - entry.firstRow;
        std::int32_t* first = &cellStart[entry.firstRow * Columns + entry.firstColumn + 1];
        std::int32_t* second = &cellStart[entry.lastRow * Columns + entry.firstColumn + 1];
        first[0] += 1;
        first[wide] += wide;
        second[0] += tall;
        second[wide] += wide & tall;
        return;
    }
    for (std::int32_t row = entry.firstRow; row <= entry.lastRow; ++row) {
        for (std::int32_t column = entry.firstColumn; column <= entry.lastColumn; ++column) {
            ++cellStart[row * Columns + column + 1];
        }
    }
}

void HitGrid::Place(std::int32_t slot) {
    const Entry& entry = entries[slot];
    if (entry.lastColumn < entry.firstColumn) return;  // not filed
    if (SmallSpan(entry)) {
        // As File counts them: a repeated cell writes the spare element past the filing instead.
        const std::int32_t wide = entry.lastColumn - entry.firstColumn;
        const std::int32_t tall = entry.lastRow - entry.firstRow;
        const std::int32_t spare = static_cast<std::int32_t>(cellSlots.size()) - 1;
        std::int32_t* first = &cursor[entry.firstRow * Columns + entry.firstColumn];
        std::int32_t* second = &cursor[entry.lastRow * Columns + entry.firstColumn];
        cellSlots[first[0]++] = slot;
        cellSlots[wide ? first[wide] : spare] = slot;
        first[wide] += wide;
        cellSlots[tall ? second[0] : spare] = slot;
        second[0] += tall;
        cellSlots[wide & tall ? second[wide] : spare] = slot;
        second[wide] += wide & tall;
        return;
    }
    for (std::int32_t row = entry.firstRow; row <= entry.lastRow; ++row) {
        for (std::int32_t column = entry.firstColumn; column <= entry.lastColumn; ++column) {
            cellSlots[cursor[row * Columns + column]++] = slot;
        }
    }
}

void HitGrid::Build(GameObject* head) {
    Clear();
    build = ++g_LastBuild;
    // Counting sort: count each cell's objects, turn the counts into starts, then place the slots
    // in ascending order, so every cell lists its objects in list order.
    // The walk waits on each link in turn, and the shapes sit in each object's components. So the
    // walk fetches the components of each object it reaches and examines the object ExamineLag
    // places behind, whose components have arrived by then. The list seldom changes much between
    // two builds, so the objects the last build found a little further on are fetched ahead too
    // (only their addresses are used: a prefetch of an object deleted since is harmless).
    const std::size_t lastCount = lastObjects.size();
    for (GameObject* object = head; object; object = object->next) {
        const std::size_t ahead = entries.size() + 16;
        if (ahead < lastCount) {
            const char* line = reinterpret_cast<const char*>(lastObjects[ahead]);
            __builtin_prefetch(line);
            // An enemy's component pointers and activity lie past its first line.
            __builtin_prefetch(line + 64);
            __builtin_prefetch(line + 128);
        }
        object->hitGridBuild = build;
        object->hitGridSlot = static_cast<std::int32_t>(entries.size());
        entries.emplace_back().object = object;
        PrefetchComponents(object);
        if (entries.size() > ExamineLag / 2) PrefetchOutline(entries[entries.size() - 1 - ExamineLag / 2].object);
        if (entries.size() > ExamineLag) File(static_cast<std::int32_t>(entries.size() - 1 - ExamineLag));
    }
    const std::size_t count = entries.size();
    for (std::size_t slot = count > ExamineLag ? count - ExamineLag : 0; slot < count; ++slot) {
        File(static_cast<std::int32_t>(slot));
    }
    lastObjects.clear();
    for (const Entry& entry : entries) lastObjects.push_back(entry.object);
    for (std::size_t cell = 0; cell < CellCount; ++cell) {
        cellStart[cell + 1] += cellStart[cell];
        cursor[cell] = cellStart[cell];
    }
    // One spare element past the filing takes the writes of Place that fill no cell.
    cellSlots.resize(static_cast<std::size_t>(cellStart[CellCount]) + 1);
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(entries.size()); ++slot) Place(slot);
}

bool HitGrid::Holds(const GameObject* object) const {
    return object && build != 0 && object->hitGridBuild == build && object->hitGridSlot >= 0 &&
           object->hitGridSlot < static_cast<std::int32_t>(entries.size()) &&
           entries[object->hitGridSlot].object == object;
}

std::int32_t HitGrid::SlotOf(const GameObject* object) const { return object->hitGridSlot; }

bool HitGrid::FiledByBuild(const Entry& entry, std::int32_t column, std::int32_t row) const {
    return column >= entry.firstColumn && column <= entry.lastColumn && row >= entry.firstRow && row <= entry.lastRow;
}

void HitGrid::Refresh(std::int32_t slot) {
    Entry& entry = entries[slot];
    const HitExtent before = entry.extent;
    const HitBox old = entry.box;
    Examine(entry);
    if (entry.extent == before &&
        (before != HitExtent::Box || (entry.box.minX == old.minX && entry.box.minZ == old.minZ &&
                                      entry.box.maxX == old.maxX && entry.box.maxZ == old.maxZ))) {
        return;
    }
    if (before == HitExtent::Unbounded) EraseSorted(unbounded, slot);
    if (entry.extent == HitExtent::Unbounded) InsertSorted(unbounded, slot);
    if (entry.extent != HitExtent::Box) return;
    // Cells the object left keep its slot; their candidate check reads the new box and passes it
    // over. Cells it entered that the build did not file it in get it as an extra.
    const std::int32_t lastColumn = Column(entry.box.maxX);
    const std::int32_t lastRow = Row(entry.box.maxZ);
    for (std::int32_t row = Row(entry.box.minZ); row <= lastRow; ++row) {
        for (std::int32_t column = Column(entry.box.minX); column <= lastColumn; ++column) {
            if (FiledByBuild(entry, column, row)) continue;
            const std::int32_t cell = row * Columns + column;
            if (extra[cell].empty()) extraCells.push_back(cell);
            InsertSorted(extra[cell], slot);
        }
    }
}

void HitGrid::PointCandidates(float x, float z, std::vector<std::int32_t>& out) const {
    const std::int32_t cell = Row(z) * Columns + Column(x);
    const std::int32_t* filed = cellSlots.data() + cellStart[cell];
    const std::int32_t* filedEnd = cellSlots.data() + cellStart[cell + 1];
    const std::vector<std::int32_t>& added = extra[cell];
    if (added.empty() && unbounded.empty()) {
        // The common case, without branches on the box tests: every slot is written, and kept
        // when its box holds the point.
        std::size_t kept = out.size();
        out.resize(kept + static_cast<std::size_t>(filedEnd - filed));
        for (; filed != filedEnd; ++filed) {
            const HitBox& b = entries[*filed].box;
            out[kept] = *filed;
            kept += static_cast<std::size_t>((x >= b.minX) & (x <= b.maxX) & (z >= b.minZ) & (z <= b.maxZ));
        }
        out.resize(kept);
        return;
    }
    // Three ascending runs merged: the build's slots, the extras (checked by box) and the
    // unbounded ones (always asked). No slot is in two runs.
    auto more = added.begin();
    auto open = unbounded.begin();
    constexpr std::int32_t End = INT32_MAX;
    while (true) {
        const std::int32_t a = filed != filedEnd ? *filed : End;
        const std::int32_t b = more != added.end() ? *more : End;
        const std::int32_t c = open != unbounded.end() ? *open : End;
        const std::int32_t next = std::min(a, std::min(b, c));
        if (next == End) return;
        if (next == c) {
            out.push_back(c);
            ++open;
            continue;
        }
        if (Inside(entries[next].box, x, z)) out.push_back(next);
        if (next == a) {
            ++filed;
        } else {
            ++more;
        }
    }
}

void HitGrid::BoxCandidates(const HitBox& box, std::vector<std::int32_t>& out) {
    gathered.clear();
    const std::int32_t lastRow = Row(box.maxZ);
    const std::int32_t lastColumn = Column(box.maxX);
    for (std::int32_t row = Row(box.minZ); row <= lastRow; ++row) {
        for (std::int32_t column = Column(box.minX); column <= lastColumn; ++column) {
            const std::int32_t cell = row * Columns + column;
            for (std::int32_t i = cellStart[cell]; i < cellStart[cell + 1]; ++i) {
                if (Meets(entries[cellSlots[i]].box, box)) gathered.push_back(cellSlots[i]);
            }
            for (std::int32_t slot : extra[cell]) {
                if (Meets(entries[slot].box, box)) gathered.push_back(slot);
            }
        }
    }
    gathered.insert(gathered.end(), unbounded.begin(), unbounded.end());
    std::sort(gathered.begin(), gathered.end());
    gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
    out.insert(out.end(), gathered.begin(), gathered.end());
}
