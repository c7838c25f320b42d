// Wide strings: bounded copies, comparison by unsigned 16-bit values, length and task copies.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Com.h"
#include "video/com/WideString.h"

namespace {

// Copies the 8 units of "pin name" under different limits, where n counts the terminator: 6 leaves
// room for "pin n", and 9 is the smallest limit that fits it whole. The buffer is filled with '#'
// and is larger than the largest n, so buffer[n] can be read and shows a write past the limit.
// With n = 0 not even a terminator is written, while a null source gives an empty string.
TEST(WideString, BoundedCopyAlwaysTerminatesWithinN) {
    struct Case {
        std::size_t n;
        std::u16string expected;  // what the destination holds before its terminator
    };
    const Case cases[] = {
        {1, u""},                                            // only the terminator
        {2, u"p"},        {6, u"pin n"}, {10, u"pin name"},  // fits whole
        {9, u"pin name"},                                    // exactly with its terminator
    };
    for (const Case& c : cases) {
        WCHAR buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(CopyWideStringBounded(buffer, u"pin name", c.n), buffer);
        EXPECT_EQ(std::u16string(buffer), c.expected) << c.n;
        EXPECT_EQ(buffer[c.n], u'#') << "nothing written past n = " << c.n;
    }
    WCHAR untouched[2] = {u'#', u'#'};
    CopyWideStringBounded(untouched, u"abc", 0);
    EXPECT_EQ(untouched[0], u'#');
    CopyWideStringBounded(untouched, nullptr, 2);
    EXPECT_EQ(untouched[0], 0);
}

TEST(WideString, ComparesAsUnsignedUnits) {
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        int sign;
    };
    const Case cases[] = {
        {u"Output", u"Output", 0}, {u"Outpus", u"Output", -1},
        {u"Out", u"Output", -1},  // the terminator is the smaller unit
        {u"\xFFFF", u"a", 1},     // 0xFFFF is large, not -1
        {u"", nullptr, 0},
    };
    for (const Case& c : cases) {
        const int result = CompareWideStrings(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the size of the difference matters only in the
        // check after the loop.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << result;
    }
    // The result is the difference of the first units that differ, here 65535 - 97 = 65438. Signed
    // 16-bit units would give -98.
    EXPECT_EQ(CompareWideStrings(u"\xFFFF", u"a"), 0xFFFF - u'a');
    EXPECT_EQ(WideStringLength(u"Output"), 6u);
    EXPECT_EQ(WideStringLength(u""), 0u);
    EXPECT_EQ(WideStringLength(nullptr), 0u);
}

TEST(WideString, DuplicatesIntoTaskMemory) {
    WCHAR* copy = nullptr;
    ASSERT_EQ(DuplicateWideStringCoTask(u"Output", &copy), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"Output");
    CoTaskMemFree(copy);

    EXPECT_EQ(DuplicateWideStringCoTask(u"Output", nullptr), E_POINTER);
    // A junk value that is not null, so the null found afterwards must have been stored by the
    // failing call. A caller may then free the result without checking the code first.
    copy = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(DuplicateWideStringCoTask(nullptr, &copy), E_POINTER);
    EXPECT_EQ(copy, nullptr);

    ComFailTaskAllocationsAfter(0);
    copy = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(DuplicateWideStringCoTask(u"Output", &copy), E_OUTOFMEMORY);
    // Lifts the limit, which would otherwise fail the allocations of later tests.
    ComFailTaskAllocationsAfter(-1);
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
