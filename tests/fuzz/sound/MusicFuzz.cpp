// Feeds arbitrary bytes to the music loader as a stored archive entry, then plays and refills.
#include <cstddef>
#include <cstdint>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureManager();
    std::vector<std::uint8_t> bytes(data, data + size);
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
