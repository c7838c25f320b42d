// Fuzz target of the "settings.dat" reader: any bytes either give settings that pass the
// validation and are written back as exactly those bytes, or give nothing and leave the values.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "projects/game/frontend/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DisplaySettings untouched;
    DisplaySettings settings;
    if (!DecodeSettings(data, size, &settings)) {
        if (!(settings == untouched)) __builtin_trap();
        return 0;
    }
    if (!SettingsAreValid(settings) || size != SettingsFileSize) __builtin_trap();
    const auto again = EncodeSettings(settings);
    if (std::memcmp(again.data(), data, size) != 0) __builtin_trap();
    return 0;
}
