// An allocator whose buffers are equal strides of one block of committed memory, made at the
// first commit after the properties changed and kept (commit after commit reuses them) until the
// properties change again or the allocator goes.
#pragma once

#include "video/allocator/AllocatorBase.h"

class MemoryAllocator : public AllocatorBase {
public:
    MemoryAllocator(const char* name, IUnknown* outer, HRESULT* result);
    ~MemoryAllocator() override;

    // Takes the request (rounding the buffer and prefix up to the alignment) and writes what was
    // taken into *actual. Refused: a null pointer (E_POINTER); an alignment of 0 or one that does
    // not divide the allocation granularity (VFW_E_BADALIGN); a committed allocator
    // (VFW_E_ALREADY_COMMITTED) or one with samples out (VFW_E_BUFFERS_OUTSTANDING); a count or
    // size below 1, a negative prefix, or a buffer or a pool larger than 0x7FFFFFFF bytes
    // (E_INVALIDARG). A refused request changes nothing.
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;

protected:
    void Free() override {}
    HRESULT Alloc() override;

private:
    // Deletes the samples (all on the free list) and releases the block.
    void ReallyFree();

    BYTE* block = nullptr;  // VirtualAlloc'ed: every sample's buffer lies in it
};
