// A stage's preloaded assets: the references a preload takes and the release gives back, names
// that cannot be had, preloads without releases and the other way round, and a name that turns
// up only after the preload.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/model/ModelCache.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "projects/game/content/StageAssets.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage1/Stage1Enemies.h"
#include "projects/game/enemies/Enemy.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/RecordedScene.h"
#include "tests/unit/model/AvrWriter.h"

namespace {

archive_fixtures::Bytes ModelBytes() {
    AvrWriter writer;
    writer.File(MakeSampleModel(3, 2, 4, false), {"unused"});
    return writer.bytes;
}

archive_fixtures::Bytes PngBytes() {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 120);
    return imagefile::EncodePng(4, 4, rgba, true);
}

class StageAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        ASSERT_NO_FATAL_FAILURE(gametest::OpenRecordedDevice(config, "assets test", 320, 240, &window));
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
        ArchiveManager::DestroyInstance();
        archive_fixtures::ZipBuilder zip;
        for (const char* name : {"a.avr2", "b.avr2", "fighter.avr2", "core.avr2"}) zip.Add(name, ModelBytes(), 0);
        for (const char* name : {"skin.png", "enemies_boss.jpg"}) zip.Add(name, PngBytes(), 0);
        zip.Add("damaged.avr2", archive_fixtures::Bytes{1, 2, 3, 4}, 0);
        ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1);
    }
    void TearDown() override { gametest::CloseRecordedScene(window, "assets test"); }

    // The reference count of every named entry (-1: not in the archive; 0: not loaded).
    std::map<std::string, int> Counts(const std::vector<std::string>& names) {
        std::map<std::string, int> counts;
        for (const std::string& name : names) {
            ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry(name);
            counts[name] = !entry ? -1 : entry->resource ? static_cast<int>(entry->refCount) : 0;
        }
        return counts;
    }

    D3D9TestConfig config;
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
};

const std::vector<std::string> Names = {"a.avr2", "b.avr2", "skin.png", "missing.avr2", "damaged.avr2"};

TEST_F(StageAssetsTest, ReleaseAfterPreloadRestoresEveryCount) {
    // One model is held already (an enemy in play), one is not loaded at all.
    Model* held = ModelCache::Acquire("a.avr2");
    ASSERT_NE(held, nullptr);
    const std::map<std::string, int> before = Counts(Names);
    EXPECT_EQ(before.at("a.avr2"), 1);
    EXPECT_EQ(before.at("b.avr2"), 0);

    StageAssets assets({"a.avr2", "b.avr2", "missing.avr2", "damaged.avr2"}, {"skin.png", "gone.png"});
    assets.Preload();
    EXPECT_EQ(assets.HeldModels(), 2u) << "the missing and the damaged model are skipped";
    EXPECT_EQ(assets.HeldTextures(), 1u);
    std::map<std::string, int> during = Counts(Names);
    EXPECT_EQ(during.at("a.avr2"), 2);
    EXPECT_EQ(during.at("b.avr2"), 1);
    EXPECT_EQ(during.at("skin.png"), 1);
    EXPECT_EQ(during.at("damaged.avr2"), 0);

    assets.Release();
    EXPECT_EQ(Counts(Names), before);
    EXPECT_EQ(ArchiveManager::Instance()->FindEntry("b.avr2")->resource, nullptr) << "destroyed at 0";
    EXPECT_EQ(assets.HeldSets(), 0u);
    ModelCache::Release(held);
}

// A name filed as another kind of resource is no model: the preload takes nothing of it, and
// the release gives nothing of it back.
TEST_F(StageAssetsTest, ANameHeldAsAnotherKindIsSkipped) {
    TextureResource* texture = g_TextureCache.Acquire("skin.png");
    ASSERT_NE(texture, nullptr);
    StageAssets assets({"skin.png"}, {"a.avr2"});
    Model* model = ModelCache::Acquire("a.avr2");
    ASSERT_NE(model, nullptr);
    assets.Preload();
    EXPECT_EQ(assets.HeldModels(), 0u);
    EXPECT_EQ(assets.HeldTextures(), 0u);
    assets.Release();
    EXPECT_EQ(Counts({"skin.png", "a.avr2"}), (std::map<std::string, int>{{"skin.png", 1}, {"a.avr2", 1}}));
    g_TextureCache.Release(texture);
    ModelCache::Release(model);
}

