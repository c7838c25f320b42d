// "skyvorn.conf" beside the program: the installation's settings that are not the player's (the web
// addresses the front end opens, the ranking server and its account), one "key = value" a line.
// Lines whose first non-blank is '#', lines without '=', lines over MaxConfigLine bytes and keys
// nobody reads are ignored; blanks around keys and values are dropped; the last line naming a key
// wins. Every reader of the file goes through ReadConfigFile.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

inline constexpr const char* ConfigFileName = "skyvorn.conf";
inline constexpr std::size_t MaxConfigLine = 1024;
// A file of ours is a few lines; anything past this many bytes is not read.
inline constexpr std::size_t MaxConfigFileSize = 64u << 10;

using ConfigValues = std::map<std::string, std::string, std::less<>>;

ConfigValues ParseConfigText(std::string_view text);
// The values of the file at `path`; empty when it cannot be read.
ConfigValues ReadConfigFile(const char* path);
// The value of `key`; empty when the key is missing.
std::string ConfigValue(const ConfigValues& values, std::string_view key);
