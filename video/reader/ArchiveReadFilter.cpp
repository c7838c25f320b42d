/*
 * Passes the stream to the base reader and copies the media type, overwriting the result only on
 * failure.
 */
#include "video/reader/ArchiveReadFilter.h"

ArchiveReadFilter::ArchiveReadFilter(MemoryByteStream* stream, const AM_MEDIA_TYPE* mediaType, HRESULT* result)
    : AsyncReaderFilter(nullptr, nullptr, stream, result) {
    if (mediaType) {
        const HRESULT copied = readerType.Set(*mediaType);
        if (FAILED(copied) && result) {
            *result = copied;
        }
    }
}
