// Models through the cache from an archive: stored and deflated entries, shared references,
// damaged files that give null, and the model's own bookkeeping (names, emitters, Clear).
#include <gtest/gtest.h>

#include "engine/archive/ArchiveManager.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ParticleAffector.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/model/ModelTestSupport.h"

namespace {

using archive_fixtures::Bytes;
using archive_fixtures::ScratchFolder;
using archive_fixtures::ZipBuilder;

// Serialises a model with one entry in the name block, so each load also has to step over that
// block to reach the animations.
Bytes FileBytes(const ModelFileData& d) {
    AvrWriter w;
    w.File(d, {"unused"});
    return w.bytes;
}

// Gives each test a device, a fresh archive manager and a scratch folder. Tests either pack models
// into a zip, mount it and go through the cache, or build a Model directly with the base fixture.
class ModelCacheTest : public ModelDeviceTest {
protected:
    void SetUp() override {
        ModelDeviceTest::SetUp();
        CreateDevice();
        // Drops a manager left over from earlier tests, so that the entries found are those this
        // test mounts.
        ArchiveManager::DestroyInstance();
    }
    void TearDown() override {
        // Cached models hold device buffers, so they are released while the device still exists;
        // the base TearDown comes last.
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        ModelDeviceTest::TearDown();
    }
    void Mount(const ZipBuilder& zip) { ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1); }
    ScratchFolder scratch;
};

TEST_F(ModelCacheTest, StoredAndDeflatedModelsLoadAndAreShared) {
    ZipBuilder zip;
    // The last argument is the zip method: 0 stores the bytes, 8 deflates them. Both have to lead
    // to the same kind of model.
    zip.Add("bird.avr2", FileBytes(MakeSampleModel(4, 3, 2, true)), 0);
    zip.Add("fish.avr2", FileBytes(MakeSampleModel(3, 2, 1, true)), 8);
    Mount(zip);
    for (const char* name : {"bird.avr2", "fish.avr2"}) {
        Model* a = ModelCache::Acquire(name);
        ASSERT_NE(a, nullptr) << name;
        Model* b = ModelCache::Acquire(name);
        EXPECT_EQ(b, a);
        EXPECT_EQ(a->entry->refCount, 2);
        EXPECT_EQ(a->FindAnimation("IDLE"), 0);
        EXPECT_EQ(a->emitterCount, 1);
        EXPECT_NE(a->frames[0].vertexBuffer, nullptr);
        // Kept aside because the last Release destroys the model, and a->entry could not be read
        // after it.
        ArchiveEntry* entry = a->entry;
        // Release returns false while another reference remains and true for the last one, which
        // also clears the entry's resource.
        EXPECT_FALSE(ModelCache::Release(b));
        EXPECT_TRUE(ModelCache::Release(a));
        EXPECT_EQ(entry->resource, nullptr);
    }
}

