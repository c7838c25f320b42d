/*
 * Builds ZIP and packed archive images in memory, mounts them through the fixture and checks what
 * the archive manager indexes, refuses and reads back. Lookups go through FindEntry, and the bytes
 * from ReadEntry or ExtractEntry are compared with the content given to the builder. One manager
 * instance holds all mounts of a test, so tests that loop over cases destroy it first to start
 * with no archives and no open files. Entry pointers belong to the mounted archive and must not be
 * used after that. The mapping tests watch each entry's data pointer and viewCount together with
 * the number of mapped file views.
 */
#include "engine/archive/ArchiveManager.h"
#include "platform/win32/Win32File.h"
#include "tests/unit/archive/ArchiveTestSupport.h"

#include <gtest/gtest.h>
#include <functional>

using namespace archive_fixtures;

namespace {

using ArchiveManagerTest = ArchiveTest;

// ZIP names are indexed with backslashes, and lookup compares the exact string: the name as
// written to the ZIP, with its forward slash, finds nothing, while the backslash form does. A
// stored record (method 0) ends with flags 0 and equal sizes, a deflated one (method 8) with the
// compressed flag.
TEST_F(ArchiveManagerTest, ZipEntriesAreFoundWithBackslashNamesAndReadBack) {
    const Bytes big = SampleContent(20000, 1);
    ZipBuilder zip;
    zip.Add("readme.txt", "plain stored text", 0);
    zip.Add("graphics/part_00.jpg", big, 8);
    Mount("a.vrk", zip.Build());

    ASSERT_EQ(Manager()->Archives().size(), 1u);
    EXPECT_EQ(Manager()->Archives()[0]->flags, ArchiveFlagKeptMapped);
    EXPECT_EQ(Manager()->FindEntry("graphics/part_00.jpg"), nullptr);
    ArchiveEntry* image = Manager()->FindEntry("graphics\\part_00.jpg");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name, "graphics\\part_00.jpg");
    EXPECT_EQ(image->flags, EntryFlagCompressed);
    EXPECT_EQ(image->uncompressedSize, big.size());
    // Holds only while the sample content compresses; replacing it with incompressible bytes would
    // break this check, as deflate cannot shrink those.
    EXPECT_LT(image->storedSize, big.size());
    EXPECT_EQ(image->owner, Manager()->Archives()[0].get());
    EXPECT_EQ(ReadEntry(image), big);

