// "settings.dat": the display settings the engine starts with, 18 bytes, little-endian:
//    0 i32 adapter ordinal    4 i32 width    8 i32 height    12 i32 back-buffer format
//   16 u8 particle quality (the engine's byte: 0, 1, 2 give the factors 0.5, 0.75, 1.0)
//   17 u8 full screen (1) or windowed (0)
// The refresh rate is not stored. A file of another size or with a value out of range is not
// used: it is set aside (renamed to "settings.dat.bad", numbered when earlier ones are there) and
// the program asks for the settings again, as when there is no file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* SettingsFileName = "settings.dat";
inline constexpr std::size_t SettingsFileSize = 18;

struct DisplaySettings {
    std::int32_t adapter = 0;
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::int32_t format = 0;  // a Direct3D format number: 22, 23, 24 or 35 in a valid file
    std::uint8_t particleQuality = 2;
    std::uint8_t fullscreen = 1;
    bool operator==(const DisplaySettings&) const = default;
};

// The limits a stored value must keep to be used.
inline constexpr std::int32_t MaxStoredAdapter = 63;
inline constexpr std::int32_t MinStoredWidth = 640;
inline constexpr std::int32_t MinStoredHeight = 480;
inline constexpr std::int32_t MaxStoredSize = 16384;  // width and height

// True when every field lies in its range and the format is one the options dialog lists.
bool SettingsAreValid(const DisplaySettings& settings);

std::array<std::uint8_t, SettingsFileSize> EncodeSettings(const DisplaySettings& settings);
// False (and `settings` unchanged) unless the bytes are exactly one file's and valid.
bool DecodeSettings(const std::uint8_t* data, std::size_t size, DisplaySettings* settings);

enum class SettingsReadResult {
    Read,        // the file was valid; `settings` holds it
    NoFile,      // there is no file
    SetAside,    // the file was short, long or out of range and has been renamed aside
    Unreadable,  // the file exists but could not be read, or a bad one could not be renamed
};

// Reads `path` into `settings` (left unchanged unless the result is Read).
SettingsReadResult ReadSettingsFrom(const char* path, DisplaySettings* settings);
// Writes the settings by way of a temporary file and a rename; false when it could not.
bool WriteSettingsTo(const char* path, const DisplaySettings& settings);
// Renames a file that the engine could not start with aside, so that the next start asks again.
// Returns the new name, empty when it could not be renamed.
std::string SetSettingsAside(const char* path);

// Called between the written temporary file and its rename; null in play (tests stop there).
extern void (*g_SettingsBeforeRename)(const char* temporaryPath);
