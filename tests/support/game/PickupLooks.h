// How each pickup kind is drawn, indexed by kind: the icon's cell in the pickup atlas (uL, uH,
// vL, vH), the base half-size, whether it tumbles rings, and its icon, ring and halo colours.
#pragma once

#include <cstdint>

namespace pickuplooks {

struct PickupLook {
    float uL, uH, vL, vH, base;
    bool rings;
    std::uint32_t icon, ring, halo;
};

inline constexpr PickupLook kPickups[13] = {
    {0.51f, 0.75f, 0.25f, 0.5f, 20, false, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF0A141E},
    {0.56f, 0.79f, 0.01f, 0.24f, 20, false, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF003264},
    {0.51f, 0.74f, 0.51f, 0.74f, 15, false, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF320000},
    {0.76f, 0.99f, 0.51f, 0.74f, 15, false, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF000032},
    {0.26f, 0.495f, 0.515f, 0.735f, 15, false, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF320000},
    {0.75f, 0.99f, 0.265f, 0.495f, 15, false, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF003264},
    {0.01f, 0.24f, 0.76f, 0.99f, 20, true, 0xFFFFE19B, 0xFFFF9628, 0xFF640000},
    {0.285f, 0.53f, 0, 0.24f, 10, false, 0xFFFFE1B9, 0xFF8C8C8C, 0xFF966428},
    {0.76f, 0.99f, 0.76f, 0.99f, 20, false, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF966428},
    {0.26f, 0.49f, 0.76f, 0.99f, 20, true, 0xFF9B820A, 0xFF8C8C8C, 0xFF966428},
    {0.51f, 0.74f, 0.51f, 0.74f, 10, true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF640A0A},
    {0.76f, 0.99f, 0.51f, 0.74f, 10, true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0A0A64},
    {0.56f, 0.79f, 0.01f, 0.24f, 13, true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0A0A64},
};

}  // namespace pickuplooks