TEST_F(ModelCacheTest, DamagedModelsGiveNull) {
    ModelFileData badTag = MakeSampleModel(3, 2, 2, true);
    // The model has two tags, so 9 points past them.
    badTag.emitters[0].originTag = 9;
    ModelFileData badFrame = MakeSampleModel(3, 2, 2, true);
    // Only mesh frames 0 and 1 exist.
    badFrame.animations[0].keyframes[0].meshFrame = 5;
    ModelFileData badAffector = MakeSampleModel(3, 2, 2, true);
    badAffector.emitters[0].affectors[0].type = 9;
    Bytes cut = FileBytes(MakeSampleModel(3, 2, 2, true));
    // Takes one byte off the last drag factor, so the loader gets almost to the end before it
    // fails.
    cut.resize(cut.size() - 1);
    ZipBuilder zip;
    zip.Add("tag.avr2", FileBytes(badTag), 0);
    zip.Add("frame.avr2", FileBytes(badFrame), 8);
    zip.Add("affector.avr2", FileBytes(badAffector), 0);
    zip.Add("cut.avr2", cut, 0);
    // The deflate stream itself is whole here; its inflated content is one byte short.
    zip.Add("cutdeflated.avr2", cut, 8);
    zip.Add("empty.avr2", Bytes{}, 0);
    // A deflated entry whose directory claims 2 GB after inflation is refused before any buffer.
    zip.Add("huge.avr2", FileBytes(MakeSampleModel(3, 2, 2, true)), 8).uncompressedSizeOverride = 0x7FFFFFF0u;
    Mount(zip);
    // Shows that the entry exists, so the null below comes from the refused load and not from a
    // missing name.
    ASSERT_NE(ArchiveManager::Instance()->FindEntry("huge.avr2"), nullptr);
    EXPECT_EQ(ModelCache::Acquire("huge.avr2"), nullptr);
    for (const char* name : {"tag.avr2", "frame.avr2", "affector.avr2", "cut.avr2", "cutdeflated.avr2", "empty.avr2"}) {
        EXPECT_EQ(ModelCache::Acquire(name), nullptr) << name;
        // A failed load must not stay on the entry, or the next Acquire would share it.
        EXPECT_EQ(ArchiveManager::Instance()->FindEntry(name)->resource, nullptr) << name;
    }
    // Some of these files fail after their vertex data was read; no buffer created on the way may
    // be left alive.
    EXPECT_EQ(D3D9LiveResourceCount(GetDevice(), D3DPOOL_MANAGED), 0u);
}

TEST_F(ModelCacheTest, ModelWithoutTrianglesHasFramesButNoIndexOrTexCoordBuffers) {
    Model* m = Build(MakeSampleModel(2, 2, 0, false));
    EXPECT_EQ(m->triangleCount, 0);
    EXPECT_EQ(m->indexBuffer, nullptr);
    EXPECT_EQ(m->texCoordBuffer, nullptr);
    EXPECT_EQ(m->emitters, nullptr);
    ASSERT_EQ(m->frameCount, 2);
    float* data = nullptr;
    ASSERT_EQ(m->frames[1].vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&data), D3DLOCK_READONLY), D3D_OK);
    // Vertices are six floats apart, so index 6 is the x of vertex 1.
    EXPECT_FLOAT_EQ(data[6], 11.0f);  // vertex 1 of frame 1: x = 1 + 10
    m->frames[1].vertexBuffer->Unlock();
    m->Clear();
    EXPECT_EQ(m->frames, nullptr);
    // Clear drops the loaded data but keeps the link to the particle pool.
    EXPECT_EQ(m->particleSystem, pool.get());
}

TEST_F(ModelCacheTest, ModelOfTagsAndEmittersOnlyLoadsAndPlays) {
    ModelFileData d = MakeSampleModel(0, 2, 1, true);
    Model* m = Build(d);
    ASSERT_EQ(m->frameCount, 2);
    EXPECT_EQ(m->frames[0].vertexBuffer, nullptr);
    ModelInstance* i = Play(m);
    i->Advance(0.5f);
    // Empties the recording so that it holds just what Render submits.
    D3D9ClearRecording(GetDevice());
    i->Render(0, 0, 0, 0);
    EXPECT_TRUE(Recording().draws.empty());
    // Particles are alive, so the empty draw list above is not due to an emitter that never
    // started.
    EXPECT_GT(i->CountLiveParticles(), 0u);
}

