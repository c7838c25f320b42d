/*
 * Turns the text of a settings file into a map from key to value and looks up single keys in it.
 * ReadConfigFile loads a bounded number of bytes and hands them to ParseConfigText, whose finished
 * map ConfigValue then searches. No error is reported: an unreadable file and a missing key both
 * come out as empty results.
 */
#include "projects/game/frontend/ConfigFile.h"

#include <cstdio>

namespace {

std::string_view Trim(std::string_view s) {
    // Carriage returns count as blanks, so lines ending in CR LF leave no stray character on the
    // value.
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

ConfigValues ParseConfigText(std::string_view text) {
    ConfigValues values;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() > MaxConfigLine) continue;
        const std::string_view trimmed = Trim(line);
        // The first '=' splits the line and later ones stay in the value: "a = b=c" gives key "a"
        // and value "b=c".
        const std::size_t equals = trimmed.find('=');
        if (trimmed.empty() || trimmed.front() == '#' || equals == std::string_view::npos) continue;
        const std::string_view key = Trim(trimmed.substr(0, equals));
        if (key.empty()) continue;
        values[std::string(key)] = std::string(Trim(trimmed.substr(equals + 1)));
    }
    return values;
}

ConfigValues ReadConfigFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return {};
    std::string text;
    char block[4096];
    std::size_t got;
    while (text.size() < MaxConfigFileSize && (got = std::fread(block, 1, sizeof(block), file)) > 0) {
        text.append(block, got);
    }
    std::fclose(file);
    // After short reads the last block can run past the limit, so the surplus is cut off here.
    if (text.size() > MaxConfigFileSize) text.resize(MaxConfigFileSize);
    return ParseConfigText(text);
}

std::string ConfigValue(const ConfigValues& values, std::string_view key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}