    ArchiveEntry* text = Manager()->FindEntry("readme.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->flags, 0);
    EXPECT_EQ(text->storedSize, text->uncompressedSize);
    EXPECT_EQ(ReadEntry(text), ToBytes("plain stored text"));
    EXPECT_EQ(Manager()->FindEntry("README.TXT"), nullptr);  // case-sensitive
    EXPECT_EQ(Manager()->FindEntry("missing"), nullptr);
}

// Files that must not mount at all: nothing is indexed and no handle stays open (the file can
// be opened unshared again).
TEST_F(ArchiveManagerTest, RefusedArchivesMountNothing) {
    // The image is built by a function, so each case makes its bytes only when its turn comes; the
    // text labels any failure in the trace.
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        {"ZIP with an archive comment",
         [] {
             ZipBuilder z;
             z.Add("a.txt", "a", 0);
             z.comment = "hello";
             return z.Build();
         }},
        {"ZIP with one bad central signature",
         [] {
             ZipBuilder z;
             z.Add("a.txt", "a", 0);
             // The a.txt record is intact, so the null lookup of a.txt below shows that one bad
             // central record drops the whole archive. A bad local signature is milder and costs
             // just its own entry, as UnusableZipRecordsAreSkipped checks.
             z.Add("b.txt", "b", 0).badCentralSignature = true;
             return z.Build();
         }},
        {"ZIP with one empty central name",
         [] {
             ZipBuilder z;
             z.Add("a.txt", "a", 0);
             z.Add("b.txt", "b", 0).emptyCentralName = true;
             return z.Build();
         }},
        {"ZIP with record count 0",
         [] {
             ZipBuilder z;
             z.Add("a.txt", "a", 0);
             z.recordCountOverride = 0;
             return z.Build();
         }},
        {"ZIP with only folder records",
         [] {
             // Folder records produce no entries, and an archive that yields no entries is not
             // kept.
             ZipBuilder z;
             z.AddFolder("graphics/");
             z.AddFolder("sounds\\");
             return z.Build();
         }},
        {"ZIP whose directory size reaches before the file",
         [] {
             ZipBuilder z;
             z.Add("a.txt", "a", 0);
             // The claimed size is close to 2 GiB in a tiny file, so a directory start counted
             // back from its end would fall before byte 0.
             z.directorySizeOverride = 0x7FFFFFFF;
             return z.Build();
         }},
        {"ZIP whose record count runs past the end of the file",
         [] {
             ZipBuilder z;
             z.Add("a.txt", "a", 0);
             // One record is written but 40 are claimed, so reading them in sequence must stop at
             // the end of the data instead of running on.
             z.recordCountOverride = 40;
             return z.Build();
         }},
        {"packed archive with N = 0",
         [] {
             PackedBuilder p;
             p.Add("a", "a", false);
             p.countOverride = 0;
             return p.Build();
         }},
        {"packed archive whose headers run past the end",
         [] {
             PackedBuilder p;
             p.Add("a", "a", false);
             // The count promises a second header that was never written. The first entry is
             // valid, yet it is not kept either.
             p.countOverride = 2;
             return p.Build();
         }},
        {"packed archive with a huge count",
         [] {
             PackedBuilder p;
             p.Add("a", "a", false);
             // At 15 fixed bytes per header, this count needs about 32 GB. The product does not
             // fit in 32 bits, so a bounds check done in that width would compare a wrapped value.
             p.countOverride = 0x7FFFFFFF;
             return p.Build();
         }},
        {"packed archive cut inside its header",
         [] {
             // Six bytes, two short of the eight that come before the first entry header, so even
             // the fixed part cannot be read in full.
             return Bytes{'p', 'K', 'd', '8', 1, 0};
         }},
        {"empty file",
         [] {
             return Bytes{};
         }},
        {"text file",
         [] {
             return ToBytes("this is neither a ZIP file nor a packed one");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same file name. Dropping the manager first closes whatever an
        // earlier case left open, so the file can be rewritten and the archive list starts empty.
        ArchiveManager::DestroyInstance();
        const std::string file = Mount("refused.vrk", c.make());
        EXPECT_TRUE(Manager()->Archives().empty());
        EXPECT_EQ(Manager()->FindEntry("a.txt"), nullptr);
        EXPECT_EQ(Manager()->FindEntry("a"), nullptr);
        // Share mode 0 makes the open fail with a sharing violation while another handle to the
        // file is open, so success here shows that the refused mount closed its own.
        HANDLE again = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        // Must be closed before the next round, since this unshared handle would keep the file
        // from being rewritten.
        CloseHandle(again);
    }
    Manager()->Mount(scratch.File("does-not-exist.vrk"), 1);
    EXPECT_TRUE(Manager()->Archives().empty());
}

// Records that are skipped while the rest of the archive mounts.
TEST_F(ArchiveManagerTest, UnusableZipRecordsAreSkipped) {
    ZipBuilder zip;
    zip.Add("good1.txt", "first", 0);
    zip.AddFolder("graphics/");
    zip.AddFolder("sounds\\");
    zip.Add("badlocal.txt", "x", 0).badLocalSignature = true;
    // Neither stored nor deflated, the two methods that the other tests read back.
    zip.Add("method12.txt", "x", 12);
    zip.Add("farlocal.txt", "x", 0).localOffsetOverride = 0x40000000;
    zip.Add("toolong.txt", "x", 8).storedSizeOverride = 0x100000;  // bytes past the end of the file
    zip.Add("sizes.txt", "x", 0).uncompressedSizeOverride = 500;   // stored, sizes disagree
    zip.Add(std::string(1024, 'n'), "x", 0);                       // name longer than 1,023 bytes
    zip.Add("good2.txt", "second", 8);
    Mount("skip.vrk", zip.Build());

    ASSERT_EQ(Manager()->Archives().size(), 1u);
    // Ten records go in and two are usable. The count also covers the record with the 1,024-byte
    // name, which the loop below does not look up.
    EXPECT_EQ(Manager()->Archives()[0]->entryCount, 2u);
    for (const char* name :
         {"graphics\\", "sounds\\", "badlocal.txt", "method12.txt", "farlocal.txt", "toolong.txt", "sizes.txt"}) {
        EXPECT_EQ(Manager()->FindEntry(name), nullptr) << name;
    }
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("good1.txt")), ToBytes("first"));
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("good2.txt")), ToBytes("second"));
}

