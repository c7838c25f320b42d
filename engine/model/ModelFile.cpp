/*
 * Turns the bytes of a model file into plain vectors of records and refuses input that does not
 * add up. One ModelByteReader is passed by reference through the parsing functions, so each starts
 * where the one before it stopped, and the blocks have to be read in file order. The header comes
 * first because its counts size the later blocks and bound the frame, vertex and tag numbers those
 * blocks may name. A failure at any depth travels straight up as false, leaving the output partly
 * filled.
 */
#include "engine/model/ModelFile.h"

#include <cstring>

// Null data is given size 0, so every non-empty read fails before the pointer is used.
ModelByteReader::ModelByteReader(const void* data, std::size_t size)
    : data(static_cast<const std::uint8_t*>(data)), size(data ? size : 0) {}

bool ModelByteReader::Read(void* out, std::size_t n) {
    // pos never exceeds size, so the subtraction cannot wrap, whereas testing pos + n > size could
    // overflow for a huge n.
    if (n > size - pos) return false;
    // A zero-length read succeeds even over null data, which must not be passed to memcpy.
    if (n) std::memcpy(out, data + pos, n);
    pos += n;
    return true;
}

bool ModelByteReader::Skip(std::size_t n) {
    if (n > size - pos) return false;
    pos += n;
    return true;
}

bool ModelByteReader::ReadU8(std::uint8_t* out) { return Read(out, 1); }

