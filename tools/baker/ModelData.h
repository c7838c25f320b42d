// In-memory description of a morph-animated ".avr2" model as the baker authors it, and its writer.
// The file layout (little-endian, short strings = u8 length + bytes):
//   header      u16 triangles, u32 vertices, u16 frames, u16 animations, u8 tags, u8 emitters, u8 names
//   frames      per frame: vertices x (pos xyz, normal xyz) f32, tags x (pos xyz, quat xyzw) f32,
//               six f32 frame values, short string frame name
//   indices     3 x triangles u16            (only when triangles > 0)
//   texcoords   vertices x (u, v) f32        (only when triangles > 0)
//   names       short strings
//   animations  name, f32 clockStart, f32 clockEnd, u8 keyframes, keyframes x 28 bytes (u16 mesh frame,
//               2 pad, f32 duration, 20 pad), u8 events, events x (f32 time, u8 code)
//   emitters    colour0 base/range, colour1 base/range (4 f32 each), window start/end, size0 base/range,
//               size1 base/range, burst, rate, life base/range, position offset/range, velocity base/range
//               (3 f32 each), u8 blend, row, column, origin tag, direction tag, u32 enabled,
//               u32 spawnDisabled, short string name, u8 affector count, affectors
//   affector    f32 start, f32 end, u8 type; 0 attractor: u8 tag, 3 f32 offset, 3 f32 strength;
//               1 force: 3 f32; 2 drag: f32
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace baker {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalized(Vec3 a);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// Rotation about +Y (yaw) by the given angle in radians, as the engine's yaw-pitch-roll quaternions build it.
Quat YawQuat(float yaw);

struct ModelVertex {
    Vec3 position;
    Vec3 normal;
};

struct ModelTagData {
    Vec3 position;
    Quat rotation;
};

struct ModelFrameData {
    std::string name;
    std::vector<ModelVertex> vertices;
    std::vector<ModelTagData> tags;
};

struct KeyframeData {
    std::uint16_t meshFrame = 0;
    float duration = 0;  // seconds to the next keyframe; negative: hold
};

struct EventData {
    float time = 0;
    std::uint8_t code = 0;
};

struct AnimationData {
    std::string name;
    float clockStart = 0;
    float clockEnd = 0;
    std::vector<KeyframeData> keyframes;
    std::vector<EventData> events;
};

enum class AffectorType : std::uint8_t { Attractor = 0, Force = 1, Drag = 2 };

struct AffectorData {
    AffectorType type = AffectorType::Force;
    float start = 0;
    float end = 0;
    std::uint8_t tag = 0;  // attractor
    Vec3 offset;           // attractor
    Vec3 vector;           // attractor strength or force
    float factor = 0;      // drag
};

struct Colour4 {
    float r = 0, g = 0, b = 0, a = 0;
};

struct EmitterData {
    std::string name;
    Colour4 colour0Base, colour0Range, colour1Base, colour1Range;
    float windowStart = 0, windowEnd = 0;
    float size0Base = 0, size0Range = 0, size1Base = 0, size1Range = 0;
    float burst = 0, rate = 0;
    float lifeBase = 1, lifeRange = 0;
    Vec3 positionOffset, positionRange, velocityBase, velocityRange;
    std::uint8_t blendMode = 1;  // 1 additive, 2 inverse source colour, other: alpha
    std::uint8_t textureRow = 1, textureColumn = 1;
    std::uint8_t originTag = 0, directionTag = 0;
    std::uint32_t enabled = 1;
    std::uint32_t spawnDisabled = 0;
    std::vector<AffectorData> affectors;  // in file order
};

struct TexCoord {
    float u = 0, v = 0;
};

struct ModelData {
    std::vector<ModelFrameData> frames;  // every frame has the same vertex and tag counts
    std::vector<std::uint16_t> indices;  // triangle list shared by all frames
    std::vector<TexCoord> texCoords;     // one per vertex, shared by all frames
    std::vector<AnimationData> animations;
    std::vector<EmitterData> emitters;
    std::vector<std::string> names;  // the file's name block (not read by the engine)
};

// Checks the structural rules the writer relies on (equal counts per frame, index range, limits of the
// file's count fields). Returns an empty string when the model can be written, else the first problem.
std::string CheckWritable(const ModelData& model);

// Serialises the model into the ".avr2" byte layout. The model must pass CheckWritable.
std::vector<std::uint8_t> WriteAvr2(const ModelData& model);

}  // namespace baker
