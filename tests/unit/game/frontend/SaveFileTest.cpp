/*
 * Checks how profiles are written to and read from the save file, down to single bytes. A file is
 * a 4-byte count followed by records with fixed fields, check values and a scrambled name. Saving
 * goes through a temporary file that is then renamed, so a failed or interrupted save leaves the
 * old file whole. Loading fills the global list and clears the selection; a damaged file is moved
 * aside and replaced by an empty one. The tests move between the global list, encoded bytes and
 * files on disk, and the fixture resets the globals and the hook called before the rename.
 */
#include "projects/game/frontend/SaveFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "projects/game/frontend/Profiles.h"
#include "tests/unit/game/frontend/ScratchFiles.h"

namespace {

using frontendtest::Bytes;

// Reads four bytes, lowest first; at + 3 must lie inside the buffer. The top byte is widened to
// unsigned before the shift, since a value of 0x80 or more would not fit a signed int.
std::int32_t I32At(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24);
}

// The inverse of I32At. Going through unsigned makes negative values store their usual bit
// pattern: -1 becomes four 0xFF bytes, while 123456 becomes 40 E2 01 00.
void PutI32At(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// These values differ from the start values of a new profile, so a field lost on the way shows up.
// StoredSample and the layout test are built on them: changing a number here breaks both.
ProfileRecord Sample(const std::string& name) {
    ProfileRecord r;
    r.score = 123456;
    r.bestDifficulty = 2;
    r.bestStage = 3;
    r.gunLevel = 4;
    r.rockets = 17;
    r.healthRegen = 3;
    r.energyRegen = 2;
    r.lives = 5;
    r.Name_num = 42;
    r.mouseSensitivity = 7;
    r.soundVolume = 0;
    r.musicVolume = 9;
    r.name = name;
    return r;
}

class SaveFileTest : public ::testing::Test, protected frontendtest::ScratchFiles {
protected:
    std::string path;

    void SetUp() override {
        ASSERT_TRUE(MakeScratchDir("savefile"));
        path = dir + "/save.dat";
        g_Profiles.clear();
        g_CurrentProfile = -1;
        // The hook is a global function pointer that SaveProfilesTo calls between writing the
        // temporary file and renaming it. One left over from another test would run in the next
        // save.
        g_SaveFileBeforeRename = nullptr;
    }
    void TearDown() override {
        g_Profiles.clear();
        g_CurrentProfile = -1;
        g_SaveFileBeforeRename = nullptr;
        RemoveScratchDir();
    }
};

// The names cover an empty one, embedded 0 bytes, bytes above 0x7F and 255 bytes, the longest that
// the one-byte length can express.
TEST_F(SaveFileTest, RoundTripKeepsEveryFieldAndOddNames) {
    const std::vector<std::string> names = {
        "Pilot",
        "",
        std::string("\xA7\x3C\xA7\x3C", 4),  // scrambles to four 0 bytes
        std::string("a\0b\0", 4),
        std::string("\xFF\x80\x01\n\r\"\\", 7),
        std::string(255, '\xE9'),
    };
    for (const std::string& name : names) g_Profiles.push_back(Sample(name));
    ProfileRecord extreme = Sample("edge");
    extreme.score = INT_MIN;
    extreme.rockets = INT_MAX;
    extreme.lives = -1;
    extreme.Name_num = -7;
    // Difficulty and stage take one byte each in the file, so 255 is the largest value they can
    // hold.
    extreme.bestDifficulty = 255;
    extreme.bestStage = 254;
    g_Profiles.push_back(extreme);
    const std::vector<ProfileRecord> saved = g_Profiles;

    ASSERT_TRUE(SaveProfilesTo(path.c_str()));
    EXPECT_FALSE(Exists(path + ".tmp"));
    g_Profiles.clear();
    // A selection is set on purpose, to show that a successful load clears it.
    g_CurrentProfile = 2;
    ASSERT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::Loaded);
    EXPECT_EQ(g_Profiles, saved);
    EXPECT_EQ(g_CurrentProfile, -1);

    // Four bytes for the count, then for each record the fixed part and the name.
    std::size_t expected = 4;
    for (const ProfileRecord& r : saved) expected += ProfileRecordFixedSize + r.name.size();
    EXPECT_EQ(Read(path).size(), expected);
}

