// Media samples: times, lengths, flags, attached media types and the IMediaSample2 properties,
// whose field offsets are taken from the 64-bit structure.
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/com/Com.h"
#include "tests/unit/video/allocator/AllocatorFixture.h"
#include "video/com/MediaType.h"

namespace {

// Exercises a single media sample taken from a committed pool of two, mostly through
// IMediaSample2. A test changes the sample by its setters or by one SetProperties call, then reads
// the state back through the getters or as a whole structure. The byte count passed with the
// structure decides how much is read or written, so several tests walk along the field boundaries.
// Releasing the sample returns it to the pool and resets it, which tests use to get back to the
// defaults.
constexpr LONG SampleSize = 500;

// Adds one sample in use to the allocator fixture. The sample holds the one reference that has to
// be given back.
class MediaSampleTest : public AllocatorTest {
protected:
    void SetUp() override {
        AllocatorTest::SetUp();
        // One buffer stays free beside the sample in use, so a sample taken after a release may be
        // either of the two.
        Prepare(2, SampleSize);
        sample = Take();
        ASSERT_EQ(sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2)), S_OK);
        sample2->Release();  // the same object: keep one reference
    }
    // The sample has to go back before the base class decommits. With a sample still out, the
    // decommit would stay pending and its reference would keep the allocator's last Release from
    // returning 0.
    void TearDown() override {
        if (sample) {
            sample->Release();
        }
        AllocatorTest::TearDown();
    }

    // A snapshot of the sample's state. Pointers in it, such as pMediaType and pbBuffer, refer to
    // what the sample holds, so callers read them and free nothing.
    AM_SAMPLE2_PROPERTIES Properties() {
        AM_SAMPLE2_PROPERTIES p{};
        EXPECT_EQ(sample2->GetProperties(sizeof p, reinterpret_cast<BYTE*>(&p)), S_OK);
        return p;
    }

    IMediaSample* sample = nullptr;
    // Borrowed from sample without a reference of its own. A test that swaps sample has to query
    // this pointer again before it calls Properties.
    IMediaSample2* sample2 = nullptr;
};

