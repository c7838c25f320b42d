/*
 * Turns the display settings into 18 fixed bytes and back, and refuses bytes that are not a
 * plausible set. Reading goes from the file through the decoder, which applies the range check, to
 * the caller; a file it refuses is renamed aside. Writing encodes and replaces the file without
 * checking the ranges, so a bad value is noticed only at the next read.
 */
#include "projects/game/frontend/SettingsFile.h"

#include <cerrno>
#include <cstdio>

#include "projects/game/frontend/SafeFile.h"

void (*g_SettingsBeforeRename)(const char* temporaryPath) = nullptr;

namespace {

constexpr const char* SetAsideSuffix = ".bad";

// Lowest byte first: 800 is 0x320 and becomes 20 03 00 00.
void PutI32(std::uint8_t* at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t I32(const std::uint8_t* at) {
    // The top byte is widened to unsigned first, since an int shifted by 24 could run into the
    // sign bit.
    return static_cast<std::int32_t>(at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t{at[3]} << 24);
}

}  // namespace

bool SettingsAreValid(const DisplaySettings& s) {
    const bool listedFormat = s.format == 22 || s.format == 23 || s.format == 24 || s.format == 35;
    // The two byte fields are unsigned and need only an upper limit.
    return s.adapter >= 0 && s.adapter <= MaxStoredAdapter && s.width >= MinStoredWidth && s.width <= MaxStoredSize &&
           s.height >= MinStoredHeight && s.height <= MaxStoredSize && listedFormat && s.particleQuality <= 2 &&
           s.fullscreen <= 1;
}

std::array<std::uint8_t, SettingsFileSize> EncodeSettings(const DisplaySettings& s) {
    std::array<std::uint8_t, SettingsFileSize> bytes{};
    PutI32(&bytes[0], s.adapter);
    PutI32(&bytes[4], s.width);
    PutI32(&bytes[8], s.height);
    PutI32(&bytes[12], s.format);
    bytes[16] = s.particleQuality;
    bytes[17] = s.fullscreen;
    return bytes;
}

bool DecodeSettings(const std::uint8_t* data, std::size_t size, DisplaySettings* settings) {
    if (data == nullptr || size != SettingsFileSize) return false;
    // Decoded into a local, so that a refused file leaves the caller's settings as they were.
    DisplaySettings s;
    s.adapter = I32(data);
    s.width = I32(data + 4);
    s.height = I32(data + 8);
    s.format = I32(data + 12);
    s.particleQuality = data[16];
    s.fullscreen = data[17];
    if (!SettingsAreValid(s)) return false;
    *settings = s;
    return true;
}

SettingsReadResult ReadSettingsFrom(const char* path, DisplaySettings* settings) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return errno == ENOENT ? SettingsReadResult::NoFile : SettingsReadResult::Unreadable;
    std::uint8_t bytes[SettingsFileSize + 1];  // one more, to tell a long file from a whole one
    // A longer file yields 19 bytes and a cut one fewer than 18; both fail the decoder's size
    // test.
    const std::size_t got = std::fread(bytes, 1, sizeof(bytes), file);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    // A read error says nothing about the contents, so the file keeps its name.
    if (readError) return SettingsReadResult::Unreadable;
    if (DecodeSettings(bytes, got, settings)) return SettingsReadResult::Read;
    return SetSettingsAside(path).empty() ? SettingsReadResult::Unreadable : SettingsReadResult::SetAside;
}

bool WriteSettingsTo(const char* path, const DisplaySettings& settings) {
    const auto bytes = EncodeSettings(settings);
    return ReplaceFileContents(path, bytes.data(), bytes.size(), g_SettingsBeforeRename);
}

std::string SetSettingsAside(const char* path) { return KeepFileAside(path, SetAsideSuffix); }