// The places of the fields, as a file written by another build of the program has them.
TEST_F(SaveFileTest, RecordLayoutIsByteForByte) {
    g_Profiles.push_back(Sample("Ab"));
    ASSERT_TRUE(SaveProfilesTo(path.c_str()));
    const Bytes b = Read(path);
    // The fixed part is 53 bytes before the name and a 4-byte check word after it, 57 in all, so
    // this file has 4 + 57 + 2 = 63 bytes.
    ASSERT_EQ(b.size(), 4 + ProfileRecordFixedSize + 2);
    EXPECT_EQ(I32At(b, 0), 1);
    // The first record starts right after the count. The offsets skipped below, 1 to 4, 26, 35 to
    // 38 and 47, hold check values, which the damage cases further down change one by one.
    const std::size_t r = 4;
    EXPECT_EQ(b[r + 0], 2);  // bestDifficulty
    EXPECT_EQ(b[r + 5], 3);  // bestStage
    EXPECT_EQ(I32At(b, r + 6), 123456);
    EXPECT_EQ(I32At(b, r + 10), 2);   // energyRegen
    EXPECT_EQ(I32At(b, r + 14), 4);   // gunLevel
    EXPECT_EQ(I32At(b, r + 18), 3);   // healthRegen
    EXPECT_EQ(I32At(b, r + 22), 5);   // lives
    EXPECT_EQ(I32At(b, r + 27), 7);   // mouseSensitivity
    EXPECT_EQ(I32At(b, r + 31), 9);   // musicVolume
    EXPECT_EQ(I32At(b, r + 39), 0);   // soundVolume
    EXPECT_EQ(I32At(b, r + 43), 17);  // rockets
    EXPECT_EQ(I32At(b, r + 48), 42);  // Name_num
    EXPECT_EQ(b[r + 52], 2);          // name length
    EXPECT_NE(b[r + 53], 'A') << "the name is stored scrambled";
    EXPECT_NE(b[r + 54], 'b');
}

// A file written once must stay readable by every later build: the checks and the scrambling
// are fixed. These are the bytes of a file holding the sample record.
const Bytes StoredSample = {
    0x01, 0x00, 0x00, 0x00, 0x02, 0x2D, 0x5C, 0x66, 0x8A, 0x03, 0x40, 0xE2, 0x01, 0x00, 0x02, 0x00,
    0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x8A, 0x07,
    0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x63, 0x43, 0x49, 0xEA, 0x00, 0x00, 0x00, 0x00, 0x11,
    0x00, 0x00, 0x00, 0x9D, 0x2A, 0x00, 0x00, 0x00, 0x02, 0xE6, 0x5E, 0xC7, 0x49, 0x32, 0x07,
};

// A round trip alone would still pass if reading and writing changed in the same way. Comparing
// both directions with fixed bytes catches that.
TEST_F(SaveFileTest, StoredFileOfAnEarlierBuildStillLoads) {
    std::vector<ProfileRecord> loaded;
    ASSERT_TRUE(DecodeProfiles(StoredSample.data(), StoredSample.size(), &loaded));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], Sample("Ab"));
    EXPECT_EQ(EncodeProfiles({Sample("Ab")}), StoredSample);
}

TEST_F(SaveFileTest, VolumesSensitivityAndNameLettersAreNotChecked) {
    g_Profiles.push_back(Sample("Ab"));
    Bytes b = EncodeProfiles(g_Profiles);
    PutI32At(b, 4 + 27, 1);   // mouseSensitivity
    PutI32At(b, 4 + 31, 2);   // musicVolume
    PutI32At(b, 4 + 39, 10);  // soundVolume
    // The name is scrambled by XOR, so flipping a bit in the stored byte flips the same bit in the
    // letter: 0x41 becomes 0x61.
    b[4 + 53] ^= 0x20;        // 'A' becomes 'a'
    Write(path, b);
    ASSERT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::Loaded);
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(g_Profiles[0].mouseSensitivity, 1);
    EXPECT_EQ(g_Profiles[0].musicVolume, 2);
    EXPECT_EQ(g_Profiles[0].soundVolume, 10);
    EXPECT_EQ(g_Profiles[0].name, "ab");
}

