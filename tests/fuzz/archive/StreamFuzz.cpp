// Archive stream reads, seeks and short strings over arbitrary stored or deflated bytes.
// Input: flags byte, 3 bytes uncompressed size (deflated entries), 8 operation bytes, then data.
#include "engine/archive/ArchiveStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) {
        return 0;
    }
    const bool compressed = data[0] & 1;
    const std::uint32_t declared = data[1] | (data[2] << 8) | ((data[3] & 0x0F) << 16);  // below 1 MB
    const std::uint8_t* ops = data + 4;
    // The entry's bytes in a buffer of their own, so that a read past them is caught.
    std::vector<std::uint8_t> bytes(data + 12, data + size);
    ArchiveEntry entry;
    entry.flags = compressed ? EntryFlagCompressed : 0;
    entry.data = bytes.data();
    entry.storedSize = static_cast<std::uint32_t>(bytes.size());
    entry.uncompressedSize = compressed ? declared : entry.storedSize;

    ArchiveStream stream(&entry);
    std::vector<std::uint8_t> buffer;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t op = ops[(i + round) % 8];
            switch (op & 3) {
            case 0: {
                const std::uint32_t n = (op >> 2) * 37u + (round * 4099u);
                buffer.assign(n + 1, 0);
                stream.Read(buffer.data(), n);
                break;
            }
            case 1:
                stream.Seek(static_cast<std::int8_t>(op) * 13, (op >> 2) % 3);
                (void)stream.Tell();
                break;
            case 2:
                stream.ReadShortString();
                break;
            default:
                stream.SkipShortString();
                break;
            }
        }
    }
    EntryBuffer whole;
    ArchiveStream again(&entry);
    whole.Load(&again);
    return 0;
}