// A ZIP written to a pipe: bit 3 set, the local sizes 0 (or only the stored one 0, as Info-ZIP's
// zip writes them), the real sizes in a data descriptor and the central record. Such entries
// read and extract whole, in both mapping modes.
TEST_F(ArchiveManagerTest, StreamedZipEntriesTakeTheirSizesFromTheCentralRecord) {
    const Bytes content = SampleContent(20000, 3);
    for (std::uint8_t keepMapped : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(keepMapped));
        ArchiveManager::DestroyInstance();
        ZipBuilder zip;
        zip.Add("deflated.bin", content, 8).dataDescriptor = true;
        // The reference is finished with before the next Add, so it does not matter whether adding
        // an item moves the earlier ones.
        ZipItem& infoZip = zip.Add("infozip.bin", content, 8);
        infoZip.dataDescriptor = true;
        infoZip.localUncompressedSizeKept = true;
        zip.Add("stored.bin", content, 0).dataDescriptor = true;
        // Here an uncompressed size of 0 is the real size, not a gap left by streaming, so the
        // entry must be indexed and not dropped for its zero.
        zip.Add("empty.bin", Bytes{}, 8).dataDescriptor = true;
        Mount(keepMapped ? "streamed-kept.vrk" : "streamed.vrk", zip.Build(), keepMapped);
        ASSERT_EQ(Manager()->Archives().size(), 1u);
        EXPECT_EQ(Manager()->Archives()[0]->entryCount, 4u);
        for (const char* name : {"deflated.bin", "infozip.bin", "stored.bin"}) {
            SCOPED_TRACE(name);
            ArchiveEntry* entry = Manager()->FindEntry(name);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->uncompressedSize, content.size());
            // A stored size taken from the local header would be 0 here.
            EXPECT_GT(entry->storedSize, 0u);
            bool ok = false;
            EXPECT_EQ(ReadEntry(entry, &ok), content);
            EXPECT_TRUE(ok);
            const std::string out = scratch.File(std::string(name) + ".out");
            ASSERT_TRUE(Manager()->ExtractEntry(name, out.c_str()));
            EXPECT_EQ(ReadWholeFile(out), content);
        }
        ArchiveEntry* empty = Manager()->FindEntry("empty.bin");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->uncompressedSize, 0u);
    }
}

// Without bit 3 the local header and the central record must give the same sizes; an entry
// whose records disagree is refused, and so is one whose sizes are ZIP64 placeholders.
TEST_F(ArchiveManagerTest, ZipEntriesWhoseRecordsDisagreeAreRefused) {
    const Bytes content = SampleContent(3000, 4);
    ZipBuilder zip;
    zip.Add("good.bin", content, 8);
    // The local header keeps the true stored size while the central record says 10. The next two
    // items do the same with the uncompressed size: 3000 against 100000, then 3000 against 0.
    zip.Add("stored-differs.bin", content, 8).centralStoredSizeOverride = 10;
    zip.Add("size-differs.bin", content, 8).centralUncompressedSizeOverride = 100000;
    zip.Add("stored-plain.bin", content, 0).centralUncompressedSizeOverride = 0;
    zip.Add("zip64.bin", content, 8).uncompressedSizeOverride = 0xFFFFFFFFu;
    // With bit 3 set the local sizes are not compared, so the mismatch rule cannot catch this
    // entry; the placeholder in the central record has to be refused by itself.
    ZipItem& streamed64 = zip.Add("streamed64.bin", content, 8);
    streamed64.dataDescriptor = true;
    streamed64.centralStoredSizeOverride = 0xFFFFFFFFu;
    Mount("disagree.vrk", zip.Build());
    ASSERT_EQ(Manager()->Archives().size(), 1u);
    EXPECT_EQ(Manager()->Archives()[0]->entryCount, 1u);
    for (const char* name :
         {"stored-differs.bin", "size-differs.bin", "stored-plain.bin", "zip64.bin", "streamed64.bin"}) {
        EXPECT_EQ(Manager()->FindEntry(name), nullptr) << name;
    }
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("good.bin")), content);

    // An archive made only of such entries does not mount at all.
    ArchiveManager::DestroyInstance();
    ZipBuilder only;
    only.Add("a.bin", content, 0).centralStoredSizeOverride = 0;
    Mount("only.vrk", only.Build());
    EXPECT_TRUE(Manager()->Archives().empty());
}

