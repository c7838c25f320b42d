/*
 * Builds sound data in memory for the tests: RIFF/WAVE images, ZIP archives, temporary files and
 * Ogg Vorbis tracks. The WAVE builders stack on each other, with PcmWave combining PcmFormat and
 * sample bytes through RiffWave, which can also declare false sizes to produce damaged images.
 * DecodeOgg runs vorbisfile over a byte array through callbacks that imitate a seekable file,
 * giving a reference to compare other decoders with.
 */
#include "tests/unit/sound/SoundTestSupport.h"

#include "tools/baker/Synth.h"

#include <unistd.h>
#include <vorbis/vorbisfile.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace soundtest {

// Copies exactly four characters without a terminator, so `fourcc` must have at least four.
void PutTag(Bytes& out, const char* fourcc) { out.insert(out.end(), fourcc, fourcc + 4); }

Bytes RiffWave(const std::vector<Chunk>& chunks, std::int64_t riffSize) {
    Bytes body;
    PutTag(body, "WAVE");
    for (const Chunk& c : chunks) {
        PutTag(body, c.id.c_str());
        // A declared size replaces only the number in the header; the data written stays as it is,
        // which is how a chunk can claim more than it holds.
        PutU32(body, c.declaredSize >= 0 ? static_cast<std::uint32_t>(c.declaredSize)
                                         : static_cast<std::uint32_t>(c.data.size()));
        body.insert(body.end(), c.data.begin(), c.data.end());
        // RIFF chunks start at even offsets. The pad byte is not part of the chunk's size: 9 bytes
        // of data are declared as 9 and take up 10.
        if (c.data.size() & 1) body.push_back(0);
    }
    Bytes out;
    PutTag(out, "RIFF");
    // The RIFF size covers "WAVE" and the chunks but not its own 8-byte header. With 20 bytes of
    // PCM data it is 4 + 24 + 28 = 56, in an image of 64 bytes.
    PutU32(out, riffSize >= 0 ? static_cast<std::uint32_t>(riffSize) : static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes f;
    // Bytes per frame: 2 channels of 16 bits give 4, and at 22,050 Hz that makes 88,200 bytes per
    // second.
    std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    PutU16(f, 1);
    PutU16(f, channels);
    PutU32(f, rate);
    PutU32(f, rate * align);
    PutU16(f, align);
    PutU16(f, bits);
    return f;
}

Bytes PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& samples) {
    return RiffWave({{"fmt ", PcmFormat(channels, rate, bits)}, {"data", samples}});
}

Bytes Samples16(const std::vector<std::int16_t>& samples) {
    Bytes out;
    // The cast keeps the bit pattern: -3000 becomes 0xF448 and is stored as 48 F4.
    for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}

Bytes Zip(const std::vector<ZipEntry>& entries) {
    archive_fixtures::ZipBuilder zip;
    // 8 and 0 are the ZIP method numbers for deflated and stored entries.
    for (const ZipEntry& e : entries) zip.Add(e.name, e.bytes, e.deflate ? 8 : 0);
    return zip.Build();
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a failed write.
    // Its result counts too, since buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

std::string TempPath(const std::string& stem) {
    static std::atomic<int> counter{0};
    const char* dir = std::getenv("TMPDIR");
    std::string base = dir && *dir ? dir : "/tmp";
    // The process id separates tests running in parallel and the counter separates calls within
    // one process. The stem comes last, so its extension is kept.
    return base + "/skyvorn_sound_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + stem;
}

Bytes EncodeOgg(std::uint32_t frames, std::uint32_t seed) {
    baker::Signal tone(0, 44100);
    tone.samples.resize(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        double t = i / 44100.0;
        // Pitch is multiplied by t again in the phase, so the tone heard rises by 400 Hz per
        // second: with seed 1 it starts at 330 Hz and reaches 730 Hz after one second.
        double pitch = 220.0 + 110.0 * seed + 200.0 * t;
        tone.samples[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * pitch * t));
    }
    return baker::EncodeOggVorbis(tone, 0.1f);
}

namespace {

// A read cursor over bytes it does not own. `position` stays between 0 and the size, which the
// unsigned subtraction in ReadMemory relies on.
struct MemoryTrack {
    const Bytes* bytes;
    std::size_t position;
};

// Follows fread: returns whole items, and 0 at the end of the data. A size of 0 copies nothing and
// skips the division.
size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* t = static_cast<MemoryTrack*>(source);
    std::size_t n = std::min(size * count, t->bytes->size() - t->position);
    std::memcpy(ptr, t->bytes->data() + t->position, n);
    t->position += n;
    return size ? n / size : 0;
}

// Follows fseek: 0 on success, -1 with the position unchanged when the target lies outside the
// data. The end itself is allowed, so a 100-byte track accepts 100 and refuses 101.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* t = static_cast<MemoryTrack*>(source);
    std::int64_t base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? static_cast<std::int64_t>(t->position)
                                             : static_cast<std::int64_t>(t->bytes->size());
    std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(t->bytes->size())) return -1;
    t->position = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryTrack*>(source)->position); }

}  // namespace

Bytes DecodeOgg(const Bytes& ogg) {
    MemoryTrack track{&ogg, 0};
    OggVorbis_File vf;
    // Without a close callback vorbisfile leaves the source alone; the bytes belong to the caller.
    ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    Bytes out;
    if (ov_open_callbacks(&track, &vf, nullptr, 0, callbacks) != 0) return out;
    char chunk[4096];
    int bitstream = 0;
    for (;;) {
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. The result is a
        // byte count that may be below the chunk size; 0 marks the end and negative values are
        // errors. Both end the loop, keeping what was decoded so far.
        long r = ov_read(&vf, chunk, sizeof(chunk), 0, 2, 1, &bitstream);
        if (r <= 0) break;
        out.insert(out.end(), chunk, chunk + r);
    }
    ov_clear(&vf);
    return out;
}

}  // namespace soundtest
