// The asynchronous reader filter and its output pin: what it offers and accepts, connection with
// a parser that does or does not pull, the allocator it lends, and sample ranges turned into reads,
// refused when they do not fit the sample or the stream.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/unit/video/reader/ReaderFixture.h"

namespace {

// Tests the reader filter from the parser's side, through the COM interfaces the fixture holds.
// The fixture's calls build on one another: MakeFilter creates the filter and its pin over a
// stream, ConnectParser makes the reader interface available, AgreeAllocator settles the sample
// pool, and SampleFor takes a sample with a byte range set on it. That range is stored as sample
// times in ReaderUnitsPerByte steps, and the pin turns it back into positions in the stream.
// Samples then go out through Request or SyncReadAligned, and queued ones return through
// WaitForNext.
TEST_F(ReaderTest, OneOutputPinAndTheReaderClass) {
    MakeFilter(PatternBytes(100));
    CLSID id{};
    ASSERT_EQ(baseFilter->GetClassID(&id), S_OK);
    EXPECT_TRUE(id == CLSID_AsyncReader);
    EXPECT_EQ(filter->GetPinCount(), 1);
    // An index other than 0 gives a null pointer, below the range as well as above it.
    EXPECT_EQ(filter->GetPin(1), nullptr);
    EXPECT_EQ(filter->GetPin(-1), nullptr);
    PIN_DIRECTION direction = PINDIR_INPUT;
    ASSERT_EQ(pin->QueryDirection(&direction), S_OK);
    EXPECT_EQ(direction, PINDIR_OUTPUT);
    IPin* found = nullptr;
    ASSERT_EQ(baseFilter->FindPin(u"Output", &found), S_OK);
    EXPECT_EQ(found, pin);
    found->Release();
    IAMovieSetup* setup = nullptr;
    ASSERT_EQ(baseFilter->QueryInterface(IID_IAMovieSetup, reinterpret_cast<void**>(&setup)), S_OK);
    EXPECT_EQ(setup->Register(), S_OK);
    EXPECT_EQ(setup->Unregister(), S_OK);
    setup->Release();
    // The pin counts through the filter.
    IAsyncReader* side = nullptr;
    ASSERT_EQ(pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&side)), S_OK);
    // The pin keeps no count of its own: the interface just taken raises the filter's count from 1
    // to 2, and releasing it brings the count back.
    EXPECT_EQ(filter->GetReferenceCount(), 2);
    IPin* back = nullptr;
    ASSERT_EQ(side->QueryInterface(IID_IPin, reinterpret_cast<void**>(&back)), S_OK);
    // Going from the reader interface back to IPin must lead to the very same pointer.
    EXPECT_EQ(back, pin);
    back->Release();
    side->Release();
    EXPECT_EQ(filter->GetReferenceCount(), 1);
    EXPECT_EQ(pin->QueryInterface(IID_IAsyncReader, nullptr), E_POINTER);
}

