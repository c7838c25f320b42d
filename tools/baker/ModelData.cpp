/*
 * Turns a model into a flat little-endian byte stream and supplies the vector helpers used to
 * build geometry. CheckWritable has to accept a model before WriteAvr2 sees it, because the writer
 * narrows container sizes to the file's small count fields without testing them. WriteAvr2 then
 * walks the model in file order, counts first, and pushes each value through a ByteWriter whose
 * buffer becomes the result. A reader can find a block only from the counts ahead of it, so the
 * order and width of the writes are the format itself.
 */
#include "tools/baker/ModelData.h"

#include <cmath>
#include <cstring>

namespace baker {

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalized(Vec3 a) {
    float l = Length(a);
    // A vector too short to give a direction becomes +Y instead of dividing by zero, so callers
    // get a unit vector even for degenerate input.
    return l > 1e-12f ? a * (1.0f / l) : Vec3{0, 1, 0};
}

// The half angle is what a unit quaternion stores: a yaw of 0 gives the identity, and a quarter
// turn gives y and w both about 0.7071.
Quat YawQuat(float yaw) { return {0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)}; }

namespace {

class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes.push_back(v); }
    // Shifting instead of copying memory keeps the output independent of the host's byte order:
    // 0x1234 goes out as 34 12. U32 builds on this, low half first.
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void F32(float f) {
        std::uint32_t v;
        // Copying the bits avoids the undefined behaviour of a pointer cast. 1.0f has the bits
        // 0x3F800000 and is written as 00 00 80 3F.
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void V3(Vec3 v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void C4(const Colour4& c) {
        F32(c.r);
        F32(c.g);
        F32(c.b);
        F32(c.a);
    }
    void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    // The prefix is one byte, so the string may hold at most 255 bytes. At 256 the prefix would
    // read 0 and the text would be taken for the fields that follow.
    void ShortString(const std::string& s) {
        U8(static_cast<std::uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

// The checks stop at the first problem, and their order matters: frame 0 may be read only once the
// list is known not to be empty. Its vertex and tag counts then serve as the reference for every
// other frame.
std::string CheckWritable(const ModelData& m) {
    if (m.frames.empty()) return "a model needs at least one mesh frame";
    if (m.frames.size() > 0xFFFF) return "too many frames";
    const std::size_t vertexCount = m.frames[0].vertices.size();
    const std::size_t tagCount = m.frames[0].tags.size();
    if (tagCount > 100) return "more than 100 tags";
    if (vertexCount > 0xFFFF) return "more than 65535 vertices (indices are 16-bit)";
    for (const auto& f : m.frames) {
        if (f.vertices.size() != vertexCount) return "frame '" + f.name + "' has a different vertex count";
        if (f.tags.size() != tagCount) return "frame '" + f.name + "' has a different tag count";
        if (f.name.size() > 255) return "frame name too long";
    }
    // The writer divides by three for the header but writes every index, so a remainder would
    // leave extra values in front of the texture coordinates.
    if (m.indices.size() % 3 != 0) return "index count is not a multiple of 3";
    if (m.indices.size() / 3 > 0xFFFF) return "too many triangles";
    for (auto i : m.indices)
        if (i >= vertexCount) return "index beyond the vertex count";
    // Without indices the writer leaves out the texture coordinates too, so their number matters
    // only when there are triangles.
    if (!m.indices.empty() && m.texCoords.size() != vertexCount) return "one texture coordinate per vertex is needed";
    if (m.animations.size() > 0xFFFF) return "too many animations";
    for (const auto& a : m.animations) {
        if (a.name.size() > 255 || a.keyframes.size() > 255 || a.events.size() > 255) return "animation too large";
        for (const auto& k : a.keyframes)
            if (k.meshFrame >= m.frames.size()) return "animation '" + a.name + "' names a missing mesh frame";
    }
    if (m.emitters.size() > 255) return "too many emitters";
    for (const auto& e : m.emitters) {
        if (e.name.size() > 255 || e.affectors.size() > 255) return "emitter too large";
        // The comparison is > and not >=, so values from 0 up to and including the tag count pass.
        // With two tags 0, 1 and 2 are accepted, and the default 0 is valid even in a model
        // without tags.
        if (e.originTag > tagCount || e.directionTag > tagCount) return "emitter '" + e.name + "' names a missing tag";
        // Only attractors have their tag written, so the field is ignored for the other types.
        for (const auto& a : e.affectors)
            if (a.type == AffectorType::Attractor && a.tag > tagCount) return "attractor names a missing tag";
    }
    if (m.names.size() > 255) return "too many names";
    return {};
}

std::vector<std::uint8_t> WriteAvr2(const ModelData& m) {
    ByteWriter w;
    // Frame 0 speaks for all frames here; the file stores these counts once.
    const auto vertexCount = static_cast<std::uint32_t>(m.frames.empty() ? 0 : m.frames[0].vertices.size());
    const auto tagCount = static_cast<std::uint8_t>(m.frames.empty() ? 0 : m.frames[0].tags.size());
    const auto triangles = static_cast<std::uint16_t>(m.indices.size() / 3);
    w.U16(triangles);
    w.U32(vertexCount);
    w.U16(static_cast<std::uint16_t>(m.frames.size()));
    w.U16(static_cast<std::uint16_t>(m.animations.size()));
    w.U8(tagCount);
    w.U8(static_cast<std::uint8_t>(m.emitters.size()));
    w.U8(static_cast<std::uint8_t>(m.names.size()));

    for (const auto& f : m.frames) {
        for (const auto& v : f.vertices) {
            w.V3(v.position);
            w.V3(v.normal);
        }
        for (const auto& t : f.tags) {
            w.V3(t.position);
            w.F32(t.rotation.x);
            w.F32(t.rotation.y);
            w.F32(t.rotation.z);
            w.F32(t.rotation.w);
        }
        w.Zeros(24);  // frame values: nothing reads them
        w.ShortString(f.name);
    }
    // The header's triangle count tells a reader whether these two blocks exist, so both depend on
    // the same value. Neither has a count of its own.
    if (triangles > 0) {
        for (auto i : m.indices) w.U16(i);
        for (const auto& t : m.texCoords) {
            w.F32(t.u);
            w.F32(t.v);
        }
    }
    for (const auto& n : m.names) w.ShortString(n);
    for (const auto& a : m.animations) {
        w.ShortString(a.name);
        w.F32(a.clockStart);
        w.F32(a.clockEnd);
        w.U8(static_cast<std::uint8_t>(a.keyframes.size()));
        for (const auto& k : a.keyframes) {
            w.U16(k.meshFrame);
            w.Zeros(2);
            w.F32(k.duration);
            w.Zeros(20);
        }
        w.U8(static_cast<std::uint8_t>(a.events.size()));
        for (const auto& e : a.events) {
            w.F32(e.time);
            w.U8(e.code);
        }
    }
    for (const auto& e : m.emitters) {
        w.C4(e.colour0Base);
        w.C4(e.colour0Range);
        w.C4(e.colour1Base);
        w.C4(e.colour1Range);
        w.F32(e.windowStart);
        w.F32(e.windowEnd);
        w.F32(e.size0Base);
        w.F32(e.size0Range);
        w.F32(e.size1Base);
        w.F32(e.size1Range);
        w.F32(e.burst);
        w.F32(e.rate);
        w.F32(e.lifeBase);
        w.F32(e.lifeRange);
        w.V3(e.positionOffset);
        w.V3(e.positionRange);
        w.V3(e.velocityBase);
        w.V3(e.velocityRange);
        w.U8(e.blendMode);
        w.U8(e.textureRow);
        w.U8(e.textureColumn);
        w.U8(e.originTag);
        w.U8(e.directionTag);
        w.U32(e.enabled);
        w.U32(e.spawnDisabled);
        w.ShortString(e.name);
        w.U8(static_cast<std::uint8_t>(e.affectors.size()));
        for (const auto& a : e.affectors) {
            w.F32(a.start);
            w.F32(a.end);
            // The type byte decides how many bytes follow: 25 for an attractor (1 + 12 + 12), 12
            // for a force and 4 for drag. A new type needs its own case here, or a reader loses
            // its place.
            w.U8(static_cast<std::uint8_t>(a.type));
            switch (a.type) {
            case AffectorType::Attractor:
                w.U8(a.tag);
                w.V3(a.offset);
                w.V3(a.vector);
                break;
            case AffectorType::Force:
                w.V3(a.vector);
                break;
            case AffectorType::Drag:
                w.F32(a.factor);
                break;
            }
        }
    }
    // The buffer is a member of a local object, which a plain return would copy; the move hands it
    // over.
    return std::move(w.bytes);
}

}  // namespace baker
