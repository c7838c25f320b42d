// Test helper: writes parsed model records back into ".avr2" bytes (the layout documented in
// engine/model/ModelFile.h), so that tests can build files field by field and damage them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/ModelFile.h"

// Appends fields to bytes in file order, with multi-byte values low byte first whatever the host's
// order. Nothing is checked: counts and field values go out as given, which lets a test write a
// file that contradicts itself. The small writers build up to Affector and Emitter, and File puts
// the whole layout together.
class AvrWriter {
public:
    // Public so that tests can take the result, cut it short or change single bytes.
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    // 0x1234 is stored as 34 12.
    void U16(std::uint16_t v) {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    // The low half goes first, so 0x12345678 is stored as 78 56 34 12.
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is stored as
    // 00 00 80 3F.
    void F32(float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        U32(b);
    }
    void F32s(const float* f, int n) {
        for (int i = 0; i < n; ++i) F32(f[i]);
    }
    // One length byte, then the characters without a terminator. The length has 8 bits, so s may
    // hold at most 255 bytes for the two to agree.
    void Str(const std::string& s) {
        U8(static_cast<std::uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }

    // Writes 13 bytes. The counts come from h and not from the data that follows, so the caller
    // has to keep them in step.
    void Header(const ModelFileHeader& h) {
        U16(h.triangleCount);
        U32(h.vertexCount);
        U16(h.frameCount);
        U16(h.animationCount);
        U8(h.tagCount);
        U8(h.emitterCount);
        U8(h.nameCount);
    }
    // Start, end and type take 9 bytes; the type then decides what follows: 25 bytes for an
    // attractor, 12 for a force, 4 for a drag. An unknown type adds nothing, which is how a test
    // can write a record with a bad type.
    void Affector(const ModelFileAffector& a) {
        F32(a.start);
        F32(a.end);
        U8(a.type);
        if (a.type == AffectorAttractor) {
            U8(a.tag);
            F32s(a.offset, 3);
            F32s(a.strength, 3);
        } else if (a.type == AffectorForce)
            F32s(a.force, 3);
        else if (a.type == AffectorDrag)
            F32(a.factor);
    }
    // 38 floats, five single bytes and two 32-bit values make 165 fixed bytes. The name and the
    // affectors follow and make the record's length vary.
    void Emitter(const ModelFileEmitter& e) {
        F32s(e.colour0Base, 4);
        F32s(e.colour0Range, 4);
        F32s(e.colour1Base, 4);
        F32s(e.colour1Range, 4);
        F32(e.windowStart);
        F32(e.windowEnd);
        F32(e.size0Base);
        F32(e.size0Range);
        F32(e.size1Base);
        F32(e.size1Range);
        F32(e.burst);
        F32(e.rate);
        F32(e.lifeBase);
        F32(e.lifeRange);
        F32s(e.positionOffset, 3);
        F32s(e.positionRange, 3);
        F32s(e.velocityBase, 3);
        F32s(e.velocityRange, 3);
        U8(e.blendMode);
        U8(e.textureRow);
        U8(e.textureColumn);
        U8(e.originTag);
        U8(e.directionTag);
        U32(e.enabled);
        U32(e.spawnDisabled);
        Str(e.name);
        // Taken from the list itself, so this count matches for up to 255 affectors, unlike the
        // emitter count in the header.
        U8(static_cast<std::uint8_t>(e.affectors.size()));
        for (const ModelFileAffector& a : e.affectors) Affector(a);
    }
    // The whole file; `names` are the discarded name block (nameCount strings).
    void File(const ModelFileData& d, const std::vector<std::string>& names = {}) {
        // Works on a copy because nameCount has to match the names passed here; the other counts
        // stay as the caller set them.
        ModelFileHeader h = d.header;
        h.nameCount = static_cast<std::uint8_t>(names.size());
        Header(h);
        for (const ModelFileFrame& f : d.frames) {
            F32s(f.vertices.data(), static_cast<int>(f.vertices.size()));
            for (const ModelTag& t : f.tags) {
                F32s(t.position, 3);
                F32s(t.rotation, 4);
            }
            F32s(f.frameValues, 6);
            // A fixed string closes each frame; it does not come from the model data.
            Str("frame");
        }
        // The header's triangle count, not the size of the vectors, decides whether indices and
        // texture coordinates are written.
        if (h.triangleCount > 0) {
            for (std::uint16_t i : d.indices) U16(i);
            F32s(d.texCoords.data(), static_cast<int>(d.texCoords.size()));
        }
        for (const std::string& n : names) Str(n);
        for (const ModelFileAnimation& a : d.animations) {
            Str(a.name);
            F32(a.clockStart);
            F32(a.clockEnd);
            U8(static_cast<std::uint8_t>(a.keyframes.size()));
            for (const ModelKeyframe& k : a.keyframes) {
                U16(k.meshFrame);
                U8(k.reserved[0]);
                U8(k.reserved[1]);
                F32(k.duration);
                // Copied as it lies in memory, without the byte-by-byte ordering of the other
                // fields.
                bytes.insert(bytes.end(), k.extra, k.extra + sizeof k.extra);
            }
            U8(static_cast<std::uint8_t>(a.events.size()));
            for (const ModelEvent& e : a.events) {
                F32(e.time);
                U8(e.code);
            }
        }
        for (const ModelFileEmitter& e : d.emitters) Emitter(e);
    }
};

// The braces zero the reserved and extra bytes, so the written file does not depend on leftover
// memory.
inline ModelKeyframe MakeKeyframe(std::uint16_t meshFrame, float duration) {
    ModelKeyframe k{};
    k.meshFrame = meshFrame;
    k.duration = duration;
    return k;
}

// A small, valid model: one triangle, V vertices, F frames, G tags, an "IDLE" animation over all
// frames and, optionally, one emitter with an attractor, a force and a drag.
inline ModelFileData MakeSampleModel(std::uint32_t vertices = 3, std::uint16_t frames = 2, std::uint8_t tags = 2,
                                     bool withEmitter = true) {
    ModelFileData d;
    // The triangle uses vertices 0, 1 and 2, so a model with fewer than three vertices gets none.
    d.header.triangleCount = vertices >= 3 ? 1 : 0;
    d.header.vertexCount = vertices;
    d.header.frameCount = frames;
    d.header.tagCount = tags;
    for (std::uint16_t f = 0; f < frames; ++f) {
        ModelFileFrame fr;
        for (std::uint32_t v = 0; v < vertices; ++v) {
            // Six floats per vertex. The x position is the vertex number plus ten times the frame:
            // vertex 1 of frame 1 has x = 11, so a test can tell which vertex and frame it reads.
            const float p[6] = {float(v) + f * 10.0f, float(v % 2), 0.0f, 0.0f, 1.0f, 0.0f};
            fr.vertices.insert(fr.vertices.end(), p, p + 6);
        }
        for (std::uint8_t t = 0; t < tags; ++t) {
            // Tag 0 of frame 1 sits at (1, 0, 10), so both the tag and the frame can be read from
            // the position.
            ModelTag tag{{float(t + 1), 0.0f, float(f) * 10.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
            fr.tags.push_back(tag);
        }
        for (int i = 0; i < 6; ++i) fr.frameValues[i] = float(i + f);
        d.frames.push_back(fr);
    }
    if (d.header.triangleCount) {
        d.indices = {0, 1, 2};
        for (std::uint32_t v = 0; v < vertices; ++v) {
            d.texCoords.push_back(float(v) * 0.25f);
            d.texCoords.push_back(0.5f);
        }
    }
    ModelFileAnimation idle;
    idle.name = "IDLE";
    idle.clockStart = 0.0f;
    idle.clockEnd = 2.0f;
    // Each mesh frame gets one keyframe of 0.5, so two frames play for 1.0 in all.
    for (std::uint16_t f = 0; f < frames; ++f) idle.keyframes.push_back(MakeKeyframe(f, 0.5f));
    idle.events.push_back({0.25f, 7});
    d.animations.push_back(idle);
    d.header.animationCount = 1;
    if (withEmitter) {
        ModelFileEmitter e;
        e.name = "trail";
        e.enabled = 1;
        e.rate = 10.0f;
        e.lifeBase = 1.0f;
        e.textureRow = 1;
        e.textureColumn = 2;
        e.blendMode = 1;
        // A tag number equal to the tag count is the highest that is valid; with the default two
        // tags this is 2. A model with no tags gets 0 here.
        e.originTag = tags;
        e.directionTag = 0;
        ModelFileAffector a;
        a.type = AffectorAttractor;
        a.tag = tags;
        a.strength[0] = 3.0f;
        ModelFileAffector f;
        f.type = AffectorForce;
        f.force[1] = -9.0f;
        ModelFileAffector g;
        g.type = AffectorDrag;
        g.factor = -0.5f;
        // File order is attractor, force, drag, so a drag's factor ends the whole file.
        e.affectors = {a, f, g};
        d.emitters.push_back(e);
        // Header counts are written as they stand, so a test that changes the number of emitters
        // or animations must set them too.
        d.header.emitterCount = 1;
    }
    return d;
}
