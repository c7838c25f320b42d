/*
 * Tests loading textures by name out of a mounted archive, through TextureCache and on a recording
 * Direct3D device. Each test gets a fresh ArchiveManager and a small zip with two bitmaps and one
 * entry that is no image. The tests create the device themselves, because one of them first needs
 * a load to fail without it. A loaded texture hangs on its archive entry and is shared by
 * reference count; it goes with its last Release or when the manager releases its cached
 * resources.
 */
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "platform/d3d9/Direct3D9.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/core/RecordingDeviceFixture.h"

#include <gtest/gtest.h>

using namespace archive_fixtures;

namespace {

// A 24-bit BMP of width x height pixels.
Bytes MakeBmp(std::uint32_t width, std::uint32_t height) {
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const std::uint32_t row = (width * 3 + 3) & ~3u;
    const std::uint32_t pixels = row * height;
    Bytes out = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header. A 4 x 2 image has 2 rows of 12
    // bytes, so its file size is 54 + 24 = 78.
    PutU32(out, 54 + pixels);
    PutU32(out, 0);
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, width);
    PutU32(out, height);
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, pixels);
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < row; ++x) {
            // x counts bytes, not pixels, so the padding is written too. The cast keeps the low 8
            // bits: x = 7 in row 0 gives 280, stored as 24.
            out.push_back(static_cast<std::uint8_t>(x * 40 + y * 90));
        }
    }
    return out;
}

class TextureResourceTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        // Drops a manager left from earlier, so that names are looked up in this test's archive.
        ArchiveManager::DestroyInstance();
        ZipBuilder zip;
        // One image is compressed (zip method 8) and one stored (method 0), so both ways of
        // reading an entry are covered.
        zip.Add("deflated.bmp", MakeBmp(4, 2), 8);
        zip.Add("stored.bmp", MakeBmp(8, 8), 0);
        zip.Add("junk.jpg", "these bytes are no image", 8);
        archive = scratch.Write("textures.vrk", zip.Build());
        ArchiveManager::Instance()->Mount(archive, 0);
    }
    void TearDown() override {
        // Cached textures hold references to the device, so they are released first, then the
        // manager goes and the device last.
        ArchiveManager::Instance()->ReleaseCachedResources();
        ArchiveManager::DestroyInstance();
        RecordingDeviceTest::TearDown();
    }

    ScratchFolder scratch;
    std::string archive;
};

TEST_F(TextureResourceTest, LoadsManagedTexturesWithFullMipChains) {
    ASSERT_TRUE(CreateDevice());
    struct Case {
        const char* name;
        UINT width;
        UINT height;
        DWORD levels;
    };
    // A full chain halves each side down to 1 x 1: 4 x 2, 2 x 1, 1 x 1 makes 3 levels, and 8, 4,
    // 2, 1 makes 4.
    const Case cases[] = {{"deflated.bmp", 4, 2, 3}, {"stored.bmp", 8, 8, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureResource* texture = TextureCache::Acquire(c.name);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->texture, nullptr);
        EXPECT_EQ(texture->entry, ArchiveManager::Instance()->FindEntry(c.name));
        EXPECT_EQ(texture->info.Width, c.width);
        EXPECT_EQ(texture->info.Height, c.height);
        EXPECT_EQ(texture->info.ImageFileFormat, D3DXIFF_BMP);
        EXPECT_EQ(texture->texture->GetLevelCount(), c.levels);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        EXPECT_EQ(texture->entry->viewCount, 0);
        // The second Acquire returns the same object and counts once more, so the first Release
        // below answers false and the second, being the last, answers true.
        EXPECT_EQ(g_TextureCache.Acquire(c.name), texture);
        ASSERT_FALSE(TextureCache::Release(texture));
        EXPECT_TRUE(TextureCache::Release(texture));
    }
}

TEST_F(TextureResourceTest, UnreadableImagesAndNoDeviceFail) {
    EXPECT_EQ(TextureCache::Acquire("deflated.bmp"), nullptr);  // no device yet
    ASSERT_TRUE(CreateDevice());
    EXPECT_EQ(TextureCache::Acquire("junk.jpg"), nullptr);
    ArchiveEntry* junk = ArchiveManager::Instance()->FindEntry("junk.jpg");
    // A failed load leaves nothing on the entry, neither a resource nor an open view.
    EXPECT_EQ(junk->resource, nullptr);
    EXPECT_EQ(junk->viewCount, 0);
    TextureResource* texture = TextureCache::Acquire("deflated.bmp");  // the earlier failure is retried
    ASSERT_NE(texture, nullptr);
    texture->Release();  // gameplay code may drop the texture itself
    EXPECT_EQ(texture->texture, nullptr);
    // Dropping the Direct3D texture does not give back the cache's count, so this Release is still
    // due.
    EXPECT_TRUE(TextureCache::Release(texture));
}

TEST_F(TextureResourceTest, ShutdownReleasesCachedTextures) {
    ASSERT_TRUE(CreateDevice());
    TextureResource* texture = TextureCache::Acquire("stored.bmp");
    ASSERT_NE(texture, nullptr);
    IDirect3DTexture9* d3dTexture = texture->texture;
    // The extra reference keeps the object alive past the shutdown, so its count can be read
    // afterwards.
    d3dTexture->AddRef();
    ArchiveManager::Instance()->ReleaseCachedResources();
    // Only the reference taken above is left.
    EXPECT_EQ(d3dTexture->Release(), 0u);
    EXPECT_EQ(ArchiveManager::Instance()->FindEntry("stored.bmp")->resource, nullptr);
}

}  // namespace
