// Builders shared by the sound tests, fuzz targets and benchmarks: WAVE images, stored or deflated
// ZIP archives (made by the archive fixtures), Ogg Vorbis tracks of a test tone (encoded by the
// baker's encoder), and a reference decode of such a track.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/archive/ArchiveFixtures.h"

namespace soundtest {

using archive_fixtures::Bytes;
using archive_fixtures::PutU16;
using archive_fixtures::PutU32;
void PutTag(Bytes& out, const char* fourcc);

// One chunk: its id, its data, and (when set) a declared size other than the data's length.
struct Chunk {
    std::string id;
    Bytes data;
    std::int64_t declaredSize = -1;
};

// "RIFF" <size> "WAVE" followed by the chunks (odd chunks padded); riffSize -1: the true size.
Bytes RiffWave(const std::vector<Chunk>& chunks, std::int64_t riffSize = -1);
// The 16 bytes of a PCM format record.
Bytes PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// A complete PCM WAVE image with these sample bytes.
Bytes PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& samples);
// 16-bit samples as little-endian bytes.
Bytes Samples16(const std::vector<std::int16_t>& samples);

// A ZIP archive of (name, bytes) entries; deflated ones are raw-deflate compressed.
struct ZipEntry {
    std::string name;
    Bytes bytes;
    bool deflate = false;
};
Bytes Zip(const std::vector<ZipEntry>& entries);
bool WriteFile(const std::string& path, const Bytes& bytes);
// A path in the temporary directory unique to this process and call.
std::string TempPath(const std::string& stem);

// An Ogg Vorbis track (mono, 44,100 Hz) of `frames` samples of a tone that changes over time.
Bytes EncodeOgg(std::uint32_t frames, std::uint32_t seed = 1);
// The track's decoded 16-bit little-endian bytes, as vorbisfile gives them.
Bytes DecodeOgg(const Bytes& ogg);

}  // namespace soundtest