TEST_F(ModelCacheTest, NamesAreFoundExactlyAndFirstWins) {
    ModelFileData d = MakeSampleModel(3, 1, 0, false);
    ModelFileAnimation unnamed = d.animations[0];
    unnamed.name.clear();
    ModelFileAnimation twice = d.animations[0];
    twice.name = "DEATH";
    d.animations = {unnamed, twice, twice};
    d.header.animationCount = 3;
    Model* m = Build(d);
    // An empty name in the file becomes a null pointer, so the search has to cope with null and
    // must not match "".
    EXPECT_EQ(m->animations[0].name, nullptr);
    EXPECT_EQ(m->FindAnimation(""), -1);
    // Entries 1 and 2 share the name and the lower index wins. The next check shows that case
    // matters.
    EXPECT_EQ(m->FindAnimation("DEATH"), 1);
    EXPECT_EQ(m->FindAnimation("death"), -1);
    EXPECT_EQ(m->FindEmitter("trail"), -1);
}

TEST_F(ModelCacheTest, RemoveEmitterClosesTheGap) {
    ModelFileData d = MakeSampleModel(3, 1, 0, true);
    d.emitters.resize(3, d.emitters[0]);
    d.emitters[0].name = "a";
    d.emitters[1].name = "b";
    d.emitters[2].name = "c";
    // Set by hand, since the writer takes the count from the header and not from the vector.
    d.header.emitterCount = 3;
    Model* m = Build(d);
    // "c" moves from index 2 to 1, so indices found before a removal are no longer valid.
    m->RemoveEmitter(1);
    ASSERT_EQ(m->emitterCount, 2);
    EXPECT_STREQ(m->emitters[0].name.get(), "a");
    EXPECT_STREQ(m->emitters[1].name.get(), "c");
    EXPECT_EQ(m->FindEmitter("c"), 1);
    // Index 0 is removed twice because "c" moves into the place of "a". Removing the last emitter
    // also drops the array.
    m->RemoveEmitter(0);
    m->RemoveEmitter(0);
    EXPECT_EQ(m->emitterCount, 0);
    EXPECT_EQ(m->emitters, nullptr);
}

TEST_F(ModelCacheTest, AffectorListRunsInReverseFileOrder) {
    ModelFileData d = MakeSampleModel(3, 1, 1, true);
    ModelFileAffector drag, force, attractor;
    drag.type = AffectorDrag;
    drag.factor = 3.0f;
    force.type = AffectorForce;
    force.force[2] = 4.0f;
    attractor.type = AffectorAttractor;
    attractor.tag = 1;
    attractor.start = 0.5f;
    attractor.end = 2.5f;
    d.emitters[0].affectors = {drag, force, attractor};  // types 2, 1, 0 in the file
    Model* m = Build(d);
    ParticleAffector* a = m->emitters[0].affectors.get();
    ASSERT_NE(a, nullptr);
    // Each cast checks the class built for a record as well as its place. The record read last is
    // at the head, as when each new one is put in front of the list.
    auto* first = dynamic_cast<ParticleAttractor*>(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag, 1);
    EXPECT_FLOAT_EQ(first->start, 0.5f);
    EXPECT_FLOAT_EQ(first->end, 2.5f);
    auto* second = dynamic_cast<ParticleForce*>(a->next);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->force.z, 4.0f);
    auto* third = dynamic_cast<ParticleDrag*>(a->next->next);
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->factor, 3.0f);
    EXPECT_EQ(third->next, nullptr);
}

