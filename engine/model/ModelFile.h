// The ".avr2" model file: its record layout and a bounded reader that turns the bytes of one
// file into plain memory records. The reader depends on nothing but the standard library, so
// the archive loader, the fuzz target and an asset writer can all share these definitions.
//
// Layout (little-endian; f32 is an IEEE single; a short string is one length byte L followed by
// L bytes without a terminator, L = 0 meaning "empty"). No magic, no version. Blocks in order:
//
//  1. Header, 13 bytes:
//       0  u16 triangleCount T      2  u32 vertexCount V      6  u16 frameCount F
//       8  u16 animationCount A    10  u8 tagCount G         11  u8 emitterCount E
//      12  u8 nameCount S
//  2. F frame records, each:
//       V x 24 bytes of vertices (f32 position x, y, z, f32 normal x, y, z);
//       G x 28 bytes of tags (f32 position x, y, z; f32 rotation quaternion x, y, z, w);
//       24 bytes: six f32 frame values (stored, never interpreted);
//       one short string (the frame's name, skipped).
//  3. Only when T > 0: 3T u16 indices (a triangle list).
//  4. Only when T > 0 (the triangle count decides, not V): V x 8 bytes of texture coordinates
//     (f32 u, f32 v).
//  5. S short strings (read and discarded).
//  6. A animation records, each: short string name; f32 clockStart; f32 clockEnd; u8 K;
//     K x 28-byte keyframes (u16 meshFrame at 0, bytes 2-3 kept, f32 duration at 4, bytes 8-27
//     kept); u8 N; N events of 5 bytes (f32 time, u8 code).
//  7. E emitter records (offsets within the record):
//       0 colour0Base (4 f32 r,g,b,a)   16 colour0Range   32 colour1Base   48 colour1Range
//      64 f32 windowStart   68 f32 windowEnd   72 f32 size0Base   76 f32 size0Range
//      80 f32 size1Base     84 f32 size1Range  88 f32 burst       92 f32 rate
//      96 f32 lifeBase     100 f32 lifeRange  104 positionOffset (3 f32)  116 positionRange
//     128 velocityBase     140 velocityRange  152 u8 blendMode   153 u8 textureRow
//     154 u8 textureColumn 155 u8 originTag   156 u8 directionTag
//     157 u32 enabled      161 u32 spawnDisabled
//     165 short string name (1 + L bytes), then u8 affector count M, then M affector records.
//     An affector record: f32 start, f32 end, u8 type, then the type's data:
//       type 0 (attractor): u8 tag, 3 f32 offset, 3 f32 strength   (25 bytes)
//       type 1 (force):     3 f32 force                             (12 bytes)
//       type 2 (drag):      f32 factor                              (4 bytes)
//
// Validation. The file is outside input, so the reader refuses (returns false) a file that reads
// past its end, whose counts cannot fit the bytes that remain, with more than 100 tags, with an
// origin, direction or attractor tag above the tag count, a texture row or column above 3, a
// keyframe whose mesh frame is not below the frame count, a triangle index that is not below the
// vertex count, or an affector type other than 0, 1 and 2 (whose data length is unknown, so the
// rest of the file could not be read in step). Bytes after the last record are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Sizes of the fixed records.
constexpr std::size_t kModelHeaderSize = 13;
constexpr std::size_t kModelVertexSize = 24;
constexpr std::size_t kModelTagSize = 28;
constexpr std::size_t kModelFrameValuesSize = 24;
constexpr std::size_t kModelIndexSize = 2;
constexpr std::size_t kModelTexCoordSize = 8;
constexpr std::size_t kModelKeyframeSize = 28;
constexpr std::size_t kModelEventSize = 5;
constexpr std::size_t kModelEmitterFixedSize = 165;  // up to the emitter's name
constexpr std::size_t kModelAffectorHeaderSize = 9;  // start, end, type
constexpr unsigned kModelMaxTags = 100;              // room of the renderer's tag matrices

// One bounded cursor over the bytes of one file. Every read either delivers all it was asked
// for or fails without touching the destination or moving the cursor.
class ModelByteReader {
public:
    ModelByteReader(const void* data, std::size_t size);

