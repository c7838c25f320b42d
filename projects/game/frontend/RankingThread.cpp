#include "projects/game/frontend/RankingThread.h"

#include <charconv>
#include <climits>
#include <memory>

#include <mysql.h>
#include <mysqld_error.h>

namespace {

// The client library sets itself up once, before any worker's thread exists (mysql_init would do it
// on the first worker's thread otherwise, which is not safe when two start together).
void InitClientLibrary() {
    static const int initialised = mysql_library_init(0, nullptr, nullptr);
    (void)initialised;
}

struct ConnectionCloser {
    void operator()(MYSQL* db) const { mysql_close(db); }
};
struct ResultFreer {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using Connection = std::unique_ptr<MYSQL, ConnectionCloser>;
using Result = std::unique_ptr<MYSQL_RES, ResultFreer>;

void SetFailure(std::string* failure, const char* step, MYSQL* db) {
    // Only the number: the library's message texts name the host and the account.
    *failure = std::string(step) + " failed (error " + std::to_string(db != nullptr ? mysql_errno(db) : 0) + ")";
}

// Sets the options and connects; null (with the failure noted) when the connection is not made or
// not encrypted as the settings ask.
Connection Connect(const RankingConfig& config, std::string* failure) {
    Connection db(mysql_init(nullptr));
    if (!db) {
        *failure = "connect failed (no memory)";
        return nullptr;
    }
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;  // a host named "localhost" must not mean the socket
    const my_bool off = 0;
    const my_bool on = 1;
    mysql_options(db.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(db.get(), MYSQL_OPT_CONNECT_TIMEOUT, &config.connectTimeout);
    mysql_options(db.get(), MYSQL_OPT_READ_TIMEOUT, &config.readTimeout);
    mysql_options(db.get(), MYSQL_OPT_WRITE_TIMEOUT, &config.writeTimeout);
    // Names are bytes: utf8mb4 accepts every code point a name may be typed in, and the statements
    // mark the names as binary, so the server neither converts nor rejects any byte.
    mysql_options(db.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The server cannot ask this program for a local file.
    mysql_options(db.get(), MYSQL_OPT_LOCAL_INFILE, &off);
    if (config.tls != RankingTls::Off) {
        // Without enforcement the library quietly carries on in clear against a server without TLS.
        mysql_options(db.get(), MYSQL_OPT_SSL_ENFORCE, &on);
        const bool verify = config.tls == RankingTls::Verify;
        mysql_options(db.get(), MYSQL_OPT_SSL_VERIFY_SERVER_CERT, verify ? &on : &off);
        if (verify) mysql_options(db.get(), MYSQL_OPT_SSL_CA, config.caFile.c_str());
    }
    const unsigned long flags = CLIENT_COMPRESS | CLIENT_FOUND_ROWS;  // updates count matched rows
    if (!mysql_real_connect(db.get(), config.host.c_str(), config.user.c_str(), config.password.c_str(),
                            config.database.empty() ? nullptr : config.database.c_str(), config.port, nullptr, flags)) {
        SetFailure(failure, "connect", db.get());
        return nullptr;
    }
    if (config.tls != RankingTls::Off && mysql_get_ssl_cipher(db.get()) == nullptr) {
        *failure = "connect failed (not encrypted)";
        return nullptr;
    }
    return db;
}

// The name as a binary string literal: escaped on the connection with its real length (a name may
// hold any byte, 0 included) and quoted.
std::string NameLiteral(MYSQL* db, const std::string& name) {
    std::string escaped(name.size() * 2 + 1, '\0');
    const unsigned long length = mysql_real_escape_string(db, escaped.data(), name.data(), name.size());
    escaped.resize(length);
    return "_binary'" + escaped + "'";
}

std::string NumberLiteral(std::int64_t value) {
    std::string literal = "'";
    literal += std::to_string(value);
    literal += '\'';
    return literal;
}

bool Execute(MYSQL* db, const std::string& sql, const char* step, std::string* failure) {
    if (mysql_real_query(db, sql.data(), sql.size()) != 0) {
        SetFailure(failure, step, db);
        return false;
    }
    return true;
}

// A statement that answers one value: false when the statement fails or its answer is not one row
// of one integer or NULL. *isNull tells NULL from a value.
bool QueryValue(MYSQL* db, const std::string& sql, const char* step, bool* isNull, std::int64_t* value,
                std::string* failure) {
    if (!Execute(db, sql, step, failure)) return false;
    Result result(mysql_store_result(db));
    if (!result) {
        *failure = std::string(step) + " failed (no result)";
        return false;
    }
    MYSQL_ROW row = mysql_fetch_row(result.get());
    const unsigned long* lengths = row != nullptr ? mysql_fetch_lengths(result.get()) : nullptr;
    if (row == nullptr || lengths == nullptr || mysql_num_fields(result.get()) != 1) {
        *failure = std::string(step) + " failed (no row)";
        return false;
    }
    *isNull = row[0] == nullptr;
    if (*isNull) return true;
    const char* end = row[0] + lengths[0];
    const auto [stop, error] = std::from_chars(row[0], end, *value);
    if (lengths[0] == 0 || error != std::errc() || stop != end) {
        *failure = std::string(step) + " failed (not a number)";
        return false;
    }
    return true;
}

// The largest stored number of the name plus 1, 1 for a name without rows; false when it cannot
// be had or would not be a number from 1 to INT_MAX.
bool NextNameNum(MYSQL* db, const std::string& literal, std::int32_t* next, std::string* failure) {
    bool isNull = false;
    std::int64_t largest = 0;
    if (!QueryValue(db, "SELECT MAX(Name_num) FROM Profiles WHERE Name = " + literal, "name query", &isNull, &largest,
                    failure)) {
        return false;
    }
    if (isNull) {
        *next = 1;
        return true;
    }
    if (largest < 0 || largest >= INT_MAX) {
        *failure = "name query failed (number out of range)";
        return false;
    }
    *next = static_cast<std::int32_t>(largest + 1);
    return true;
}

// Takes the next free number and inserts the row with it. Two players taking the same number at
// once cannot both insert it (the table's key on name and number); the loser takes the next one.
bool InsertFirstRow(MYSQL* db, const ProfileRecord& profile, const std::string& literal, std::int32_t* stored,
                    std::string* failure) {
    for (std::int32_t attempt = 0; attempt < MaxNameNumAttempts; ++attempt) {
        std::int32_t next = 0;
        if (!NextNameNum(db, literal, &next, failure)) return false;
        const std::string insert = "INSERT INTO Profiles VALUES (' ', " + literal + ", " + NumberLiteral(next) + ", " +
                                   NumberLiteral(profile.bestDifficulty) + ", " + NumberLiteral(profile.score) + ")";
        if (Execute(db, insert, "insert", failure)) {
            *stored = next;
            return true;
        }
        const unsigned int error = mysql_errno(db);
        if (error != ER_DUP_ENTRY && error != ER_LOCK_DEADLOCK) return false;
    }
    *failure = "insert failed (numbers taken " + std::to_string(MaxNameNumAttempts) + " times)";
    return false;
}

// One UPDATE of the profile's row; a row that is not there (zero matched rows) is a failure.
bool UpdateRow(MYSQL* db, const std::string& column, std::int64_t value, const std::string& literal,
               std::int32_t nameNum, const char* step, std::string* failure) {
    const std::string update = "UPDATE Profiles SET " + column + " = " + NumberLiteral(value) +
                               " WHERE Name = " + literal + " AND Name_num = " + NumberLiteral(nameNum);
    if (!Execute(db, update, step, failure)) return false;
    const my_ulonglong matched = mysql_affected_rows(db);
    if (matched == 0 || matched == static_cast<my_ulonglong>(-1)) {
        *failure = std::string(step) + " failed (no such row)";
        return false;
    }
    return true;
}

bool QueryPlace(MYSQL* db, std::int32_t score, std::int32_t* place, std::string* failure) {
    bool isNull = false;
    std::int64_t better = 0;
    if (!QueryValue(db, "SELECT COUNT(Name) FROM Profiles WHERE Score > " + NumberLiteral(score), "place query",
                    &isNull, &better, failure)) {
        return false;
    }
    if (isNull) better = 0;
    if (better < 0 || better >= INT_MAX) {
        *failure = "place query failed (count out of range)";
        return false;
    }
    *place = static_cast<std::int32_t>(better + 1);
    return true;
}

}  // namespace

RankingThread::RankingThread(const std::string& name, const RankingConfig& config)
    : mode(RankingMode::CheckName), name(name), config(config) {
    InitClientLibrary();
}

RankingThread::RankingThread(const ProfileRecord& profile, const RankingConfig& config)
    : mode(RankingMode::Upload), name(profile.name), profile(profile), config(config) {
    InitClientLibrary();
}

RankingThread::~RankingThread() { Join(); }

bool RankingThread::ApplyNameNum(ProfileRecord* target) const {
    if (target == nullptr || newNameNum <= 0 || target->name != profile.name || target->Name_num > 0) return false;
    target->Name_num = newNameNum;
    return true;
}

DWORD RankingThread::Run() {
    if (!config.CanConnect()) {
        failure = "not configured";
        return 0;
    }
    mysql_thread_init();
    std::string why;
    bool ok = false;
    if (Connection db = Connect(config, &why)) {
        const std::string literal = NameLiteral(db.get(), name);
        if (mode == RankingMode::CheckName) {
            ok = NextNameNum(db.get(), literal, &nextNameNum, &why);
        } else if (profile.Name_num <= 0) {
            ok = InsertFirstRow(db.get(), profile, literal, &newNameNum, &why) &&
                 QueryPlace(db.get(), profile.score, &place, &why);
        } else if (UpdateRow(db.get(), "Diff", profile.bestDifficulty, literal, profile.Name_num, "difficulty update",
                             &why)) {
            // A failed score update still asks for the place; the run is a failure all the same.
            ok = UpdateRow(db.get(), "Score", profile.score, literal, profile.Name_num, "score update", &why);
            std::string placeWhy;
            const bool placed = QueryPlace(db.get(), profile.score, &place, &placeWhy);
            if (ok && !placed) why = placeWhy;
            ok = ok && placed;
        }
    }
    mysql_thread_end();
    failure = ok ? std::string() : why;
    success = ok ? 1 : 0;
    return ok ? 1 : 0;
}
