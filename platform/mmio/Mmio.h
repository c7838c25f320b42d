// The multimedia buffered-file functions (mmio) as the WAVE reader and writer use them, declared for
// Linux: files on disk and memory images ("MEM "), RIFF chunk descend / ascend / create, buffered
// read, write and seek, and direct access to the I/O buffer (mmioGetInfo, mmioSetInfo, mmioAdvance).
// Linux programs carry no module resources, so a name is always a file name.
#pragma once

#include <cstdio>  // SEEK_SET, SEEK_CUR, SEEK_END for mmioSeek

#include "platform/win32/Win32Types.h"

using FOURCC = DWORD;
using MMRESULT = UINT;
using HPSTR = char*;

struct HMMIO__;
using HMMIO = HMMIO__*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_DOS = mmioFOURCC('D', 'O', 'S', ' ');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_BASE = 256;
constexpr MMRESULT MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
constexpr MMRESULT MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
constexpr MMRESULT MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
constexpr MMRESULT MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
constexpr MMRESULT MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
constexpr MMRESULT MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;
constexpr MMRESULT MMIOERR_UNBUFFERED = MMIOERR_BASE + 10;

// mmioOpen flags.
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_CREATE = 0x00001000;
constexpr DWORD MMIO_EXIST = 0x00004000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr DWORD MMIO_RWMODE = 0x00000003;
// Buffer state flag: the I/O buffer holds bytes not yet written.
constexpr DWORD MMIO_DIRTY = 0x10000000;

// mmioDescend / mmioCreateChunk flags.
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
constexpr UINT MMIO_CREATERIFF = 0x0020;
constexpr UINT MMIO_CREATELIST = 0x0040;

// Default I/O buffer size for MMIO_ALLOCBUF.
constexpr LONG MMIO_DEFAULTBUFFER = 8192;

using LPMMIOPROC = LRESULT (*)(LPSTR, UINT, LPARAM, LPARAM);

struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    LPMMIOPROC pIOProc;
    UINT wErrorRet;
    HANDLE htask;
    LONG cchBuffer;     // size of the I/O buffer
    HPSTR pchBuffer;    // start of the I/O buffer
    HPSTR pchNext;      // next byte to read or write
    HPSTR pchEndRead;   // one past the last byte that can be read
    HPSTR pchEndWrite;  // one past the last byte that can be written
    LONG lBufOffset;    // file offset of the buffer's first byte
    LONG lDiskOffset;   // file offset of the next byte the file procedure reads or writes
    DWORD adwInfo[3];
    DWORD dwReserved1;
    DWORD dwReserved2;
    HMMIO hmmio;
};
using LPMMIOINFO = MMIOINFO*;
using LPCMMIOINFO = const MMIOINFO*;

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;      // form or list type of "RIFF" and "LIST" chunks
    DWORD dwDataOffset;  // file offset of the chunk's data
    DWORD dwFlags;       // MMIO_DIRTY after mmioCreateChunk: mmioAscend writes the size
};
using LPMMCKINFO = MMCKINFO*;
using LPCMMCKINFO = const MMCKINFO*;

// Opens a file by name, or with name null and info->fccIOProc FOURCC_MEM a memory file over
// info->pchBuffer of info->cchBuffer bytes (read in place; with no buffer given, a growable memory
// file of its own). Null on failure, with the reason in info->wErrorRet when info is given.
HMMIO mmioOpen(LPSTR name, LPMMIOINFO info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
LONG mmioWrite(HMMIO file, const char* buffer, LONG count);
// Returns the new position, or -1 (the position then stays as it was).
LONG mmioSeek(HMMIO file, LONG offset, int origin);
MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags);
MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT flags);
// Moves the I/O buffer on to the position info->pchNext (after writing it out with MMIO_WRITE when
// info says it is dirty) and fills it for reading; info receives the new buffer state.
MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags);
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
MMRESULT mmioCreateChunk(HMMIO file, LPMMCKINFO chunk, UINT flags);
