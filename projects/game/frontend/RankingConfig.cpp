/*
 * Turns the key and value pairs of the configuration file into a RankingConfig, starting from the
 * struct's defaults. A bad port or TLS mode clears `valid`, and RankingThread::Run then makes no
 * connection, while a bad timeout leaves its default in place.
 */
#include "projects/game/frontend/RankingConfig.h"

#include <charconv>

namespace {

// A decimal number from first to last, nothing else; false otherwise.
bool ParseNumber(const std::string& text, std::uint32_t low, std::uint32_t high, std::uint32_t* out) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no spaces and takes no plus sign, and `stop` must reach the end, so "3306 "
    // and "+5" are refused. On failure `*out` stays untouched.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high) return false;
    *out = value;
    return true;
}

void ReadTimeout(const ConfigValues& values, const char* key, std::uint32_t* timeout) {
    const auto found = values.find(key);
    // A refused number leaves the timeout alone, so "0" or "601" keeps the default.
    if (found != values.end()) ParseNumber(found->second, 1, MaxRankingTimeout, timeout);
}

}  // namespace

RankingConfig RankingConfigFromValues(const ConfigValues& values) {
    RankingConfig config;
    config.host = ConfigValue(values, "ranking_host");
    config.user = ConfigValue(values, "ranking_user");
    config.password = ConfigValue(values, "ranking_password");
    config.database = ConfigValue(values, "ranking_database");
    config.caFile = ConfigValue(values, "ranking_ca");
    const auto port = values.find("ranking_port");
    // A port that is present but empty is refused too; only a missing key keeps 3306.
    if (port != values.end() && !ParseNumber(port->second, 1, 65535, &config.port)) config.valid = false;
    const auto tls = values.find("ranking_tls");
    if (tls != values.end()) {
        if (tls->second == "off") {
            config.tls = RankingTls::Off;
        } else if (tls->second == "required") {
            config.tls = RankingTls::Required;
        } else if (tls->second == "verify") {
            config.tls = RankingTls::Verify;
        } else {
            config.valid = false;
        }
    }
    // Checked once the mode is settled, whatever order the keys had in the file.
    if (config.tls == RankingTls::Verify && config.caFile.empty()) config.valid = false;
    ReadTimeout(values, "ranking_connect_timeout", &config.connectTimeout);
    ReadTimeout(values, "ranking_read_timeout", &config.readTimeout);
    ReadTimeout(values, "ranking_write_timeout", &config.writeTimeout);
    return config;
}

RankingConfig LoadRankingConfig(const char* path) { return RankingConfigFromValues(ReadConfigFile(path)); }
