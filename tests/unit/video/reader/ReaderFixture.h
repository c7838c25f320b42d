// An ArchiveReadFilter over a stream of the test's, with the fake parser pin of the filter tests
// connected to its output pin through the real connection protocol, an allocator agreed with
// RequestAllocator, and the live-object count checked at the end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/video/filters/FakeParserPin.h"
#include "tests/unit/video/reader/TestStreams.h"
#include "video/allocator/MemoryAllocator.h"
#include "video/reader/ArchiveReadFilter.h"

// A MemoryAllocator through its IMemAllocator, with one reference.
inline IMemAllocator* NewAllocator() {
    HRESULT result = S_OK;
    MemoryAllocator* object = new MemoryAllocator(nullptr, nullptr, &result);
    IMemAllocator* allocator = nullptr;
    object->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
    return allocator;
}

inline MediaType StreamType(const GUID& subtype) {
    MediaType type;
    type.majortype = MEDIATYPE_Stream;
    type.subtype = subtype;
    return type;
}

class ReaderTest : public ::testing::Test {
protected:
    // A filter over `bytes` (alignment as given) offering MEDIATYPE_Stream / `subtype`.
    void MakeFilter(const std::vector<BYTE>& bytes, DWORD alignment = 1, const GUID& subtype = MEDIASUBTYPE_Avi) {
        stream = std::make_unique<GatedStream>(bytes, alignment);
        const MediaType type = StreamType(subtype);
        HRESULT result = S_OK;
        filter = new ArchiveReadFilter(stream.get(), &type, &result);
        ASSERT_EQ(result, S_OK);
        ASSERT_EQ(filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&baseFilter)), S_OK);
        pin = static_cast<IPin*>(static_cast<AsyncReaderPin*>(filter->GetPin(0)));
    }

    // Connects the fake parser (asking for IAsyncReader) and takes the reader side it was given.
    void ConnectParser() {
        parser.asksForReader = true;
        ASSERT_EQ(pin->Connect(&parser, nullptr), S_OK);
        ASSERT_NE(parser.reader, nullptr);
        reader = parser.reader;
    }

    // Agrees on `count` buffers of `size` bytes with the parser's own allocator preferred, and
    // commits the one handed out.
    void AgreeAllocator(LONG count, LONG size) {
        IMemAllocator* preferred = NewAllocator();
        ALLOCATOR_PROPERTIES request{count, size, 1, 0};
        ASSERT_EQ(reader->RequestAllocator(preferred, &request, &allocator), S_OK);
        preferred->Release();
        ASSERT_EQ(allocator->Commit(), S_OK);
    }

    IMediaSample* SampleFor(LONGLONG start, LONGLONG stop) {
        IMediaSample* sample = nullptr;
        EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        REFERENCE_TIME s = start * ReaderUnitsPerByte;
        REFERENCE_TIME e = stop * ReaderUnitsPerByte;
        sample->SetTime(&s, &e);
        return sample;
    }

    void SetUp() override { liveAtStart = g_LiveComObjectCount.load(); }
    void TearDown() override {
        if (allocator) {
            allocator->Decommit();
            allocator->Release();
        }
        if (parser.connectedFrom) {
            pin->Disconnect();
            parser.Disconnect();
        }
        if (baseFilter) {
            EXPECT_EQ(baseFilter->Release(), 0u);
        }
        EXPECT_EQ(parser.count, 0) << "references on the parser's pin were left behind";
        EXPECT_EQ(g_LiveComObjectCount.load(), liveAtStart);
    }

    LONG liveAtStart = 0;
    std::unique_ptr<GatedStream> stream;
    ArchiveReadFilter* filter = nullptr;
    IBaseFilter* baseFilter = nullptr;
    IPin* pin = nullptr;
    FakeParserPin parser;
    IAsyncReader* reader = nullptr;  // the parser's reference
    IMemAllocator* allocator = nullptr;
};
