// Media types: defaults, deep copies with their format block and pUnk reference, refusals,
// allocation failures, matching and the task-memory structures handed out.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/unit/video/com/CountedUnknown.h"
#include "video/com/MediaType.h"

namespace {

// Checks who owns what when media type structures are copied, assigned, refused, cloned and freed,
// and then how a full type is matched against a partial one. TypeWithFormat builds the sources.
// Where references matter, a CountedUnknown stands behind pUnk and its count is read after each
// step, so a lost or extra reference shows at once. It is declared before the types that point to
// it, because locals are destroyed in reverse order and a type may still release it in its
// destructor.
const GUID kSubtypeA = {0xA0000001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from kSubtypeA in the first field only, so a comparison that skipped that field would
// take the two for equal.
const GUID kSubtypeB = {0xB0000002, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kFormatX = {0xF0000003, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A type with a format block of `bytes` bytes (taken from pattern) in task memory.
MediaType TypeWithFormat(const GUID& subtype, const char* pattern, ULONG bytes) {
    // Zeroed first, so pUnk is null and the helper hands out a type without a reference.
    AM_MEDIA_TYPE raw{};
    raw.majortype = MEDIATYPE_Stream;
    raw.subtype = subtype;
    raw.formattype = kFormatX;
    raw.cbFormat = bytes;
    // The structure only borrows the caller's characters. The constructor has to copy them, since
    // a string literal can be neither written to nor given to the task allocator to free.
    raw.pbFormat = reinterpret_cast<BYTE*>(const_cast<char*>(pattern));
    return MediaType(raw);
}

TEST(MediaType, DefaultIsAllZeroButFixedSizeSamplesOfOneByte) {
    MediaType type;
    EXPECT_EQ(type.majortype, GUID_NULL);
    EXPECT_EQ(type.subtype, GUID_NULL);
    EXPECT_EQ(type.formattype, GUID_NULL);
    EXPECT_EQ(type.bFixedSizeSamples, TRUE);
    EXPECT_EQ(type.bTemporalCompression, FALSE);
    EXPECT_EQ(type.lSampleSize, 1u);
    EXPECT_EQ(type.pUnk, nullptr);
    EXPECT_EQ(type.cbFormat, 0u);
    EXPECT_EQ(type.pbFormat, nullptr);

    AM_MEDIA_TYPE raw;
    // The filler makes a byte that Reset skips show up in the comparison below. That includes the
    // padding of the 64-bit layout, so Reset and the constructor must agree on those bytes too.
    std::memset(&raw, 0x5A, sizeof raw);
    MediaType::Reset(raw);
    EXPECT_EQ(std::memcmp(&raw, static_cast<AM_MEDIA_TYPE*>(&type), sizeof raw), 0);
}

TEST(MediaType, CopiesOwnTheirFormatBlockAndCountPUnk) {
    CountedUnknown unknown;
    MediaType original = TypeWithFormat(kSubtypeA, "format!", 7);
    original.pUnk = &unknown;
    // Storing the pointer in pUnk counts nothing by itself, so the test takes the reference that
    // original will later give back: the count is now 1.
    unknown.AddRef();
    {
        MediaType copy(original);
        EXPECT_EQ(unknown.count, 2);
        ASSERT_NE(copy.pbFormat, nullptr);
        EXPECT_NE(copy.pbFormat, original.pbFormat);
        EXPECT_EQ(copy.cbFormat, 7u);
        EXPECT_EQ(std::memcmp(copy.pbFormat, "format!", 7), 0);
        EXPECT_EQ(copy.subtype, kSubtypeA);

        // Assigning another type frees the old block and drops the old reference.
        MediaType other = TypeWithFormat(kSubtypeB, "xy", 2);
        // other has no pUnk, so the count falls from 2 to 1. Assigning original again below brings
        // it back to 2, and the end of the scope drops it to 1 through the destructor of copy.
        copy = other;
        EXPECT_EQ(unknown.count, 1);
        EXPECT_EQ(copy.cbFormat, 2u);
        EXPECT_EQ(copy.subtype, kSubtypeB);
        copy = original;
        EXPECT_EQ(unknown.count, 2);
    }
    EXPECT_EQ(unknown.count, 1);
    // Clears the structure as well as freeing it, so the destructor of original finds no block to
    // free a second time.
    FreeMediaType(original);
    EXPECT_EQ(unknown.count, 0);
    EXPECT_EQ(original.pbFormat, nullptr);
    EXPECT_EQ(original.cbFormat, 0u);
}

TEST(MediaType, ABlockWithASizeOfZeroIsFreedToo) {
    // The sanitizer build's leak check fails here when the block is kept.
    MediaType type;
    // The type takes over this block. Freeing must go by the pointer and not by cbFormat, which
    // says 0 here.
    type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(16));
    type.cbFormat = 0;
    FreeMediaType(type);
    EXPECT_EQ(type.pbFormat, nullptr);
}

// Freeing the old block before copying would destroy the source when both are the same object. The
// unchanged pointer shows that no new block was made either.
TEST(MediaType, SetWithItselfKeepsTheBlock) {
    MediaType type = TypeWithFormat(kSubtypeA, "abcd", 4);
    BYTE* block = type.pbFormat;
    EXPECT_EQ(type.Set(type), S_OK);
    EXPECT_EQ(type.pbFormat, block);
    EXPECT_EQ(std::memcmp(type.pbFormat, "abcd", 4), 0);
}

TEST(MediaType, FormatSizeWithoutABlockIsRefused) {
    AM_MEDIA_TYPE broken{};
    broken.majortype = MEDIATYPE_Stream;
    broken.cbFormat = 64;
    broken.pbFormat = nullptr;

    // Starts with a block of its own, to show that Set checks its source before it gives up what
    // it holds.
    MediaType type = TypeWithFormat(kSubtypeA, "keep", 4);
    EXPECT_EQ(type.Set(broken), E_INVALIDARG);
    EXPECT_EQ(type.subtype, kSubtypeA);  // unchanged
    EXPECT_EQ(type.cbFormat, 4u);

    AM_MEDIA_TYPE destination;
    // Fills the pointers with junk as well, so the memcmp catches even a partial write. A plain
    // AM_MEDIA_TYPE has no destructor, so nothing tries to free them at the end.
    std::memset(&destination, 0x77, sizeof destination);
    const AM_MEDIA_TYPE before = destination;
    EXPECT_EQ(DeepCopyMediaType(&destination, &broken), E_INVALIDARG);
    EXPECT_EQ(std::memcmp(&destination, &before, sizeof destination), 0);
    EXPECT_EQ(CloneMediaType(&broken), nullptr);

    EXPECT_EQ(DeepCopyMediaType(nullptr, &broken), E_POINTER);
    EXPECT_EQ(DeepCopyMediaType(&destination, nullptr), E_POINTER);
}

TEST(MediaType, AllocationFailuresLeaveNoBlockAndNoStrayReference) {
    CountedUnknown unknown;
    MediaType source = TypeWithFormat(kSubtypeA, "12345678", 8);
    source.pUnk = &unknown;
    unknown.AddRef();

    MediaType target;
    // With 0 allowed, the very next task allocation fails, which is the one for the format block.
    // The setting outlasts the call, so -1 lifts it again before anything else allocates.
    ComFailTaskAllocationsAfter(0);
    EXPECT_EQ(target.Set(source), E_OUTOFMEMORY);
    ComFailTaskAllocationsAfter(-1);
    EXPECT_EQ(target.cbFormat, 0u);
    EXPECT_EQ(target.pbFormat, nullptr);
    EXPECT_EQ(target.pUnk, nullptr);
    // The one reference left is the source's own: a failed Set may not keep one for the target.
    EXPECT_EQ(unknown.count, 1);

    // A clone fails whether the structure or the block cannot be had; nothing is left behind
    // (the sanitizer build checks the structure is freed again).
    for (int allowed : {0, 1}) {
        // With 0 the structure itself cannot be allocated. With 1 the structure succeeds and the
        // block fails, so the clone has to undo its first step.
        ComFailTaskAllocationsAfter(allowed);
        EXPECT_EQ(CloneMediaType(&source), nullptr) << allowed;
        ComFailTaskAllocationsAfter(-1);
        EXPECT_EQ(unknown.count, 1) << allowed;
    }
    FreeMediaType(source);
}

TEST(MediaType, CloneFillsTheWholeStructureAndDestroyFreesIt) {
    CountedUnknown unknown;
    MediaType source = TypeWithFormat(kSubtypeB, "fmt", 3);
    source.pUnk = &unknown;
    unknown.AddRef();
    source.bTemporalCompression = TRUE;

    // The clone is a bare structure without a destructor, so DestroyMediaType has to release its
    // pUnk, free its block and free the structure. The count goes from 1 to 2 and back to 1.
    AM_MEDIA_TYPE* clone = CloneMediaType(&source);
    ASSERT_NE(clone, nullptr);
    // The last fields lie past byte 72 in the 64-bit layout: the clone's block holds them.
    EXPECT_EQ(clone->cbFormat, 3u);
    ASSERT_NE(clone->pbFormat, nullptr);
    EXPECT_EQ(std::memcmp(clone->pbFormat, "fmt", 3), 0);
    EXPECT_EQ(clone->pUnk, &unknown);
    EXPECT_EQ(clone->subtype, kSubtypeB);
    EXPECT_EQ(clone->bTemporalCompression, TRUE);
    EXPECT_EQ(unknown.count, 2);
    DestroyMediaType(clone);
    EXPECT_EQ(unknown.count, 1);
    DestroyMediaType(nullptr);
    FreeMediaType(source);
}

TEST(MediaType, PartialSpecificationAndMatching) {
    MediaType full = TypeWithFormat(kSubtypeA, "abcd", 4);
    EXPECT_FALSE(full.IsPartiallySpecified());
    MediaType noFormat = full;
    // Only the format GUID is cleared and the 4-byte block stays, so the answer depends on the
    // GUID and not on the block.
    noFormat.formattype = GUID_NULL;
    EXPECT_TRUE(noFormat.IsPartiallySpecified());
    MediaType noMajor = full;
    noMajor.majortype = GUID_NULL;
    EXPECT_TRUE(noMajor.IsPartiallySpecified());

    const MediaType sameBytes = TypeWithFormat(kSubtypeA, "abcd", 4);
    const MediaType otherBytes = TypeWithFormat(kSubtypeA, "abce", 4);
    const MediaType shorter = TypeWithFormat(kSubtypeA, "abc", 3);
    const MediaType otherSubtype = TypeWithFormat(kSubtypeB, "abcd", 4);
    MediaType anything;
    anything.majortype = GUID_NULL;
    // The format type stays null from the default constructor, so the 4 bytes in full are not
    // compared with the missing block here.
    MediaType streamOfA;
    streamOfA.majortype = MEDIATYPE_Stream;
    streamOfA.subtype = kSubtypeA;
    MediaType otherMajor = full;
    otherMajor.majortype = kSubtypeB;
    MediaType otherFormatType = full;
    otherFormatType.formattype = kSubtypeB;

    // Holds a reference, so the types above must outlive the table.
    struct Case {
        const char* what;
        const MediaType& partial;
        bool matches;
    };
    const Case cases[] = {
        {"null major, subtype and format match everything", anything, true},
        {"major and subtype given, any format", streamOfA, true},
        {"the same format bytes", sameBytes, true},
        {"different format bytes", otherBytes, false},
        {"a different format size", shorter, false},
        {"a different subtype", otherSubtype, false},
        {"a different major type", otherMajor, false},
        {"a different format type", otherFormatType, false},
    };
    // full is always the concrete side and the table entry the pattern. Each refused entry differs
    // from full in one respect, for example "abce" in its last byte and "abc" in its size of 3
    // against 4, so a failure points to the check at fault.
    for (const Case& c : cases) {
        EXPECT_EQ(full.MatchesPartial(c.partial), c.matches) << c.what;
    }
}

}  // namespace
