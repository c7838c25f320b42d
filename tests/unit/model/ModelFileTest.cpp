/*
 * Checks the model file parser by writing ModelFileData to bytes with AvrWriter and parsing those
 * bytes back. Tests start from MakeSampleModel, change a few fields, then look at the parsed copy
 * or at whether parsing was refused. A round trip alone shows only that writer and parser agree,
 * so one test also reads raw bytes at fixed offsets, which pins the layout itself. Two tests go
 * below the file level: one writes a bare header with huge counts, the other drives
 * ModelByteReader directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/model/ModelFile.h"
#include "tests/unit/model/AvrWriter.h"

namespace {

std::vector<std::uint8_t> Bytes(const ModelFileData& d, const std::vector<std::string>& names = {}) {
    AvrWriter w;
    w.File(d, names);
    return w.bytes;
}

bool Parse(const std::vector<std::uint8_t>& b, ModelFileData* out) { return ParseModelFile(b.data(), b.size(), out); }

TEST(ModelFileTest, ReadsEveryBlockOfAValidFile) {
    const ModelFileData in = MakeSampleModel(4, 3, 2, true);
    ModelFileData out;
    ASSERT_TRUE(Parse(Bytes(in, {"a", "", "ccc"}), &out));
    EXPECT_EQ(out.header.triangleCount, 1);
    EXPECT_EQ(out.header.vertexCount, 4u);
    EXPECT_EQ(out.header.nameCount, 3);
    ASSERT_EQ(out.frames.size(), 3u);
    EXPECT_EQ(out.frames[2].vertices, in.frames[2].vertices);
    EXPECT_FLOAT_EQ(out.frames[1].tags[1].position[0], 2.0f);
    EXPECT_FLOAT_EQ(out.frames[1].tags[1].position[2], 10.0f);
    EXPECT_FLOAT_EQ(out.frames[2].frameValues[5], 7.0f);
    EXPECT_EQ(out.indices, in.indices);
    EXPECT_EQ(out.texCoords, in.texCoords);
    ASSERT_EQ(out.animations.size(), 1u);
    EXPECT_EQ(out.animations[0].name, "IDLE");
    EXPECT_FLOAT_EQ(out.animations[0].clockEnd, 2.0f);
    ASSERT_EQ(out.animations[0].keyframes.size(), 3u);
    EXPECT_EQ(out.animations[0].keyframes[2].meshFrame, 2);
    EXPECT_FLOAT_EQ(out.animations[0].keyframes[2].duration, 0.5f);
    ASSERT_EQ(out.animations[0].events.size(), 1u);
    EXPECT_EQ(out.animations[0].events[0].code, 7);
    ASSERT_EQ(out.emitters.size(), 1u);
    const ModelFileEmitter& e = out.emitters[0];
    EXPECT_EQ(e.name, "trail");
    EXPECT_EQ(e.textureRow, 1);
    EXPECT_EQ(e.textureColumn, 2);
    EXPECT_EQ(e.originTag, 2);
    EXPECT_FLOAT_EQ(e.rate, 10.0f);
    ASSERT_EQ(e.affectors.size(), 3u);
    EXPECT_EQ(e.affectors[0].type, AffectorAttractor);
    EXPECT_FLOAT_EQ(e.affectors[0].strength[0], 3.0f);
    EXPECT_EQ(e.affectors[1].type, AffectorForce);
    EXPECT_FLOAT_EQ(e.affectors[1].force[1], -9.0f);
    EXPECT_EQ(e.affectors[2].type, AffectorDrag);
    EXPECT_FLOAT_EQ(e.affectors[2].factor, -0.5f);
}

TEST(ModelFileTest, EmitterFieldsSitAtTheirRecordOffsets) {
    ModelFileData d = MakeSampleModel(3, 1, 1, true);
    ModelFileEmitter& e = d.emitters[0];
    // With no affectors the emitter ends in a single zero count byte, which the offset arithmetic
    // below depends on.
    e.affectors.clear();
    // Each float gets its own value, one more than its index in the record, so a swapped or
    // shifted field shows up. The float at byte offset 64 has index 16 and must read 17; the one
    // at 104 has index 26 and must read 27.
    for (int i = 0; i < 4; ++i) {
        e.colour0Base[i] = 1 + i;
        e.colour0Range[i] = 5 + i;
        e.colour1Base[i] = 9 + i;
        e.colour1Range[i] = 13 + i;
    }
    e.windowStart = 17;
    e.windowEnd = 18;
    e.size0Base = 19;
    e.size0Range = 20;
    e.size1Base = 21;
    e.size1Range = 22;
    e.burst = 23;
    e.rate = 24;
    e.lifeBase = 25;
    e.lifeRange = 26;
    for (int i = 0; i < 3; ++i) {
        e.positionOffset[i] = 27 + i;
        e.positionRange[i] = 30 + i;
        e.velocityBase[i] = 33 + i;
        e.velocityRange[i] = 36 + i;
    }
    e.blendMode = 2;
    e.textureRow = 3;
    e.textureColumn = 0;
    e.originTag = 1;
    e.directionTag = 0;
    e.enabled = 0x01020304;
    e.spawnDisabled = 0x0A0B0C0D;
    std::vector<std::uint8_t> b = Bytes(d);
    // The emitter is the tail of the file: fixed record, name "trail" (6 bytes), count 0.
    const std::size_t start = b.size() - (kModelEmitterFixedSize + 6 + 1);
    auto f32At = [&](std::size_t off) {
        float f;
        std::memcpy(&f, &b[start + off], 4);
        return f;
    };
    EXPECT_EQ(f32At(0), 1.0f);
    EXPECT_EQ(f32At(64), 17.0f);
    EXPECT_EQ(f32At(88), 23.0f);
    EXPECT_EQ(f32At(92), 24.0f);
    EXPECT_EQ(f32At(104), 27.0f);
    EXPECT_EQ(f32At(140), 36.0f);
    EXPECT_EQ(b[start + 152], 2);
    EXPECT_EQ(b[start + 155], 1);
    // Multi-byte integers are little-endian: 0x01020304 starts with its low byte 04. The five
    // single-byte fields fill 152 to 156, so enabled starts at 157 and spawnDisabled four bytes
    // later at 161.
    EXPECT_EQ(b[start + 157], 0x04);
    EXPECT_EQ(b[start + 161], 0x0D);
    ModelFileData out;
    ASSERT_TRUE(Parse(b, &out));
    const ModelFileEmitter& r = out.emitters[0];
    EXPECT_EQ(r.colour1Range[3], 16.0f);
    EXPECT_EQ(r.size1Range, 22.0f);
    EXPECT_EQ(r.lifeRange, 26.0f);
    EXPECT_EQ(r.velocityRange[2], 38.0f);
    EXPECT_EQ(r.blendMode, 2);
    EXPECT_EQ(r.enabled, 0x01020304u);
    EXPECT_EQ(r.spawnDisabled, 0x0A0B0C0Du);
}

TEST(ModelFileTest, NoTrianglesMeansNoIndexOrTexCoordBlock) {
    ModelFileData d = MakeSampleModel(2, 1, 0, false);
    // Guards the premise, since the triangle count comes from the helper: four vertices gave one
    // triangle above, two give none.
    ASSERT_EQ(d.header.triangleCount, 0);
    std::vector<std::uint8_t> b = Bytes(d);
    ModelFileData out;
    ASSERT_TRUE(Parse(b, &out));
    EXPECT_TRUE(out.indices.empty());
    EXPECT_TRUE(out.texCoords.empty());
    EXPECT_EQ(out.frames[0].vertices.size(), 12u);
    EXPECT_TRUE(out.emitters.empty());
    // 13 header + 2 x 24 vertices + 24 values + "frame" + IDLE record.
    EXPECT_EQ(b.size(), 13u + 48 + 24 + 6 + (5 + 8 + 1 + 28 + 1 + 5));
}

TEST(ModelFileTest, EveryTruncationFailsAndTrailingBytesAreIgnored) {
    const std::vector<std::uint8_t> b = Bytes(MakeSampleModel(3, 2, 1, true), {"x"});
    ModelFileData out;
    // Starts at length 0 and stops one byte short of the full file, so every byte up to the end is
    // shown to be required.
    for (std::size_t n = 0; n < b.size(); ++n) {
        EXPECT_FALSE(ParseModelFile(b.data(), n, &out)) << "length " << n;
    }
    std::vector<std::uint8_t> longer = b;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_TRUE(Parse(longer, &out));
}

struct Damage {
    const char* what;
    std::function<void(ModelFileData&)> change;
};

TEST(ModelFileTest, DamagedFilesAreRefused) {
    const Damage cases[] = {
        {"origin tag above the tag count",
         [](ModelFileData& d) {
             // With two tags the accepted indices are 0, 1 and 2, so 3 is the first one refused.
             d.emitters[0].originTag = 3;
         }},
        {"direction tag above the tag count",
         [](ModelFileData& d) {
             d.emitters[0].directionTag = 3;
         }},
        {"attractor tag above the tag count",
         [](ModelFileData& d) {
             d.emitters[0].affectors[0].tag = 3;
         }},
        {"texture row above 3",
         [](ModelFileData& d) {
             d.emitters[0].textureRow = 4;
         }},
        {"texture column above 3",
         [](ModelFileData& d) {
             d.emitters[0].textureColumn = 4;
         }},
        {"mesh frame beyond the frame count",
         [](ModelFileData& d) {
             // Frame and vertex indices are bounded differently from tags: the value equal to the
             // count is already out of range. Two frames allow only 0 and 1.
             d.animations[0].keyframes[1].meshFrame = 2;
         }},
        {"index beyond the vertex count",
         [](ModelFileData& d) {
             d.indices[2] = 3;
         }},
        {"unknown affector type",
         [](ModelFileData& d) {
             d.emitters[0].affectors[1].type = 3;
         }},
    };
    for (const Damage& c : cases) {
        ModelFileData d = MakeSampleModel(3, 2, 2, true);
        ModelFileData out;
        // Each case starts from a new model that must parse first, so the refusal can only come
        // from the one change.
        ASSERT_TRUE(Parse(Bytes(d), &out));
        c.change(d);
        EXPECT_FALSE(Parse(Bytes(d), &out)) << c.what;
    }
}

TEST(ModelFileTest, TagsUpToTheLimitAndTagIndexEqualToTheCountAreAccepted) {
    ModelFileData d = MakeSampleModel(3, 1, 100, true);
    // An index equal to the count is legal because an instance keeps tagCount + 1 tag frames,
    // entry 0 being the model itself.
    d.emitters[0].originTag = 100;
    d.emitters[0].directionTag = 100;
    ModelFileData out;
    EXPECT_TRUE(Parse(Bytes(d), &out));
    // Built without emitters, so the 101 tags alone cause the refusal.
    ModelFileData over = MakeSampleModel(3, 1, 101, false);
    EXPECT_FALSE(Parse(Bytes(over), &out));
}

TEST(ModelFileTest, CountsThatCannotFitTheBytesAreRefusedBeforeAllocating) {
    struct Counts {
        std::uint16_t t;
        std::uint32_t v;
        std::uint16_t f;
        std::uint16_t a;
        std::uint8_t e;
    };
    const Counts cases[] = {
        {0, 0xFFFFFFFFu, 0xFFFF, 0, 0},  // frames of 100 GB
        {0xFFFF, 0xFFFFFFFFu, 0, 0, 0},  // indices and texture coordinates
        {0, 0, 0, 0xFFFF, 0},            // animations
        {0, 0, 0, 0, 0xFF},              // emitters
    };
    for (const Counts& c : cases) {
        AvrWriter w;
        ModelFileHeader h;
        h.triangleCount = c.t;
        h.vertexCount = c.v;
        h.frameCount = c.f;
        h.animationCount = c.a;
        h.emitterCount = c.e;
        w.Header(h);
        // 64 zero bytes follow the header, so the parser has data to read but far less than any of
        // the claimed blocks needs.
        w.bytes.resize(w.bytes.size() + 64, 0);
        ModelFileData out;
        EXPECT_FALSE(Parse(w.bytes, &out));
    }
}

TEST(ModelFileTest, UnknownBlendModeAndEmptyNamesAreKept) {
    ModelFileData d = MakeSampleModel(3, 1, 0, true);
    d.emitters[0].blendMode = 7;
    d.emitters[0].name.clear();
    d.emitters[0].affectors.clear();
    d.animations[0].name.clear();
    ModelFileData out;
    ASSERT_TRUE(Parse(Bytes(d), &out));
    EXPECT_EQ(out.emitters[0].blendMode, 7);
    EXPECT_TRUE(out.emitters[0].name.empty());
    EXPECT_TRUE(out.animations[0].name.empty());
}

TEST(ModelFileTest, ReaderNeverMovesOnAFailedRead) {
    const std::uint8_t data[3] = {1, 2, 3};
    ModelByteReader r(data, 3);
    std::uint32_t v = 99;
    // Four bytes are wanted and three are left: the output keeps its 99 and the position stays at
    // 0.
    EXPECT_FALSE(r.ReadU32(&v));
    EXPECT_EQ(v, 99u);
    EXPECT_EQ(r.Position(), 0u);
    std::uint16_t s;
    EXPECT_TRUE(r.ReadU16(&s));
    EXPECT_EQ(s, 0x0201);
    std::string str;
    EXPECT_FALSE(r.ReadShortString(&str));  // length 3, one byte left
    // The failed string read gives back its length byte too, so the position is 2 again and not 3.
    EXPECT_EQ(r.Position(), 2u);
    // The product of count and size does not fit 64 bits, and the answer must still be no.
    EXPECT_FALSE(r.Fits(UINT64_MAX, 2));
}

}  // namespace
