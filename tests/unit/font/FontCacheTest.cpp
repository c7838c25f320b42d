// Fonts load from archive entries through the font cache, stored or deflated.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "engine/archive/ArchiveManager.h"
#include "engine/font/FontCache.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/font/FontTestSupport.h"

using namespace fonttest;

namespace {

// Writes a zip with three font entries to a temporary file and mounts it for each test. The
// archive manager is a singleton, so TearDown has to destroy it or the mounted entries would reach
// the next test.
class FontCacheTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        PageSpec page;
        page.glyphs[static_cast<unsigned char>('a')] = Glyph(0, 5, 1, 0, 9);
        const auto font = GlyBytes({page, page}, 16, 8);
        auto damaged = font;
        // Three bytes short, the texel block is incomplete. The zip entry is built from these
        // shortened bytes, so it is the font loader that has to reject them.
        damaged.resize(damaged.size() - 3);
        path = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_font_cache_test.zip";
        archive_fixtures::ZipBuilder builder;
        // The last argument is the zip compression method: 0 stores the bytes, 8 deflates them.
        builder.Add("stored.gly", font, 0);
        builder.Add("packed.gly", font, 8);
        builder.Add("damaged.gly", damaged, 8);
        const auto zip = builder.Build();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(zip.data(), 1, zip.size(), f);
        std::fclose(f);
        ArchiveManager::Instance()->Mount(path, 0);
        // Stops here if mounting did not work, before a test blames the font cache.
        ASSERT_NE(ArchiveManager::Instance()->FindEntry("stored.gly"), nullptr);
    }
    void TearDown() override {
        // Cached resources are released while the manager still exists, and the base class comes
        // last because SetUp ran it first.
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        std::remove(path.c_str());
        RecordingDeviceTest::TearDown();
    }
    std::string path;
};

TEST_F(FontCacheTest, StoredAndDeflatedEntriesLoadAndAreShared) {
    for (const char* name : {"stored.gly", "packed.gly"}) {
        BitmapFont* font = FontCache::Acquire(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_EQ(font->pageCount, 2u);
        EXPECT_EQ(font->textureWidth, 16);
        ASSERT_NE(font->pages[1].glyphs[static_cast<unsigned char>('a')], nullptr);
        EXPECT_EQ(font->pages[1].glyphs[static_cast<unsigned char>('a')]->bottom, 9);
        EXPECT_EQ(font->entry, ArchiveManager::Instance()->FindEntry(name));
        BitmapFont* again = FontCache::Acquire(name);
        EXPECT_EQ(again, font);
        // Two Acquire calls share one font and count two references. Release returns false while a
        // reference remains and true for the last one.
        EXPECT_EQ(font->entry->refCount, 2);
        EXPECT_FALSE(FontCache::Release(again));
        EXPECT_TRUE(FontCache::Release(font));
    }
}

TEST_F(FontCacheTest, DamagedOrMissingFontsGiveNull) {
    const UINT textures = D3D9LiveResourceCount(device, D3DPOOL_MANAGED);
    EXPECT_EQ(FontCache::Acquire("damaged.gly"), nullptr);
    EXPECT_EQ(FontCache::Acquire("missing.gly"), nullptr);
    EXPECT_EQ(D3D9LiveResourceCount(device, D3DPOOL_MANAGED), textures);
    // A failed load must not leave a resource in the entry, where a later Acquire could find it.
    EXPECT_EQ(ArchiveManager::Instance()->FindEntry("damaged.gly")->resource, nullptr);
}

}  // namespace
