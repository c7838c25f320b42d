/*
 * Checks how an entry's bytes come out of an ArchiveStream, stored or deflated, and what the
 * short-string and whole-entry helpers give at the end of the data or on damage. Most tests build
 * a MemoryEntry, point a stream at its entry and read through it, so no archive has to be mounted.
 * The two kinds of entry answer differently: a stored read returns the number of bytes copied, a
 * compressed one just 1 or 0. Tests of compressed data therefore take their byte counts from the
 * request or from Tell.
 */
#include "engine/archive/ArchiveStream.h"
#include "tests/unit/archive/ArchiveFixtures.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace archive_fixtures;

namespace {

// An entry over bytes held by the test (streams need nothing but the entry's fields).
struct MemoryEntry {
    // The entry's data points into `stored`, so a copied MemoryEntry would still point at the
    // bytes of the first one. `uncompressedSize` comes from the content and `storedSize` from what
    // is kept, so the two differ once the content is deflated.
    MemoryEntry(const Bytes& content, bool compressed) : stored(compressed ? RawDeflate(content) : content) {
        entry.name = "memory";
        entry.flags = compressed ? EntryFlagCompressed : 0;
        entry.data = stored.data();
        entry.storedSize = static_cast<std::uint32_t>(stored.size());
        entry.uncompressedSize = static_cast<std::uint32_t>(content.size());
    }
    Bytes stored;
    ArchiveEntry entry;
};

TEST(ArchiveStream, StoredReadsAreCutAtTheEnd) {
    MemoryEntry memory(ToBytes("0123456789"), false);
    ArchiveStream stream(&memory.entry);
    char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    // Ten bytes in requests of four come as 4, 4 and the 2 that are left; the next request gets 0.
    EXPECT_EQ(stream.Read(buffer, 4), 2u);
    EXPECT_EQ(std::memcmp(buffer, "89", 2), 0);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    // A request for no bytes returns 1 even at the end, so 0 stays the sign of a read that wanted
    // bytes and got none.
    EXPECT_EQ(stream.Read(buffer, 0), 1u);
    EXPECT_EQ(stream.Tell(), 10u);
}

TEST(ArchiveStream, CompressedReadPastTheEndSucceedsOnceThenFails) {
    MemoryEntry memory(ToBytes("0123456789"), true);
    ArchiveStream stream(&memory.entry);
    char buffer[16] = {};
    // 16 bytes are asked for and ten exist: the result is 1 for success, not 10, and the caller is
    // not told that the read was short.
    EXPECT_EQ(stream.Read(buffer, 16), 1u);
    EXPECT_EQ(std::memcmp(buffer, "0123456789", 10), 0);
    EXPECT_EQ(stream.Read(buffer, 16), 0u);
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
    EXPECT_EQ(stream.Read(buffer, 0), 1u);
    stream.Close();
    stream.Close();  // nothing left to release
}

// Whole entries read back in requests of odd sizes, stored and inflated.
TEST(ArchiveStream, OddRequestSizesDeliverTheWholeEntry) {
    const Bytes content = SampleContent(150000, 7);
    for (bool compressed : {false, true}) {
        MemoryEntry memory(content, compressed);
        for (std::uint32_t request : {1u, 3u, 7u, 333u, 4096u, 65537u, 149999u}) {
            SCOPED_TRACE(testing::Message() << "compressed " << compressed << " request " << request);
            ArchiveStream stream(&memory.entry);
            Bytes out;
            Bytes buffer(request);
            while (out.size() < content.size()) {
                // The last request is cut to what is left, because a compressed read would not
                // report that it came up short. With 4096, the 150000 bytes take 36 full reads and
                // one of 2544.
                const std::uint32_t want =
                    static_cast<std::uint32_t>(std::min<std::size_t>(request, content.size() - out.size()));
                const std::uint32_t result = stream.Read(buffer.data(), want);
                ASSERT_NE(result, 0u);
                // `want` never exceeds the bytes left, so a successful compressed read has filled
                // all of it; for a stored entry the result is itself the count.
                const std::uint32_t got = compressed ? want : result;
                out.insert(out.end(), buffer.begin(), buffer.begin() + got);
            }
            EXPECT_EQ(out, content);
            EXPECT_EQ(stream.Tell(), content.size());
        }
    }
}

TEST(ArchiveStream, CompressedSmallReadsEndOnceThenFail) {
    MemoryEntry memory(ToBytes("0123456789"), true);
    ArchiveStream stream(&memory.entry);
    char buffer[4] = {};
    EXPECT_EQ(stream.Read(buffer, 4), 1u);
    EXPECT_EQ(std::memcmp(buffer, "0123", 4), 0);
    EXPECT_EQ(stream.Read(buffer, 4), 1u);
    EXPECT_EQ(stream.Read(buffer, 4), 1u);  // reaches the end: two bytes
    EXPECT_EQ(std::memcmp(buffer, "89", 2), 0);
    // Tell counts the bytes delivered, 4 + 4 + 2, and not the 12 asked for.
    EXPECT_EQ(stream.Tell(), 10u);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
}

// A declared size below the real one makes the read-ahead smaller than the data: reads go on
// through refills.
TEST(ArchiveStream, ReadAheadRefillsWhenTheDataOutgrowsIt) {
    const Bytes content = SampleContent(100000, 11);
    MemoryEntry memory(content, true);
    memory.entry.uncompressedSize = 5000;
    // Requests far below, just below, at and above the declared 5000 bytes, so that a refill falls
    // at different places within a read.
    for (std::uint32_t request : {1u, 999u, 4999u, 5000u, 7001u}) {
        SCOPED_TRACE(request);
        ArchiveStream stream(&memory.entry);
        Bytes out;
        Bytes buffer(request);
        while (out.size() < content.size()) {
            const std::uint32_t want =
                static_cast<std::uint32_t>(std::min<std::size_t>(request, content.size() - out.size()));
            ASSERT_EQ(stream.Read(buffer.data(), want), 1u);
            out.insert(out.end(), buffer.begin(), buffer.begin() + want);
        }
        EXPECT_EQ(out, content);
        // At most one more read succeeds (the one that finds the end, unless the last read of
        // the data already did), then every read fails.
        const std::uint32_t first = stream.Read(buffer.data(), 1);
        const std::uint32_t second = stream.Read(buffer.data(), 1);
        EXPECT_LE(first + second, 1u);
        EXPECT_EQ(second, 0u);
    }
}

TEST(ArchiveStream, SeekAndTellOnStoredEntries) {
    MemoryEntry memory(ToBytes("abcdefghij"), false);
    ArchiveStream stream(&memory.entry);
    char buffer[16];
    // The second argument is the origin, numbered as for fseek: 0 the start, 1 the current
    // position, 2 the end.
    EXPECT_EQ(stream.Seek(0, 2), 0);
    EXPECT_EQ(stream.Tell(), 10u);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    stream.Seek(-4, 2);
    EXPECT_EQ(stream.Tell(), 6u);
    EXPECT_EQ(stream.Read(buffer, 16), 4u);
    EXPECT_EQ(std::memcmp(buffer, "ghij", 4), 0);
    stream.Seek(2, 0);
    stream.Seek(3, 1);
    // 2 from the start and 3 further on make 5, the index of 'f'.
    EXPECT_EQ(stream.Tell(), 5u);
    EXPECT_EQ(stream.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'f');
    // Positions outside the entry are kept inside it, so reads never leave its bytes.
    stream.Seek(100, 0);
    EXPECT_EQ(stream.Tell(), 10u);
    EXPECT_EQ(stream.Read(buffer, 4), 0u);
    // From 10 this would lead to -90; the position stops at 0.
    stream.Seek(-100, 1);
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(stream.Read(buffer, 2), 2u);
    EXPECT_EQ(buffer[0], 'a');
}

TEST(ArchiveStream, DamagedDeflateDataReadsAsFailure) {
    const Bytes content = SampleContent(50000, 8);
    const Bytes deflated = RawDeflate(content);
    struct Case {
        const char* what;
        Bytes stored;
    };
    Bytes flipped = deflated;
    // The first byte is among those changed, and in raw deflate data it holds the header of the
    // first block.
    for (std::size_t i = 0; i < flipped.size(); i += 97) {
        flipped[i] ^= 0xA5;
    }
    const Case cases[] = {
        {"garbage", ToBytes("\xff\xff\xff\xff this is not deflate data at all")},
        {"truncated", Bytes(deflated.begin(), deflated.begin() + deflated.size() / 2)},
        {"bits flipped", flipped},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveEntry entry;
        entry.flags = EntryFlagCompressed;
        entry.data = c.stored.data();
        entry.storedSize = static_cast<std::uint32_t>(c.stored.size());
        // The full 50000 bytes are declared in each case, so the stream is asked for more than the
        // damaged data can give.
        entry.uncompressedSize = static_cast<std::uint32_t>(content.size());
        ArchiveStream stream(&entry);
        Bytes out(content.size());
        std::uint32_t result = 1;
        // Truncated data may inflate well for a while, so the failure is looked for over the whole
        // entry and not in the first read. The loop ends at the first 0; `result` starts as 1 to
        // let it begin.
        for (std::size_t at = 0; at < out.size() && result; at += 4096) {
            result =
                stream.Read(out.data() + at, static_cast<std::uint32_t>(std::min<std::size_t>(4096, out.size() - at)));
        }
        EXPECT_EQ(result, 0u);
        // The failure lasts: a later, smaller read does not succeed either.
        EXPECT_EQ(stream.Read(out.data(), 16), 0u);
    }
}

TEST(ArchiveStream, ShortStrings) {
    // Each string is a length byte followed by its characters, with no terminator: an empty one at
    // 0, "abc" at 1, "xy" at 5, "z" at 8, and at 10 a length of 5 with one character behind it.
    const Bytes bytes = {0, 3, 'a', 'b', 'c', 2, 'x', 'y', 1, 'z', 5, 'q'};
    MemoryEntry memory(bytes, false);
    ArchiveStream stream(&memory.entry);
    // An empty string reads as null, but its length byte is consumed. Null alone does not tell it
    // from the end of the entry; Tell does.
    EXPECT_EQ(stream.ReadShortString(), nullptr);
    EXPECT_EQ(stream.Tell(), 1u);
    std::unique_ptr<char[]> text = stream.ReadShortString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "abc");
    EXPECT_EQ(text[3], '\0');
    stream.SkipShortString();
    // Skipping moves over the length byte and two characters, from 5 to 8.
    EXPECT_EQ(stream.Tell(), 8u);
    text = stream.ReadShortString();
    EXPECT_STREQ(text.get(), "z");
    text = stream.ReadShortString();  // the length says 5, one byte is left
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "q");
    EXPECT_EQ(stream.ReadShortString(), nullptr);  // end of the entry
}

