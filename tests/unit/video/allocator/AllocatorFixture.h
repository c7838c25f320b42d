// A MemoryAllocator held through its IMemAllocatorCallbackTemp, with the properties and commit
// steps the allocator and sample tests share, and the live-object count checked at the end.
#pragma once

#include <gtest/gtest.h>

#include "video/allocator/MemoryAllocator.h"

class AllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveAtStart = g_LiveComObjectCount.load();
        HRESULT result = S_OK;
        object = new MemoryAllocator(nullptr, nullptr, &result);
        ASSERT_EQ(result, S_OK);
        ASSERT_EQ(
            object->NonDelegatingQueryInterface(IID_IMemAllocatorCallbackTemp, reinterpret_cast<void**>(&allocator)),
            S_OK);
    }
    void TearDown() override {
        if (allocator) {
            allocator->Decommit();
            EXPECT_EQ(allocator->Release(), 0u);
        }
        EXPECT_EQ(g_LiveComObjectCount.load(), liveAtStart);
    }

    // Sets the properties and commits; the actual properties are returned.
    ALLOCATOR_PROPERTIES Prepare(LONG count, LONG size, LONG align = 1, LONG prefix = 0) {
        ALLOCATOR_PROPERTIES request{count, size, align, prefix};
        ALLOCATOR_PROPERTIES actual{};
        EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
        EXPECT_EQ(allocator->Commit(), S_OK);
        return actual;
    }

    IMediaSample* Take(DWORD flags = AM_GBF_NOWAIT) {
        IMediaSample* sample = nullptr;
        EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, flags), S_OK);
        return sample;
    }

    LONG FreeCount() {
        LONG free = -1;
        EXPECT_EQ(allocator->GetFreeCount(&free), S_OK);
        return free;
    }

    LONG liveAtStart = 0;
    MemoryAllocator* object = nullptr;
    IMemAllocatorCallbackTemp* allocator = nullptr;
};