// Unlike ZIP names, packed names are not converted: models/bird.avr2 is found only with its
// forward slash, and the backslash form misses.
TEST_F(ArchiveManagerTest, PackedEntriesAreFoundExactlyAsStored) {
    PackedBuilder packed;
    packed.Add("graphics\\part_11.jpg", "glow", false);
    packed.Add("models/bird.avr2", std::string(3000, 'b'), true);
    auto& flagged = packed.Add("flagged.bin", "loading bits must not come from the file", false);
    // Sets bits 1 and 2 in the stored flags. The indexed entry must end with flags 0, so neither
    // bit is carried over from the file.
    flagged.extraFlagBits = 0x06;
    Mount("p.vrk", packed.Build());

    ASSERT_EQ(Manager()->Archives().size(), 1u);
    EXPECT_EQ(Manager()->Archives()[0]->flags, ArchiveFlagPacked | ArchiveFlagKeptMapped);
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("graphics\\part_11.jpg")), ToBytes("glow"));
    EXPECT_EQ(Manager()->FindEntry("models\\bird.avr2"), nullptr);
    ArchiveEntry* model = Manager()->FindEntry("models/bird.avr2");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->flags, EntryFlagCompressed);
    EXPECT_EQ(ReadEntry(model), ToBytes(std::string(3000, 'b')));
    ArchiveEntry* entry = Manager()->FindEntry("flagged.bin");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, 0);
}

// A bad range costs only the entry that has it, whereas a bad count or a cut header refuses the
// whole packed archive.
TEST_F(ArchiveManagerTest, PackedEntriesOutsideTheFileAreRefused) {
    PackedBuilder packed;
    packed.Add("good", "good bytes", false);
    packed.Add("far", "x", false).offsetOverride = 0x7FFFFFF0;
    // Claims 4096 bytes, far more than the whole file holds. The start is valid here and only the
    // end is out of range, the opposite of the entry above.
    packed.Add("long", "x", false).storedSizeOverride = 0x1000;
    Mount("p.vrk", packed.Build());
    ASSERT_EQ(Manager()->Archives().size(), 1u);
    EXPECT_EQ(Manager()->Archives()[0]->entryCount, 1u);
    EXPECT_EQ(Manager()->FindEntry("far"), nullptr);
    EXPECT_EQ(Manager()->FindEntry("long"), nullptr);
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("good")), ToBytes("good bytes"));
}

// The entry that takes a name first keeps it, whether the rival is a later record in the same
// archive or one in an archive mounted later. Mount order therefore decides which content a name
// gives.
TEST_F(ArchiveManagerTest, FirstMountAndEarlierRecordWin) {
    ZipBuilder first;
    first.Add("shared.txt", "from the first archive", 0);
    first.Add("twice.txt", "earlier record", 0);
    first.Add("twice.txt", "later record", 0);
    PackedBuilder second;
    second.Add("shared.txt", "from the second archive", false);
    second.Add("only2.txt", "second only", false);
    Mount("first.vrk", first.Build());
    Mount("second.vrk", second.Build());

    ASSERT_EQ(Manager()->Archives().size(), 2u);
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("shared.txt")), ToBytes("from the first archive"));
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("twice.txt")), ToBytes("earlier record"));
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("only2.txt")), ToBytes("second only"));
    // The shadowed entries stay in their arrays.
    EXPECT_EQ(Manager()->Archives()[0]->entryCount, 3u);
    EXPECT_EQ(Manager()->Archives()[1]->entryCount, 2u);
}

// Several large directories, so that the name table grows between mounts: every name is found,
// each at its own entry, and a name held by an earlier archive keeps that archive's entry.
TEST_F(ArchiveManagerTest, NamesOfManyEntriesAcrossArchivesAreAllFound) {
    constexpr int kPerArchive = 3000;
    for (int a = 0; a < 3; ++a) {
        ZipBuilder zip;
        for (int i = 0; i < kPerArchive; ++i) {
            zip.Add("set" + std::to_string(a) + "/item_" + std::to_string(i) + ".bin", std::to_string(a), 0);
        }
        // Added last, so it sits at index kPerArchive (3000), right after items 0 to 2999. All
        // three archives hold this name.
        zip.Add("shared.bin", std::to_string(a), 0);
        Mount("many" + std::to_string(a) + ".vrk", zip.Build());
    }
    ASSERT_EQ(Manager()->Archives().size(), 3u);
    for (int a = 0; a < 3; ++a) {
        const ArchiveFile& archive = *Manager()->Archives()[a];
        for (int i = 0; i < kPerArchive; ++i) {
            const std::string name = "set" + std::to_string(a) + "\\item_" + std::to_string(i) + ".bin";
            // Compares addresses because contents could not tell entries apart: every item of one
            // archive holds the same digit. No record is skipped, so item i must be at index i.
            ASSERT_EQ(Manager()->FindEntry(name), &archive.entries[i]) << name;
        }
    }
    EXPECT_EQ(Manager()->FindEntry("shared.bin"), &Manager()->Archives()[0]->entries[kPerArchive]);
    // Item numbers stop at 2999. Index 3000 exists in the array, but it holds shared.bin.
    EXPECT_EQ(Manager()->FindEntry("set0\\item_3000.bin"), nullptr);
    EXPECT_EQ(Manager()->FindEntry(""), nullptr);
}