TEST_F(MediaSampleTest, TimesAsSetAndTheirDefaults) {
    REFERENCE_TIME start = -1;
    REFERENCE_TIME stop = -1;
    // A sample just taken from the pool has no times, and the call says so by its error code.
    EXPECT_EQ(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    REFERENCE_TIME s = 1000;
    REFERENCE_TIME e = 5000;
    ASSERT_EQ(sample->SetTime(&s, &e), S_OK);
    EXPECT_EQ(sample->GetTime(&start, &stop), S_OK);
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(stop, 5000);
    s = 7;
    ASSERT_EQ(sample->SetTime(&s, nullptr), S_OK);
    // Without a stop time the call still succeeds and reports start plus one unit, here 7 + 1 = 8.
    EXPECT_EQ(sample->GetTime(&start, &stop), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(stop, 8);
    // A null start clears both times, even though a stop time is given.
    ASSERT_EQ(sample->SetTime(nullptr, &e), S_OK);
    EXPECT_EQ(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    // The times are unset at this point, so E_POINTER shows that the arguments are checked first.
    EXPECT_EQ(sample->GetTime(nullptr, &stop), E_POINTER);
}

TEST_F(MediaSampleTest, MediaTimesKeepTheirWholeRange) {
    LONGLONG start = 0;
    LONGLONG stop = 0;
    EXPECT_EQ(sample->GetMediaTime(&start, &stop), VFW_E_MEDIA_TIME_NOT_SET);
    LONGLONG s = 5;
    // The low 32 bits of the distance are zero: if it were kept in 32 bits, stop would read back
    // as 5.
    LONGLONG e = 5 + (LONGLONG{1} << 40);  // more than 32 bits apart
    ASSERT_EQ(sample->SetMediaTime(&s, &e), S_OK);
    ASSERT_EQ(sample->GetMediaTime(&start, &stop), S_OK);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(stop, e);
    // Media times are set at this moment, yet bit 0x20 must not show up in the flags handed to
    // callers. SetProperties refuses the same bit when a caller sends it.
    EXPECT_EQ(Properties().dwSampleFlags & 0x20u, 0u) << "the media-time bit is not published";
    ASSERT_EQ(sample->SetMediaTime(nullptr, nullptr), S_OK);
    EXPECT_EQ(sample->GetMediaTime(&start, &stop), VFW_E_MEDIA_TIME_NOT_SET);
}

TEST_F(MediaSampleTest, ActualLengthStaysWithinTheBuffer) {
    struct Case {
        LONG length;
        HRESULT expected;
    };
    // Both ends of the range, 0 and 500, are accepted. One byte more is an overflow, while a
    // negative length is an invalid argument, down to the smallest 32-bit value.
    const Case cases[] = {{0, S_OK},          {SampleSize, S_OK},
                          {123, S_OK},        {SampleSize + 1, VFW_E_BUFFER_OVERFLOW},
                          {-1, E_INVALIDARG}, {INT32_MIN, E_INVALIDARG}};
    for (const Case& c : cases) {
        // Sets a known length first, so a refused call can be seen to leave 77 in place.
        ASSERT_EQ(sample->SetActualDataLength(77), S_OK);
        EXPECT_EQ(sample->SetActualDataLength(c.length), c.expected) << c.length;
        EXPECT_EQ(sample->GetActualDataLength(), c.expected == S_OK ? c.length : 77);
    }
}

TEST_F(MediaSampleTest, FlagsAreSetClearedAndDroppedWithTheLastReference) {
    using Getter = HRESULT (IMediaSample::*)();
    using Setter = HRESULT (IMediaSample::*)(BOOL);
    // Getter and setter are paired as member pointers so that the three flags run through the same
    // steps.
    const std::pair<Getter, Setter> flags[] = {{&IMediaSample::IsSyncPoint, &IMediaSample::SetSyncPoint},
                                               {&IMediaSample::IsPreroll, &IMediaSample::SetPreroll},
                                               {&IMediaSample::IsDiscontinuity, &IMediaSample::SetDiscontinuity}};
    for (const auto& [is, set] : flags) {
        EXPECT_EQ((sample->*is)(), S_FALSE);
        EXPECT_EQ((sample->*set)(TRUE), S_OK);
        EXPECT_EQ((sample->*is)(), S_OK);
    }
    // Clearing preroll must leave the sync point set: the flags are separate bits.
    EXPECT_EQ((sample->*flags[1].second)(FALSE), S_OK);
    EXPECT_EQ(sample->IsPreroll(), S_FALSE);
    EXPECT_EQ(sample->IsSyncPoint(), S_OK);
    // Back in the pool and out again: the flags, the type and the stream id are gone.
    MediaType type;
    type.majortype = MEDIATYPE_Stream;
    ASSERT_EQ(sample->SetMediaType(&type), S_OK);
    // Kept for comparing addresses only, because the reference is given up on the next line.
    IMediaSample* first = sample;
    sample->Release();
    sample = Take();
    // Which of the two buffers comes out first is not assumed. Taking both guarantees that the
    // original sample is among them.
    IMediaSample* other = Take();  // the two buffers: one of them is the first sample
    IMediaSample* same = sample == first ? sample : other;
    EXPECT_EQ(same->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(same->IsDiscontinuity(), S_FALSE);
    // A non-null start value proves that the call writes null when no type is attached.
    AM_MEDIA_TYPE* attached = reinterpret_cast<AM_MEDIA_TYPE*>(1);
    EXPECT_EQ(same->GetMediaType(&attached), S_FALSE);
    EXPECT_EQ(attached, nullptr);
    other->Release();
}

TEST_F(MediaSampleTest, AttachedMediaTypesAreCopies) {
    MediaType type;
    type.majortype = MEDIATYPE_Stream;
    type.subtype = MEDIASUBTYPE_Avi;
    ASSERT_EQ(sample->SetMediaType(&type), S_OK);
    EXPECT_EQ(Properties().dwSampleFlags & AM_SAMPLE_TYPECHANGED, AM_SAMPLE_TYPECHANGED);
    AM_MEDIA_TYPE* copy = nullptr;
    ASSERT_EQ(sample->GetMediaType(&copy), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, Properties().pMediaType) << "GetMediaType hands out a clone";
    EXPECT_TRUE(copy->subtype == MEDIASUBTYPE_Avi);
    // The clone belongs to the caller and has to be freed here.
    DestroyMediaType(copy);
    // From here on task allocations fail at once, so cloning a type fails in both directions. The
    // hook stays in force until it is reset with -1.
    ComFailTaskAllocationsAfter(0);
    EXPECT_EQ(sample->GetMediaType(&copy), E_OUTOFMEMORY);
    // The earlier type is dropped even though the new one could not be copied, which the flag
    // check below confirms.
    EXPECT_EQ(sample->SetMediaType(&type), E_OUTOFMEMORY);
    ComFailTaskAllocationsAfter(-1);
    EXPECT_EQ(Properties().dwSampleFlags & AM_SAMPLE_TYPECHANGED, 0u) << "a failed clone leaves no type";
    ASSERT_EQ(sample->SetMediaType(nullptr), S_OK);
    // No type is attached now, and a null argument is still refused.
    EXPECT_EQ(sample->GetMediaType(nullptr), E_POINTER);
}

TEST_F(MediaSampleTest, GetPropertiesCopiesAsManyBytesAsAsked) {
    REFERENCE_TIME s = 10;
    REFERENCE_TIME e = 20;
    sample->SetTime(&s, &e);
    sample->SetActualDataLength(300);
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    // The full structure serves as the reference for the partial copies below.
    const AM_SAMPLE2_PROPERTIES whole = Properties();
    EXPECT_EQ(whole.cbData, sizeof(AM_SAMPLE2_PROPERTIES));
    EXPECT_EQ(whole.lActual, 300);
    EXPECT_EQ(whole.tStart, 10);
    EXPECT_EQ(whole.tStop, 20);
    EXPECT_EQ(whole.dwSampleFlags, AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    EXPECT_EQ(whole.pbBuffer, buffer);
    EXPECT_EQ(whole.cbBuffer, SampleSize);
    EXPECT_EQ(whole.pMediaType, nullptr);
    // The sizes cover a part of the first field, the whole first field, two field boundaries, the
    // exact structure and 16 bytes beyond it.
    for (DWORD size : {DWORD{1}, DWORD{4}, DWORD(offsetof(AM_SAMPLE2_PROPERTIES, tStart)),
                       DWORD(offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer)), DWORD(sizeof(AM_SAMPLE2_PROPERTIES)),
                       DWORD(sizeof(AM_SAMPLE2_PROPERTIES) + 16)}) {
        // The 16 spare bytes and the 0xCD filling make room for a guard byte after the copy, even
        // at the largest size.
        std::vector<BYTE> out(sizeof(AM_SAMPLE2_PROPERTIES) + 16, 0xCD);
        ASSERT_EQ(sample2->GetProperties(size, out.data()), S_OK);
        const std::size_t copied = std::min<std::size_t>(size, sizeof(AM_SAMPLE2_PROPERTIES));
        // With 1 byte asked for, cbData is cut short and has no value to compare.
        if (copied >= sizeof(DWORD)) {
            DWORD cbData = 0;
            std::memcpy(&cbData, out.data(), sizeof cbData);
            // cbData reports the number of bytes copied, not the size of the structure. Asking for
            // 4 gives 4, and asking for 16 too many gives the structure's size.
            EXPECT_EQ(cbData, copied);
        }
        // Starts after cbData, which differs from the reference on shorter copies. For sizes of 4
        // or less the length is 0 and the comparison holds trivially.
        EXPECT_EQ(std::memcmp(out.data() + sizeof(DWORD), reinterpret_cast<const BYTE*>(&whole) + sizeof(DWORD),
                              copied > sizeof(DWORD) ? copied - sizeof(DWORD) : 0),
                  0)
            << size;
        EXPECT_EQ(out[copied], 0xCD) << "wrote past the size asked for: " << size;
    }
    // Zero bytes need no destination, so null is accepted here and refused as soon as a byte is
    // asked for.
    EXPECT_EQ(sample2->GetProperties(0, nullptr), S_OK);
    EXPECT_EQ(sample2->GetProperties(8, nullptr), E_POINTER);
}

// The size of a SetProperties call decides which fields it sets: a field counts when the call
// covers all of its bytes.
constexpr DWORD FieldEnd(std::size_t offset, std::size_t size) { return static_cast<DWORD>(offset + size); }
// The number of bytes up to and including a field. lActual starts at 12 and is 4 bytes long, which
// gives 16. It is a macro because offsetof needs the field's name.
#define FIELD_END(field) FieldEnd(offsetof(AM_SAMPLE2_PROPERTIES, field), sizeof(AM_SAMPLE2_PROPERTIES::field))

TEST_F(MediaSampleTest, SetPropertiesTakesTheFieldsItsSizeCovers) {
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    struct Field {
        const char* name;
        DWORD end;
        bool (*changed)(const AM_SAMPLE2_PROPERTIES&);
    };
    const Field fields[] = {
        {"dwTypeSpecificFlags", FIELD_END(dwTypeSpecificFlags),
         [](const AM_SAMPLE2_PROPERTIES& p) {
             return p.dwTypeSpecificFlags == 0x1234u;
         }},
        {"dwSampleFlags", FIELD_END(dwSampleFlags),
         [](const AM_SAMPLE2_PROPERTIES& p) {
             return (p.dwSampleFlags & AM_SAMPLE_SPLICEPOINT) != 0;
         }},
        {"lActual", FIELD_END(lActual),
         [](const AM_SAMPLE2_PROPERTIES& p) {
             return p.lActual == 321;
         }},
        {"tStart", FIELD_END(tStart),
         [](const AM_SAMPLE2_PROPERTIES& p) {
             return p.tStart == 111;
         }},
        {"tStop", FIELD_END(tStop),
         [](const AM_SAMPLE2_PROPERTIES& p) {
             return p.tStop == 222;
         }},
        {"dwStreamId", FIELD_END(dwStreamId),
         [](const AM_SAMPLE2_PROPERTIES& p) {
             return p.dwStreamId == 3u;
         }},
    };
    for (const Field& field : fields) {
        // One byte short of the field and then exactly enough. For lActual, 15 bytes must leave it
        // alone and 16 must set it.
        for (DWORD n : {field.end - 1, field.end}) {
            // Start from a sample with no flags and the defaults.
            sample->Release();
            // The pool may hand out the other buffer, so sample2 is queried again from the new
            // sample.
            sample = Take();
            sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2));
            sample2->Release();
            AM_SAMPLE2_PROPERTIES request{};
            // cbData claims the whole structure in both rounds, which shows that the size argument
            // decides what is taken.
            request.cbData = sizeof request;
            request.dwTypeSpecificFlags = 0x1234u;
            // No time bit is set, and the start and stop times are still stored once the size
            // covers them.
            request.dwSampleFlags = AM_SAMPLE_SPLICEPOINT;
            request.lActual = 321;
            request.tStart = 111;
            request.tStop = 222;
            request.dwStreamId = 3;
            ASSERT_EQ(sample2->SetProperties(n, reinterpret_cast<const BYTE*>(&request)), S_OK) << field.name << n;
            // Both outcomes in one check: the field must have changed at its full size and must
            // not have at one byte less.
            EXPECT_EQ(field.changed(Properties()), n == field.end) << field.name << " with " << n << " bytes";
        }
    }
}

TEST_F(MediaSampleTest, SetPropertiesRefusesWithoutChangingAnything) {
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    MediaType type;
    type.majortype = MEDIATYPE_Stream;
    const DWORD whole = sizeof(AM_SAMPLE2_PROPERTIES);
    struct Case {
        const char* what;
        DWORD size;
        // Gets the sample's real buffer so that a case can ask for an address next to it.
        void (*edit)(AM_SAMPLE2_PROPERTIES&, BYTE* buffer);
        HRESULT expected;
    };
    const Case cases[] = {
        {"cbData past the structure", whole, [](AM_SAMPLE2_PROPERTIES& p, BYTE*) { p.cbData = sizeof p + 1; },
         E_INVALIDARG},
        {"the media-time bit", whole, [](AM_SAMPLE2_PROPERTIES& p, BYTE*) { p.dwSampleFlags |= 0x20; }, E_INVALIDARG},
        {"an unknown flag", whole, [](AM_SAMPLE2_PROPERTIES& p, BYTE*) { p.dwSampleFlags |= 0x1000; }, E_INVALIDARG},
        {"a start time without its times", FIELD_END(tStart),
         [](AM_SAMPLE2_PROPERTIES& p, BYTE*) { p.dwSampleFlags |= AM_SAMPLE_TIMEVALID; }, E_INVALIDARG},
        {"another buffer", FIELD_END(pbBuffer), [](AM_SAMPLE2_PROPERTIES& p, BYTE* b) { p.pbBuffer = b + 1; },
         E_INVALIDARG},
        {"another size", whole, [](AM_SAMPLE2_PROPERTIES& p, BYTE*) { p.cbBuffer = SampleSize - 1; }, E_INVALIDARG},
        {"an actual length past the buffer", whole,
         [](AM_SAMPLE2_PROPERTIES& p, BYTE*) {
             // The request no longer states the size of 500, and a length of 501 is still refused.
             p.cbBuffer = 0;
             p.lActual = SampleSize + 1;
         },
         E_INVALIDARG},
        {"an actual length past the buffer, no size given", FIELD_END(lActual),
         [](AM_SAMPLE2_PROPERTIES& p, BYTE*) { p.lActual = SampleSize + 1; }, E_INVALIDARG},
        {"a negative actual length", FIELD_END(lActual), [](AM_SAMPLE2_PROPERTIES& p, BYTE*) { p.lActual = -1; },
         E_INVALIDARG},
        {"a type change without a type", FIELD_END(pMediaType),
         [](AM_SAMPLE2_PROPERTIES& p, BYTE*) {
             // The size covers pMediaType, so the null counts as a missing pointer and gives
             // E_POINTER instead of E_INVALIDARG.
             p.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
             p.pMediaType = nullptr;
         },
         E_POINTER},
    };
    for (const Case& c : cases) {
        AM_SAMPLE2_PROPERTIES before = Properties();
        // Starting from the sample's own values keeps the buffer address and size valid, so the
        // edit made by the case is the reason for the refusal.
        AM_SAMPLE2_PROPERTIES request = before;
        // These values are acceptable and differ from the current ones. If a refused call had
        // stored some of them before noticing the bad field, the comparison would show it.
        request.dwSampleFlags = AM_SAMPLE_SPLICEPOINT | AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID;
        request.lActual = 10;
        request.tStart = 1;
        request.tStop = 2;
        request.dwStreamId = 9;
        // Runs last so that it can override the values just set.
        c.edit(request, buffer);
        EXPECT_EQ(sample2->SetProperties(c.size, reinterpret_cast<const BYTE*>(&request)), c.expected) << c.what;
        const AM_SAMPLE2_PROPERTIES after = Properties();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what << " changed the sample";
    }
    AM_SAMPLE2_PROPERTIES tiny{};
    // Three bytes do not cover even cbData; such a call succeeds.
    EXPECT_EQ(sample2->SetProperties(3, reinterpret_cast<const BYTE*>(&tiny)), S_OK);
    EXPECT_EQ(sample2->SetProperties(whole, nullptr), E_POINTER);
}

TEST_F(MediaSampleTest, SetPropertiesAttachesATypeAndKeepsItsBitTrue) {
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    MediaType type;
    type.majortype = MEDIATYPE_Stream;
    type.subtype = MEDIASUBTYPE_QTMovie;
    AM_SAMPLE2_PROPERTIES request = Properties();
    request.dwSampleFlags = AM_SAMPLE_TYPECHANGED;
    request.pMediaType = &type;
    request.pbBuffer = buffer;
    request.cbBuffer = SampleSize;
    request.lActual = SampleSize;
    ASSERT_EQ(sample2->SetProperties(sizeof request, reinterpret_cast<const BYTE*>(&request)), S_OK);
    AM_SAMPLE2_PROPERTIES now = Properties();
    ASSERT_NE(now.pMediaType, nullptr);
    EXPECT_NE(now.pMediaType, &type) << "a copy is attached";
    EXPECT_TRUE(now.pMediaType->subtype == MEDIASUBTYPE_QTMovie);
    // Flags without the bit leave the type attached, and the bit tells so.
    request.dwSampleFlags = 0;
    // Twelve bytes end right after the flags, so pMediaType is not part of this request.
    ASSERT_EQ(sample2->SetProperties(FIELD_END(dwSampleFlags), reinterpret_cast<const BYTE*>(&request)), S_OK);
    now = Properties();
    EXPECT_NE(now.pMediaType, nullptr);
    EXPECT_EQ(now.dwSampleFlags & AM_SAMPLE_TYPECHANGED, AM_SAMPLE_TYPECHANGED);
    // The bit asked for with too few bytes to carry a type does not claim one.
    sample->SetMediaType(nullptr);
    request.dwSampleFlags = AM_SAMPLE_TYPECHANGED;
    // The request still holds a type pointer, but its bytes lie past the given size. The bit is
    // dropped and the call succeeds, unlike a request that covers the pointer with null in it.
    ASSERT_EQ(sample2->SetProperties(FIELD_END(dwStreamId), reinterpret_cast<const BYTE*>(&request)), S_OK);
    EXPECT_EQ(Properties().dwSampleFlags & AM_SAMPLE_TYPECHANGED, 0u);
}

TEST_F(MediaSampleTest, AnswersItsOwnInterfacesOnly) {
    void* out = nullptr;
    for (const IID* iid : {&IID_IUnknown, &IID_IMediaSample, &IID_IMediaSample2}) {
        ASSERT_EQ(sample->QueryInterface(*iid, &out), S_OK);
        // All three interfaces answer with the same address, as COM identity requires for
        // IUnknown.
        EXPECT_EQ(out, static_cast<void*>(sample2));
        // A successful query adds a reference, which has to be dropped for the count in TearDown
        // to work out.
        static_cast<IUnknown*>(out)->Release();
    }
    // Starts non-null to show that a failed query clears the pointer.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(sample->QueryInterface(IID_IMemAllocator, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sample->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(sample->GetPointer(nullptr), E_POINTER);
}

#undef FIELD_END

}  // namespace