TEST_F(ReaderTest, OffersItsOneTypeAndAcceptsItsMatches) {
    MakeFilter(PatternBytes(100), 1, MEDIASUBTYPE_Avi);
    // The type methods belong to the pin class and not to IPin, hence the cast.
    AsyncReaderPin* output = static_cast<AsyncReaderPin*>(filter->GetPin(0));
    MediaType got;
    EXPECT_EQ(output->GetMediaType(-1, &got), E_INVALIDARG);
    // Past the single type the answer is a success code, so a caller listing types must compare
    // with S_OK and not just test for failure.
    EXPECT_EQ(output->GetMediaType(1, &got), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(output->GetMediaType(0, nullptr), E_POINTER);
    ASSERT_EQ(output->GetMediaType(0, &got), S_OK);
    EXPECT_TRUE(got.majortype == MEDIATYPE_Stream);
    EXPECT_TRUE(got.subtype == MEDIASUBTYPE_Avi);
    struct Case {
        GUID major;
        GUID sub;
        HRESULT expected;
    };
    // Both GUIDs have to match. GUID_NULL in the proposed type is no wildcard here: a stream type
    // with no subtype is refused by a reader that has one.
    const Case cases[] = {{MEDIATYPE_Stream, MEDIASUBTYPE_Avi, S_OK},
                          {MEDIATYPE_Stream, MEDIASUBTYPE_QTMovie, S_FALSE},
                          {MEDIATYPE_Stream, GUID_NULL, S_FALSE},
                          {GUID_NULL, MEDIASUBTYPE_Avi, S_FALSE}};
    for (const Case& c : cases) {
        MediaType type;
        type.majortype = c.major;
        type.subtype = c.sub;
        EXPECT_EQ(output->CheckMediaType(&type), c.expected);
    }
}

TEST_F(ReaderTest, AReaderWithoutSubtypeAcceptsAnySubtypeOfItsMajorType) {
    // Here the reader itself has no subtype, and that does act as a wildcard, though only for the
    // subtype.
    MakeFilter(PatternBytes(100), 1, GUID_NULL);
    AsyncReaderPin* output = static_cast<AsyncReaderPin*>(filter->GetPin(0));
    for (const GUID* sub : {&MEDIASUBTYPE_Avi, &MEDIASUBTYPE_QTMovie, &MEDIASUBTYPE_MPEG1System}) {
        const MediaType type = StreamType(*sub);
        EXPECT_EQ(output->CheckMediaType(&type), S_OK);
    }
    MediaType other;
    // A subtype GUID in the major type's place: the wildcard must not stretch to the major type.
    other.majortype = MEDIASUBTYPE_Avi;
    EXPECT_EQ(output->CheckMediaType(&other), S_FALSE);
}

TEST_F(ReaderTest, AParserThatDoesNotPullIsRefused) {
    MakeFilter(PatternBytes(100));
    // The pin can only be pulled from. A peer that does not ask for IAsyncReader while connecting
    // would never get data, so the connection has to fail and be undone.
    parser.asksForReader = false;
    EXPECT_EQ(pin->Connect(&parser, nullptr), VFW_E_NO_TRANSPORT);
    EXPECT_EQ(parser.connectedFrom, nullptr) << "the parser is disconnected again";
    IPin* peer = nullptr;
    EXPECT_EQ(pin->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    // The same parser asking for the reader connects, with the reader's type.
    ConnectParser();
    EXPECT_TRUE(parser.connectionType.subtype == MEDIASUBTYPE_Avi);
    ASSERT_EQ(pin->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, &parser);
    // ConnectedTo hands out a counted reference, which has to be given back.
    peer->Release();
}

TEST_F(ReaderTest, TheParsersTypesAreTriedFirstAndOnlyAcceptedOnesReachIt) {
    MakeFilter(PatternBytes(100), 1, MEDIASUBTYPE_QTMovie);
    // The type the reader refuses stands first, so the pin must check it on its own side and go on
    // to the second; only that one may show up in received.
    parser.offered = {StreamType(MEDIASUBTYPE_Avi), StreamType(MEDIASUBTYPE_QTMovie)};
    ConnectParser();
    ASSERT_EQ(parser.received.size(), 1u) << "the refused type reached the parser";
    EXPECT_TRUE(parser.received[0] == MEDIASUBTYPE_QTMovie);
    // A fully given type that the reader does not offer is refused outright.
    pin->Disconnect();
    parser.Disconnect();
    MediaType wrong = StreamType(MEDIASUBTYPE_Avi);
    wrong.formattype = FORMAT_None;  // fully specified: tried alone
    EXPECT_EQ(pin->Connect(&parser, &wrong), VFW_E_TYPE_NOT_ACCEPTED);
}

// An allocator whose SetProperties fails or grants an alignment the stream cannot use.
struct StubbornAllocator : IMemAllocator {
    // What SetProperties returns. A failure and a success with an unusable alignment are two
    // separate reasons to turn the allocator down.
    HRESULT answer = E_FAIL;
    LONG grantedAlign = 1;
    // Starts at 1 for the test, which keeps the object on the stack; Release therefore only counts
    // and never deletes.
    LONG count = 1;
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    // Grants the request unchanged except for the alignment, so when the answer is S_OK the
    // alignment alone can be the ground for refusal.
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
        *actual = *request;
        actual->cbAlign = grantedAlign;
        return answer;
    }
    HRESULT GetProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    HRESULT Commit() override { return E_NOTIMPL; }
    HRESULT Decommit() override { return E_NOTIMPL; }
    HRESULT GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override { return E_NOTIMPL; }
    HRESULT ReleaseBuffer(IMediaSample*) override { return E_NOTIMPL; }
};

TEST_F(ReaderTest, RequestAllocatorPrefersTheParsersAndLendsItsOwnOtherwise) {
    MakeFilter(PatternBytes(100), 4);
    ConnectParser();
    // Two buffers of 64 bytes. The zero alignment is replaced by the stream's 4, as the properties
    // read back below confirm.
    ALLOCATOR_PROPERTIES request{2, 64, 0, 0};  // no alignment asked: the stream's is used
    IMemAllocator* actual = reinterpret_cast<IMemAllocator*>(1);
    EXPECT_EQ(reader->RequestAllocator(nullptr, &request, &actual), E_POINTER);
    IMemAllocator* preferred = NewAllocator();
    EXPECT_EQ(reader->RequestAllocator(preferred, nullptr, &actual), E_POINTER);
    EXPECT_EQ(reader->RequestAllocator(preferred, &request, nullptr), E_POINTER);
    ASSERT_EQ(reader->RequestAllocator(preferred, &request, &actual), S_OK);
    EXPECT_EQ(actual, preferred);
    ALLOCATOR_PROPERTIES taken{};
    preferred->GetProperties(&taken);
    EXPECT_EQ(taken.cbAlign, 4);
    // The reader returned a counted reference to the allocator it was given, so actual and
    // preferred are released separately, and the second release must reach 0.
    actual->Release();
    EXPECT_EQ(preferred->Release(), 0u);

    StubbornAllocator stubborn;
    // The first round fails outright. The second claims success but grants an alignment of 2,
    // which the stream's 4 rules out. Both must still end in S_OK, with the reader's own allocator
    // lent in its place.
    for (HRESULT answer : {E_FAIL, S_OK}) {
        stubborn.answer = answer;
        stubborn.grantedAlign = 2;  // not a multiple of 4 when it "succeeds"
        ASSERT_EQ(reader->RequestAllocator(&stubborn, &request, &actual), S_OK);
        EXPECT_NE(actual, static_cast<IMemAllocator*>(&stubborn)) << "the reader's own allocator is lent";
        actual->GetProperties(&taken);
        EXPECT_EQ(taken.cbAlign, 4);
        EXPECT_EQ(taken.cBuffers, 2);
        // The caller holds the only reference to the lent allocator, so this release destroys it
        // and the next round gets a new one.
        EXPECT_EQ(actual->Release(), 0u);
    }
    EXPECT_EQ(stubborn.count, 1) << "no reference kept on a refused allocator";
    // A request the reader's own allocator refuses too gives that refusal.
    ALLOCATOR_PROPERTIES impossible{0, 64, 4, 0};
    EXPECT_EQ(reader->RequestAllocator(&stubborn, &impossible, &actual), E_INVALIDARG);
}

TEST_F(ReaderTest, SampleRangesThatDoNotFitAreRefusedWithNothingReadOrWritten) {
    MakeFilter(PatternBytes(5000));
    ConnectParser();
    // A pool of one sample of 1000 bytes, so each round must release its sample before the next
    // can take one.
    AgreeAllocator(1, 1000);
    struct Case {
        const char* what;
        LONGLONG start;  // in sample-time units
        LONGLONG stop;
        HRESULT expected;
    };
    constexpr LONGLONG U = ReaderUnitsPerByte;
    // The limits are hit closely: 5001 is the first start past a 5000-byte stream, and 1001 is one
    // byte more than the sample holds. The length must be judged in 64 bits, since 1 << 33 cut to
    // 32 bits would be 0 and look harmless. MAX_TIME leaves no room for adding to the stop time
    // without overflow.
    const Case cases[] = {
        {"a negative start", -10 * U, 100 * U, E_INVALIDARG},
        {"a stop before the start", 500 * U, 400 * U, E_INVALIDARG},
        {"a start past the stream", 5001 * U, 5100 * U, E_INVALIDARG},
        {"more bytes than the sample holds", 0, 1001 * U, E_INVALIDARG},
        {"more bytes than 32 bits count", 0, (LONGLONG{1} << 33) * U, E_INVALIDARG},
        {"a stop time at the largest value", 0, MAX_TIME, E_INVALIDARG},
    };
    for (bool synchronous : {false, true}) {
        for (const Case& c : cases) {
            IMediaSample* sample = nullptr;
            ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
            REFERENCE_TIME s = c.start;
            REFERENCE_TIME e = c.stop;
            sample->SetTime(&s, &e);
            BYTE* buffer = nullptr;
            sample->GetPointer(&buffer);
            // The fill and the odd length of 123 are marks: both must be intact after the refusal,
            // as must the two times.
            std::memset(buffer, 0xEE, 1000);
            sample->SetActualDataLength(123);
            // Both ways in have to apply the same checks with the same results.
            const HRESULT result = synchronous ? reader->SyncReadAligned(sample) : reader->Request(sample, 7);
            EXPECT_EQ(result, c.expected) << c.what;
            REFERENCE_TIME s2 = 0;
            REFERENCE_TIME e2 = 0;
            sample->GetTime(&s2, &e2);
            EXPECT_EQ(s2, c.start) << c.what;
            EXPECT_EQ(e2, c.stop) << c.what << ": the refused range was written back";
            EXPECT_EQ(sample->GetActualDataLength(), 123) << c.what;
            EXPECT_EQ(std::memcmp(buffer, std::vector<BYTE>(1000, 0xEE).data(), 1000), 0) << c.what;
            sample->Release();
        }
    }
    IMediaSample* none = nullptr;
    DWORD_PTR user = 0;
    EXPECT_EQ(reader->WaitForNext(0, &none, &user), VFW_E_TIMEOUT) << "a refused request was queued";
    EXPECT_EQ(stream->ReadsStarted(), 0);
    IMediaSample* untimed = nullptr;
    // The pool's one sample carried times in the loop above, so it must be handed out again
    // without them for this refusal to occur.
    ASSERT_EQ(allocator->GetBuffer(&untimed, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(reader->Request(untimed, 0), VFW_E_SAMPLE_TIME_NOT_SET);
    untimed->Release();
    EXPECT_EQ(reader->Request(nullptr, 0), E_POINTER);
    EXPECT_EQ(reader->SyncReadAligned(nullptr), E_POINTER);
    EXPECT_EQ(reader->WaitForNext(0, nullptr, &user), E_POINTER);
    EXPECT_EQ(reader->WaitForNext(0, &none, nullptr), E_POINTER);
}

TEST_F(ReaderTest, ARangePastTheEndIsCutAndItsStopRewritten) {
    const std::vector<BYTE> bytes = PatternBytes(5000);
    MakeFilter(bytes);
    ConnectParser();
    AgreeAllocator(2, 1000);
    struct Case {
        LONGLONG start;
        LONGLONG stop;
        LONG bytes;
        LONGLONG stopAfter;
    };
    // The stream ends at 5000. From 4500 to 5500 leaves 500 bytes and a stop of 5000; starting
    // exactly at 5000 is allowed and gives 0 bytes; the last two rows fit and keep their stop.
    const Case cases[] = {{4500, 5500, 500, 5000}, {5000, 5100, 0, 5000}, {4000, 5000, 1000, 5000}, {10, 20, 10, 20}};
    for (bool synchronous : {false, true}) {
        for (const Case& c : cases) {
            IMediaSample* sample = SampleFor(c.start, c.stop);
            IMediaSample* back = sample;
            if (synchronous) {
                // The range is cut before the read, so the call reports S_OK and the caller has to
                // look at the sample's length or stop time to notice the cut.
                EXPECT_EQ(reader->SyncReadAligned(sample), S_OK);
            } else {
                // An ASSERT, because waiting for a request that was never queued would only add a
                // timeout to the failure.
                ASSERT_EQ(reader->Request(sample, 42), S_OK);
                DWORD_PTR user = 0;
                EXPECT_EQ(reader->WaitForNext(5000, &back, &user), S_OK);
                EXPECT_EQ(user, 42u);
            }
            EXPECT_EQ(back, sample);
            EXPECT_EQ(sample->GetActualDataLength(), c.bytes) << c.start;
            REFERENCE_TIME s = 0;
            REFERENCE_TIME e = 0;
            sample->GetTime(&s, &e);
            EXPECT_EQ(e, c.stopAfter * ReaderUnitsPerByte) << c.start;
            BYTE* buffer = nullptr;
            sample->GetPointer(&buffer);
            EXPECT_EQ(std::memcmp(buffer, bytes.data() + c.start, c.bytes), 0);
            sample->Release();
        }
    }
}

TEST_F(ReaderTest, WithAlignmentTheLastSampleMayRunToTheRoundedEnd) {
    const std::vector<BYTE> bytes = PatternBytes(1001);
    MakeFilter(bytes, 4);
    ConnectParser();
    AgreeAllocator(1, 64);
    // Starts at a multiple of 4 and asks for 32 bytes, more than the stream has left.
    IMediaSample* sample = SampleFor(992, 1024);
    ASSERT_EQ(reader->Request(sample, 0), S_OK);
    IMediaSample* back = nullptr;
    DWORD_PTR user = 0;
    // The range is cut at 1004 (the length rounded up to 4); the read itself stops at 1001,
    // which is the stream's end: a short read that counts as complete.
    EXPECT_EQ(reader->WaitForNext(5000, &back, &user), S_OK);
    // 1001 - 992 = 9 bytes really read, although the cut range spans 12.
    EXPECT_EQ(back->GetActualDataLength(), 9);
    REFERENCE_TIME s = 0;
    REFERENCE_TIME e = 0;
    back->GetTime(&s, &e);
    // The stop time keeps the rounded end, so only the data length tells how much of the sample is
    // valid.
    EXPECT_EQ(e, 1004 * ReaderUnitsPerByte);
    back->Release();
    LONGLONG total = 0;
    LONGLONG available = 0;
    EXPECT_EQ(reader->Length(&total, &available), S_OK);
    // The length is reported as it is, not rounded up to the alignment.
    EXPECT_EQ(total, 1001);
}

// The parser's streaming thread keeps its samples in flight while another thread flushes over
// and over, as a graph stopping and seeking does: every sample comes back to the pool, with its
// bytes when it was read.
TEST_F(ReaderTest, SamplesInFlightSurviveFlushesFromAnotherThread) {
    const std::vector<BYTE> bytes = PatternBytes(1 << 16);
    MakeFilter(bytes);
    ConnectParser();
    // Divides the 65536-byte stream evenly, so no range crosses the end and a sample that was read
    // is always full.
    constexpr LONG Chunk = 512;
    AgreeAllocator(4, Chunk);
    std::atomic<bool> streaming{true};
    std::atomic<int> mismatches{0};
    std::atomic<int> read{0};
    std::thread parserThread([&] {
        LONGLONG position = 0;
        int inFlight = 0;
        // Until enough samples were read (or a time limit, which the check below then reports).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (read < 500 && std::chrono::steady_clock::now() < until) {
            // Four matches the size of the pool. One more would ask for a sample that only this
            // thread's own WaitForNext could free.
            while (inFlight < 4) {
                IMediaSample* sample = SampleFor(position % (1 << 16), position % (1 << 16) + Chunk);
                if (reader->Request(sample, static_cast<DWORD_PTR>(position % (1 << 16))) == S_OK) {
                    ++inFlight;
                    // Moves on only when the request was accepted, so a chunk refused during a
                    // flush is asked for again.
                    position += Chunk;
                } else {
                    sample->Release();  // refused during a flush: still ours
                    break;
                }
            }
            IMediaSample* back = nullptr;
            DWORD_PTR at = 0;
            const HRESULT result = reader->WaitForNext(50, &back, &at);
            // A sample comes back from a flushed request too. It then leaves the in-flight count
            // and is released, but its bytes are checked only when the result is S_OK.
            if (back) {
                --inFlight;
                if (result == S_OK) {
                    BYTE* buffer = nullptr;
                    back->GetPointer(&buffer);
                    if (back->GetActualDataLength() != Chunk || std::memcmp(buffer, bytes.data() + at, Chunk) != 0) {
                        ++mismatches;
                    }
                    ++read;
                }
                back->Release();
            } else if (result == VFW_E_WRONG_STATE) {
                std::this_thread::yield();  // inside a flush: nothing to collect
            }
        }
        // Collect what is still out.
        reader->BeginFlush();
        while (inFlight > 0) {
            IMediaSample* back = nullptr;
            DWORD_PTR at = 0;
            reader->WaitForNext(1000, &back, &at);
            // Ends the draining if nothing comes back; the missing sample then shows in the free
            // count at the end.
            if (!back) {
                break;
            }
            --inFlight;
            back->Release();
        }
        reader->EndFlush();
        // Set last, so the other thread goes on flushing while the remaining samples are
        // collected.
        streaming = false;
    });
    std::thread flusher([&] {
        while (streaming) {
            // Flushes through the pin, as a graph does, while the parser's thread uses the reader
            // interface of the same object.
            pin->BeginFlush();
            std::this_thread::yield();
            pin->EndFlush();
            // The gap leaves the worker time to read; with flushes back to back, the 500 reads
            // could take far longer to reach.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    parserThread.join();
    flusher.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GE(read.load(), 500);
    LONG free = 0;
    IMemAllocatorCallbackTemp* callback = nullptr;
    ASSERT_EQ(allocator->QueryInterface(IID_IMemAllocatorCallbackTemp, reinterpret_cast<void**>(&callback)), S_OK);
    // Both threads have ended, so the pool is at rest: 4 free samples out of 4 mean that none is
    // still queued or held.
    callback->GetFreeCount(&free);
    callback->Release();
    EXPECT_EQ(free, 4) << "a sample was lost in a flush";
}

}  // namespace