TEST_F(ModelCacheTest, AffectorDefaultsAndFileReading) {
    // Objects built without reading a file show the default values that a record's data would
    // replace.
    ParticleAttractor attractor(1.0f, 2.0f, 3);
    EXPECT_EQ(attractor.tag, 3);
    EXPECT_EQ(attractor.offset, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(attractor.strength, D3DXVECTOR3(1, 1, 1));
    ParticleForce force(0, 0);
    EXPECT_EQ(force.force, D3DXVECTOR3(0, -9.18f, 0));
    ParticleDrag drag(0, 0);
    EXPECT_FLOAT_EQ(drag.factor, 2.0f);

    AvrWriter w;
    ModelFileEmitter e = MakeSampleModel(3, 1, 2, true).emitters[0];
    w.Emitter(e);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
    // Switching a stream from writing to reading needs a reposition, which also brings it back to
    // the start.
    std::rewind(f);
    // The record uses tag 2, so the model that reads it is built with two tags.
    Model* m = Build(MakeSampleModel(3, 1, 2, false));
    ModelEmitter read{};
    ASSERT_TRUE(m->ReadEmitterFromFile(&read, f));
    EXPECT_STREQ(read.name.get(), "trail");
    EXPECT_EQ(read.textureColumn, 2);
    ASSERT_NE(read.affectors, nullptr);
    // The file order is 0, 1, 2, so the drag, type 2, heads the list.
    EXPECT_EQ(read.affectors->type, 2u);
    std::fclose(f);
    // A record cut short fails.
    std::FILE* shorter = std::tmpfile();
    ASSERT_NE(shorter, nullptr);
    // Two bytes less cuts into the last factor, after the name and the earlier affectors were
    // read. The failure has to undo that work, and the null name below checks it.
    std::fwrite(w.bytes.data(), 1, w.bytes.size() - 2, shorter);
    std::rewind(shorter);
    ModelEmitter cut{};
    EXPECT_FALSE(m->ReadEmitterFromFile(&cut, shorter));
    EXPECT_EQ(cut.name, nullptr);
    std::fclose(shorter);
}

TEST_F(ModelCacheTest, AffectorsReadTheirOwnDataFromFilesAndStreams) {
    AvrWriter w;
    // Just the type-specific data, without start, end and type: 25 bytes for the attractor, 12 for
    // the force and 4 for the drag. Each read has to stop exactly where the next one begins.
    w.U8(2);
    const float attractorData[6] = {1, 2, 3, 4, 5, 6};
    w.F32s(attractorData, 6);
    const float forceData[3] = {7, 8, 9};
    w.F32s(forceData, 3);
    w.F32(-0.25f);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
    std::rewind(f);
    ParticleAttractor attractor(0, 0, 0);
    ParticleForce force(0, 0);
    ParticleDrag drag(0, 0);
    ASSERT_TRUE(attractor.LoadFromFile(f));
    ASSERT_TRUE(force.LoadFromFile(f));
    ASSERT_TRUE(drag.LoadFromFile(f));
    EXPECT_FALSE(drag.LoadFromFile(f));  // at the end
    std::fclose(f);
    EXPECT_EQ(attractor.tag, 2);
    EXPECT_EQ(attractor.offset, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(attractor.strength, D3DXVECTOR3(4, 5, 6));
    EXPECT_EQ(force.force, D3DXVECTOR3(7, 8, 9));
    // The failed read at the end of the file left the earlier value in place.
    EXPECT_FLOAT_EQ(drag.factor, -0.25f);

    ZipBuilder zip;
    zip.Add("affectors.bin", w.bytes, 0);
    Mount(zip);
    ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry("affectors.bin");
    ASSERT_NE(entry, nullptr);
    // The entry has to be mapped before a stream can read it, and the stream's block closes before
    // UnmapEntry.
    ASSERT_TRUE(ArchiveManager::Instance()->MapEntry(entry));
    {
        ArchiveStream stream(entry);
        ParticleAttractor a(0, 0, 0);
        ParticleForce b(0, 0);
        ParticleDrag c(0, 0);
        EXPECT_TRUE(a.LoadFromStream(&stream));
        EXPECT_TRUE(b.LoadFromStream(&stream));
        EXPECT_TRUE(c.LoadFromStream(&stream));
        // The stream reports its end the same way as the file does.
        EXPECT_FALSE(c.LoadFromStream(&stream));
        EXPECT_EQ(a.strength, D3DXVECTOR3(4, 5, 6));
        EXPECT_EQ(b.force, D3DXVECTOR3(7, 8, 9));
        EXPECT_FLOAT_EQ(c.factor, -0.25f);
    }
    ArchiveManager::Instance()->UnmapEntry(entry);
}

}  // namespace
