/*
 * Runs a private MariaDB server as a child process and keeps its files under one temporary
 * directory. Start makes the directory, the certificates if wanted and the data folder, then
 * launches the server and loads the SQL; each step uses what the earlier ones left on disk. The
 * members pid and directory record what is currently held, so Stop can clean up after a Start that
 * failed halfway. Admin is both the probe that tells when the server is ready and the connection
 * that sets up the database.
 */
#include "tests/support/ranking/RankingServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; it hands the test's own environment to the
// children.
extern char** environ;

namespace {

// Starts `args` with stdout and stderr going to `logPath`; 0 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logPath) {
    // The pointers lead into the strings of args, which must stay unchanged until the spawn call
    // returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending lets several commands share one log: the four openssl steps, or both tries of the
    // install, stay readable together.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order they were added, so stdout must be opened first; the other way
    // round stderr would go to the old stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    // The result is an error number, not -1 with errno. A program that is not found may also show
    // up as a child that exits with 127, which RunToEnd counts as a failure.
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : 0;
}

// Runs `args` to its end; true when it exits with 0.
bool RunToEnd(const std::vector<std::string>& args, const std::string& logPath) {
    const pid_t child = Spawn(args, logPath);
    int status = 0;
    // The test for child > 0 comes first because waitpid with 0 would wait for any child in the
    // process group.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Binding to port 0 makes the system choose a free port, and getsockname reads back which one. The
// socket is closed again so that the server can bind the port. The result is 0 when binding fails.
std::uint16_t FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    std::uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(s);
    return port;
}

// The statements of an SQL file: comment lines dropped, split at ';'.
std::vector<std::string> Statements(const std::string& text) {
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only lines that begin with "--" in the first column are dropped. The split knows nothing
        // of quotes, so the SQL files must keep ';' out of string literals and trailing comments.
        if (line.rfind("--", 0) != 0) kept += line + "\n";
    }
    std::vector<std::string> statements;
    std::size_t at = 0;
    while (at < kept.size()) {
        std::size_t end = kept.find(';', at);
        // A last statement without ';' runs to the end of the text: "A;\nB\n" gives "A" and
        // "\nB\n".
        if (end == std::string::npos) end = kept.size();
        const std::string statement = kept.substr(at, end - at);
        // The line break after the last ';' would otherwise be sent as an empty query, which the
        // server rejects.
        if (statement.find_first_not_of(" \t\n") != std::string::npos) statements.push_back(statement);
        at = end + 1;
    }
    return statements;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the placeholder
    // is not replaced again. The placeholder must not be empty, as an empty one matches
    // everywhere.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Makes a CA, a server key with its request, the server certificate signed by that CA, and a
// second CA unrelated to both. The order matters: the signing step reads the files of the two
// steps before it.
bool RankingServer::MakeCertificates(std::string* error) {
    const std::string d = directory + "/tls/";
    std::filesystem::create_directories(d);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // openssl reads it. The entry is an IP address because clients connect by address, not by
    // name.
    std::ofstream(d + "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
    const std::string log = d + "openssl.log";
    // The option -nodes leaves the keys without a passphrase, so that nothing stops to ask for
    // one.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "ca.key", "-out", d + "ca.pem",
         "-days", "2", "-subj", "/CN=Ranking Test CA"},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "server.key", "-out", d + "server.csr",
         "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
         "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile", d + "ext.cnf"},
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "other.key", "-out",
         d + "other.pem", "-days", "2", "-subj", "/CN=Other Test CA"},
    };
    for (const auto& step : steps) {
        if (!RunToEnd(step, log)) {
            *error = "openssl failed: " + ReadTextFile(log);
            return false;
        }
    }
    caFile = d + "ca.pem";
    otherCaFile = d + "other.pem";
    return true;
}