// Assembles the value byte by byte, so the host's byte order and alignment do not matter: bytes 34
// 12 (hex) give 0x1234.
bool ModelByteReader::ReadU16(std::uint16_t* out) {
    std::uint8_t b[2];
    if (!Read(b, 2)) return false;
    *out = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ModelByteReader::ReadU32(std::uint32_t* out) {
    std::uint8_t b[4];
    if (!Read(b, 4)) return false;
    *out = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool ModelByteReader::ReadF32(float* out) {
    std::uint32_t bits;
    if (!ReadU32(&bits)) return false;
    // Copying the bits keeps the float exactly as stored and avoids reading an integer through a
    // float pointer.
    std::memcpy(out, &bits, 4);
    return true;
}

bool ModelByteReader::ReadF32s(float* out, std::size_t count) {
    // Checking the whole run first means no read in the loop can fail, so the array is either
    // filled completely or left untouched.
    if (!Fits(count, 4)) return false;
    for (std::size_t i = 0; i < count; ++i) ReadF32(&out[i]);
    return true;
}

bool ModelByteReader::ReadShortString(std::string* out) {
    // With at least the length byte present, size - pos - 1 below cannot wrap.
    if (pos >= size) return false;
    const std::uint8_t length = data[pos];
    // The length is only peeked at until here, so a string of length 5 with 4 bytes behind it
    // fails with the cursor still on the length byte.
    if (length > size - pos - 1) return false;
    out->assign(reinterpret_cast<const char*>(data + pos + 1), length);
    pos += 1 + static_cast<std::size_t>(length);
    return true;
}

bool ModelByteReader::SkipShortString() {
    if (pos >= size) return false;
    const std::uint8_t length = data[pos];
    if (length > size - pos - 1) return false;
    pos += 1 + static_cast<std::size_t>(length);
    return true;
}

bool ModelByteReader::Fits(std::uint64_t count, std::uint64_t recordSize) const {
    // Dividing first catches a product that would wrap to a small number and seem to fit.
    if (recordSize != 0 && count > UINT64_MAX / recordSize) return false;
    return count * recordSize <= Remaining();
}

namespace {

bool ReadTag(ModelByteReader& r, ModelTag* tag) { return r.ReadF32s(tag->position, 3) && r.ReadF32s(tag->rotation, 4); }

bool ReadKeyframe(ModelByteReader& r, ModelKeyframe* k) {
    return r.ReadU16(&k->meshFrame) && r.Read(k->reserved, 2) && r.ReadF32(&k->duration) &&
           r.Read(k->extra, sizeof k->extra);
}

bool ReadAffector(ModelByteReader& r, std::uint8_t tagCount, ModelFileAffector* a) {
    if (!r.ReadF32(&a->start) || !r.ReadF32(&a->end) || !r.ReadU8(&a->type)) return false;
    switch (a->type) {
    case AffectorAttractor:
        // A tag equal to tagCount is valid because 0 stands for the model itself and the tags are
        // numbered from 1.
        return r.ReadU8(&a->tag) && a->tag <= tagCount && r.ReadF32s(a->offset, 3) && r.ReadF32s(a->strength, 3);
    case AffectorForce:
        return r.ReadF32s(a->force, 3);
    case AffectorDrag:
        return r.ReadF32(&a->factor);
    default:
        // Unknown data length: the rest of the file cannot be read in step.
        return false;
    }
}

bool ReadAnimation(ModelByteReader& r, const ModelFileHeader& h, ModelFileAnimation* a) {
    std::uint8_t keyframeCount, eventCount;
    if (!r.ReadShortString(&a->name) || !r.ReadF32(&a->clockStart) || !r.ReadF32(&a->clockEnd) ||
        !r.ReadU8(&keyframeCount) || !r.Fits(keyframeCount, kModelKeyframeSize))
        return false;
    a->keyframes.resize(keyframeCount);
    for (ModelKeyframe& k : a->keyframes) {
        // With frameCount 0 any keyframe is refused, so such a file can only hold animations
        // without keyframes.
        if (!ReadKeyframe(r, &k) || k.meshFrame >= h.frameCount) return false;
    }
    if (!r.ReadU8(&eventCount) || !r.Fits(eventCount, kModelEventSize)) return false;
    a->events.resize(eventCount);
    for (ModelEvent& e : a->events) {
        if (!r.ReadF32(&e.time) || !r.ReadU8(&e.code)) return false;
    }
    return true;
}

bool ReadFrame(ModelByteReader& r, const ModelFileHeader& h, ModelFileFrame* f) {
    // The size needs no check here because ParseModelFile has already compared the vertex data of
    // all frames with the bytes left. Widening before the multiplication keeps a large count from
    // wrapping in 32 bits where size_t is wider.
    f->vertices.resize(static_cast<std::size_t>(h.vertexCount) * 6);
    if (!r.ReadF32s(f->vertices.data(), f->vertices.size())) return false;
    f->tags.resize(h.tagCount);
    for (ModelTag& t : f->tags) {
        if (!ReadTag(r, &t)) return false;
    }
    return r.ReadF32s(f->frameValues, 6) && r.SkipShortString();
}

}  // namespace

bool ParseModelEmitter(ModelByteReader& r, std::uint8_t tagCount, ModelFileEmitter* e) {
    // This one check covers the 165 bytes read below, up to spawnDisabled, which is why those
    // results are ignored. Adding or removing a field there means changing kModelEmitterFixedSize
    // too.
    if (!r.Fits(1, kModelEmitterFixedSize)) return false;
    r.ReadF32s(e->colour0Base, 4);
    r.ReadF32s(e->colour0Range, 4);
    r.ReadF32s(e->colour1Base, 4);
    r.ReadF32s(e->colour1Range, 4);
    r.ReadF32(&e->windowStart);
    r.ReadF32(&e->windowEnd);
    r.ReadF32(&e->size0Base);
    r.ReadF32(&e->size0Range);
    r.ReadF32(&e->size1Base);
    r.ReadF32(&e->size1Range);
    r.ReadF32(&e->burst);
    r.ReadF32(&e->rate);
    r.ReadF32(&e->lifeBase);
    r.ReadF32(&e->lifeRange);
    r.ReadF32s(e->positionOffset, 3);
    r.ReadF32s(e->positionRange, 3);
    r.ReadF32s(e->velocityBase, 3);
    r.ReadF32s(e->velocityRange, 3);
    r.ReadU8(&e->blendMode);
    r.ReadU8(&e->textureRow);
    r.ReadU8(&e->textureColumn);
    r.ReadU8(&e->originTag);
    r.ReadU8(&e->directionTag);
    r.ReadU32(&e->enabled);
    r.ReadU32(&e->spawnDisabled);
    // Row and column are limited to 0..3 because they form the slot row x 4 + column, at most 3 x
    // 4 + 3 = 15.
    if (e->textureRow > 3 || e->textureColumn > 3 || e->originTag > tagCount || e->directionTag > tagCount)
        return false;
    std::uint8_t affectorCount;
    // Nine bytes per affector is only a lower bound that limits the allocation; ReadAffector still
    // checks the data that follows each header.
    if (!r.ReadShortString(&e->name) || !r.ReadU8(&affectorCount) || !r.Fits(affectorCount, kModelAffectorHeaderSize))
        return false;
    e->affectors.resize(affectorCount);
    for (ModelFileAffector& a : e->affectors) {
        if (!ReadAffector(r, tagCount, &a)) return false;
    }
    return true;
}

bool ParseModelFile(const void* data, std::size_t size, ModelFileData* out) {
    ModelByteReader r(data, size);
    ModelFileHeader& h = out->header;
    // Everything is emptied first, so an output object used before keeps no records from the
    // earlier file.
    h = {};
    out->frames.clear();
    out->indices.clear();
    out->texCoords.clear();
    out->animations.clear();
    out->emitters.clear();
    if (!r.ReadU16(&h.triangleCount) || !r.ReadU32(&h.vertexCount) || !r.ReadU16(&h.frameCount) ||
        !r.ReadU16(&h.animationCount) || !r.ReadU8(&h.tagCount) || !r.ReadU8(&h.emitterCount) ||
        !r.ReadU8(&h.nameCount))
        return false;
    if (h.tagCount > kModelMaxTags) return false;

    // Every count is checked against the bytes left before anything is allocated for it.
    const std::uint64_t frameSize = static_cast<std::uint64_t>(h.vertexCount) * kModelVertexSize +
                                    static_cast<std::uint64_t>(h.tagCount) * kModelTagSize + kModelFrameValuesSize + 1;
    if (!r.Fits(h.frameCount, frameSize)) return false;
    out->frames.resize(h.frameCount);
    for (ModelFileFrame& f : out->frames) {
        if (!ReadFrame(r, h, &f)) return false;
    }

    if (h.triangleCount > 0) {
        const std::uint64_t indexCount = 3ull * h.triangleCount;
        if (!r.Fits(indexCount, kModelIndexSize)) return false;
        out->indices.resize(indexCount);
        for (std::uint16_t& i : out->indices) {
            // Cannot fail after the check above, so i always holds a value from the file when it
            // is compared.
            r.ReadU16(&i);
            if (i >= h.vertexCount) return false;  // would read outside the vertex buffers
        }
        // A separate check is needed because a file with no frames passes the frame check whatever
        // its vertexCount.
        if (!r.Fits(h.vertexCount, kModelTexCoordSize)) return false;
        out->texCoords.resize(static_cast<std::size_t>(h.vertexCount) * 2);
        r.ReadF32s(out->texCoords.data(), out->texCoords.size());
    }

    // The names are not kept, but they must be stepped over to reach the animations.
    for (unsigned i = 0; i < h.nameCount; ++i) {
        if (!r.SkipShortString()) return false;
    }

    // An animation record takes at least 11 bytes (empty name, two clocks, two counts).
    if (!r.Fits(h.animationCount, 11)) return false;
    out->animations.resize(h.animationCount);
    for (ModelFileAnimation& a : out->animations) {
        if (!ReadAnimation(r, h, &a)) return false;
    }

    // The 2 extra bytes are the name's length byte and the affector count, so an emitter takes at
    // least 167 bytes.
    if (!r.Fits(h.emitterCount, kModelEmitterFixedSize + 2)) return false;
    out->emitters.resize(h.emitterCount);
    for (ModelFileEmitter& e : out->emitters) {
        if (!ParseModelEmitter(r, h.tagCount, &e)) return false;
    }
    return true;
}
