/*
 * Parses and builds RIFF WAVE data through an mmio handle, or serves PCM bytes that the caller
 * holds by moving a cursor over them. Opening a reader checks the header, allocates the format
 * record and stops at the first sound byte; Read then counts chunk.cksize down to 0. Opening a
 * writer lays down the header and an open "data" chunk, Write fills the buffer described by
 * mmioInfoOut, and Close goes back to patch the sizes, so a written file is complete only once
 * Close succeeds. The members mode, chunk and riffChunk carry the state between these calls.
 */
#include "engine/sound/WaveFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr FOURCC kFact = mmioFOURCC('f', 'a', 'c', 't');

// The 16 bytes of the PCM format record (the fields before cbSize).
constexpr LONG kPcmRecordBytes = 16;

}  // namespace

WaveFile::WaveFile()
    : format(nullptr),
      mmio(nullptr),
      chunk{},
      riffChunk{},
      size(0),
      mmioInfoOut{},
      mode(0),
      fromMemory(FALSE),
      memoryData(nullptr),
      memoryCursor(nullptr),
      memorySize(0),
      resourceCopy(nullptr),
      formatOwned(false),
      imageBytes(0) {}

// Close does not touch the format record, so it is freed separately. If nothing was ever opened,
// mode is 0 and mmio is null, and the error that Close returns is ignored.
WaveFile::~WaveFile() {
    Close();
    FreeFormat();
}

// Clears the pointer in both cases but frees only a record that ReadHeader allocated; one handed
// in through OpenPcmMemory stays with its caller.
void WaveFile::FreeFormat() {
    if (formatOwned) std::free(format);
    format = nullptr;
    formatOwned = false;
}

bool WaveFile::ChunkFits(const MMCKINFO& ck) const {
    // The sum is taken in 64 bits because two DWORDs can wrap: offset 20 plus size 0xFFFFFFF0
    // would come out as 4 in 32 bits and pass.
    return static_cast<std::uint64_t>(ck.dwDataOffset) + ck.cksize <= imageBytes;
}

HRESULT WaveFile::Open(const char* name, WAVEFORMATEX* waveFormat, DWORD openMode) {
    // Has to come before mode changes: Close picks its reader or writer path by the old mode, and
    // a writer closed as a reader would never get its sizes patched.
    if (mmio) Close();
    mode = openMode;
    if (openMode == WAVEFILE_READ) {
        if (!name) return E_INVALIDARG;
        FreeFormat();
        // A name that is no file would next be looked up as a "WAVE" or "WAV" module resource;
        // Linux programs carry none, so the open fails here.
        mmio = mmioOpen(const_cast<LPSTR>(name), nullptr, MMIO_ALLOCBUF | MMIO_READ);
        if (!mmio) return E_FAIL;
        // The end position gives the file length that ChunkFits measures against. A failed seek
        // counts as length 0, which makes ReadHeader refuse the first chunk.
        LONG end = mmioSeek(mmio, 0, SEEK_END);
        imageBytes = end < 0 ? 0 : static_cast<DWORD>(end);
        mmioSeek(mmio, 0, SEEK_SET);
        return StartReading();
    }
    if (!name || !waveFormat) return E_INVALIDARG;
    mmio = mmioOpen(const_cast<LPSTR>(name), nullptr, MMIO_ALLOCBUF | MMIO_READWRITE | MMIO_CREATE);
    if (!mmio) return E_FAIL;
    // Closes the handle directly instead of through Close, since there is no "data" chunk and no
    // buffer state to finish yet.
    if (FAILED(WriteHeader(waveFormat))) {
        mmioClose(mmio, 0);
        mmio = nullptr;
        return E_FAIL;
    }
    return Rewind();
}

HRESULT WaveFile::OpenWaveImage(const void* data, DWORD imageSize, DWORD openMode) {
    if (openMode != WAVEFILE_READ) return E_NOTIMPL;
    if (!data) return E_INVALIDARG;
    // cchBuffer is a signed LONG, so a larger size would turn negative. These checks come before
    // Close, so a refused call leaves whatever is open as it was.
    if (imageSize > 0x7FFFFFFFu) return E_INVALIDARG;
    if (mmio) Close();
    mode = openMode;
    FreeFormat();
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.cchBuffer = static_cast<LONG>(imageSize);
    info.pchBuffer = static_cast<HPSTR>(const_cast<void*>(data));
    mmio = mmioOpen(nullptr, &info, MMIO_ALLOCBUF | MMIO_READ);
    if (!mmio) return E_FAIL;
    imageBytes = imageSize;
    return StartReading();
}