bool RankingServer::Start(bool tls, std::string* error) {
    // Has to be a writable array: mkdtemp puts the chosen name in place of the X characters.
    char pattern[] = "/tmp/skyvorn-ranking-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        *error = "no temporary directory";
        return false;
    }
    // Stored before anything else can fail, so that Stop finds the directory to remove. The short
    // path also keeps the socket name within the small limit for Unix socket addresses.
    directory = pattern;
    socketPath = directory + "/server.sock";
    password = "Pw-" + std::to_string(getpid()) + "-kestrel";
    if (tls && !MakeCertificates(error)) return false;
    // The server refuses to run as root unless a user is named, so a root test run needs the mysql
    // account.
    const bool root = geteuid() == 0;
    const passwd* mysqlUser = root ? getpwnam("mysql") : nullptr;
    if (root && mysqlUser == nullptr) {
        *error = "no mysql user to run the server as";
        return false;
    }
    const std::string data = directory + "/data";
    // Temporary tables go into the server's own folder, not the shared /tmp.
    const std::string temporary = directory + "/tmp";
    std::filesystem::create_directories(temporary);
    // The "normal" method gives root an empty password, which is how Admin logs in whatever system
    // user runs the tests.
    std::vector<std::string> install = {
        "mariadb-install-db", "--no-defaults",       "--datadir=" + data,    "--auth-root-authentication-method=normal",
        "--skip-test-db",     "--skip-name-resolve", "--tmpdir=" + temporary};
    if (root) {
        install.push_back("--user=mysql");
        // The server drops to the mysql user: it must own its directory and read its key.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
            chown(entry.path().c_str(), mysqlUser->pw_uid, mysqlUser->pw_gid);
        }
        // The iterator visits the contents but not the directory itself, and mkdtemp made that
        // accessible to its owner only; without this call the server could not enter it.
        chown(directory.c_str(), mysqlUser->pw_uid, mysqlUser->pw_gid);
    }
    // A bootstrap that fails on a loaded machine is tried once more in an empty data folder.
    bool installed = RunToEnd(install, directory + "/install.log");
    if (!installed) {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
        installed = RunToEnd(install, directory + "/install.log");
    }
    if (!installed) {
        *error = "mariadb-install-db failed: " + ReadTextFile(directory + "/install.log");
        return false;
    }
    // The port is free when picked but may be taken before the server binds it: then another one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Three outcomes: an answering server goes on to the database setup, one that hangs ends
        // the attempts, and one that ended or never started (pid 0) is tried again on a new port.
        // After three failures *error holds the last reason.
        if (Launch(tls, root, error)) return SetUpDatabase(error);
        if (pid != 0) return false;  // running but not answering
    }
    return false;
}

