#include "projects/game/frontend/WebAddresses.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool IsWebAddress(const std::string& value) {
    const bool http = value.rfind("http://", 0) == 0 && value.size() > 7;
    const bool https = value.rfind("https://", 0) == 0 && value.size() > 8;
    if (!http && !https) return false;
    for (const char c : value) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;  // no spaces or controls
    }
    return true;
}

}  // namespace

std::string FindWebAddress(const std::string& text, const char* key) {
    std::string found;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::size_t length = end - at;
        if (length <= MaxWebAddressLine) {
            const std::string line = text.substr(at, length);
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos && Trim(line).rfind('#', 0) != 0 && Trim(line.substr(0, equals)) == key) {
                const std::string value = Trim(line.substr(equals + 1));
                if (IsWebAddress(value)) found = value;
            }
        }
        at = end + 1;
    }
    return found;
}

std::string ReadWebAddress(const char* path, const char* key) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return {};
    std::string text;
    char block[4096];
    std::size_t got;
    // A file of ours is a few lines; more than 64 KiB is not read.
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0 && text.size() < (64u << 10)) text.append(block, got);
    std::fclose(file);
    return FindWebAddress(text, key);
}
