// A MariaDB server of the tests' own: a fresh data directory, 127.0.0.1 at a free port, its own
// socket, pid file and log, the ranking table and the game's account made from the repository's
// SQL; stopped by its pid. Never the system's server, never an address off loopback.
#pragma once

#include "projects/game/frontend/RankingConfig.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include <mysql.h>

struct MysqlCloser {
    void operator()(MYSQL* db) const { mysql_close(db); }
};
using MysqlConnection = std::unique_ptr<MYSQL, MysqlCloser>;

inline constexpr const char* RankingTestDatabase = "ranking";
inline constexpr const char* RankingTestUser = "player";

class RankingServer {
public:
    RankingServer() = default;
    ~RankingServer() { Stop(); }
    RankingServer(const RankingServer&) = delete;
    RankingServer& operator=(const RankingServer&) = delete;

    // Makes the certificates (with tls), the data directory, starts the server and waits until it
    // answers, then makes the database, the table and the account. False with *error set.
    bool Start(bool tls, std::string* error);
    // Stops the server this object started (by its pid) and removes its directory.
    void Stop();

    // The game's settings for the account (tls off; the tests change what they test).
    RankingConfig PlayerConfig() const;
    // A new administrator's connection over the socket; null when it cannot be made.
    MysqlConnection Admin() const;
    // A new connection as the game's account over TCP, without TLS; null when it cannot be made.
    MysqlConnection Player() const;
    // Runs one statement on `db`, dropping any result; false with the server's message in *error.
    static bool Run(MYSQL* db, const std::string& sql, std::string* error = nullptr);
    // The first column of the first row of a query as text; "NULL" for NULL, "" on failure.
    static std::string Value(MYSQL* db, const std::string& sql);
    // The server's own log.
    std::string ReadLog() const;

    std::uint16_t port = 0;
    std::string directory;
    std::string socketPath;
    std::string password;
    std::string caFile;       // the CA that signed the server's certificate (with tls)
    std::string otherCaFile;  // a CA that signed nothing of this server

private:
    bool MakeCertificates(std::string* error);
    // Starts the server at a free port and waits until it answers; pid 0 when it ended on its own.
    bool Launch(bool tls, bool root, std::string* error);
    bool SetUpDatabase(std::string* error);

    pid_t pid = 0;
};

// The contents of a file; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