TEST_F(ArchiveManagerTest, SamePathMountsOnceAndAnotherSpellingIsLockedOut) {
    ZipBuilder zip;
    zip.Add("a.txt", "a", 0);
    const std::string file = Mount("data.vrk", zip.Build());
    Manager()->Mount(file, 1);
    EXPECT_EQ(Manager()->Archives().size(), 1u);
    // Names the same file through a different string, so comparing paths would not recognise it as
    // mounted. The list must still hold one archive, under the path it was first given.
    const std::string otherSpelling = scratch.path.string() + "/./data.vrk";
    Manager()->Mount(otherSpelling, 1);
    EXPECT_EQ(Manager()->Archives().size(), 1u);
    EXPECT_EQ(Manager()->Archives()[0]->path, file);
}

TEST_F(ArchiveManagerTest, MappingCountsOfAnArchiveThatIsNotKeptMapped) {
    // The second entry starts beyond the first allocation-granularity boundary at an offset
    // that is not a multiple of it.
    const Bytes first = SampleContent(70001, 2);
    const Bytes second = SampleContent(5000, 3);
    ZipBuilder zip;
    zip.Add("first.bin", first, 0);
    zip.Add("second.bin", second, 8);
    // Later checks are relative to this count, so views that exist for other reasons do not
    // disturb them.
    const DWORD viewsBefore = Win32FileMappedViewCount();
    Mount("lazy.vrk", zip.Build(), 0);
    ASSERT_EQ(Manager()->Archives().size(), 1u);
    EXPECT_EQ(Manager()->Archives()[0]->flags, 0u);
    EXPECT_EQ(Manager()->Archives()[0]->view, nullptr);
    EXPECT_EQ(Win32FileMappedViewCount(), viewsBefore);

    ArchiveEntry* entry = Manager()->FindEntry("second.bin");
    ASSERT_NE(entry, nullptr);
    // With 30-byte local headers and no extra field, the data starts at 39 + 70001 + 40 = 70080,
    // which is 4544 past 65536. A Windows view can only start on a granularity boundary, so the
    // data pointer has to be moved on from the start of the view.
    EXPECT_GT(entry->dataOffset, 65536u);
    EXPECT_NE(entry->dataOffset % 65536u, 0u);
    EXPECT_EQ(entry->data, nullptr);
    ASSERT_TRUE(Manager()->MapEntry(entry));
    const std::uint8_t* data = entry->data;
    // A second mapping shares the existing view: the pointer stays the same and viewCount goes to
    // 2, while the number of file views has risen by just one.
    ASSERT_TRUE(Manager()->MapEntry(entry));
    EXPECT_EQ(entry->data, data);
    EXPECT_EQ(entry->viewCount, 2);
    EXPECT_EQ(Win32FileMappedViewCount(), viewsBefore + 1);
    // Going from 2 to 1 must leave the view in place, since the other user still reads through the
    // same pointer. Only the step from 1 to 0 removes the view and clears data.
    Manager()->UnmapEntry(entry);
    EXPECT_EQ(entry->viewCount, 1);
    EXPECT_EQ(entry->data, data);
    EXPECT_EQ(Win32FileMappedViewCount(), viewsBefore + 1);
    Manager()->UnmapEntry(entry);
    EXPECT_EQ(entry->viewCount, 0);
    EXPECT_EQ(entry->data, nullptr);
    EXPECT_EQ(Win32FileMappedViewCount(), viewsBefore);
    Manager()->UnmapEntry(entry);  // one too many: nothing happens
    // If the count fell to -1, the next MapEntry would bring it to 0 instead of 1, and a view in
    // use would look unused.
    EXPECT_EQ(entry->viewCount, 0);

    EXPECT_EQ(ReadEntry(entry), second);
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("first.bin")), first);
    // Back at the starting count, so each read gave up the view it needed.
    EXPECT_EQ(Win32FileMappedViewCount(), viewsBefore);
}