    bool Read(void* out, std::size_t n);
    bool Skip(std::size_t n);
    bool ReadU8(std::uint8_t* out);
    bool ReadU16(std::uint16_t* out);
    bool ReadU32(std::uint32_t* out);
    bool ReadF32(float* out);
    bool ReadF32s(float* out, std::size_t count);
    bool ReadShortString(std::string* out);
    bool SkipShortString();

    // True when count records of recordSize bytes can still be read (no overflow).
    bool Fits(std::uint64_t count, std::uint64_t recordSize) const;
    std::size_t Remaining() const { return size - pos; }
    std::size_t Position() const { return pos; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

struct ModelFileHeader {
    std::uint16_t triangleCount = 0;
    std::uint32_t vertexCount = 0;
    std::uint16_t frameCount = 0;
    std::uint16_t animationCount = 0;
    std::uint8_t tagCount = 0;
    std::uint8_t emitterCount = 0;
    std::uint8_t nameCount = 0;
};

// A tag as stored: position, then rotation quaternion (x, y, z, w). 28 bytes.
struct ModelTag {
    float position[3];
    float rotation[4];
};
static_assert(sizeof(ModelTag) == 28);

// A keyframe as stored: 28 bytes, of which only meshFrame and duration are interpreted.
struct ModelKeyframe {
    std::uint16_t meshFrame;
    std::uint8_t reserved[2];
    float duration;  // seconds to the next keyframe; negative: a hold
    std::uint8_t extra[20];
};
static_assert(sizeof(ModelKeyframe) == 28);

struct ModelEvent {
    float time;
    std::uint8_t code;
};

struct ModelFileFrame {
    std::vector<float> vertices;  // V x 6 floats: position, normal
    std::vector<ModelTag> tags;   // G tags
    float frameValues[6] = {};
};

struct ModelFileAnimation {
    std::string name;  // empty: no name
    float clockStart = 0.0f;
    float clockEnd = 0.0f;
    std::vector<ModelKeyframe> keyframes;
    std::vector<ModelEvent> events;
};

enum ModelAffectorType : std::uint8_t {
    AffectorAttractor = 0,
    AffectorForce = 1,
    AffectorDrag = 2,
};

// One affector record in file order; only the fields of its type are meaningful.
struct ModelFileAffector {
    float start = 0.0f;
    float end = 0.0f;
    std::uint8_t type = 0;
    std::uint8_t tag = 0;    // attractor
    float offset[3] = {};    // attractor
    float strength[3] = {};  // attractor
    float force[3] = {};     // force
    float factor = 0.0f;     // drag
};

struct ModelFileEmitter {
    float colour0Base[4] = {};
    float colour0Range[4] = {};
    float colour1Base[4] = {};
    float colour1Range[4] = {};
    float windowStart = 0.0f;
    float windowEnd = 0.0f;
    float size0Base = 0.0f;
    float size0Range = 0.0f;
    float size1Base = 0.0f;
    float size1Range = 0.0f;
    float burst = 0.0f;
    float rate = 0.0f;
    float lifeBase = 0.0f;
    float lifeRange = 0.0f;
    float positionOffset[3] = {};
    float positionRange[3] = {};
    float velocityBase[3] = {};
    float velocityRange[3] = {};
    std::uint8_t blendMode = 0;
    std::uint8_t textureRow = 0;
    std::uint8_t textureColumn = 0;
    std::uint8_t originTag = 0;
    std::uint8_t directionTag = 0;
    std::uint32_t enabled = 0;
    std::uint32_t spawnDisabled = 0;
    std::string name;
    std::vector<ModelFileAffector> affectors;  // file order
};

struct ModelFileData {
    ModelFileHeader header;
    std::vector<ModelFileFrame> frames;
    std::vector<std::uint16_t> indices;  // 3T, empty when T = 0
    std::vector<float> texCoords;        // 2V, empty when T = 0
    std::vector<ModelFileAnimation> animations;
    std::vector<ModelFileEmitter> emitters;
};

// Reads a whole ".avr2" file held in memory. False (and *out unspecified) for a damaged file.
bool ParseModelFile(const void* data, std::size_t size, ModelFileData* out);

// Reads one emitter record with its affectors at the reader's position; tagCount bounds the
// tag indices it may name. False for a damaged record.
bool ParseModelEmitter(ModelByteReader& reader, std::uint8_t tagCount, ModelFileEmitter* out);
