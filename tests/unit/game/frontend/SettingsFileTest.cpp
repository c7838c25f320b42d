/*
 * Exercises the display settings file through its encode, write, read and set-aside functions,
 * using real files in a scratch folder. Tests put good or damaged bytes at one path, then look at
 * the returned result, the caller's struct and the files left on disk. A good file has to come
 * back unchanged, while a damaged one has to move to a ".bad" name without touching the struct.
 * The tests share one global hook, which must be null outside the test that interrupts a write.
 */
#include "projects/game/frontend/SettingsFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/unit/game/frontend/ScratchFiles.h"

namespace {

using frontendtest::Bytes;

class SettingsFileTest : public ::testing::Test, protected frontendtest::ScratchFiles {
protected:
    std::string path;

    void SetUp() override {
        ASSERT_TRUE(MakeScratchDir("settings"));
        path = dir + "/settings.dat";
        // The hook is global and outlives the fixture, so it is cleared before and after each
        // test; one left set would run inside a later test's write.
        g_SettingsBeforeRename = nullptr;
    }
    void TearDown() override {
        g_SettingsBeforeRename = nullptr;
        RemoveScratchDir();
    }
};

DisplaySettings Sample() {
    DisplaySettings s;
    s.adapter = 1;
    s.width = 1024;
    s.height = 768;
    s.format = 22;
    s.particleQuality = 1;
    s.fullscreen = 0;
    return s;
}

TEST_F(SettingsFileTest, LayoutIsByteForByteAndRoundTrips) {
    const auto bytes = EncodeSettings(Sample());
    // Integers are stored low byte first and without padding: 1024 is 0x400, hence 0, 4, 0, 0, and
    // 768 is 0x300, hence 0, 3, 0, 0. Four 4-byte integers and two single bytes make 18.
    const Bytes expected = {1, 0, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 22, 0, 0, 0, 1, 0};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);

    ASSERT_TRUE(WriteSettingsTo(path.c_str(), Sample()));
    EXPECT_EQ(Read(path), expected);
    EXPECT_FALSE(Exists(path + ".tmp"));
    DisplaySettings read;
    ASSERT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::Read);
    EXPECT_EQ(read, Sample());
}

TEST_F(SettingsFileTest, NoFileLeavesTheValuesAndWritesNothing) {
    DisplaySettings read = Sample();
    EXPECT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::NoFile);
    EXPECT_EQ(read, Sample());
    EXPECT_FALSE(Exists(path));
}

// Every bad file is set aside and counts as missing: nothing of it reaches the engine.
TEST_F(SettingsFileTest, ShortLongAndOutOfRangeFilesAreSetAside) {
    const auto encoded = EncodeSettings(Sample());
    const Bytes good(encoded.begin(), encoded.end());
    auto cut = [](std::size_t n) {
        return [n](Bytes& b) {
            b.resize(n);
        };
    };
    auto i32 = [](std::size_t at, std::int32_t v) {
        return [at, v](Bytes& b) {
            // Byte i of the value goes to at + i, low byte first as in the file; the cast to
            // unsigned turns -1 into four 0xFF bytes.
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        };
    };
    auto u8 = [](std::size_t at, std::uint8_t v) {
        return [at, v](Bytes& b) {
            b[at] = v;
        };
    };
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> cases = {
        {"empty file", cut(0)},
        {"cut before the full-screen byte", cut(17)},
        {"cut in the format", cut(14)},
        {"a byte too many",
         [](Bytes& b) {
             b.push_back(0);
         }},
        {"negative adapter", i32(0, -1)},
        {"adapter 64", i32(0, 64)},
        {"width 639", i32(4, 639)},
        {"height 479", i32(8, 479)},
        {"width 16385", i32(4, 16385)},
        {"negative height", i32(8, -768)},
        {"format 21 (with alpha)", i32(12, 21)},
        {"format 0", i32(12, 0)},
        {"quality 3", u8(16, 3)},
        {"full screen 2", u8(17, 2)},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        Bytes bytes = good;
        change(bytes);
        // The folder is emptied for each case so that ".bad" is free again; otherwise the second
        // case would land in ".bad.2". The quotes end before the star, so the shell still expands
        // it.
        std::system(("rm -f '" + dir + "'/*").c_str());
        Write(path, bytes);
        DisplaySettings read = Sample();
        // Width 1 is out of range and in none of the files, so it shows whether the reader stored
        // fields before it had checked them all.
        read.width = 1;
        EXPECT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::SetAside);
        EXPECT_EQ(read.width, 1) << "a bad file changed the values";
        EXPECT_FALSE(Exists(path));
        EXPECT_EQ(Read(path + ".bad"), bytes);
    }
}

