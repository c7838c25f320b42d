// Fuzz target of the "save.dat" reader: any bytes either give records or fail with no records,
// never read outside themselves; records that pass are written back as exactly the bytes they
// were read from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "projects/game/frontend/SaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<ProfileRecord> profiles;
    if (!DecodeProfiles(data, size, &profiles)) {
        if (!profiles.empty()) __builtin_trap();
        return 0;
    }
    const std::vector<std::uint8_t> again = EncodeProfiles(profiles);
    if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) __builtin_trap();
    return 0;
}
