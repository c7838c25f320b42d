/*
 * Packs a small folder into archives and reads them back through the engine's archive manager, so
 * writer and reader are checked against each other. The fixture writes the folder anew for each
 * test; CollectFolder turns it into a file list, WriteArchive writes that list out, and mounting
 * makes the entries available by name. The same content check serves both the library calls and
 * the command line program, and it relies on *.ogg being stored and *.tmp being excluded. Other
 * tests look at raw zip bytes, at pattern matching alone and at input that must be refused.
 */
#include "tests/unit/archive/ArchiveTestSupport.h"
#include "tools/packer/PackWriter.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace archive_fixtures;

namespace {

TEST(ArchivePackerPatterns, MatchNamesAndPaths) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    // The two kinds of slash match each other in either direction. A pattern without a folder also
    // finds files inside folders, as stage_?.ogg does, and a match has to reach the end of the
    // name, so a trailing .txt rules it out.
    const Case cases[] = {
        {"*.ogg", "music\\stage_1.ogg", true},
        {"*.ogg", "stage_1.ogg", true},
        {"*.ogg", "stage_1.ogg.txt", false},
        {"*.OGG", "stage_1.ogg", false},  // names are case-sensitive
        {"stage_?.ogg", "music/stage_4.ogg", true},
        {"music/*", "music\\logo.ogg", true},
        {"music/*", "sounds\\logo.ogg", false},
        {"*", "anything", true},
        {"*.avi", "a.avi", true},
        {"graphics\\part_*.jpg", "graphics/part_11.jpg", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packer::MatchesPattern(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
    }
}

class ArchivePackerTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        folder = scratch.File("data");
        // Sizes and second arguments are repeated in ExpectMountedContent and in the checksum
        // test, so they must be changed together.
        scratch.Write("data/graphics/part_00.jpg", SampleContent(5000, 1));
        scratch.Write("data/music/stage_1.ogg", SampleContent(9000, 2));
        scratch.Write("data/bird.avr2", SampleContent(20000, 3));
        scratch.Write("data/empty.txt", Bytes{});
        // The fifth file; with *.tmp excluded, four remain, which is the count the tests expect.
        scratch.Write("data/notes.tmp", ToBytes("left out"));
    }

    // Checks that every file of the folder (but the excluded one) reads back under its name.
    void ExpectMountedContent() {
        // Fatal because the next line indexes the first archive. It also means that the caller
        // must have exactly one archive mounted.
        ASSERT_EQ(Manager()->Archives().size(), 1u);
        EXPECT_EQ(Manager()->Archives()[0]->entryCount, 4u);
        EXPECT_EQ(ReadEntry(Manager()->FindEntry("graphics\\part_00.jpg")), SampleContent(5000, 1));
        EXPECT_EQ(ReadEntry(Manager()->FindEntry("music\\stage_1.ogg")), SampleContent(9000, 2));
        EXPECT_EQ(ReadEntry(Manager()->FindEntry("bird.avr2")), SampleContent(20000, 3));
        // Fatal so that the size check below never goes through a null entry.
        ASSERT_NE(Manager()->FindEntry("empty.txt"), nullptr);
        EXPECT_EQ(Manager()->FindEntry("empty.txt")->uncompressedSize, 0u);
        EXPECT_EQ(Manager()->FindEntry("notes.tmp"), nullptr);
        EXPECT_EQ(Manager()->FindEntry("music\\stage_1.ogg")->flags, 0);  // stored by pattern
        EXPECT_EQ(Manager()->FindEntry("bird.avr2")->flags, EntryFlagCompressed);
    }

    std::string folder;
};