HRESULT WaveFile::OpenPcmMemory(BYTE* data, DWORD dataSize, WAVEFORMATEX* waveFormat, DWORD openMode) {
    FreeFormat();
    format = waveFormat;
    formatOwned = false;
    memoryData = memoryCursor = data;
    memorySize = dataSize;
    fromMemory = TRUE;
    mode = openMode;
    return openMode == WAVEFILE_READ ? S_OK : E_NOTIMPL;
}

HRESULT WaveFile::StartReading() {
    if (FAILED(ReadHeader())) {
        mmioClose(mmio, 0);
        mmio = nullptr;
        return E_FAIL;
    }
    if (FAILED(Rewind())) return E_FAIL;
    // Saved here because Read lowers chunk.cksize as it goes; size keeps the full length.
    size = chunk.cksize;
    return S_OK;
}

HRESULT WaveFile::ReadHeader() {
    FreeFormat();
    riffChunk = MMCKINFO{};
    if (mmioDescend(mmio, &riffChunk, nullptr, 0) != MMSYSERR_NOERROR) return E_FAIL;
    if (riffChunk.ckid != FOURCC_RIFF || riffChunk.fccType != kWave) return E_FAIL;
    // Sizes that claim bytes beyond the image are refused: nothing outside it is ever read.
    if (!ChunkFits(riffChunk)) return E_FAIL;

    // With MMIO_FINDCHUNK the search skips other chunks inside the RIFF chunk until it meets "fmt
    // ".
    chunk = MMCKINFO{};
    chunk.ckid = kFmt;
    if (mmioDescend(mmio, &chunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return E_FAIL;
    if (chunk.cksize < static_cast<DWORD>(kPcmRecordBytes) || !ChunkFits(chunk)) return E_FAIL;
    BYTE record[kPcmRecordBytes];
    if (mmioRead(mmio, reinterpret_cast<HPSTR>(record), kPcmRecordBytes) != kPcmRecordBytes) return E_FAIL;

    // The tag is stored low byte first: bytes 0x02 0x00 give 2. It decides whether a cbSize field
    // follows the 16 bytes.
    WORD tag = static_cast<WORD>(record[0] | (record[1] << 8));
    WAVEFORMATEX* result = nullptr;
    if (tag == WAVE_FORMAT_PCM) {
        result = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(WAVEFORMATEX)));
        if (!result) return E_FAIL;
        std::memcpy(result, record, kPcmRecordBytes);
        result->cbSize = 0;
    } else {
        BYTE extraBytes[2];
        if (mmioRead(mmio, reinterpret_cast<HPSTR>(extraBytes), 2) != 2) return E_FAIL;
        WORD extra = static_cast<WORD>(extraBytes[0] | (extraBytes[1] << 8));
        // The extra bytes belong to the "fmt " chunk; a count that runs past it is damage.
        if (sizeof(WAVEFORMATEX) + extra > chunk.cksize) return E_FAIL;
        // One block holds the record and its extra bytes directly behind it, so a single free
        // releases both.
        result = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(WAVEFORMATEX) + extra));
        if (!result) return E_FAIL;
        std::memcpy(result, record, kPcmRecordBytes);
        result->cbSize = extra;
        if (extra > 0 &&
            mmioRead(mmio, reinterpret_cast<HPSTR>(result) + sizeof(WAVEFORMATEX), extra) != static_cast<LONG>(extra)) {
            std::free(result);
            return E_FAIL;
        }
    }
    // Moves to the end of the "fmt " chunk, past bytes that were not read, such as a cbSize field
    // after a PCM record.
    if (mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) {
        std::free(result);
        return E_FAIL;
    }
    // The member is set only after every step has succeeded; on the failure paths it stays null
    // and the local block is freed.
    format = result;
    formatOwned = true;
    return S_OK;
}

