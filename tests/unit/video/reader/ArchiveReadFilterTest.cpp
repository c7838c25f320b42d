// End to end: an entry of an archive packed at test time, mounted and mapped, served by an
// ArchiveReadFilter to a parser pin connected through the real connection protocol, read back
// byte for byte with queued requests and synchronous reads, then flushed, stopped and torn down
// with every media object gone.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "engine/archive/ArchiveManager.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/video/filters/FakeParserPin.h"
#include "video/allocator/MemoryAllocator.h"
#include "video/reader/ArchiveReadFilter.h"

namespace {

using archive_fixtures::Bytes;

// Packs a clip and a decoy entry into an archive file, mounts it, and reads the clip back through
// a filter graph of one reader and one parser pin. The bytes travel from the mapped entry through
// a MemoryByteStream and the filter's output pin into samples, where the test compares them with
// the content it packed. The order is fixed: connect, agree on an allocator, commit it, run, read,
// flush, stop, then tear down. The same test runs for two archive formats, chosen by the bool
// parameter.
constexpr char EntryName[] = "videos\\intro.avi";
constexpr LONG Chunk = 64 * 1024;

// Add takes the clip with an empty text, and its real bytes are then assigned through the item it
// returned. The decoy comes first, so the entry's data does not sit where the archive's data
// begins, and a lookup that ignored the name would find the wrong entry.
Bytes PackedArchive(const Bytes& content) {
    archive_fixtures::PackedBuilder builder;
    builder.Add("music\\theme.ogg", "not the video", true);
    archive_fixtures::PackedItem& item = builder.Add(EntryName, "", false);
    item.content = content;
    return builder.Build();
}

// The clip's last argument differs from the decoy's, because it must come out without
// EntryFlagCompressed: the test maps the entry and compares its raw bytes.
Bytes ZipArchive(const Bytes& content) {
    archive_fixtures::ZipBuilder builder;
    builder.Add("music\\theme.ogg", "not the video", 8);
    builder.Add(EntryName, content, 0);
    return builder.Build();
}

// The query hands out the allocator's first reference and the caller owns it; the raw object
// pointer is not kept. The interface has to be released exactly once for the allocator to go away.
IMemAllocator* NewParserAllocator() {
    HRESULT result = S_OK;
    MemoryAllocator* object = new MemoryAllocator(nullptr, nullptr, &result);
    IMemAllocator* allocator = nullptr;
    object->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
    return allocator;
}

// A byte range travels as the sample's start and stop time, in ReaderUnitsPerByte steps: 70000 to
// 71000 asks for 1000 bytes at offset 70000. The caller owns the returned sample and must not hold
// more of them than the allocator was agreed for.
IMediaSample* Sample(IMemAllocator* allocator, LONGLONG from, LONGLONG to) {
    IMediaSample* sample = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    REFERENCE_TIME start = from * ReaderUnitsPerByte;
    REFERENCE_TIME stop = to * ReaderUnitsPerByte;
    sample->SetTime(&start, &stop);
    return sample;
}

class ArchiveReadFilterTest : public ::testing::TestWithParam<bool> {
protected:
    // The manager is shared by the whole process, so archives mounted by an earlier test must be
    // gone before this one looks up its entry.
    void SetUp() override { ArchiveManager::DestroyInstance(); }
    // Runs before the fixture's members are destroyed, so the mounts go while the scratch folder
    // still exists.
    void TearDown() override { ArchiveManager::DestroyInstance(); }
    archive_fixtures::ScratchFolder scratch;
};

// Reads the whole stream through Request/WaitForNext with four requests in flight, as a parser
// reads ahead; the last request runs past the end and comes back cut.
Bytes ReadAllQueued(IAsyncReader* reader, IMemAllocator* allocator, LONGLONG total) {
    Bytes out(static_cast<std::size_t>(total), 0);
    std::deque<IMediaSample*> inFlight;
    LONGLONG next = 0;
    LONGLONG received = 0;
    while (received < total) {
        // With 340025 bytes this makes six requests: four at once, then one more for each sample
        // collected. The last covers 327680 to 393216, after which next has passed total and the
        // loop only collects.
        while (inFlight.size() < 4 && next < total) {
            IMediaSample* sample = Sample(allocator, next, next + Chunk);
            // The offset goes along as the user value, so the answer itself says where its bytes
            // belong in the output.
            EXPECT_EQ(reader->Request(sample, static_cast<DWORD_PTR>(next)), S_OK);
            inFlight.push_back(sample);
            next += Chunk;
        }
        IMediaSample* back = nullptr;
        DWORD_PTR at = 0;
        const HRESULT result = reader->WaitForNext(5000, &back, &at);
        EXPECT_EQ(result, S_OK);
        // ASSERT cannot be used in a function that returns a value, so a wait that brings nothing
        // has to leave the loop here, or received would never reach total.
        if (!back) {
            break;
        }
        EXPECT_EQ(back, inFlight.front()) << "requests come back in order";
        inFlight.pop_front();
        BYTE* buffer = nullptr;
        back->GetPointer(&buffer);
        const LONG length = back->GetActualDataLength();
        // Full chunks give 65536; the last one, at 327680, gives 340025 - 327680 = 12345.
        EXPECT_EQ(length, static_cast<LONG>(std::min<LONGLONG>(Chunk, total - static_cast<LONGLONG>(at))));
        std::memcpy(out.data() + at, buffer, static_cast<std::size_t>(length));
        received += length;
        // The bytes must be copied before this, since a released sample can be handed out and
        // filled again by the next round.
        back->Release();
    }
    return out;
}

TEST_P(ArchiveReadFilterTest, ServesAnArchiveEntryByteForByte) {
    // Taken before any object is made; the same count at the very end shows that none was left
    // alive.
    const LONG liveAtStart = g_LiveComObjectCount.load();
    const bool packed = GetParam();
    // Deliberately not a multiple of Chunk, so that the last queued read has to be cut at the end
    // of the entry.
    const Bytes content = archive_fixtures::SampleContent(5 * Chunk + 12345, 23);
    const std::string file =
        scratch.Write(packed ? "video.vrk" : "video.zip", packed ? PackedArchive(content) : ZipArchive(content));
    ArchiveManager* manager = ArchiveManager::Instance();
    manager->Mount(file, 0);
    ArchiveEntry* entry = manager->FindEntry(EntryName);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->flags & EntryFlagCompressed, 0) << "videos are stored";
    ASSERT_TRUE(manager->MapEntry(entry));
    {
        // This block closes before UnmapEntry is called: the stream is built on entry->data, so
        // its readers must be gone while the mapping still stands.
        MemoryByteStream stream(entry->data, entry->uncompressedSize, MemoryByteStreamUnlimited);
        MediaType type;
        type.majortype = MEDIATYPE_Stream;
        type.subtype = MEDIASUBTYPE_Avi;
        HRESULT result = S_OK;  // written only on a failure
        ArchiveReadFilter* filter = new ArchiveReadFilter(&stream, &type, &result);
        ASSERT_EQ(result, S_OK);
        IBaseFilter* baseFilter = nullptr;
        ASSERT_EQ(filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&baseFilter)), S_OK);
        IPin* output = nullptr;
        ASSERT_EQ(baseFilter->FindPin(u"Output", &output), S_OK);

        FakeParserPin parser;
        parser.asksForReader = true;
        // Connects only because the parser asks the pin for IAsyncReader while connecting. No type
        // is passed, so the one checked below came out of the negotiation.
        ASSERT_EQ(output->Connect(&parser, nullptr), S_OK);
        ASSERT_NE(parser.reader, nullptr);
        IAsyncReader* reader = parser.reader;
        EXPECT_TRUE(parser.connectionType.subtype == MEDIASUBTYPE_Avi);

        IMemAllocator* preferred = NewParserAllocator();
        ALLOCATOR_PROPERTIES request{5, Chunk, 1, 0};  // four in flight and one refused
        IMemAllocator* allocator = nullptr;
        ASSERT_EQ(reader->RequestAllocator(preferred, &request, &allocator), S_OK);
        // RequestAllocator returned a reference of its own, so the first one can go; the release
        // near the end then has to reach 0.
        preferred->Release();
        // Samples can be taken only from a committed allocator, so this comes before the first
        // GetBuffer.
        ASSERT_EQ(allocator->Commit(), S_OK);
        ASSERT_EQ(baseFilter->Run(0), S_OK);

        LONGLONG total = 0;
        LONGLONG available = 0;
        ASSERT_EQ(reader->Length(&total, &available), S_OK);
        ASSERT_EQ(total, static_cast<LONGLONG>(content.size()));
        EXPECT_TRUE(ReadAllQueued(reader, allocator, total) == content) << "queued reads differ from the entry";

        Bytes whole(content.size(), 0);
        EXPECT_EQ(reader->SyncRead(0, static_cast<LONG>(whole.size()), whole.data()), S_OK);
        EXPECT_TRUE(whole == content) << "the synchronous read differs from the entry";
        // Offset 70000 lies inside the second chunk, so a read that rounded to chunk borders would
        // bring different bytes.
        IMediaSample* middle = Sample(allocator, 70000, 70000 + 1000);
        EXPECT_EQ(reader->SyncReadAligned(middle), S_OK);
        BYTE* buffer = nullptr;
        middle->GetPointer(&buffer);
        EXPECT_EQ(middle->GetActualDataLength(), 1000);
        EXPECT_EQ(std::memcmp(buffer, content.data() + 70000, 1000), 0);
        middle->Release();

        // Stopping: no new requests, everything pending back (read or not), then stopped.
        std::vector<IMediaSample*> pending;
        for (int i = 0; i < 4; ++i) {
            // The user value is the index in pending, which lets the collecting loop match samples
            // without relying on their order.
            pending.push_back(Sample(allocator, i * Chunk, (i + 1) * Chunk));
            ASSERT_EQ(reader->Request(pending.back(), i), S_OK);
        }
        ASSERT_EQ(output->BeginFlush(), S_OK);
        // The range 0 to 10 is valid, so the refusal can come only from the flush. The sample
        // stays the caller's, who releases it.
        IMediaSample* refused = Sample(allocator, 0, 10);
        EXPECT_EQ(reader->Request(refused, 99), VFW_E_WRONG_STATE);
        refused->Release();
        for (int i = 0; i < 4; ++i) {
            IMediaSample* back = nullptr;
            DWORD_PTR user = 0;
            const HRESULT collected = reader->WaitForNext(5000, &back, &user);
            // S_OK marks a request read before the flush reached it, VFW_E_TIMEOUT one handed back
            // unread. Which of the two depends on timing, but the sample must come back either
            // way.
            EXPECT_TRUE(collected == S_OK || collected == VFW_E_TIMEOUT) << collected;
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back, pending[user]);
            back->Release();
        }
        IMediaSample* none = nullptr;
        DWORD_PTR user = 0;
        // With nothing left to collect during a flush, the wait ends with a state error instead of
        // running out its five seconds.
        EXPECT_EQ(reader->WaitForNext(5000, &none, &user), VFW_E_WRONG_STATE);
        EXPECT_EQ(none, nullptr);
        ASSERT_EQ(output->EndFlush(), S_OK);
        ASSERT_EQ(baseFilter->Stop(), S_OK);
        FILTER_STATE state = State_Running;
        EXPECT_EQ(baseFilter->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);

        EXPECT_EQ(allocator->Decommit(), S_OK);
        EXPECT_EQ(allocator->Release(), 0u);
        // Disconnecting one pin does not disconnect its peer, so both sides are told. References
        // to the pin count on the filter, so the filter's count reaches 0 only once the parser has
        // dropped its reader too.
        EXPECT_EQ(output->Disconnect(), S_OK);
        parser.Disconnect();
        output->Release();
        EXPECT_EQ(baseFilter->Release(), 0u);
        EXPECT_EQ(parser.count, 0);
    }
    manager->UnmapEntry(entry);
    EXPECT_EQ(g_LiveComObjectCount.load(), liveAtStart);
}

// Gives the two runs readable suffixes in place of the default indices.
INSTANTIATE_TEST_SUITE_P(ArchiveFormats, ArchiveReadFilterTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Packed" : "Zip"; });

}  // namespace
