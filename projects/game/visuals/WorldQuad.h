// The world-space quads of shots, flashes and pickups: four vertices written into the shared
// dynamic vertex buffer and drawn as one triangle strip, and the packing of float colours.
#pragma once

#include <cstdint>

#include "engine/core/VertexBuffers.h"

// A colour given as four floats from 0 to 1 as ARGB bytes: each byte is the low 8 bits of
// trunc(c x 255), so a channel outside 0 to 1 wraps (1.1 gives 24).
std::uint32_t PackWorldColour(float r, float g, float b, float a);

// Locks four vertices of the shared dynamic buffer (which the caller has bound), copies the
// corners into them and draws them as a strip of two triangles in the order given. Nothing is
// drawn when the vertices could not go into the buffer (no buffer, or a lost device).
void DrawWorldStrip(const WorldVertex (&corners)[4]);