// The name has 304 bytes, so the last 45 letters x and "tail" are dropped and the load still
// succeeds.
TEST_F(SaveFileTest, LongNameIsStoredAsItsFirst255Bytes) {
    g_Profiles.push_back(Sample(std::string(300, 'x') + "tail"));
    ASSERT_TRUE(SaveProfilesTo(path.c_str()));
    g_Profiles.clear();
    ASSERT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::Loaded);
    ASSERT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(g_Profiles[0].name, std::string(255, 'x'));
}

// A missing file is not damage: the list and the selection stay as they were, and no empty file is
// created.
TEST_F(SaveFileTest, NoFileLeavesTheListAndWritesNothing) {
    AddProfile("kept");
    g_CurrentProfile = 0;
    EXPECT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::NoFile);
    EXPECT_EQ(g_Profiles.size(), 1u);
    EXPECT_EQ(g_CurrentProfile, 0);
    EXPECT_FALSE(Exists(path));
}

// Every damage gives the same clear result: the file moved aside unchanged, an empty list, and an
// empty save file in its place.
TEST_F(SaveFileTest, DamagedFilesAreKeptAsideAndReplacedByAnEmptyOne) {
    std::vector<ProfileRecord> two = {Sample("first"), Sample("second")};
    const Bytes good = EncodeProfiles(two);
    // Record one is 57 bytes plus the five of "first", so the second starts at 66. Most damage is
    // placed there, so the decoder has already read a good record when it fails and must still
    // return nothing.
    const std::size_t second = 4 + ProfileRecordFixedSize + 5;  // where the second record starts
    // The sum wraps at 256, so a delta of 0xFF subtracts one: the name length 6 becomes 5.
    auto changed = [&](std::size_t at, std::uint8_t delta) {
        Bytes b = good;
        b[at] = static_cast<std::uint8_t>(b[at] + delta);
        return b;
    };
    auto counted = [&](std::int32_t count) {
        Bytes b = good;
        PutI32At(b, 0, count);
        return b;
    };
    auto cut = [&](std::size_t size) {
        return Bytes(good.begin(), good.begin() + static_cast<long>(size));
    };
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"cut inside the count", cut(3)},
        {"cut inside the fixed fields", cut(4 + 30)},
        {"cut inside the name", cut(4 + 55)},
        {"cut inside the last check word", cut(good.size() - 1)},
        {"count one more than the records", counted(3)},
        {"count far too large", counted(INT_MAX)},
        {"count negative", counted(-1)},
        {"name length past the end", changed(second + 52, 200)},
        {"name length one too short", changed(second + 52, 0xFF)},
        {"check A", changed(second + 1, 1)},
        {"check B", changed(second + 26, 1)},
        {"check C", changed(second + 35, 1)},
        {"check D", changed(second + 47, 1)},
        {"check E", changed(good.size() - 4, 1)},
        {"score changed", changed(second + 6, 1)},
        {"lives changed", changed(second + 22, 1)},
        {"best stage changed", changed(second + 5, 1)},
        {"best difficulty changed", changed(second + 0, 1)},
        {"ranking number changed", changed(second + 48, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(path, c.bytes);
        // Frees the name for this case. Otherwise the file would be moved to a numbered name and
        // the check below would read the previous case's bytes.
        std::remove((path + ".damaged").c_str());
        AddProfile("in memory");
        g_CurrentProfile = 0;
        EXPECT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::Damaged);
        EXPECT_TRUE(g_Profiles.empty());
        EXPECT_EQ(g_CurrentProfile, -1);
        EXPECT_EQ(Read(path + ".damaged"), c.bytes) << "the damaged file is kept as it was";
        // Four 0 bytes are a count of zero with no records.
        EXPECT_EQ(Read(path), Bytes(4, 0)) << "an empty list in its place";
        // The output starts with an entry to show that a failed decode empties it and does not
        // just leave it alone.
        std::vector<ProfileRecord> decoded = {Sample("x")};
        EXPECT_FALSE(DecodeProfiles(c.bytes.data(), c.bytes.size(), &decoded));
        EXPECT_TRUE(decoded.empty());
    }
}

