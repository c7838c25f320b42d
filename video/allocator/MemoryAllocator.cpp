/*
 * Cuts one VirtualAlloc block into equal strides and wraps each in a MediaSample on the base
 * class's free list. SetProperties only records sizes and sets changed; the next Commit reaches
 * Alloc, which then throws away the old pool and builds the new one. Free does nothing, so a
 * finished decommit leaves the samples on the list for the next commit. ReallyFree is what deletes
 * them, and it may run only when no sample is out.
 */
#include "video/allocator/MemoryAllocator.h"

#include <cstdint>
#include <new>

namespace {

// Rounds up to a multiple of `alignment` (above 0), in 64 bits.
std::int64_t RoundUp(std::int64_t value, std::int64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Keeps the sizes and the pool total within a LONG.
constexpr std::int64_t LargestPool = 0x7FFFFFFF;

}  // namespace

MemoryAllocator::MemoryAllocator(const char* name, IUnknown* outer, HRESULT* result)
    : AllocatorBase(name, outer, result, true, true) {}

MemoryAllocator::~MemoryAllocator() {
    Decommit();
    // Must happen here: the base destructor deletes the lock that this takes.
    ReallyFree();
}

HRESULT MemoryAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (!actual) {
        return E_POINTER;
    }
    *actual = ALLOCATOR_PROPERTIES{};
    if (!request) {
        return E_POINTER;
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    if (request->cbAlign <= 0 || ((request->cbAlign - 1) & static_cast<LONG>(info.dwAllocationGranularity)) != 0) {
        return VFW_E_BADALIGN;
    }
    if (request->cBuffers < 1 || request->cbBuffer < 1 || request->cbPrefix < 0) {
        return E_INVALIDARG;
    }
    // For 1000 bytes, a prefix of 4 and an alignment of 16, 1004 rounds up to 1008, and the buffer
    // size reported below is 1008 - 4 = 1004.
    const std::int64_t size = RoundUp(std::int64_t{request->cbBuffer} + request->cbPrefix, request->cbAlign);
    // The single size is tested first, so both factors of the product are below 2^31 and it cannot
    // overflow 64 bits.
    if (size > LargestPool || size * request->cBuffers > LargestPool) {
        return E_INVALIDARG;
    }
    EnterCriticalSection(&allocatorLock);
    if (committed) {
        LeaveCriticalSection(&allocatorLock);
        return VFW_E_ALREADY_COMMITTED;
    }
    // Reached while a decommit is pending: samples still out point into the old block, so the
    // sizes must not change under them.
    if (freeCount < allocatedCount) {
        LeaveCriticalSection(&allocatorLock);
        return VFW_E_BUFFERS_OUTSTANDING;
    }
    bufferSize = static_cast<LONG>(size - request->cbPrefix);
    bufferCount = request->cBuffers;
    alignment = request->cbAlign;
    prefix = request->cbPrefix;
    actual->cBuffers = bufferCount;
    actual->cbBuffer = bufferSize;
    actual->cbAlign = alignment;
    actual->cbPrefix = prefix;
    changed = TRUE;
    LeaveCriticalSection(&allocatorLock);
    return S_OK;
}

HRESULT MemoryAllocator::Alloc() {
    // Commit already holds this lock; a critical section may be entered again by the same thread,
    // as long as each entry is left.
    EnterCriticalSection(&allocatorLock);
    HRESULT result = S_OK;
    if (bufferCount < 1 || bufferSize < 1 || alignment < 1) {
        result = VFW_E_SIZENOTSET;
    } else if (changed) {
        // Every old sample is on the free list here, because SetProperties refuses while any is
        // out and Commit revives a pending pool without calling Alloc.
        if (block) {
            ReallyFree();
        }
        std::int64_t stride = std::int64_t{bufferSize} + prefix;
        if (alignment > 1) {
            stride = RoundUp(stride, alignment);
        }
        const SIZE_T total = static_cast<SIZE_T>(stride) * static_cast<SIZE_T>(bufferCount);
        block = static_cast<BYTE*>(VirtualAlloc(nullptr, total, MEM_COMMIT, PAGE_READWRITE));
        if (!block) {
            result = E_OUTOFMEMORY;
        } else {
            // The samples are owned through the free list (an intrusive list: raw pointers).
            for (BYTE* at = block; allocatedCount < bufferCount; at += stride) {
                MediaSample* sample = new (std::nothrow) MediaSample(this, at + prefix, bufferSize);
                if (!sample) {
                    // The samples made so far stay on the list and changed stays TRUE, so the next
                    // Commit frees this partial pool and starts over.
                    result = E_OUTOFMEMORY;
                    break;
                }
                PushFree(sample);
                ++allocatedCount;
            }
            if (SUCCEEDED(result)) {
                changed = FALSE;
            }
        }
    }
    LeaveCriticalSection(&allocatorLock);
    return result;
}

void MemoryAllocator::ReallyFree() {
    EnterCriticalSection(&allocatorLock);
    // Deletes only what is on the free list; a sample still out would be left pointing into
    // released memory.
    while (MediaSample* sample = PopFree()) {
        delete sample;
    }
    allocatedCount = 0;
    if (block) {
        // MEM_RELEASE requires a size of 0 and gives back the whole block.
        VirtualFree(block, 0, MEM_RELEASE);
        block = nullptr;
    }
    LeaveCriticalSection(&allocatorLock);
}