// Data is available as soon as the archive is mounted and stays so. MapEntry merely reports
// success and UnmapEntry changes nothing, so callers can pair the two calls the same way in both
// modes.
TEST_F(ArchiveManagerTest, KeptMappedArchiveNeitherCountsNorUnmaps) {
    ZipBuilder zip;
    zip.Add("a.txt", "kept", 0);
    Mount("kept.vrk", zip.Build(), 1);
    ArchiveEntry* entry = Manager()->FindEntry("a.txt");
    ASSERT_NE(entry, nullptr);
    const std::uint8_t* data = entry->data;
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(Manager()->MapEntry(entry));
    EXPECT_TRUE(Manager()->MapEntry(entry));
    EXPECT_EQ(entry->viewCount, 0);
    Manager()->UnmapEntry(entry);
    EXPECT_EQ(entry->data, data);
    EXPECT_EQ(entry->viewCount, 0);
}

TEST_F(ArchiveManagerTest, EmptyEntriesMapAndReadInBothModes) {
    // An empty stored entry as the last bytes before the directory.
    for (std::uint8_t keep : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(keep);
        ArchiveManager::DestroyInstance();
        ZipBuilder zip;
        zip.Add("full.txt", "x", 0);
        // A length of 0 tells MapViewOfFile to map up to the end of the file, so an empty entry is
        // a special case when entries are mapped on demand.
        zip.Add("empty.txt", "", 0);
        Mount("empty.vrk", zip.Build(), keep);
        ArchiveEntry* entry = Manager()->FindEntry("empty.txt");
        ASSERT_NE(entry, nullptr);
        bool ok = false;
        EXPECT_TRUE(ReadEntry(entry, &ok).empty());
        EXPECT_TRUE(Manager()->ExtractEntry("empty.txt", scratch.File("empty.out").c_str()));
    }
}

TEST_F(ArchiveManagerTest, PackedCopyOfAZipArchiveHoldsTheSameEntries) {
    for (std::uint8_t keep : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(keep);
        // The previous round ends with copy.vrk mounted. Dropping the manager releases it, so this
        // round can write the same paths again.
        ArchiveManager::DestroyInstance();
        ZipBuilder zip;
        zip.Add("one.txt", "stored one", 0);
        zip.Add("dir/two.bin", SampleContent(90000, 4), 8);
        zip.Add("three.txt", "stored three", 0);
        const std::string source = Mount("source.vrk", zip.Build(), keep);
        const std::string copy = scratch.File("copy.vrk");
        ASSERT_TRUE(Manager()->WritePackedArchive(source.c_str(), copy.c_str()));
        // The source must be a mounted path. This failing call names the good copy as its target,
        // so the checks below would also notice if it had damaged that file.
        EXPECT_FALSE(Manager()->WritePackedArchive("not-mounted.vrk", copy.c_str()));

        // A copy, because destroying the manager frees the originals. Only names, flags and sizes
        // are used from it later; the contents are read out now, while the source is still
        // mounted.
        std::vector<ArchiveEntry> before = Manager()->Archives()[0]->entries;
        std::vector<Bytes> contents;
        for (ArchiveEntry& e : Manager()->Archives()[0]->entries) {
            contents.push_back(ReadEntry(&e));
        }
        ArchiveManager::DestroyInstance();
        Manager()->Mount(copy, 1);
        ASSERT_EQ(Manager()->Archives().size(), 1u);
        const ArchiveFile& packed = *Manager()->Archives()[0];
        EXPECT_TRUE(packed.flags & ArchiveFlagPacked);
        ASSERT_EQ(packed.entryCount, before.size());
        std::uint32_t namesLength = 0;
        for (const ArchiveEntry& e : before) {
            namesLength += static_cast<std::uint32_t>(e.name.size());
        }
        // Data begins right after the headers: 8 bytes, then 15 per entry plus its name. For these
        // three entries the names take 7 + 11 + 9 = 27 bytes, so the first offset is 8 + 45 + 27 =
        // 80.
        EXPECT_EQ(packed.entries[0].dataOffset, 8 + 15 * before.size() + namesLength);
        for (std::size_t i = 0; i < before.size(); ++i) {
            ArchiveEntry* e = Manager()->FindEntry(before[i].name);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->flags, before[i].flags);
            // Equal stored sizes and flags show that the deflated entry stays deflated in the
            // copy.
            EXPECT_EQ(e->storedSize, before[i].storedSize);
            EXPECT_EQ(e->uncompressedSize, before[i].uncompressedSize);
            EXPECT_EQ(ReadEntry(e), contents[i]);
        }
    }
}

