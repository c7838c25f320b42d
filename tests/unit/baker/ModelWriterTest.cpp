// The baker's ".avr2" writer against the engine's reader: what is written is what the engine reads.
#include <gtest/gtest.h>

#include "engine/model/ModelFile.h"
#include "tools/baker/ModelData.h"

namespace {

// A model that passes `CheckWritable`, shared by the round trip and by the cases that each break
// one thing in it. Most values differ from their neighbours, so fields written or read in the
// wrong order show up.
baker::ModelData TwoFrameModel() {
    baker::ModelData m;
    for (int f = 0; f < 2; ++f) {
        baker::ModelFrameData frame;
        frame.name = f == 0 ? "rest" : "moved";
        // Position x is the vertex number and y the frame number, so a value read back tells where
        // it came from.
        for (int v = 0; v < 3; ++v)
            frame.vertices.push_back({{static_cast<float>(v), static_cast<float>(f), 1.5f}, {0, 1, 0}});
        frame.tags.push_back({{1.0f + f, 2, 3}, baker::YawQuat(0.5f)});
        frame.tags.push_back({{-4, 5, -6}, {}});
        m.frames.push_back(frame);
    }
    m.indices = {0, 1, 2};
    m.texCoords = {{0, 0}, {1, 0}, {0.25f, 0.75f}};
    m.names = {"alpha", ""};
    baker::AnimationData idle{"IDLE", 0.5f, 2.0f, {{0, 0.25f}, {1, -1.0f}}, {{0.1f, 7}}};
    // An animation with no name, keyframes or events, placed before the emitters so that the
    // reader has to get past empty lists.
    baker::AnimationData unnamed{"", 0, 0, {}, {}};
    m.animations = {idle, unnamed};
    baker::EmitterData e;
    e.name = "sparks";
    e.colour0Base = {0.5f, 0.4f, 0.3f, 0.2f};
    e.colour1Range = {0.1f, 0.1f, 0.1f, 0.1f};
    e.windowStart = 0.25f;
    e.windowEnd = 3.0f;
    e.rate = 12;
    e.burst = 4;
    e.size0Base = 6;
    e.lifeBase = 0.75f;
    e.velocityBase = {1, 2, 3};
    e.positionRange = {4, 5, 6};
    e.blendMode = 2;
    e.textureRow = 3;
    e.textureColumn = 2;
    // The model has two tags and 2 is accepted here, while 3 is rejected as missing further down,
    // so this is not a plain zero-based index.
    e.originTag = 2;
    e.directionTag = 1;
    e.enabled = 1;
    e.spawnDisabled = 0;
    // The three affectors differ in kind and fill different members: the attractor a tag and two
    // vectors, the force one vector, the drag only the last number.
    baker::AffectorData attract{baker::AffectorType::Attractor, 0.5f, 1.5f, 1, {1, 2, 3}, {4, 5, 6}, 0};
    baker::AffectorData force{baker::AffectorType::Force, 0, 9, 0, {}, {0, -9, 0}, 0};
    baker::AffectorData drag{baker::AffectorType::Drag, 1, 2, 0, {}, {}, -0.5f};
    e.affectors = {attract, force, drag};
    m.emitters = {e};
    return m;
}

TEST(ModelWriter, EngineReaderReadsBackEveryField) {
    const baker::ModelData source = TwoFrameModel();
    // Checked before writing, so that a failure further down points at the writer or the reader
    // and not at the source model.
    ASSERT_EQ(baker::CheckWritable(source), "");
    const auto bytes = baker::WriteAvr2(source);
    ModelFileData read;
    ASSERT_TRUE(ParseModelFile(bytes.data(), bytes.size(), &read));

    EXPECT_EQ(read.header.triangleCount, 1);
    EXPECT_EQ(read.header.vertexCount, 3u);
    EXPECT_EQ(read.header.frameCount, 2);
    EXPECT_EQ(read.header.tagCount, 2);
    EXPECT_EQ(read.header.nameCount, 2);
    ASSERT_EQ(read.frames.size(), 2u);
    // Vertices are read as six floats each, position first, so vertex 2 starts at 6 * 2 = 12.
    EXPECT_FLOAT_EQ(read.frames[1].vertices[6 * 2 + 0], 2.0f);  // vertex 2 position x
    EXPECT_FLOAT_EQ(read.frames[1].vertices[6 * 2 + 1], 1.0f);  // frame index as y
    EXPECT_FLOAT_EQ(read.frames[1].tags[0].position[0], 2.0f);
    // Compared with the source because `YawQuat` computes the value; index 1 of the read array is
    // y.
    EXPECT_FLOAT_EQ(read.frames[0].tags[0].rotation[1], source.frames[0].tags[0].rotation.y);
    EXPECT_EQ(read.indices, (std::vector<std::uint16_t>{0, 1, 2}));
    // Three vertices with two floats each; the last float, index 5, is the v of (0.25, 0.75).
    ASSERT_EQ(read.texCoords.size(), 6u);
    EXPECT_FLOAT_EQ(read.texCoords[5], 0.75f);

    ASSERT_EQ(read.animations.size(), 2u);
    EXPECT_EQ(read.animations[0].name, "IDLE");
    EXPECT_FLOAT_EQ(read.animations[0].clockStart, 0.5f);
    EXPECT_FLOAT_EQ(read.animations[0].clockEnd, 2.0f);
    ASSERT_EQ(read.animations[0].keyframes.size(), 2u);
    EXPECT_EQ(read.animations[0].keyframes[1].meshFrame, 1);
    // The negative duration has to come through with its sign.
    EXPECT_FLOAT_EQ(read.animations[0].keyframes[1].duration, -1.0f);
    ASSERT_EQ(read.animations[0].events.size(), 1u);
    EXPECT_EQ(read.animations[0].events[0].code, 7);
    EXPECT_TRUE(read.animations[1].name.empty());

    ASSERT_EQ(read.emitters.size(), 1u);
    const ModelFileEmitter& e = read.emitters[0];
    EXPECT_EQ(e.name, "sparks");
    EXPECT_FLOAT_EQ(e.colour0Base[2], 0.3f);
    EXPECT_FLOAT_EQ(e.colour1Range[3], 0.1f);
    EXPECT_FLOAT_EQ(e.windowStart, 0.25f);
    EXPECT_FLOAT_EQ(e.windowEnd, 3.0f);
    EXPECT_FLOAT_EQ(e.rate, 12.0f);
    EXPECT_FLOAT_EQ(e.burst, 4.0f);
    EXPECT_FLOAT_EQ(e.lifeBase, 0.75f);
    EXPECT_FLOAT_EQ(e.velocityBase[2], 3.0f);
    EXPECT_FLOAT_EQ(e.positionRange[0], 4.0f);
    EXPECT_EQ(e.blendMode, 2);
    EXPECT_EQ(e.textureRow, 3);
    EXPECT_EQ(e.textureColumn, 2);
    EXPECT_EQ(e.originTag, 2);
    EXPECT_EQ(e.directionTag, 1);
    EXPECT_EQ(e.enabled, 1u);
    ASSERT_EQ(e.affectors.size(), 3u);
    EXPECT_EQ(e.affectors[0].type, AffectorAttractor);
    EXPECT_EQ(e.affectors[0].tag, 1);
    // The source's second vector comes back as `strength` for an attractor, but as `force` for the
    // force affector below.
    EXPECT_FLOAT_EQ(e.affectors[0].strength[2], 6.0f);
    EXPECT_EQ(e.affectors[1].type, AffectorForce);
    EXPECT_FLOAT_EQ(e.affectors[1].force[1], -9.0f);
    EXPECT_EQ(e.affectors[2].type, AffectorDrag);
    EXPECT_FLOAT_EQ(e.affectors[2].factor, -0.5f);
}

TEST(ModelWriter, ModelWithoutTrianglesHasNoIndexOrTexCoordBlock) {
    baker::ModelData m;
    baker::ModelFrameData frame;
    // One vertex without a texture coordinate is writable here because there are no triangles;
    // with triangles present, a missing coordinate is rejected.
    frame.vertices = {{{1, 0, 0}, {0, 1, 0}}};
    frame.tags = {{{1, 0, 0}, {}}, {{0, 0, 1}, {}}};
    m.frames = {frame};
    m.animations = {{"IDLE", 0, 0, {{0, 1.0f}}, {}}};
    ASSERT_EQ(baker::CheckWritable(m), "");
    const auto bytes = baker::WriteAvr2(m);
    // header + one frame (1 vertex, 2 tags, frame values, empty name) + animation ("IDLE", clocks, 1 keyframe, 0
    // events)
    EXPECT_EQ(bytes.size(), 13u + 24 + 2 * 28 + 24 + 1 + (1 + 4 + 4 + 4 + 1 + 28 + 1));
    ModelFileData read;
    ASSERT_TRUE(ParseModelFile(bytes.data(), bytes.size(), &read));
    EXPECT_TRUE(read.indices.empty());
    EXPECT_TRUE(read.texCoords.empty());
}

TEST(ModelWriter, CheckWritableNamesStructuralProblems) {
    struct Case {
        // A piece of the message expected from `CheckWritable`; it also labels the case when it
        // fails.
        const char* what;
        void (*spoil)(baker::ModelData&);
    };
    const Case cases[] = {
        {"different vertex count",
         [](baker::ModelData& m) {
             m.frames[1].vertices.pop_back();
         }},
        {"different tag count",
         [](baker::ModelData& m) {
             m.frames[1].tags.pop_back();
         }},
        {"index beyond",
         [](baker::ModelData& m) {
             // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
             m.indices[2] = 3;
         }},
        {"multiple of 3",
         [](baker::ModelData& m) {
             // Four indices make one triangle and a leftover.
             m.indices.push_back(0);
         }},
        {"texture coordinate",
         [](baker::ModelData& m) {
             m.texCoords.pop_back();
         }},
        {"missing mesh frame",
         [](baker::ModelData& m) {
             // The model has frames 0 and 1, so 2 is the first missing one.
             m.animations[0].keyframes[0].meshFrame = 2;
         }},
        {"missing tag",
         [](baker::ModelData& m) {
             m.emitters[0].originTag = 3;
         }},
        {"attractor names a missing tag",
         [](baker::ModelData& m) {
             // The longer phrase tells this check from the one on the emitter's own tags.
             m.emitters[0].affectors[0].tag = 3;
         }},
        {"at least one mesh frame",
         [](baker::ModelData& m) {
             // Keyframes and tag references now point at nothing as well, yet the message must
             // still name the lack of frames.
             m.frames.clear();
         }},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, so one case's damage does not reach the next.
        baker::ModelData m = TwoFrameModel();
        c.spoil(m);
        // Searching for a part leaves the rest of the wording free; a message that reports no
        // problem fails too.
        EXPECT_NE(baker::CheckWritable(m).find(c.what), std::string::npos) << c.what;
    }
}

}  // namespace
