// The source filter the video player adds to its graph: an asynchronous reader over a memory
// byte stream (an archive entry's mapped bytes), offering the one media type the player chose.
#pragma once

#include "video/reader/AsyncReader.h"
#include "video/reader/MemoryByteStream.h"

class ArchiveReadFilter : public AsyncReaderFilter {
public:
    // The stream is not owned and must outlive the filter; the type is copied (a copy that
    // fails stores its failure in *result).
    ArchiveReadFilter(MemoryByteStream* stream, const AM_MEDIA_TYPE* mediaType, HRESULT* result);

    // Never written to a registry: both answer S_OK and do nothing.
    HRESULT Register() override { return S_OK; }
    HRESULT Unregister() override { return S_OK; }
};