// Preloads and releases pair up: two preloads hold two references until two releases, and a
// release with nothing preloaded (or one too many) drops nothing.
TEST_F(StageAssetsTest, PreloadTwiceAndReleaseWithoutPreloadAreSound) {
    StageAssets assets({"a.avr2"}, {"skin.png"});
    assets.Release();
    EXPECT_EQ(Counts({"a.avr2", "skin.png"}), (std::map<std::string, int>{{"a.avr2", 0}, {"skin.png", 0}}));

    assets.Preload();
    assets.Preload();
    EXPECT_EQ(assets.HeldSets(), 2u);
    EXPECT_EQ(Counts({"a.avr2", "skin.png"}), (std::map<std::string, int>{{"a.avr2", 2}, {"skin.png", 2}}));
    assets.Release();
    EXPECT_EQ(Counts({"a.avr2", "skin.png"}), (std::map<std::string, int>{{"a.avr2", 1}, {"skin.png", 1}}));
    assets.Release();
    assets.Release();
    EXPECT_EQ(Counts({"a.avr2", "skin.png"}), (std::map<std::string, int>{{"a.avr2", 0}, {"skin.png", 0}}));
}

// A model that was not there at the preload and is loaded by play afterwards (a second archive
// brings it) keeps the reference of whoever loaded it: the release drops only what the preload
// took.
TEST_F(StageAssetsTest, AModelLoadedAfterThePreloadKeepsItsReference) {
    StageAssets assets({"late.avr2", "a.avr2"}, {});
    assets.Preload();
    EXPECT_EQ(assets.HeldModels(), 1u);
    archive_fixtures::ZipBuilder zip;
    zip.Add("late.avr2", ModelBytes(), 0);
    ArchiveManager::Instance()->Mount(scratch.Write("late.vrk", zip.Build()), 1);
    Model* late = ModelCache::Acquire("late.avr2");
    ASSERT_NE(late, nullptr);
    assets.Release();
    EXPECT_EQ(Counts({"late.avr2", "a.avr2"}), (std::map<std::string, int>{{"late.avr2", 1}, {"a.avr2", 0}}));
    ModelCache::Release(late);
}

// Stage 1's own lists: the models and the boss texture it holds, and not the pot.
TEST_F(StageAssetsTest, Stage1HoldsItsModelsButNotThePot) {
    archive_fixtures::ZipBuilder zip;
    zip.Add("pot.avr2", ModelBytes(), 0);
    ArchiveManager::Instance()->Mount(scratch.Write("pot.vrk", zip.Build()), 1);
    const std::vector<std::string> names = {"fighter.avr2", "core.avr2", "enemies_boss.jpg", "pot.avr2"};
    PreloadStage1Assets();
    EXPECT_EQ(Counts(names), (std::map<std::string, int>{
                                 {"fighter.avr2", 1}, {"core.avr2", 1}, {"enemies_boss.jpg", 1}, {"pot.avr2", 0}}));
    ReleaseStage1Assets();
    EXPECT_EQ(Counts(names), (std::map<std::string, int>{
                                 {"fighter.avr2", 0}, {"core.avr2", 0}, {"enemies_boss.jpg", 0}, {"pot.avr2", 0}}));
    ReleaseStage1Assets();  // one too many: nothing to drop
    EXPECT_EQ(Counts({"fighter.avr2"}).at("fighter.avr2"), 0);
}

// The pot's model is held by the pots themselves: loaded with the first one built, freed with
// the last one gone, and loaded again for the next.
TEST_F(StageAssetsTest, ThePotModelComesWithTheFirstPotAndGoesWithTheLast) {
    archive_fixtures::ZipBuilder zip;
    zip.Add("pot.avr2", ModelBytes(), 0);
    ArchiveManager::Instance()->Mount(scratch.Write("pot.vrk", zip.Build()), 1);
    PreloadStage1Assets();
    auto potCount = [&] {
        return Counts({"pot.avr2"}).at("pot.avr2");
    };
    EXPECT_EQ(potCount(), 0);
    auto first = std::unique_ptr<Enemy>(CreatePotEnemy(0.0f, 500.0f, 0.0f, -130.0f));
    EXPECT_EQ(potCount(), 1);
    auto second = std::unique_ptr<Enemy>(CreatePotEnemy(300.0f, 500.0f, 0.0f, -130.0f));
    EXPECT_EQ(potCount(), 2);
    first.reset();
    EXPECT_EQ(potCount(), 1);
    second.reset();
    EXPECT_EQ(potCount(), 0) << "freed with the last pot";
    auto next = std::unique_ptr<Enemy>(CreatePotEnemy(0.0f, 500.0f, 0.0f, -130.0f));
    EXPECT_EQ(potCount(), 1);
    next.reset();
    ReleaseStage1Assets();
}

}  // namespace