// The first damaged file gets the plain suffix and later ones get a number from 2 up. The loop
// below fills 3 to 99, so no name remains.
TEST_F(SaveFileTest, ALaterDamagedFileDoesNotReplaceAnEarlierOne) {
    const Bytes first = {1, 2, 3};
    const Bytes second = {4, 5, 6, 7, 8};
    Write(path, first);
    EXPECT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::Damaged);
    Write(path, second);
    EXPECT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::Damaged);
    EXPECT_EQ(Read(path + ".damaged"), first);
    EXPECT_EQ(Read(path + ".damaged.2"), second);

    // When no name is left to move it to, the damaged file stays where it is, untouched.
    for (int n = 3; n < 100; ++n) Write(path + ".damaged." + std::to_string(n), {});
    const Bytes third = {9, 9};
    Write(path, third);
    AddProfile("in memory");
    // The list is emptied as for other damage, but no empty save file is written, because that
    // would destroy the only copy of the damaged one.
    EXPECT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::DamagedNotMoved);
    EXPECT_TRUE(g_Profiles.empty());
    EXPECT_EQ(Read(path), third);
}

// The count alone decides where reading ends, so one extra byte after the 63 of this file does not
// make it damaged.
TEST_F(SaveFileTest, BytesAfterTheLastRecordAreNotRead) {
    Bytes b = EncodeProfiles({Sample("Ab")});
    b.push_back(0x5A);
    std::vector<ProfileRecord> loaded;
    ASSERT_TRUE(DecodeProfiles(b.data(), b.size(), &loaded));
    EXPECT_EQ(loaded, std::vector<ProfileRecord>{Sample("Ab")});
}

// A crash after the new file is written but before it replaces the old one: the old file is
// still the save file, whole, and the next start reads it.
TEST_F(SaveFileTest, SaveStoppedBeforeTheRenameLeavesTheOldFile) {
    g_Profiles = {Sample("old")};
    ASSERT_TRUE(SaveProfilesTo(path.c_str()));
    const Bytes old = Read(path);

    g_Profiles = {Sample("new one"), Sample("another")};
    // _exit ends the process at once, without flushing or destructors, which comes close to a
    // crash at this point.
    g_SaveFileBeforeRename = [](const char*) {
        _exit(3);
    };
    // The "threadsafe" style would start the test again in the child, and SetUp would then make
    // another folder.
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
    EXPECT_EXIT(SaveProfilesTo(path.c_str()), ::testing::ExitedWithCode(3), "");
    // The exit happened in a child process, so the hook is still set here. Without this reset the
    // next save would end the test program itself. The child also left g_Profiles unchanged here,
    // which the comparison with the temporary file relies on.
    g_SaveFileBeforeRename = nullptr;

    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Read(path + ".tmp"), EncodeProfiles(g_Profiles)) << "the crash came after the new file was written";
    g_Profiles.clear();
    ASSERT_EQ(LoadProfilesFrom(path.c_str()), ProfileLoadResult::Loaded);
    EXPECT_EQ(g_Profiles, std::vector<ProfileRecord>{Sample("old")});

    // The next save replaces the left-over temporary file and then the save file.
    g_Profiles = {Sample("newer")};
    ASSERT_TRUE(SaveProfilesTo(path.c_str()));
    EXPECT_FALSE(Exists(path + ".tmp"));
    EXPECT_EQ(Read(path), EncodeProfiles(g_Profiles));
}

TEST_F(SaveFileTest, SaveThatCannotWriteLeavesTheOldFile) {
    g_Profiles = {Sample("old")};
    ASSERT_TRUE(SaveProfilesTo(path.c_str()));
    const Bytes old = Read(path);
    // A folder with the temporary file's name blocks opening it for writing, so the save has to
    // fail before it touches the old file.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0);  // the temporary file cannot be created
    g_Profiles = {Sample("new")};
    EXPECT_FALSE(SaveProfilesTo(path.c_str()));
    EXPECT_EQ(Read(path), old);
    // Here the target's folder does not exist, which must also be reported as false.
    EXPECT_FALSE(SaveProfilesTo((dir + "/no such folder/save.dat").c_str()));
}

}  // namespace
