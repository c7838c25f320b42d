/*
 * Checks WaveFile as a reader of WAVE images, raw PCM blocks and files, and as a writer of files.
 * Images come from the RiffWave builder, so a test can add chunks or declare wrong sizes, and a
 * byte ramp serves as sample data. The tests also fix the order of calls: an open must succeed
 * before Read or Rewind, and Close ends access again. Written files are checked twice, chunk by
 * chunk through mmio and then through WaveFile itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/sound/WaveFile.h"
#include "platform/mmio/Mmio.h"
#include "tests/unit/sound/SoundTestSupport.h"

using namespace soundtest;

namespace {

// Bytes step by 7 modulo 256. As 7 is odd, 256 neighbouring bytes are all different, so data read
// from a slightly wrong offset does not match.
Bytes Ramp(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

}  // namespace

TEST(WaveFile, PcmImageWithAnotherChunkBeforeDataOpens) {
    Bytes samples = Ramp(600);
    // The LIST chunk has an odd length of 9, so finding "data" after it also depends on skipping
    // the pad byte.
    Bytes image = RiffWave({{"fmt ", PcmFormat(2, 22050, 16)}, {"LIST", Bytes(9, 0)}, {"data", samples}});
    WaveFile wave;
    ASSERT_EQ(wave.OpenWaveImage(image.data(), static_cast<DWORD>(image.size()), WAVEFILE_READ), S_OK);
    EXPECT_EQ(wave.GetSize(), 600u);
    ASSERT_NE(wave.format, nullptr);
    EXPECT_EQ(wave.format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.format->nChannels, 2);
    EXPECT_EQ(wave.format->nSamplesPerSec, 22050u);
    EXPECT_EQ(wave.format->wBitsPerSample, 16);
    // A 16-byte PCM record ends before cbSize, so this field has to be set to 0 by the reader and
    // not taken from the file.
    EXPECT_EQ(wave.format->cbSize, 0);

    // Reading more than the chunk holds delivers the chunk, then nothing until Rewind.
    Bytes out(1000);
    DWORD read = 0;
    ASSERT_EQ(wave.Read(out.data(), 1000, &read), S_OK);
    EXPECT_EQ(read, 600u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin()));
    // The end of the data is not an error: the call still returns S_OK, and only the count of 0
    // tells the caller.
    ASSERT_EQ(wave.Read(out.data(), 1000, &read), S_OK);
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(wave.Rewind(), S_OK);
    ASSERT_EQ(wave.Read(out.data(), 100, &read), S_OK);
    EXPECT_EQ(read, 100u);
    // Byte 99 matches the data's own byte 99, so Rewind goes back to the start of the data chunk
    // and not of the image.
    EXPECT_EQ(out[99], samples[99]);
    EXPECT_EQ(wave.Close(), S_OK);
    EXPECT_EQ(wave.Read(out.data(), 1, &read), CO_E_NOTINITIALIZED);
}

TEST(WaveFile, NonPcmFormatKeepsItsExtraBytes) {
    Bytes fmt = PcmFormat(1, 8000, 8);
    // Byte 0 is the low byte of the little-endian format tag. The two bytes added next are the
    // extra size, followed by that many extra bytes, for a record of 20 bytes.
    fmt[0] = 2;  // another format tag
    PutU16(fmt, 2);
    fmt.push_back(0xAB);
    fmt.push_back(0xCD);
    Bytes image = RiffWave({{"fmt ", fmt}, {"data", Ramp(10)}});
    WaveFile wave;
    ASSERT_EQ(wave.OpenWaveImage(image.data(), static_cast<DWORD>(image.size()), WAVEFILE_READ), S_OK);
    ASSERT_NE(wave.format, nullptr);
    EXPECT_EQ(wave.format->wFormatTag, 2);
    EXPECT_EQ(wave.format->cbSize, 2);
    // The extra bytes lie directly behind the structure, so the format's memory must be larger
    // than sizeof(WAVEFORMATEX).
    const BYTE* extra = reinterpret_cast<const BYTE*>(wave.format) + sizeof(WAVEFORMATEX);
    EXPECT_EQ(extra[0], 0xAB);
    EXPECT_EQ(extra[1], 0xCD);
}

TEST(WaveFile, RawPcmReadsAdvanceThroughTheBlock) {
    Bytes block = Ramp(64);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    WaveFile wave;
    ASSERT_EQ(wave.OpenPcmMemory(block.data(), 64, &format, WAVEFILE_READ), S_OK);
    // The caller's format is used in place and not copied, so it has to live as long as the
    // WaveFile uses it.
    EXPECT_EQ(wave.format, &format);
    Bytes a(32), b(32), c(32);
    DWORD read = 0;
    ASSERT_EQ(wave.Read(a.data(), 32, &read), S_OK);
    EXPECT_EQ(read, 32u);
    ASSERT_EQ(wave.Read(b.data(), 32, &read), S_OK);
    EXPECT_EQ(read, 32u);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), block.begin()));
    // The second read continues at byte 32; together the two reads use up the 64 bytes, so the
    // third one delivers 0 with S_OK.
    EXPECT_TRUE(std::equal(b.begin(), b.end(), block.begin() + 32));
    ASSERT_EQ(wave.Read(c.data(), 32, &read), S_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(wave.Write(1, a.data(), &read), E_NOTIMPL);
    WaveFile writer;
    EXPECT_EQ(writer.OpenPcmMemory(block.data(), 64, &format, WAVEFILE_WRITE), E_NOTIMPL);
}

TEST(WaveFile, BadImagesAreRefusedWithoutReadingOutsideThem) {
    Bytes fmt = PcmFormat(1, 8000, 8);
    // Two bytes short of the smallest PCM record.
    Bytes shortFmt(fmt.begin(), fmt.begin() + 14);
    Bytes extraPastFmt = fmt;
    extraPastFmt[0] = 2;
    PutU16(extraPastFmt, 40);  // 40 extra bytes in a chunk of 18
    struct Case {
        const char* what;
        Bytes image;
    } cases[] = {
        {"data size past the end", RiffWave({{"fmt ", fmt}, {"data", Ramp(8), 5000}})},
        {"fmt size past the end", RiffWave({{"fmt ", fmt, 100000}})},
        {"riff size past the end", RiffWave({{"fmt ", fmt}, {"data", Ramp(8)}}, 9999)},
        {"fmt shorter than 16", RiffWave({{"fmt ", shortFmt}, {"data", Ramp(8)}})},
        {"extra bytes past fmt", RiffWave({{"fmt ", extraPastFmt}, {"data", Ramp(8)}})},
        {"no fmt", RiffWave({{"data", Ramp(8)}})},
        {"no data", RiffWave({{"fmt ", fmt}})},
        {"not WAVE",
         [&] {
             // Bytes 0 to 3 are "RIFF" and 4 to 7 the size, so the form type starts at byte 8. All
             // else in this image is valid.
             Bytes b = RiffWave({{"fmt ", fmt}, {"data", Ramp(8)}});
             std::memcpy(b.data() + 8, "AVI ", 4);
             return b;
         }()},
        {"header only", Bytes{'R', 'I', 'F', 'F', 4, 0}},
        {"empty", Bytes{}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The image is copied into a buffer of exactly its size so that the sanitizer build sees
        // any read past it.
        std::vector<std::uint8_t> exact(c.image.begin(), c.image.end());
        WaveFile wave;
        // An empty vector's data() may be null, and a null image gives E_INVALIDARG. Any non-null
        // address with size 0 reaches the E_FAIL expected here.
        const void* data = exact.empty() ? static_cast<const void*>(&wave) : exact.data();
        EXPECT_EQ(wave.OpenWaveImage(data, static_cast<DWORD>(exact.size()), WAVEFILE_READ), E_FAIL);
        // A refused image must leave no size behind, even where the data chunk itself was well
        // formed.
        EXPECT_EQ(wave.GetSize(), 0u);
    }
}

TEST(WaveFile, OpenArgumentsAndMissingFiles) {
    WaveFile wave;
    EXPECT_EQ(wave.Open(nullptr, nullptr, WAVEFILE_READ), E_INVALIDARG);
    EXPECT_EQ(wave.Open("definitely_not_here.wav", nullptr, WAVEFILE_READ), E_FAIL);
    EXPECT_EQ(wave.OpenWaveImage(nullptr, 10, WAVEFILE_READ), E_INVALIDARG);
    Bytes image = PcmWave(1, 8000, 8, Ramp(4));
    // The image itself is valid, so the refusal comes from the write mode alone.
    EXPECT_EQ(wave.OpenWaveImage(image.data(), static_cast<DWORD>(image.size()), WAVEFILE_WRITE), E_NOTIMPL);
    // None of the opens above succeeded, so the object still counts as not initialized.
    EXPECT_EQ(wave.Rewind(), CO_E_NOTINITIALIZED);
}

TEST(WaveFile, WrittenFileHoldsFormatFactAndData) {
    std::string path = TempPath("written.wav");
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    Bytes samples = Ramp(20001);  // more than one I/O buffer, odd length
    {
        WaveFile writer;
        ASSERT_EQ(writer.Open(path.c_str(), &format, WAVEFILE_WRITE), S_OK);
        DWORD written = 0;
        ASSERT_EQ(writer.Write(static_cast<DWORD>(samples.size()), samples.data(), &written), S_OK);
        EXPECT_EQ(written, samples.size());
        // Closed before the file is read back, because the sizes in the headers are known only
        // once all data is written.
        ASSERT_EQ(writer.Close(), S_OK);
    }
    // Read back through mmio: "fmt " of 16 bytes, "fact" holding 0 after Close, then "data".
    HMMIO f = mmioOpen(const_cast<LPSTR>(path.c_str()), nullptr, MMIO_READ);
    ASSERT_NE(f, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(f, &riff, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
    // The RIFF size leaves out the 8 bytes of its own id and size field. This check moves the file
    // position to the end, so the next line goes back to byte 12, where the first chunk begins.
    EXPECT_EQ(static_cast<LONG>(riff.cksize), mmioSeek(f, 0, SEEK_END) - 8);
    mmioSeek(f, 12, SEEK_SET);
    const char* order[] = {"fmt ", "fact", "data"};
    // The "fmt " chunk has 16 bytes because a PCM record is written without cbSize. The odd 20001
    // is the true data length.
    const DWORD sizes[] = {16, 4, 20001};
    for (int i = 0; i < 3; ++i) {
        MMCKINFO ck{};
        ASSERT_EQ(mmioDescend(f, &ck, &riff, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(ck.ckid, mmioFOURCC(order[i][0], order[i][1], order[i][2], order[i][3]));
        EXPECT_EQ(ck.cksize, sizes[i]);
        if (i == 1) {
            // Starts out non-zero, so the 0 expected below must come from the file.
            DWORD value = 0xDEAD;
            ASSERT_EQ(mmioRead(f, reinterpret_cast<HPSTR>(&value), 4), 4);
            EXPECT_EQ(value, 0u);
        }
        // Ascending moves to the end of the chunk whatever was read of it, so the next descend
        // finds the following header.
        ASSERT_EQ(mmioAscend(f, &ck, 0), MMSYSERR_NOERROR);
    }
    mmioClose(f, 0);

    // The second check goes through WaveFile, which must skip the "fact" chunk to reach the data.
    WaveFile reader;
    ASSERT_EQ(reader.Open(path.c_str(), nullptr, WAVEFILE_READ), S_OK);
    EXPECT_EQ(reader.GetSize(), 20001u);
    EXPECT_EQ(reader.format->nSamplesPerSec, 11025u);
    Bytes back(20001);
    DWORD read = 0;
    ASSERT_EQ(reader.Read(back.data(), 20001, &read), S_OK);
    EXPECT_EQ(read, 20001u);
    EXPECT_EQ(back, samples);
    std::remove(path.c_str());
}
