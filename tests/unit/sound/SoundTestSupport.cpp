#include "tests/unit/sound/SoundTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

namespace soundtest {

void PutU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutTag(Bytes& out, const char* fourcc) { out.insert(out.end(), fourcc, fourcc + 4); }

Bytes RiffWave(const std::vector<Chunk>& chunks, std::int64_t riffSize) {
    Bytes body;
    PutTag(body, "WAVE");
    for (const Chunk& c : chunks) {
        PutTag(body, c.id.c_str());
        PutU32(body, c.declaredSize >= 0 ? static_cast<std::uint32_t>(c.declaredSize)
                                         : static_cast<std::uint32_t>(c.data.size()));
        body.insert(body.end(), c.data.begin(), c.data.end());
        if (c.data.size() & 1) body.push_back(0);
    }
    Bytes out;
    PutTag(out, "RIFF");
    PutU32(out, riffSize >= 0 ? static_cast<std::uint32_t>(riffSize) : static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes f;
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
    for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}

namespace {

Bytes Deflate(const Bytes& in) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 16);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

Bytes Zip(const std::vector<ZipEntry>& entries) {
    Bytes out;
    Bytes directory;
    for (const ZipEntry& e : entries) {
        Bytes stored = e.deflate ? Deflate(e.bytes) : e.bytes;
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, e.bytes.data(), static_cast<uInt>(e.bytes.size())));
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        std::uint16_t method = e.deflate ? 8 : 0;
        PutU32(out, 0x04034b50);
        PutU16(out, 20);
        PutU16(out, 0);
        PutU16(out, method);
        PutU32(out, 0);
        PutU32(out, crc);
        PutU32(out, static_cast<std::uint32_t>(stored.size()));
        PutU32(out, static_cast<std::uint32_t>(e.bytes.size()));
        PutU16(out, static_cast<std::uint32_t>(e.name.size()));
        PutU16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), stored.begin(), stored.end());

        PutU32(directory, 0x02014b50);
        PutU16(directory, 20);
        PutU16(directory, 20);
        PutU16(directory, 0);
        PutU16(directory, method);
        PutU32(directory, 0);
        PutU32(directory, crc);
        PutU32(directory, static_cast<std::uint32_t>(stored.size()));
        PutU32(directory, static_cast<std::uint32_t>(e.bytes.size()));
        PutU16(directory, static_cast<std::uint32_t>(e.name.size()));
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU32(directory, 0);
        PutU32(directory, offset);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    std::uint32_t directoryOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    PutU32(out, 0x06054b50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<std::uint32_t>(entries.size()));
    PutU16(out, static_cast<std::uint32_t>(entries.size()));
    PutU32(out, static_cast<std::uint32_t>(directory.size()));
    PutU32(out, directoryOffset);
    PutU16(out, 0);
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string TempPath(const std::string& stem) {
    static std::atomic<int> counter{0};
    const char* dir = std::getenv("TMPDIR");
    std::string base = dir && *dir ? dir : "/tmp";
    return base + "/skyvorn_sound_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + stem;
}

Bytes EncodeOgg(std::uint32_t frames, std::uint32_t seed) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 1, 44100, 0.1f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(seed));
    Bytes out;
    auto appendPage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) appendPage(page);

    const std::uint32_t block = 1024;
    std::uint32_t written = 0;
    bool eos = false;
    while (!eos) {
        if (written < frames) {
            std::uint32_t n = std::min(block, frames - written);
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::uint32_t i = 0; i < n; ++i) {
                double t = (written + i) / 44100.0;
                double pitch = 220.0 + 110.0 * seed + 200.0 * t;
                buffer[0][i] = static_cast<float>(0.4 * std::sin(2 * M_PI * pitch * t));
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            written += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    appendPage(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

struct MemoryTrack {
    const Bytes* bytes;
    std::size_t position;
};

size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* t = static_cast<MemoryTrack*>(source);
    std::size_t n = std::min(size * count, t->bytes->size() - t->position);
    std::memcpy(ptr, t->bytes->data() + t->position, n);
    t->position += n;
    return size ? n / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* t = static_cast<MemoryTrack*>(source);
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<std::int64_t>(t->position)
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
    ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    Bytes out;
    if (ov_open_callbacks(&track, &vf, nullptr, 0, callbacks) != 0) return out;
    char chunk[4096];
    int bitstream = 0;
    for (;;) {
        long r = ov_read(&vf, chunk, sizeof(chunk), 0, 2, 1, &bitstream);
        if (r <= 0) break;
        out.insert(out.end(), chunk, chunk + r);
    }
    ov_clear(&vf);
    return out;
}

}  // namespace soundtest
