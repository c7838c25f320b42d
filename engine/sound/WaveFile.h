// RIFF WAVE sound files read and written through the mmio buffered-file functions: a file on disk,
// a whole WAVE image in memory (how sound effects come from the archive), or raw PCM in memory with
// a format given by the caller. Results are HRESULTs: S_OK, E_FAIL, E_INVALIDARG, E_NOTIMPL and
// CO_E_NOTINITIALIZED (nothing open).
#pragma once

#include "platform/dsound/DirectSound8.h"
#include "platform/mmio/Mmio.h"

// WaveFile::mode values.
constexpr DWORD WAVEFILE_READ = 1;
constexpr DWORD WAVEFILE_WRITE = 2;

class WaveFile {
public:
    WaveFile();
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Reads (mode 1) the file `name`, or writes (any other mode) a new file in `format`.
    HRESULT Open(const char* name, WAVEFORMATEX* format, DWORD mode);
    // Reads a whole WAVE image in memory; the bytes are not copied and must outlive the reader.
    HRESULT OpenWaveImage(const void* data, DWORD size, DWORD mode);
    // Serves raw PCM in memory; format stays the caller's.
    HRESULT OpenPcmMemory(BYTE* data, DWORD size, WAVEFORMATEX* format, DWORD mode);

    // Reader: back to the start of the sound data. Writer: starts the "data" chunk.
    HRESULT Rewind();
    HRESULT Read(BYTE* buffer, DWORD n, DWORD* read);
    HRESULT Write(DWORD n, const BYTE* data, DWORD* written);
    HRESULT Close();
    DWORD GetSize() const { return size; }

    WAVEFORMATEX* format;  // owned unless handed in by OpenPcmMemory
    HMMIO mmio;            // the open buffered file, or null
    MMCKINFO chunk;        // the current chunk ("fmt ", "data" or "fact")
    MMCKINFO riffChunk;    // the outer "RIFF" chunk
    DWORD size;            // bytes of the "data" chunk, set when a reader opens
    MMIOINFO mmioInfoOut;  // the buffer state while writing
    DWORD mode;            // 1 read, anything else write
    BOOL fromMemory;       // raw PCM from memory
    BYTE* memoryData;
    BYTE* memoryCursor;
    DWORD memorySize;
    BYTE* resourceCopy;  // copy of a module resource read from (never set on Linux)

private:
    // Reads the header of the image just opened and rewinds to its data; a bad header closes it.
    HRESULT StartReading();
    HRESULT ReadHeader();
    HRESULT WriteHeader(const WAVEFORMATEX* format);
    void FreeFormat();
    // Whether the chunk's declared data lies inside the open image (sizes that run past the
    // bytes are refused rather than trusted).
    bool ChunkFits(const MMCKINFO& chunk) const;

    bool formatOwned;
    DWORD imageBytes;  // bytes of the file or image being read
};