TEST_F(SettingsFileTest, EveryValueAtItsLimitsIsUsed) {
    // The first two rows hold the lowest and highest accepted sizes and adapters, direct
    // neighbours of the 639, 479, 16385, -1 and 64 rejected above.
    for (const auto& [adapter, width, height, format, quality, fullscreen] :
         std::vector<std::tuple<int, int, int, int, int, int>>{
             {0, 640, 480, 24, 0, 0}, {63, 16384, 16384, 35, 2, 1}, {0, 800, 600, 23, 2, 1}}) {
        DisplaySettings s;
        s.adapter = adapter;
        s.width = width;
        s.height = height;
        s.format = format;
        s.particleQuality = static_cast<std::uint8_t>(quality);
        s.fullscreen = static_cast<std::uint8_t>(fullscreen);
        ASSERT_TRUE(WriteSettingsTo(path.c_str(), s));
        DisplaySettings read;
        EXPECT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::Read) << width << "x" << height;
        EXPECT_EQ(read, s);
    }
}

TEST_F(SettingsFileTest, ALaterBadFileDoesNotReplaceAnEarlierOne) {
    Write(path, {1, 2, 3});
    DisplaySettings read;
    ASSERT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::SetAside);
    Write(path, {4, 5});
    ASSERT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::SetAside);
    // Each file takes the next free name, ".bad", ".bad.2", then ".bad.3", so the earlier bytes
    // survive.
    EXPECT_EQ(Read(path + ".bad"), (Bytes{1, 2, 3}));
    EXPECT_EQ(Read(path + ".bad.2"), (Bytes{4, 5}));

    // A good file the engine could not start with goes aside the same way.
    ASSERT_TRUE(WriteSettingsTo(path.c_str(), Sample()));
    EXPECT_EQ(SetSettingsAside(path.c_str()), path + ".bad.3");
    EXPECT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::NoFile);
    EXPECT_EQ(SetSettingsAside(path.c_str()), "") << "there is nothing left to set aside";
}

TEST_F(SettingsFileTest, WriteStoppedBeforeTheRenameLeavesTheOldFile) {
    ASSERT_TRUE(WriteSettingsTo(path.c_str(), Sample()));
    const Bytes old = Read(path);
    DisplaySettings other = Sample();
    other.width = 1920;
    other.height = 1080;
    // _exit ends the child process inside the hook, so exit code 3 proves that the write got as
    // far as the hook and no further.
    g_SettingsBeforeRename = [](const char*) {
        _exit(3);
    };
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
    EXPECT_EXIT(WriteSettingsTo(path.c_str(), other), ::testing::ExitedWithCode(3), "");
    // Only the child ended. The parent still has the hook set and would itself exit at the next
    // completed write.
    g_SettingsBeforeRename = nullptr;
    EXPECT_EQ(Read(path), old);
    DisplaySettings read;
    ASSERT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::Read);
    EXPECT_EQ(read, Sample());
    ASSERT_TRUE(WriteSettingsTo(path.c_str(), other));
    ASSERT_EQ(ReadSettingsFrom(path.c_str(), &read), SettingsReadResult::Read);
    EXPECT_EQ(read, other);
    EXPECT_FALSE(WriteSettingsTo((dir + "/no such folder/settings.dat").c_str(), other));
}

}  // namespace