TEST(ArchiveStream, ShortStringsInFiles) {
    ScratchFolder scratch;
    const std::string path = scratch.File("strings.bin");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Null is written as a single zero length byte. The result counts characters only, so it is 0
    // although the file grew by one byte.
    EXPECT_EQ(WriteShortStringToFile(nullptr, file), 0u);
    EXPECT_EQ(WriteShortStringToFile("hello", file), 5u);
    const std::string long300(300, 'L');
    // The length has one byte, so 300 becomes 300 - 256 = 44 and just 44 characters follow. Length
    // and characters agree, which lets a reader find "tail" after it.
    EXPECT_EQ(WriteShortStringToFile(long300.c_str(), file), 44u);
    EXPECT_EQ(WriteShortStringToFile("tail", file), 4u);
    // Closing writes out what stdio still buffers, before the file is read back by its path.
    std::fclose(file);

    const Bytes written = ReadWholeFile(path);
    ASSERT_EQ(written.size(), 1u + 6u + 45u + 5u);
    EXPECT_EQ(written[0], 0);
    // The empty string takes 1 byte and "hello" 6, which puts the third length byte at index 7.
    EXPECT_EQ(written[7], 44);

    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadShortStringFromFile(file), nullptr);
    std::unique_ptr<char[]> text = ReadShortStringFromFile(file);
    EXPECT_STREQ(text.get(), "hello");
    SkipShortStringInFile(file);
    text = ReadShortStringFromFile(file);
    EXPECT_STREQ(text.get(), "tail");
    EXPECT_EQ(ReadShortStringFromFile(file), nullptr);  // end of the file
    std::fclose(file);
}

TEST(ArchiveStream, EntryBufferHoldsTheWholeEntryOrNothing) {
    const Bytes content = SampleContent(3000, 9);
    MemoryEntry good(content, true);
    ArchiveStream stream(&good.entry);
    EntryBuffer buffer;
    ASSERT_TRUE(buffer.Load(&stream));
    EXPECT_EQ(buffer.size, content.size());
    EXPECT_EQ(Bytes(buffer.bytes.get(), buffer.bytes.get() + buffer.size), content);
    buffer.Free();
    EXPECT_EQ(buffer.bytes, nullptr);

    MemoryEntry damaged(content, true);
    // Ten bytes of deflate data cannot yield the 3000 declared, so Load fails and leaves no partly
    // filled buffer behind.
    damaged.entry.storedSize = 10;
    ArchiveStream bad(&damaged.entry);
    EXPECT_FALSE(buffer.Load(&bad));
    EXPECT_EQ(buffer.bytes, nullptr);
}

}  // namespace