// Both writers are pointed at the file of a mounted archive. Each must fail without touching it,
// as the final read confirms.
TEST_F(ArchiveManagerTest, MountedArchiveCannotBeOverwritten) {
    ZipBuilder zip;
    zip.Add("a.txt", "content that stays readable", 0);
    const std::string file = Mount("self.vrk", zip.Build());
    EXPECT_FALSE(Manager()->WritePackedArchive(file.c_str(), file.c_str()));
    EXPECT_FALSE(Manager()->ExtractEntry("a.txt", file.c_str()));
    EXPECT_EQ(ReadEntry(Manager()->FindEntry("a.txt")), ToBytes("content that stays readable"));
}

TEST_F(ArchiveManagerTest, ExtractWritesUncompressedBytes) {
    const Bytes content = SampleContent(12345, 5);
    ZipBuilder zip;
    zip.Add("stored.bin", content, 0);
    zip.Add("packed.bin", content, 8);
    // The shortened range still lies inside the file, so the entry mounts and can be found. The
    // damage shows only when the data is inflated.
    zip.Add("truncated.bin", content, 8).storedSizeOverride = 100;  // deflate data cut short
    // Mounted without keeping the mapping, because a kept archive never counts views and the
    // viewCount checks below would then prove nothing.
    Mount("x.vrk", zip.Build(), 0);
    for (const char* name : {"stored.bin", "packed.bin"}) {
        const std::string out = scratch.File(std::string(name) + ".out");
        ASSERT_TRUE(Manager()->ExtractEntry(name, out.c_str())) << name;
        EXPECT_EQ(ReadWholeFile(out), content) << name;
        EXPECT_EQ(Manager()->FindEntry(name)->viewCount, 0);
    }
    EXPECT_FALSE(Manager()->ExtractEntry("missing.bin", scratch.File("m.out").c_str()));
    EXPECT_FALSE(Manager()->ExtractEntry("truncated.bin", scratch.File("t.out").c_str()));
    // The failed extraction must give back its mapping too, or the view would stay until the
    // archive is closed.
    EXPECT_EQ(Manager()->FindEntry("truncated.bin")->viewCount, 0);
}

TEST_F(ArchiveManagerTest, ReleaseCachedResourcesDestroysThroughTheTag) {
    // Static so that the lambda below can reach it without a capture. It outlives the test body,
    // so it is cleared in case the test runs more than once in a process.
    static std::vector<void*> destroyed;
    destroyed.clear();
    ZipBuilder zip;
    zip.Add("a.txt", "a", 0);
    zip.Add("b.txt", "b", 0);
    Mount("r.vrk", zip.Build(), 0);
    ArchiveEntry* a = Manager()->FindEntry("a.txt");
    ArchiveEntry* b = Manager()->FindEntry("b.txt");
    int token = 0;
    a->resource = &token;
    // Release ignores outstanding references: with a count of 3 the resource is still destroyed,
    // once and not three times, and the count returns to 0.
    a->refCount = 3;
    a->typeTag = [](void* resource) {
        destroyed.push_back(resource);
    };
    // Both entries hold one mapping before the release. The one on a is dropped along with its
    // resource, while b has no resource and keeps its own.
    ASSERT_TRUE(Manager()->MapEntry(a));
    ASSERT_TRUE(Manager()->MapEntry(b));
    Manager()->ReleaseCachedResources();
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0], &token);
    EXPECT_EQ(a->resource, nullptr);
    EXPECT_EQ(a->typeTag, nullptr);
    EXPECT_EQ(a->refCount, 0);
    EXPECT_EQ(a->viewCount, 0);
    EXPECT_EQ(b->viewCount, 1);  // no resource: its mapping is its user's
    // Pairs the MapEntry call on b, which the release left alone.
    Manager()->UnmapEntry(b);
}

}  // namespace
