// Fonts load from archive entries through the font cache, stored or deflated.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/archive/ArchiveManager.h"
#include "engine/font/FontCache.h"
#include "tests/unit/font/FontTestSupport.h"

using namespace fonttest;

namespace {

struct ZipFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool deflate;
};

std::vector<std::uint8_t> RawDeflate(const std::vector<std::uint8_t>& in) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, in.size()) + 16);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A minimal ZIP archive: local headers and data, the central directory, its end record.
std::vector<std::uint8_t> Zip(const std::vector<ZipFile>& files) {
    std::vector<std::uint8_t> out, central;
    auto u16 = [](std::vector<std::uint8_t>& v, std::uint16_t x) { Put(v, x); };
    auto u32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) { Put(v, x); };
    for (const ZipFile& f : files) {
        const std::vector<std::uint8_t> stored = f.deflate ? RawDeflate(f.bytes) : f.bytes;
        const auto crc = static_cast<std::uint32_t>(crc32(0, f.bytes.data(), static_cast<uInt>(f.bytes.size())));
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint16_t method = f.deflate ? 8 : 0;
        u32(out, 0x04034b50);
        u16(out, 20);
        u16(out, 0);
        u16(out, method);
        u16(out, 0);
        u16(out, 0);
        u32(out, crc);
        u32(out, static_cast<std::uint32_t>(stored.size()));
        u32(out, static_cast<std::uint32_t>(f.bytes.size()));
        u16(out, static_cast<std::uint16_t>(f.name.size()));
        u16(out, 0);
        out.insert(out.end(), f.name.begin(), f.name.end());
        out.insert(out.end(), stored.begin(), stored.end());
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0);
        u16(central, method);
        u16(central, 0);
        u16(central, 0);
        u32(central, crc);
        u32(central, static_cast<std::uint32_t>(stored.size()));
        u32(central, static_cast<std::uint32_t>(f.bytes.size()));
        u16(central, static_cast<std::uint16_t>(f.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central.insert(central.end(), f.name.begin(), f.name.end());
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, static_cast<std::uint16_t>(files.size()));
    u16(out, static_cast<std::uint16_t>(files.size()));
    u32(out, static_cast<std::uint32_t>(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

class FontCacheTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        PageSpec page;
        page.glyphs[static_cast<unsigned char>('a')] = Glyph(0, 5, 1, 0, 9);
        const auto font = GlyBytes({page, page}, 16, 8);
        auto damaged = font;
        damaged.resize(damaged.size() - 3);
        path = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_font_cache_test.zip";
        const auto zip = Zip({{"stored.gly", font, false}, {"packed.gly", font, true}, {"damaged.gly", damaged, true}});
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(zip.data(), 1, zip.size(), f);
        std::fclose(f);
        ArchiveManager::Instance()->Mount(path, 0);
        ASSERT_NE(ArchiveManager::Instance()->FindEntry("stored.gly"), nullptr);
    }
    void TearDown() override {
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
    EXPECT_EQ(ArchiveManager::Instance()->FindEntry("damaged.gly")->resource, nullptr);
}

}  // namespace