HRESULT WaveFile::Rewind() {
    if (fromMemory) {
        memoryCursor = memoryData;
        return S_OK;
    }
    if (!mmio) return CO_E_NOTINITIALIZED;
    if (mode == WAVEFILE_READ) {
        // dwDataOffset of a RIFF chunk points at its form type, so 4 more bytes lead to the first
        // inner chunk: 8 + 4 = 12 when the RIFF chunk starts the file. Descending again also
        // restores the chunk.cksize that Read used up.
        if (mmioSeek(mmio, static_cast<LONG>(riffChunk.dwDataOffset + 4), SEEK_SET) == -1) return E_FAIL;
        chunk = MMCKINFO{};
        chunk.ckid = kData;
        if (mmioDescend(mmio, &chunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return E_FAIL;
        if (!ChunkFits(chunk)) return E_FAIL;
        return S_OK;
    }
    // Open already gets here once for a writer; another call would create a further "data" chunk.
    // The size of 0 is a placeholder that the ascend in Close corrects.
    chunk = MMCKINFO{};
    chunk.ckid = kData;
    chunk.cksize = 0;
    if (mmioCreateChunk(mmio, &chunk, 0) != MMSYSERR_NOERROR) return E_FAIL;
    if (mmioGetInfo(mmio, &mmioInfoOut, 0) != MMSYSERR_NOERROR) return E_FAIL;
    return S_OK;
}

HRESULT WaveFile::Read(BYTE* buffer, DWORD n, DWORD* read) {
    if (fromMemory) {
        if (!memoryCursor) return CO_E_NOTINITIALIZED;
        if (!read || (!buffer && n > 0)) return E_INVALIDARG;
        *read = 0;
        // With 1000 bytes and the cursor at 900, a request for 256 yields 100, and the next one
        // yields 0, still with S_OK.
        DWORD left = static_cast<DWORD>(memoryData + memorySize - memoryCursor);
        n = std::min(n, left);
        if (n > 0) std::memcpy(buffer, memoryCursor, n);
        memoryCursor += n;
        *read = n;
        return S_OK;
    }
    if (!mmio) return CO_E_NOTINITIALIZED;
    if (!buffer || !read) return E_INVALIDARG;
    *read = 0;
    MMIOINFO info{};
    if (mmioGetInfo(mmio, &info, 0) != MMSYSERR_NOERROR) return E_FAIL;
    // chunk.cksize holds the bytes still unread, so the end of the sound shows as a short or zero
    // count and not as an error.
    n = std::min(n, chunk.cksize);
    chunk.cksize -= n;
    DWORD copied = 0;
    while (copied < n) {
        if (info.pchNext == info.pchEndRead) {
            if (mmioAdvance(mmio, &info, MMIO_READ) != MMSYSERR_NOERROR) return E_FAIL;
            // An advance that brings no bytes means the file ended early; without this test the
            // loop would copy spans of 0 for ever.
            if (info.pchNext == info.pchEndRead) return E_FAIL;
        }
        // Copy what the I/O buffer holds in one go (the same bytes a byte-wise copy would take).
        DWORD span = std::min<DWORD>(n - copied, static_cast<DWORD>(info.pchEndRead - info.pchNext));
        std::memcpy(buffer + copied, info.pchNext, span);
        info.pchNext += span;
        copied += span;
    }
    // Hands the moved pchNext back to mmio; otherwise the next Read would start at the same bytes
    // again.
    if (mmioSetInfo(mmio, &info, 0) != MMSYSERR_NOERROR) return E_FAIL;
    *read = n;
    return S_OK;
}

HRESULT WaveFile::Write(DWORD n, const BYTE* data, DWORD* written) {
    if (fromMemory) return E_NOTIMPL;
    if (!mmio) return CO_E_NOTINITIALIZED;
    if (!data || !written) return E_INVALIDARG;
    *written = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (mmioInfoOut.pchNext == mmioInfoOut.pchEndWrite) {
            // The dirty mark makes mmioAdvance write the full buffer out before it is reused;
            // without it the bytes would be dropped.
            mmioInfoOut.dwFlags |= MMIO_DIRTY;
            if (mmioAdvance(mmio, &mmioInfoOut, MMIO_WRITE) != MMSYSERR_NOERROR) return E_FAIL;
        }
        *mmioInfoOut.pchNext++ = static_cast<char>(data[i]);
        // Counted byte by byte, so after a failed advance the caller sees how many bytes were
        // taken.
        ++*written;
    }
    return S_OK;
}

HRESULT WaveFile::WriteHeader(const WAVEFORMATEX* waveFormat) {
    riffChunk = MMCKINFO{};
    riffChunk.fccType = kWave;
    // The RIFF chunk is left open here so that the "data" chunk from Rewind lands inside it; Close
    // ascends from it.
    if (mmioCreateChunk(mmio, &riffChunk, MMIO_CREATERIFF) != MMSYSERR_NOERROR) return E_FAIL;

    chunk = MMCKINFO{};
    chunk.ckid = kFmt;
    chunk.cksize = kPcmRecordBytes;
    if (mmioCreateChunk(mmio, &chunk, 0) != MMSYSERR_NOERROR) return E_FAIL;
    // A PCM record is written without cbSize, other formats with it and their extra bytes. If that
    // exceeds the 16 declared above, the ascend below corrects the chunk size.
    LONG bytes = waveFormat->wFormatTag == WAVE_FORMAT_PCM
                     ? kPcmRecordBytes
                     : static_cast<LONG>(sizeof(WAVEFORMATEX) + waveFormat->cbSize);
    if (mmioWrite(mmio, reinterpret_cast<const char*>(waveFormat), bytes) != bytes) return E_FAIL;
    if (mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) return E_FAIL;

    chunk = MMCKINFO{};
    chunk.ckid = kFact;
    chunk.cksize = 4;
    if (mmioCreateChunk(mmio, &chunk, 0) != MMSYSERR_NOERROR) return E_FAIL;
    const BYTE unknownLength[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (mmioWrite(mmio, reinterpret_cast<const char*>(unknownLength), 4) != 4) return E_FAIL;
    if (mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) return E_FAIL;
    return S_OK;
}

HRESULT WaveFile::Close() {
    // A reader has nothing to flush, so closing it twice still gives S_OK, while a second Close on
    // a writer gives CO_E_NOTINITIALIZED.
    if (mode == WAVEFILE_READ) {
        if (mmio) mmioClose(mmio, 0);
        mmio = nullptr;
        std::free(resourceCopy);
        resourceCopy = nullptr;
        return S_OK;
    }
    if (!mmio) return CO_E_NOTINITIALIZED;
    HRESULT result = S_OK;
    // Write put the last bytes straight into the buffer, so mmio must be told about them before
    // the chunks are closed.
    mmioInfoOut.dwFlags |= MMIO_DIRTY;
    if (mmioSetInfo(mmio, &mmioInfoOut, 0) != MMSYSERR_NOERROR) result = E_FAIL;
    // Inner chunk first, then the outer one: each ascend writes the real size into its chunk
    // header, and the RIFF size includes the "data" chunk.
    if (SUCCEEDED(result) && mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) result = E_FAIL;
    if (SUCCEEDED(result) && mmioAscend(mmio, &riffChunk, 0) != MMSYSERR_NOERROR) result = E_FAIL;
    if (SUCCEEDED(result) && mmioSeek(mmio, 0, SEEK_SET) != 0) result = E_FAIL;
    if (SUCCEEDED(result) && mmioDescend(mmio, &riffChunk, nullptr, 0) != MMSYSERR_NOERROR) result = E_FAIL;
    if (SUCCEEDED(result)) {
        chunk = MMCKINFO{};
        chunk.ckid = kFact;
        if (mmioDescend(mmio, &chunk, &riffChunk, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
            const BYTE zero[4] = {0, 0, 0, 0};
            if (mmioWrite(mmio, reinterpret_cast<const char*>(zero), 4) != 4) result = E_FAIL;
            if (SUCCEEDED(result) && mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) result = E_FAIL;
        }
    }
    if (SUCCEEDED(result) && mmioAscend(mmio, &riffChunk, 0) != MMSYSERR_NOERROR) result = E_FAIL;
    // Runs even after an earlier failure, so the handle is released whatever the result.
    if (mmioClose(mmio, 0) != MMSYSERR_NOERROR) result = E_FAIL;
    mmio = nullptr;
    return result;
}
