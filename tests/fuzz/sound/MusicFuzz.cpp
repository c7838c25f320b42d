// Feeds arbitrary bytes to the music loader as a stored archive entry, then plays and refills.
// The Ogg pages' checksums are made right first: the decoder drops any page whose CRC does not
// match, so without this almost no mutation would reach the Vorbis decoding.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/archive/ArchiveStream.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundManager.h"

namespace {

void EnsureManager() {
    static bool ready = [] {
        DirectSoundUseTestBackend(true);
        g_SoundManager = new SoundManager();
        g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY);
        g_SoundManager->SetPrimaryFormat(2, 44100, 16);
        return true;
    }();
    (void)ready;
}

// Sets the CRC of every whole page found in `bytes` (a page: "OggS", a 27-byte header with the
// segment count last, the segment table, then the body of the segments' total length).
void FixPageChecksums(std::vector<std::uint8_t>* bytes) {
    std::uint8_t* data = bytes->data();
    const std::size_t size = bytes->size();
    std::size_t at = 0;
    while (at + 27 <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t segments = data[at + 26];
        const std::size_t headerBytes = 27 + segments;
        if (at + headerBytes > size) break;
        std::size_t bodyBytes = 0;
        for (std::size_t i = 0; i < segments; ++i) bodyBytes += data[at + 27 + i];
        if (at + headerBytes + bodyBytes > size) {
            ++at;  // not a whole page: look for one further on
            continue;
        }
        ogg_page page;
        page.header = data + at;
        page.header_len = static_cast<long>(headerBytes);
        page.body = data + at + headerBytes;
        page.body_len = static_cast<long>(bodyBytes);
        ogg_page_checksum_set(&page);
        at += headerBytes + bodyBytes;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureManager();
    std::vector<std::uint8_t> bytes(data, data + size);
    FixPageChecksums(&bytes);
    // An archive that stays mapped: the entry's bytes are the input itself.
    ArchiveFile archive;
    archive.flags = ArchiveFlagKeptMapped;
    ArchiveEntry entry;
    entry.name = "fuzz.ogg";
    entry.data = bytes.data();
    entry.storedSize = entry.uncompressedSize = static_cast<std::uint32_t>(size);
    entry.owner = &archive;
    {
        MusicStream music;
        music.entry = &entry;
        ArchiveStream stream(&entry);
        if (music.LoadFromStream(&stream)) {
            music.Play(1);
            SHORT out[2 * 8192];
            for (int i = 0; i < 40; ++i) {
                DirectSoundTestMix(8192);
                DirectSoundTestReadOutput(out, 8192);
                music.RefillTick();
            }
            music.Rewind();
            music.Play(0);
            music.RefillTick();
        }
    }
    return 0;
}
