// Cells of the enemy atlases ("enemies.jpg", "enemies_2.png", "enemies_3.jpg", "enemies_4.jpg") and of the
// boss textures ("enemies_boss.jpg" ...): 512 x 512, 8 x 8 cells of 64 pixels. Every stage uses the same
// layout, so a model that may be drawn as a mid-boss looks right under the stage's boss texture too:
//   row 0     hull, dark hull, accent, trim, plating, belly, glow, eye
//   row 1     skin, membrane, crystal, stripes, vents, nozzle (columns 6 and 7 free)
//   rows 2-3  four decals of 2 x 2 cells
//   rows 4-5  four boss-part panels of 2 x 2 cells (B4), rows 6-7 four more (B6)
// A boss texture repaints rows 0-3 as the mid-boss livery and carries the boss parts in rows 4-7.
#pragma once

#include "tools/baker/MeshKit.h"

constexpr int kEnemyAtlasCells = 8;
constexpr int kEnemyAtlasSize = 512;

// A rectangle of cells (column, row, width and height in cells), inset by 2 texels so that linear
// filtering does not bleed the neighbouring cell in.
inline baker::UvRect EnemyCells(int column, int row, int width, int height) {
    const float cell = 1.0f / kEnemyAtlasCells;
    const float inset = 2.0f / kEnemyAtlasSize;
    return {column * cell + inset, row * cell + inset, (column + width) * cell - inset, (row + height) * cell - inset};
}
inline baker::UvRect EnemyCell(int column, int row) { return EnemyCells(column, row, 1, 1); }

namespace enemy_atlas {
inline baker::UvRect Hull() { return EnemyCell(0, 0); }
inline baker::UvRect DarkHull() { return EnemyCell(1, 0); }
inline baker::UvRect Accent() { return EnemyCell(2, 0); }
inline baker::UvRect Trim() { return EnemyCell(3, 0); }
inline baker::UvRect Plating() { return EnemyCell(4, 0); }
inline baker::UvRect Belly() { return EnemyCell(5, 0); }
inline baker::UvRect Glow() { return EnemyCell(6, 0); }
inline baker::UvRect Eye() { return EnemyCell(7, 0); }
inline baker::UvRect Skin() { return EnemyCell(0, 1); }
inline baker::UvRect Membrane() { return EnemyCell(1, 1); }
inline baker::UvRect Crystal() { return EnemyCell(2, 1); }
inline baker::UvRect Stripes() { return EnemyCell(3, 1); }
inline baker::UvRect Vents() { return EnemyCell(4, 1); }
inline baker::UvRect Nozzle() { return EnemyCell(5, 1); }
// Decal i (0..3) of rows 2-3.
inline baker::UvRect Decal(int i) { return EnemyCells(2 * i, 2, 2, 2); }
// Boss-part panel i (0..3) of rows 4-5 and of rows 6-7.
inline baker::UvRect BossPanel4(int i) { return EnemyCells(2 * i, 4, 2, 2); }
inline baker::UvRect BossPanel6(int i) { return EnemyCells(2 * i, 6, 2, 2); }
}  // namespace enemy_atlas
