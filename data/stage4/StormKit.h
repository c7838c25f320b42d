// Effects and shapes the fourth stage's models share on top of the hull kit: the storm's gold glow and its
// crackling sparks (part_30 bolts), and flat parts turned about the vertical axis.
#pragma once

#include <cmath>
#include <vector>

#include "data/enemies/HullKit.h"
#include "tools/baker/MeshKit.h"

namespace stormkit {

using baker::Point2;
using baker::Vec3;

constexpr float kPi = 3.14159265f;

// The stage's gold (#FFD23C) on an additive glow, fading towards a deep amber.
inline void MakeGold(baker::EmitterData& e) {
    e.colour0Base = {1.0f, 0.84f, 0.3f, 0.85f};
    e.colour0Range = {0.0f, 0.08f, 0.1f, 0.1f};
    e.colour1Base = {0.85f, 0.45f, 0.05f, 0.0f};
}

// A continuous gold glow on a tag, `size` across, `rate` a second.
inline baker::EmitterData& AddGoldGlow(baker::ModelBuilder& model, const char* name, const char* tag, float size,
                                       float rate, bool hot) {
    baker::EmitterData& e = hullkit::AddTagGlow(model, name, tag, hot);
    MakeGold(e);
    e.rate = rate;
    e.size0Base = size;
    e.size1Base = size * 0.4f;
    return e;
}

// Electric crackle on a tag: short-lived bolts (part_30), white-blue fading to the storm's blue, thrown a
// little outwards in every direction.
inline baker::EmitterData& AddCrackle(baker::ModelBuilder& model, const char* name, const char* tag, float size,
                                      float rate) {
    baker::EmitterData& e = hullkit::AddTagGlow(model, name, tag, false);
    e.textureRow = 3;
    e.textureColumn = 0;
    e.rate = rate;
    e.lifeBase = 0.12f;
    e.lifeRange = 0.08f;
    e.positionRange = {1.5f, 1.0f, 1.5f};
    e.velocityRange = {30, 10, 30};
    e.colour0Base = {0.8f, 0.9f, 1.0f, 0.9f};
    e.colour0Range = {0.1f, 0.05f, 0.0f, 0.1f};
    e.colour1Base = {0.25f, 0.4f, 1.0f, 0.0f};
    e.size0Base = size;
    e.size0Range = size * 0.3f;
    e.size1Base = size * 0.5f;
    return e;
}

// The outline turned by `radians` about the vertical axis (clockwise on screen, as a yaw turns).
inline std::vector<Point2> Turned(const std::vector<Point2>& outline, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    std::vector<Point2> out;
    for (Point2 p : outline) out.push_back({p.x * c + p.y * s, -p.x * s + p.y * c});
    return out;
}

}  // namespace stormkit