TEST_F(ArchivePackerTest, FoldersBecomeArchivesTheEngineMounts) {
    for (packer::ArchiveFormat format : {packer::ArchiveFormat::Zip, packer::ArchiveFormat::Packed}) {
        SCOPED_TRACE(format == packer::ArchiveFormat::Zip ? "zip" : "packed");
        // Drops the archive mounted in the previous round; otherwise the second format would find
        // two archives and fail the count.
        ArchiveManager::DestroyInstance();
        packer::PackOptions options;
        options.format = format;
        options.storePatterns = {"*.ogg"};
        options.excludePatterns = {"*.tmp"};
        std::vector<packer::PackFile> files;
        std::string error;
        ASSERT_TRUE(packer::CollectFolder(folder, options, &files, &error)) << error;
        const std::string out = scratch.File(format == packer::ArchiveFormat::Zip ? "out.zip" : "out.pk");
        std::vector<packer::PackedEntryInfo> written;
        ASSERT_TRUE(packer::WriteArchive(out, files, options, &written, &error)) << error;
        ASSERT_EQ(written.size(), 4u);
        EXPECT_EQ(written[0].name, "bird.avr2");  // sorted by name
        Manager()->Mount(out, 0);
        ExpectMountedContent();
        EXPECT_EQ(Manager()->Archives()[0]->flags & ArchiveFlagPacked,
                  format == packer::ArchiveFormat::Packed ? ArchiveFlagPacked : 0u);
    }
}

// Runs with default options, so nothing is excluded and no list of written entries is asked for.
TEST_F(ArchivePackerTest, ZipCarriesCorrectChecksumsAndNoComment) {
    packer::PackOptions options;
    std::vector<packer::PackFile> files;
    std::string error;
    ASSERT_TRUE(packer::CollectFolder(folder, options, &files, &error));
    const std::string out = scratch.File("check.zip");
    ASSERT_TRUE(packer::WriteArchive(out, files, options, nullptr, &error));
    const Bytes zip = ReadWholeFile(out);
    ASSERT_GE(zip.size(), 22u);
    // A zip ends with a record of 22 bytes when it has no comment. Its signature starts with the
    // letters PK, and the comment length is in its last two bytes, so a comment would move the
    // record away from this position.
    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(zip[end], 0x50);
    EXPECT_EQ(zip[end + 1], 0x4b);
    EXPECT_EQ(zip[end + 20] | (zip[end + 21] << 8), 0);  // comment length
    // The first local header's CRC is the CRC of the first file (sorted: bird.avr2).
    const Bytes bird = SampleContent(20000, 3);
    // Taken over the unpacked content, as the zip format defines it, and not over the compressed
    // bytes.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, bird.data(), static_cast<uInt>(bird.size())));
    // The checksum is at bytes 14 to 17 of the local header, lowest byte first: 78 56 34 12 reads
    // as 0x12345678. The top byte is made unsigned before the shift, since from 0x80 up it would
    // reach the sign bit of an int.
    const std::uint32_t stored =
        zip[14] | (zip[15] << 8) | (zip[16] << 16) | (static_cast<std::uint32_t>(zip[17]) << 24);
    EXPECT_EQ(stored, crc);
}

// Each call has one reason to fail: an empty file list, a name of 1024 characters, and a folder
// that doesn't exist.
TEST_F(ArchivePackerTest, RefusesWhatTheEngineCannotMount) {
    packer::PackOptions options;
    std::string error;
    std::vector<packer::PackFile> files;
    EXPECT_FALSE(packer::WriteArchive(scratch.File("none.zip"), files, options, nullptr, &error));
    files.push_back({std::string(1024, 'x'), ToBytes("a")});
    EXPECT_FALSE(packer::WriteArchive(scratch.File("long.zip"), files, options, nullptr, &error));
    EXPECT_FALSE(packer::CollectFolder(scratch.File("no-such-folder"), options, &files, &error));
}

#ifdef SKYVORN_PACK_PROGRAM
TEST_F(ArchivePackerTest, CommandLine) {
    const std::string out = scratch.File("cli.vrk");
    // The single quotes keep the shell from expanding the patterns, so the program receives the
    // asterisks itself.
    const std::string command = std::string("'") + SKYVORN_PACK_PROGRAM + "' --zip '" + out +
                                "' --store '*.ogg' --exclude '*.tmp' '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Manager()->Mount(out, 1);
    ExpectMountedContent();
    // An option without its value has to end in a nonzero exit status. The error text is discarded
    // to keep it out of the test output.
    const std::string bad = std::string("'") + SKYVORN_PACK_PROGRAM + "' --zip 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}
#endif

}  // namespace
