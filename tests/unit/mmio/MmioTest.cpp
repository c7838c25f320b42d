/*
 * Checks the multimedia file calls on RIFF images in memory and on a real file. Reading tests open
 * a byte vector through OpenMemory, then descend, seek, read or work directly on the I/O buffer.
 * The writing test creates nested chunks, fills the buffer by hand, and ascends from the inner
 * chunk to the outer so that sizes and padding are completed. It then reopens the file from disk
 * and compares. Direct buffer access follows a fixed order: get the info, move pchNext, advance at
 * the buffer's end, set the info back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mmio/Mmio.h"
#include "tests/unit/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Passes a pointer to the vector's own storage, so bytes must stay alive and keep its size until
// the handle is closed. The file name is null because the data comes from memory.
HMMIO OpenMemory(Bytes& bytes, DWORD flags = MMIO_READ) {
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<HPSTR>(bytes.data());
    info.cchBuffer = static_cast<LONG>(bytes.size());
    return mmioOpen(nullptr, &info, flags | MMIO_ALLOCBUF);
}

}  // namespace

TEST(Mmio, DescendFindsChunksInsideTheParentAndSkipsOthers) {
    Bytes image = RiffWave({{"junk", Bytes(5, 7)}, {"fmt ", PcmFormat(1, 8000, 8)}, {"data", Bytes(3, 1)}});
    HMMIO f = OpenMemory(image);
    ASSERT_NE(f, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(f, &riff, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
    // For a RIFF chunk the data begins at the form type, offset 8, while reading goes on after it
    // at offset 12, where the first inner chunk starts.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(riff.cksize, image.size() - 8);

    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // The search starts at the current position and stays inside riff, so the parent has to be
    // descended into first.
    ASSERT_EQ(mmioDescend(f, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(data.cksize, 3u);
    // "junk" (5 bytes + pad) and "fmt " (16) come first: 12 + 8 + 6 + 8 + 16 + 8.
    EXPECT_EQ(data.dwDataOffset, 58u);
    char bytes[8] = {};
    EXPECT_EQ(mmioRead(f, bytes, 8), 4);  // three data bytes and the pad byte, then the end
    EXPECT_EQ(mmioRead(f, bytes, 8), 0);

    // A chunk that is not there is not found, and the file stays usable.
    EXPECT_EQ(mmioSeek(f, 12, SEEK_SET), 12);
    MMCKINFO missing{};
    missing.ckid = mmioFOURCC('c', 'u', 'e', ' ');
    EXPECT_EQ(mmioDescend(f, &missing, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioClose(f, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, SeekAndReadStayInsideAMemoryImage) {
    Bytes image = {1, 2, 3, 4, 5, 6};
    HMMIO f = OpenMemory(image);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mmioSeek(f, -2, SEEK_END), 4);
    char out[4] = {};
    // Two bytes remain from offset 4, so a request for four returns a short count and not an
    // error.
    EXPECT_EQ(mmioRead(f, out, 4), 2);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 6);
    // Offset 6 is the end and still valid; 7 is past it.
    EXPECT_EQ(mmioSeek(f, 7, SEEK_SET), -1);
    EXPECT_EQ(mmioSeek(f, -1, SEEK_SET), -1);
    // The two failed seeks left the position where the read had ended.
    EXPECT_EQ(mmioSeek(f, 0, SEEK_CUR), 6);
    // Read-only: nothing can be written.
    EXPECT_EQ(mmioWrite(f, out, 1), -1);
    mmioClose(f, 0);
}

TEST(Mmio, BufferStateAdvancesToTheEndOfTheImage) {
    Bytes image(100);
    for (int i = 0; i < 100; ++i) image[i] = static_cast<std::uint8_t>(i);
    HMMIO f = OpenMemory(image);
    ASSERT_NE(f, nullptr);
    mmioSeek(f, 10, SEEK_SET);
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(f, &info, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(info.pchNext[0], 10);
    EXPECT_EQ(info.pchEndRead - info.pchNext, 90);
    info.pchNext += 90;
    // The whole image is already in the buffer, so advancing succeeds without new data. A reader
    // has to compare pchNext with pchEndRead to notice the end.
    ASSERT_EQ(mmioAdvance(f, &info, MMIO_READ), MMSYSERR_NOERROR);
    EXPECT_EQ(info.pchNext, info.pchEndRead);  // nothing more to read
    // Hands the moved pchNext back to the handle; without it the file position would not reflect
    // bytes consumed directly.
    ASSERT_EQ(mmioSetInfo(f, &info, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioSeek(f, 0, SEEK_CUR), 100);
    mmioClose(f, 0);
}

TEST(Mmio, WrittenChunksGetTheirSizesAndPadAndReadBackFromDisk) {
    std::string path = TempPath("chunks.riff");
    HMMIO f = mmioOpen(const_cast<LPSTR>(path.c_str()), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
    ASSERT_NE(f, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    // The chunk sizes are not known yet. Each mmioAscend below fills them in, the inner chunk
    // first because the outer size includes it.
    ASSERT_EQ(mmioCreateChunk(f, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    MMCKINFO odd{};
    odd.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    ASSERT_EQ(mmioCreateChunk(f, &odd, 0), MMSYSERR_NOERROR);
    // Written through the I/O buffer, 20000 bytes: more than one buffer's worth.
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(f, &info, 0), MMSYSERR_NOERROR);
    for (int i = 0; i < 20001; ++i) {
        if (info.pchNext == info.pchEndWrite) {
            // Marks the full buffer as changed before it is swapped; without the flag its bytes
            // need not be written out.
            info.dwFlags |= MMIO_DIRTY;
            ASSERT_EQ(mmioAdvance(f, &info, MMIO_WRITE), MMSYSERR_NOERROR);
        }
        *info.pchNext++ = static_cast<char>(i % 251);
    }
    // The last, partly filled buffer needs the flag too, and the info must go back before
    // mmioAscend works out the size from the position.
    info.dwFlags |= MMIO_DIRTY;
    ASSERT_EQ(mmioSetInfo(f, &info, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(f, &odd, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(odd.cksize, 20001u);
    ASSERT_EQ(mmioAscend(f, &riff, 0), MMSYSERR_NOERROR);
    // Form type 4, inner header 8, then 20001 data bytes plus one pad byte. The inner size above
    // leaves the pad out, the outer one counts it.
    EXPECT_EQ(riff.cksize, 4u + 8u + 20002u);
    ASSERT_EQ(mmioClose(f, 0), MMSYSERR_NOERROR);

    HMMIO g = mmioOpen(const_cast<LPSTR>(path.c_str()), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(mmioSeek(g, 0, SEEK_END), 8 + 4 + 8 + 20002);
    mmioSeek(g, 0, SEEK_SET);
    MMCKINFO back{};
    back.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioDescend(g, &back, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    ASSERT_EQ(mmioDescend(g, &chunk, &back, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    std::vector<char> bytes(20001);
    ASSERT_EQ(mmioRead(g, bytes.data(), 20001), 20001);
    // The pattern repeats after 251 bytes, which does not divide a power-of-two buffer size, so a
    // repeated or shifted block shows up. Byte 997, for example, must be 244. The cast matters
    // because values above 127 may be negative as char.
    for (int i = 0; i < 20001; i += 997) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), i % 251);
    mmioClose(g, 0);
    std::remove(path.c_str());
}

TEST(Mmio, ANameThatIsNoFileDoesNotOpen) {
    MMIOINFO info{};
    EXPECT_EQ(mmioOpen(const_cast<LPSTR>("no_such_sound.wav"), &info, MMIO_READ), nullptr);
    // With no handle to ask, the reason for the failure comes back in the caller's info.
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    EXPECT_EQ(mmioOpen(const_cast<LPSTR>("/tmp"), &info, MMIO_READ), nullptr);  // a directory is no file
}
