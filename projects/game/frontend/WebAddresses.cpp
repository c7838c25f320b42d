/*
 * Looks a key up in configuration text or a file and passes its value on only when it has the form
 * of a web address.
 */
#include "projects/game/frontend/WebAddresses.h"

namespace {

bool IsWebAddress(const std::string& value) {
    const bool http = value.rfind("http://", 0) == 0 && value.size() > 7;
    const bool https = value.rfind("https://", 0) == 0 && value.size() > 8;
    if (!http && !https) return false;
    for (const char c : value) {
        // The cast keeps bytes from 0x80 up from counting as negative.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;  // no spaces or controls
    }
    return true;
}

}  // namespace

std::string FindWebAddress(const std::string& text, const char* key) {
    const std::string value = ConfigValue(ParseConfigText(text), key);
    return IsWebAddress(value) ? value : std::string();
}

std::string ReadWebAddress(const char* path, const char* key) {
    const std::string value = ConfigValue(ReadConfigFile(path), key);
    return IsWebAddress(value) ? value : std::string();
}
