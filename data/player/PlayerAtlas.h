// Cells of "vorna_tex.jpg", the player models' atlas (4 x 4 cells).
#pragma once

#include "tools/baker/MeshKit.h"

// PlayerTexture.cpp divides its painted image by this same count, so texture and lookups stay on
// one grid: 256 pixels over 4 gives 64-pixel cells.
constexpr int kPlayerAtlasCells = 4;

inline baker::UvRect PlayerCell(int column, int row) {
    // A small inset keeps linear filtering from bleeding the neighbouring cell in.
    baker::UvRect r = baker::UvRect::Cell(column, row, kPlayerAtlasCells);
    // Two texels, as a fraction of the 256-pixel atlas; the divisor must follow the image size set
    // in the texture recipe. A 64-texel cell keeps its middle 60 texels each way.
    const float inset = 2.0f / 256.0f;
    return {r.u0 + inset, r.v0 + inset, r.u1 - inset, r.v1 - inset};
}

namespace player_atlas {
// Each pair is column, then row, and must match the cell painted there by the texture recipe.
inline baker::UvRect Hide() { return PlayerCell(0, 0); }
inline baker::UvRect Membrane() { return PlayerCell(1, 0); }
inline baker::UvRect Bone() { return PlayerCell(2, 0); }
inline baker::UvRect Dark() { return PlayerCell(3, 0); }
inline baker::UvRect Cloth() { return PlayerCell(0, 1); }
inline baker::UvRect Skin() { return PlayerCell(1, 1); }
inline baker::UvRect Metal() { return PlayerCell(2, 1); }
inline baker::UvRect Brass() { return PlayerCell(3, 1); }
inline baker::UvRect RocketBody() { return PlayerCell(0, 2); }
inline baker::UvRect RocketStripe() { return PlayerCell(1, 2); }
inline baker::UvRect Saddle() { return PlayerCell(2, 2); }
inline baker::UvRect Glow() { return PlayerCell(3, 2); }
inline baker::UvRect Glass() { return PlayerCell(0, 3); }
inline baker::UvRect Scarf() { return PlayerCell(1, 3); }
inline baker::UvRect GunPlate() { return PlayerCell(2, 3); }
inline baker::UvRect Scorched() { return PlayerCell(3, 3); }
}  // namespace player_atlas
