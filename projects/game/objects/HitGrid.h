// A uniform grid over the play field that files the objects of one list by the box their hit
// shape can reach, so that a point or box test asks only the objects whose box covers it instead
// of every object of the list. Each object keeps its list position as its slot, and every cell
// lists its slots in ascending order, so candidates come out in list order.
//
// The grid is a snapshot: it knows the shapes as they were when it was built or when an object
// was refreshed. The stage decides when it may be trusted (see Stage::InvalidateHitGrid).
#pragma once

#include <cstdint>
#include <vector>

class GameObject;

struct HitBox {
    float minX = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxZ = 0.0f;
};

// What a list test may find on an object.
enum class HitExtent : std::uint8_t {
    None,       // no point or polygon test can hit it now
    Box,        // only tests that touch the box (edges included) can hit it
    Unbounded,  // nothing is known: every test has to ask it
};

// The extent of an object's hit shape as it stands. Only the exact types whose tests are known
// get a box (an Enemy with a bare, circle or polygon collider); anything else is Unbounded. A
// circle's box is widened a little beyond its radius so that float rounding in the exact test
// can never find a hit outside it; a polygon's box is the one its own test rejects by.
HitExtent ObjectHitExtent(GameObject* object, HitBox* box);

class HitGrid {
public:
    static constexpr float FieldMinX = -600.0f;
    static constexpr float FieldMaxX = 600.0f;
    static constexpr float FieldMinZ = -550.0f;
    static constexpr float FieldMaxZ = 550.0f;
    static constexpr float CellSize = 32.0f;
    static constexpr std::int32_t Columns = 38;  // 1200 / 32, rounded up
    static constexpr std::int32_t Rows = 35;     // 1100 / 32, rounded up

    HitGrid();

    // Files every object of the list that starts at `head`, slot 0 for the head.
    void Build(GameObject* head);
    // Empties the grid; no object is held afterwards.
    void Clear();
    // Is `object` filed by the latest build (it carries the slot that build gave it)?
    bool Holds(const GameObject* object) const;
    // The slot of a held object.
    std::int32_t SlotOf(const GameObject* object) const;
    GameObject* ObjectAt(std::int32_t slot) const { return entries[slot].object; }
    // Works out the held object's extent anew and re-files it.
    void Refresh(std::int32_t slot);

    // Appends, in ascending slot order, every slot that a test at the point may hit: the filed
    // objects whose box holds it and every Unbounded one. The point must be finite.
    void PointCandidates(float x, float z, std::vector<std::int32_t>& out) const;
    // The same for a test with a shape whose box is `box` (finite, min not above max): the filed
    // objects whose box meets it, edges included, and every Unbounded one.
    void BoxCandidates(const HitBox& box, std::vector<std::int32_t>& out);

private:
    struct Entry {
        // The box the candidate check reads: the shape's box for a Box extent, else a box that
        // holds nothing (an Unbounded object is asked through `unbounded`, a None one never).
        HitBox box;
        GameObject* object = nullptr;
        HitExtent extent = HitExtent::None;
        // The cells the build filed the object in, inclusive (none unless it was a Box then).
        std::int16_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    };

    // Sets the entry's extent and check box from the object as it stands.
    void Examine(Entry& entry);
    // Examines the entry and counts it in the cells its box covers (the first half of the filing).
    void File(std::int32_t slot);
    // Writes the slot of a filed entry into its cells (the second half, once the starts are known).
    void Place(std::int32_t slot);
    bool FiledByBuild(const Entry& entry, std::int32_t column, std::int32_t row) const;

    std::vector<Entry> entries;
    // The build's filing: the slots of cell c are cellSlots[cellStart[c] .. cellStart[c + 1]).
    std::vector<std::int32_t> cellStart;
    std::vector<std::int32_t> cellSlots;
    std::vector<std::int32_t> cursor;      // scratch of Build
    std::vector<GameObject*> lastObjects;  // the objects of the latest build, never dereferenced
    // Slots re-filed into a cell after the build, ascending; `extraCells` lists the cells in use.
    std::vector<std::vector<std::int32_t>> extra;
    std::vector<std::int32_t> extraCells;
    std::vector<std::int32_t> unbounded;  // ascending
    std::vector<std::int32_t> gathered;   // scratch of BoxCandidates
    std::uint64_t build = 0;              // this grid's latest build number; 0: none
};