bool RankingServer::Launch(bool tls, bool root, std::string* error) {
    const std::string data = directory + "/data";
    const std::string log = directory + "/server.log";
    port = FreeLoopbackPort();
    // The option --no-defaults must come first to be accepted; it keeps the machine's own
    // configuration files out of the test server.
    std::vector<std::string> server = {"mariadbd",
                                       "--no-defaults",
                                       "--datadir=" + data,
                                       "--socket=" + socketPath,
                                       "--port=" + std::to_string(port),
                                       "--bind-address=127.0.0.1",
                                       "--pid-file=" + directory + "/server.pid",
                                       "--log-error=" + log,
                                       "--skip-name-resolve",
                                       "--tmpdir=" + directory + "/tmp",
                                       "--innodb-buffer-pool-size=16M",
                                       "--sql-mode=STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION"};
    if (root) server.push_back("--user=mysql");
    if (tls) {
        server.push_back("--ssl-ca=" + caFile);
        server.push_back("--ssl-cert=" + directory + "/tls/server.pem");
        server.push_back("--ssl-key=" + directory + "/tls/server.key");
    }
    pid = Spawn(server, directory + "/server.out");
    if (pid == 0) {
        *error = "mariadbd could not be started";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Admin connects through this server's own socket, so a different server listening on the same
    // port cannot be taken for it.
    while (!Admin()) {
        int status = 0;
        // Notices a server that died while starting and reaps it. Setting pid to 0 lets Start try
        // again and keeps Stop from signalling a number the system may have given to another
        // process.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            *error = "mariadbd ended: " + ReadTextFile(log) + ReadTextFile(directory + "/server.out");
            return false;
        }
        // On this path pid stays set, so Start does not launch a second server on the same data
        // folder and Stop can still end this one.
        if (std::chrono::steady_clock::now() > deadline) {
            *error = "mariadbd does not answer: " + ReadTextFile(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool RankingServer::SetUpDatabase(std::string* error) {
    MysqlConnection admin = Admin();
    if (!admin || !Run(admin.get(), std::string("CREATE DATABASE ") + RankingTestDatabase, error) ||
        !Run(admin.get(), std::string("USE ") + RankingTestDatabase, error)) {
        return false;
    }
    std::string account = ReadTextFile(SKYVORN_RANKING_SQL_DIR "/Account.sql");
    account = Replace(account, "{database}", RankingTestDatabase);
    account = Replace(account, "{user}", RankingTestUser);
    account = Replace(account, "{password}", password);
    // The server matches the client by address here, and "%" accepts any; the bind address already
    // limits clients to loopback.
    account = Replace(account, "{host}", "%");
    const std::string table = ReadTextFile(SKYVORN_RANKING_SQL_DIR "/Profiles.sql");
    // ReadTextFile gives an empty string for a file it cannot open, so this is where a wrong SQL
    // folder shows.
    if (table.empty() || account.empty()) {
        *error = "the ranking SQL files cannot be read";
        return false;
    }
    // The table comes first, so the account's statements can refer to it.
    for (const std::string& text : {table, account}) {
        for (const std::string& statement : Statements(text)) {
            if (!Run(admin.get(), statement, error)) return false;
        }
    }
    return true;
}

// May be called repeatedly, and the destructor calls it too: pid and directory are reset once
// dealt with, which turns a second call into a no-op.
void RankingServer::Stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // SIGTERM asks for an orderly shutdown; after 30 seconds SIGKILL forces it, and the
        // blocking wait then reaps the child.
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid = 0;
    }
    // Comes after the process has ended, since a running server would still be writing here.
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        directory.clear();
    }
}

// Port and password are copied as they are now, so call it after Start; each launch attempt picks
// a new port.
RankingConfig RankingServer::PlayerConfig() const {
    RankingConfig config;
    config.host = "127.0.0.1";
    config.port = port;
    config.user = RankingTestUser;
    config.password = password;
    config.database = RankingTestDatabase;
    config.tls = RankingTls::Off;
    return config;
}

MysqlConnection RankingServer::Admin() const {
    MysqlConnection db(mysql_init(nullptr));
    const unsigned int timeout = 10;
    mysql_options(db.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // For "localhost" the client library uses the Unix socket. On failure the unique_ptr closes
    // the handle.
    if (!mysql_real_connect(db.get(), "localhost", "root", "", nullptr, 0, socketPath.c_str(), 0)) return nullptr;
    return db;
}

MysqlConnection RankingServer::Player() const {
    MysqlConnection db(mysql_init(nullptr));
    const unsigned int timeout = 10;
    mysql_options(db.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // The numeric address makes the library use TCP, where "localhost" would select a socket.
    if (!mysql_real_connect(db.get(), "127.0.0.1", RankingTestUser, password.c_str(), RankingTestDatabase, port,
                            nullptr, 0)) {
        return nullptr;
    }
    return db;
}

bool RankingServer::Run(MYSQL* db, const std::string& sql, std::string* error) {
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) {
        if (error != nullptr) *error = sql + ": " + mysql_error(db);
        return false;
    }
    // A result has to be fetched before the connection accepts its next statement. It is null for
    // statements that return no rows.
    MYSQL_RES* result = mysql_store_result(db);
    if (result != nullptr) mysql_free_result(result);
    return true;
}

std::string RankingServer::Value(MYSQL* db, const std::string& sql) {
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) return "";
    MYSQL_RES* result = mysql_store_result(db);
    if (result == nullptr) return "";
    MYSQL_ROW row = mysql_fetch_row(result);
    std::string value;
    if (row != nullptr) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        // The length comes from the library because a value may contain zero bytes. A text that
        // reads "NULL" looks the same as a real NULL.
        value = row[0] == nullptr ? std::string("NULL") : std::string(row[0], lengths[0]);
    }
    mysql_free_result(result);
    return value;
}

// Call it before Stop, which deletes the log. Repeated launch attempts name the same file.
std::string RankingServer::ReadLog() const { return ReadTextFile(directory + "/server.log"); }
