// Where the online ranking lives and how the program reaches it, from "skyvorn.conf"
// (ConfigFile.h). Keys:
//   ranking_host, ranking_port (3306), ranking_user, ranking_password, ranking_database,
//   ranking_tls: "off", "required" (encrypted, certificate not checked) or "verify" (encrypted, the
//     server's certificate checked against ranking_ca and its name against the host); "required"
//     when the key is missing, so that the account's password does not cross the network in clear
//     unless the installation says so,
//   ranking_ca: the CA file that "verify" checks against,
//   ranking_connect_timeout (5), ranking_read_timeout (10), ranking_write_timeout (10): seconds,
//     1 to 600; a missing or malformed value keeps the default, never "wait forever".
// The host, the account and the password are never written to a log or to stderr.
#pragma once

#include "projects/game/frontend/ConfigFile.h"

#include <cstdint>
#include <string>

enum class RankingTls : std::uint8_t { Off = 0, Required = 1, Verify = 2 };

struct RankingConfig {
    std::string host;
    std::uint32_t port = 3306;
    std::string user;
    std::string password;
    std::string database;
    RankingTls tls = RankingTls::Required;
    std::string caFile;
    std::uint32_t connectTimeout = 5;
    std::uint32_t readTimeout = 10;
    std::uint32_t writeTimeout = 10;
    // False when the file names a port or a TLS mode that cannot be used, or "verify" without a CA
    // file: the worker then tries nothing rather than something the installation did not ask for.
    bool valid = true;

    // A host and an account are needed; without a host the client library would try the local
    // socket, which is not the ranking server.
    bool CanConnect() const { return valid && !host.empty() && !user.empty(); }
};

inline constexpr std::uint32_t MaxRankingTimeout = 600;

RankingConfig RankingConfigFromValues(const ConfigValues& values);
// The ranking settings of the file at `path` (normally ConfigFileName in the program's folder).
RankingConfig LoadRankingConfig(const char* path);
