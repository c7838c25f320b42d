// Pieces the model recipes share: a model's tags as a table, the IDLE loop with the DEATH hold that
// every enemy and the player's models play, and the bursts that open the DEATH explosions.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/baker/MeshKit.h"

namespace model_parts {

struct TagSpec {
    const char* name;
    baker::Vec3 position;
    const char* group;  // null: the tag stays where it is placed in every frame
};

// Adds the tags in table order (tag i is tag frame i + 1), each attached to its group.
inline void AddTags(baker::ModelBuilder& model, std::span<const TagSpec> tags) {
    for (const TagSpec& t : tags) {
        model.AddTag(t.name, t.position);
        if (t.group) model.AttachTag(t.name, t.group);
    }
}

// IDLE through the listed mesh frames, each held `step` seconds and looping; DEATH a hold on frame
// `dead`, its clock starting at 100 (far above IDLE's), so every continuous emitter window (ending
// by 50) has closed when it starts.
inline void AddIdleAndDeathHold(baker::ModelBuilder& model, const std::vector<int>& frames, float step, int dead) {
    baker::AnimationData& idle = model.AddAnimation("IDLE", 0, 0);
    for (int f : frames) idle.keyframes.push_back({static_cast<std::uint16_t>(f), step});
    model.AddAnimation("DEATH", 100, 0).keyframes.push_back({static_cast<std::uint16_t>(dead), -1.0f});
}

// An emitter that bursts `count` particles of the texture cell (row, column) once, additive, as
// DEATH begins: its window 99.7 to 100.3 holds DEATH's start (its clock starts at 100).
inline baker::EmitterData& AddDeathBurst(baker::ModelBuilder& model, const char* name, float count, int row,
                                         int column) {
    baker::EmitterData& e = model.AddEmitter(name);
    e.windowStart = 99.7f;
    e.windowEnd = 100.3f;
    e.rate = 0;
    e.burst = count;
    e.textureRow = static_cast<std::uint8_t>(row);
    e.textureColumn = static_cast<std::uint8_t>(column);
    e.blendMode = 1;
    return e;
}

}  // namespace model_parts
