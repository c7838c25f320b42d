// The worker against a real MariaDB server with TLS that this program starts once for all its cases.
#include "projects/game/frontend/RankingThread.h"
#include "tests/support/ranking/RankingServerSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Adds helpers that reach the table through the admin connection, so that a test can prepare and
// inspect rows apart from the worker it tries. Several tests count all rows or expect number 1 for
// a name, so they depend on starting with an empty Profiles table.
class RankingServerTest : public RankingServerSuite<testing::Test, true> {
protected:
    std::string Value(const std::string& sql) { return RankingServer::Value(admin.get(), sql); }
    // The values follow the column order Mark, Name, Name_num, Diff, Score. The name goes into the
    // SQL as it stands, so it must hold no quote or backslash. A failed ASSERT leaves this helper
    // and not the test that called it.
    void Insert(const std::string& name, int nameNum, int diff, int score) {
        ASSERT_TRUE(RankingServer::Run(admin.get(), "INSERT INTO Profiles VALUES (' ', '" + name + "', " +
                                                        std::to_string(nameNum) + ", " + std::to_string(diff) + ", " +
                                                        std::to_string(score) + ")"));
    }
};

// Runs the worker to its end; the seconds it took.
double RunToEnd(RankingThread& worker) {
    const auto start = Clock::now();
    EXPECT_TRUE(worker.Start());
    while (worker.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns the number that the next new upload of the name would take. Without a success pointer
// the check itself has to succeed; with one the outcome is left to the caller, which lets a test
// expect a failure.
std::int32_t Check(const std::string& name, const RankingConfig& config, std::uint8_t* success = nullptr) {
    RankingThread worker(name, config);
    RunToEnd(worker);
    if (success != nullptr) *success = worker.success;
    EXPECT_TRUE(success != nullptr || worker.success == 1) << worker.failure;
    return worker.nextNameNum;
}

// A num of 0 stands for a profile not yet uploaded, which makes the worker take a new number; any
// other number makes it update the row of that name and number.
ProfileRecord Profile(const std::string& name, std::int32_t score, std::uint8_t diff = 1, std::int32_t num = 0) {
    ProfileRecord profile;
    profile.name = name;
    profile.score = score;
    profile.bestDifficulty = diff;
    profile.Name_num = num;
    return profile;
}

// Uploads the profile and, as the menu does once the worker has ended, writes its number back.
std::unique_ptr<RankingThread> Upload(ProfileRecord* profile, const RankingConfig& config) {
    auto worker = std::make_unique<RankingThread>(*profile, config);
    RunToEnd(*worker);
    // This is what turns a second call with the same profile into an update: after a first upload
    // the profile carries its number. The worker is returned so that the caller can read its
    // success, place and failure text.
    worker->ApplyNameNum(profile);
    return worker;
}

// Writes two upper-case digits for each byte, high half first, as the server's HEX() does, so both
// can be compared as text: byte 0xC3 becomes C3. The unsigned loop variable keeps bytes from 128
// up from becoming negative indexes.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST_F(RankingServerTest, NewNameIsUniqueAndTakenNamesAreNot) {
    const RankingConfig config = server->PlayerConfig();
    EXPECT_EQ(Check("Nobody", config), 1);
    // The gap between 1 and 4 tells the two rules apart: counting the two rows would give 3.
    Insert("Taken", 1, 0, 10);
    Insert("Taken", 4, 0, 10);
    EXPECT_EQ(Check("Taken", config), 5);  // the largest number plus 1, not the count
}

TEST_F(RankingServerTest, SameNameUploadedTwiceGetsOneAndTwo) {
    const RankingConfig config = server->PlayerConfig();
    ProfileRecord first = Profile("Twin", 500, 2);
    ProfileRecord second = Profile("Twin", 300, 0);
    const auto a = Upload(&first, config);
    const auto b = Upload(&second, config);
    EXPECT_EQ(a->success, 1) << a->failure;
    EXPECT_EQ(b->success, 1) << b->failure;
    EXPECT_EQ(first.Name_num, 1);
    EXPECT_EQ(second.Name_num, 2);
    EXPECT_EQ(a->place, 1);
    EXPECT_EQ(b->place, 2);
    // The comparison yields 1 when the mark is a blank, so 1/2/500 reads as a blank mark,
    // difficulty 2 and score 500.
    EXPECT_EQ(Value("SELECT CONCAT(Mark = ' ', '/', Diff, '/', Score) FROM Profiles WHERE Name_num = 1"), "1/2/500");
    EXPECT_EQ(Value("SELECT CONCAT(Mark = ' ', '/', Diff, '/', Score) FROM Profiles WHERE Name_num = 2"), "1/0/300");
    EXPECT_EQ(Check("Twin", config), 3);
}

TEST_F(RankingServerTest, LaterUploadsUpdateTheRowAndReportThePlace) {
    const RankingConfig config = server->PlayerConfig();
    // Three rivals at 1000, 500 and 500 fix the places, each being one more than the number of
    // higher scores. 999 has one row above it and comes second; 499 has all three above it and
    // comes fourth.
    Insert("High", 1, 3, 1000);
    Insert("Mid", 1, 2, 500);
    Insert("Mid", 2, 2, 500);
    struct Case {
        std::int32_t score;
        std::int32_t place;
    };
    // Ties share a place: only rows with a higher score count.
    const Case cases[] = {{2000, 1}, {1000, 1}, {999, 2}, {500, 2}, {499, 4}, {0, 4}, {-5, 4}};
    ProfileRecord me = Profile("Me", 0);
    // This first upload inserts the row and gives the profile number 1, so each upload in the loop
    // is an update.
    ASSERT_EQ(Upload(&me, config)->success, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        me.score = c.score;
        // The expected place doubles as the difficulty, so the row read back below shows that both
        // columns were written.
        me.bestDifficulty = static_cast<std::uint8_t>(c.place);
        const auto worker = Upload(&me, config);
        EXPECT_EQ(worker->success, 1) << worker->failure;
        EXPECT_EQ(worker->place, c.place);
        EXPECT_EQ(worker->newNameNum, 0);  // a later upload takes no number
        EXPECT_EQ(Value("SELECT CONCAT(Diff, '/', Score) FROM Profiles WHERE Name = 'Me' AND Name_num = 1"),
                  std::to_string(c.place) + "/" + std::to_string(c.score));
    }
    EXPECT_EQ(me.Name_num, 1);
    // The same values again change no row, yet the row is there: a success.
    const auto again = Upload(&me, config);
    // The MySQL protocol by default reports rows changed, not rows matched, so an unchanged row
    // can look just like a missing one. The worker has to tell them apart.
    EXPECT_EQ(again->success, 1) << again->failure;
}

TEST_F(RankingServerTest, UploadOfARowThatIsGoneFails) {
    const RankingConfig config = server->PlayerConfig();
    ProfileRecord me = Profile("Gone", 100);
    ASSERT_EQ(Upload(&me, config)->success, 1);
    ASSERT_EQ(me.Name_num, 1);
    // The profile keeps number 1 while its row is gone, so the next upload takes the update path.
    // It must fail there and not insert the row anew, which the final count of 0 shows.
    ASSERT_TRUE(RankingServer::Run(admin.get(), "DELETE FROM Profiles WHERE Name = 'Gone'"));
    me.score = 200;
    const auto worker = Upload(&me, config);
    EXPECT_EQ(worker->success, 0);
    EXPECT_EQ(worker->failure, "difficulty update failed (no such row)");
    EXPECT_EQ(worker->place, 0);  // the steps ended at the difficulty update
    EXPECT_EQ(me.Name_num, 1);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Profiles"), "0");
}

TEST_F(RankingServerTest, FailedScoreUpdateStillAsksForThePlace) {
    const RankingConfig config = server->PlayerConfig();
    Insert("Top", 1, 0, 9000);
    ProfileRecord me = Profile("Vetoed", 100);
    ASSERT_EQ(Upload(&me, config)->success, 1);
    // The server refuses this one score, after the difficulty has gone in.
    ASSERT_TRUE(RankingServer::Run(admin.get(),
                                   "CREATE TRIGGER RefuseScore BEFORE UPDATE ON Profiles FOR EACH ROW "
                                   "IF NEW.Score = 4242 THEN SIGNAL SQLSTATE '45000'; END IF"));
    // The trigger lets the difficulty update pass, since the row's score is still 100 at that
    // point, and refuses the score update that follows. The two are therefore separate statements,
    // and the first stays in force when the second fails.
    me.score = 4242;
    me.bestDifficulty = 3;
    const auto worker = Upload(&me, config);
    // Dropped before the checks, as the server is shared with the other tests.
    ASSERT_TRUE(RankingServer::Run(admin.get(), "DROP TRIGGER RefuseScore"));
    EXPECT_EQ(worker->success, 0);
    // 1644 is the server's error number for a SIGNAL that nothing handles. Place 2 comes from
    // Top's 9000, the one higher score, and the row is left with the new difficulty beside the old
    // score.
    EXPECT_EQ(worker->failure, "score update failed (error 1644)");
    EXPECT_EQ(worker->place, 2);
    EXPECT_EQ(Value("SELECT CONCAT(Diff, '/', Score) FROM Profiles WHERE Name = 'Vetoed'"), "3/100");
}

TEST_F(RankingServerTest, NamesAreStoredAndMatchedByteForByte) {
    const RankingConfig config = server->PlayerConfig();
    std::string high;
    // Puts all 128 byte values above ASCII into one name. The counter is an int because an 8-bit
    // one could not go past 255 to end the loop.
    for (int b = 128; b <= 255; ++b) high += static_cast<char>(b);
    // The names with a zero byte are built with an explicit length, since a plain C string would
    // end at that byte. The others hold characters that SQL text, LIKE or a character set
    // conversion could read as something else.
    const std::string cases[] = {
        "O'Brien",
        "back\\slash",
        std::string("nul\0inside", 10),
        std::string("\0", 1),
        "' OR '1'='1",
        "\"double\" `tick`",
        "100%_like",
        "\xC3\xA9t\xC3\xA9",  // UTF-8 text
        "\xFF\xFE\x80",       // bytes that are no UTF-8
        high,
        "FourteenChars!",
        "line\nbreak\r\x1A",
    };
    for (const std::string& name : cases) {
        SCOPED_TRACE(Hex(name));
        EXPECT_EQ(Check(name, config), 1);
        ProfileRecord profile = Profile(name, 10);
        const auto worker = Upload(&profile, config);
        EXPECT_EQ(worker->success, 1) << worker->failure;
        EXPECT_EQ(profile.Name_num, 1);
        // Comparing by HEX keeps the raw bytes out of the query and leaves no room for a collation
        // to call two different names equal.
        EXPECT_EQ(Value("SELECT HEX(Name) FROM Profiles WHERE Name_num = 1 AND HEX(Name) = '" + Hex(name) + "'"),
                  Hex(name));
        EXPECT_EQ(Check(name, config), 2);
        // A later upload finds its row by the same bytes.
        profile.score = 20;
        EXPECT_EQ(Upload(&profile, config)->success, 1);
        EXPECT_EQ(Value("SELECT Score FROM Profiles WHERE HEX(Name) = '" + Hex(name) + "'"), "20");
    }
    // One row for each name shows that no two names were merged and that the second upload of each
    // added no row.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Profiles"), std::to_string(std::size(cases)));
    // A name one byte shorter or longer is another name.
    EXPECT_EQ(Check("nul", config), 1);
    EXPECT_EQ(Check(std::string("nul\0insid", 9), config), 1);
    // A collation that pads with blanks would find O'Brien here and answer 2.
    EXPECT_EQ(Check("O'Brien ", config), 1);
}

TEST_F(RankingServerTest, CaseIsKeptApart) {
    const RankingConfig config = server->PlayerConfig();
    ProfileRecord ace = Profile("Ace", 10);
    ASSERT_EQ(Upload(&ace, config)->success, 1);
    EXPECT_EQ(Check("Ace", config), 2);
    // A collation blind to case would find the row of Ace for these two and answer 2.
    EXPECT_EQ(Check("ace", config), 1);
    EXPECT_EQ(Check("ACE", config), 1);
    ProfileRecord lower = Profile("ace", 10);
    ASSERT_EQ(Upload(&lower, config)->success, 1);
    EXPECT_EQ(lower.Name_num, 1);
}

TEST_F(RankingServerTest, EightWorkersOnOneNewNameTakeOneToEight) {
    const RankingConfig config = server->PlayerConfig();
    std::vector<std::unique_ptr<RankingThread>> workers;
    // Each profile starts with number 0, so all eight workers have to take a new number for the
    // same name.
    for (int i = 0; i < 8; ++i) workers.push_back(std::make_unique<RankingThread>(Profile("Crowd", i * 10), config));
    // All are started before any is waited for; waiting inside this loop would run them one after
    // another and try no contention.
    for (auto& worker : workers) ASSERT_TRUE(worker->Start());
    std::vector<std::int32_t> numbers;
    for (auto& worker : workers) {
        while (worker->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(worker->success, 1) << worker->failure;
        numbers.push_back(worker->newNameNum);
    }
    // The order in which they get their numbers is open, so the list is sorted. Exactly 1 to 8
    // then means that no number was given twice and none was skipped.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Asks the table as well, so that the numbers the workers report are known to be the ones
    // stored.
    EXPECT_EQ(Value("SELECT COUNT(DISTINCT Name_num) FROM Profiles WHERE Name = 'Crowd'"), "8");
}

TEST_F(RankingServerTest, NumberAtTheTopOfTheRangeFailsWithoutWriting) {
    const RankingConfig config = server->PlayerConfig();
    // The next number would be 2147483648, one more than a signed 32-bit integer holds.
    Insert("Full", INT_MAX, 0, 1);
    // Starts at 1 so that the 0 expected below must have come from the worker.
    std::uint8_t success = 1;
    Check("Full", config, &success);
    EXPECT_EQ(success, 0);
    ProfileRecord profile = Profile("Full", 5);
    const auto worker = Upload(&profile, config);
    EXPECT_EQ(worker->success, 0);
    EXPECT_EQ(worker->failure, "name query failed (number out of range)");
    // The profile still counts as not uploaded, because a failed upload gives it no number.
    EXPECT_EQ(profile.Name_num, 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Profiles"), "1");
}

TEST_F(RankingServerTest, AnswersThatAreNoNumbersFail) {
    // A database whose Profiles is a view answering what a sound table never would.
    ASSERT_TRUE(RankingServer::Run(admin.get(), "CREATE DATABASE IF NOT EXISTS oddity"));
    RankingConfig config = server->PlayerConfig();
    // Changing the database alone leads the worker to the view, which bears the table's name and
    // columns.
    config.database = "oddity";
    struct Case {
        const char* nameNum;
        const char* score;
        const char* failure;
    };
    // Each nameNum is pasted into the view as SQL, so the quoted ones arrive as text and the bare
    // ones as numbers. A trailing blank after the 7 is enough for a refusal; -3 and 9999999999 are
    // proper numbers outside the accepted range, hence the other message.
    const Case cases[] = {
        {"'x1'", "0", "name query failed (not a number)"},
        {"''", "0", "name query failed (not a number)"},
        {"'7 '", "0", "name query failed (not a number)"},
        {"-3", "0", "name query failed (number out of range)"},
        {"9999999999", "0", "name query failed (number out of range)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameNum);
        ASSERT_TRUE(RankingServer::Run(admin.get(), std::string("CREATE OR REPLACE VIEW oddity.Profiles AS SELECT "
                                                                "' ' AS Mark, CAST('Odd' AS BINARY) AS Name, ") +
                                                        c.nameNum + " AS Name_num, 0 AS Diff, " + c.score +
                                                        " AS Score"));
        // Comes after the view is made, since the right is given on the view by its name.
        ASSERT_TRUE(RankingServer::Run(admin.get(), "GRANT SELECT ON oddity.Profiles TO 'player'@'%'"));
        RankingThread worker("Odd", config);
        RunToEnd(worker);
        EXPECT_EQ(worker.success, 0);
        EXPECT_EQ(worker.failure, c.failure);
    }
    ASSERT_TRUE(RankingServer::Run(admin.get(), "DROP DATABASE oddity"));
}

TEST_F(RankingServerTest, AccountCannotDeleteDropOrRename) {
    Insert("Keep", 1, 0, 10);
    MysqlConnection player = server->Player();
    ASSERT_TRUE(player);
    // Covers what the game's account must be refused: removing rows or the table, changing a row's
    // name, number or mark, altering or creating tables, and reading the server's accounts.
    const char* refused[] = {
        "DELETE FROM Profiles",
        "DROP TABLE Profiles",
        "TRUNCATE TABLE Profiles",
        "UPDATE Profiles SET Name = 'Stolen'",
        "UPDATE Profiles SET Name_num = 9",
        "UPDATE Profiles SET Mark = 'x'",
        "ALTER TABLE Profiles DROP KEY NameAndNumber",
        "CREATE TABLE Other (x INT)",
        "SELECT COUNT(*) FROM mysql.user",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(RankingServer::Run(player.get(), sql));
    }
    // The same connection may still change difficulty and score, which shows that the refusals
    // above came from missing rights and not from a dead connection.
    EXPECT_TRUE(RankingServer::Run(player.get(), "UPDATE Profiles SET Diff = 1, Score = 11"));
    EXPECT_EQ(Value("SELECT CONCAT(Name, Name_num, '/', Diff, '/', Score) FROM Profiles"), "Keep1/1/11");
}

TEST_F(RankingServerTest, LockedTableFailsWithinTheReadTimeout) {
    Insert("Locked", 1, 0, 10);
    // The lock belongs to the admin connection and blocks the others. The workers can still
    // connect, but their queries wait, so it is the read timeout that ends them.
    ASSERT_TRUE(RankingServer::Run(admin.get(), "LOCK TABLES Profiles WRITE"));
    RankingConfig config = server->PlayerConfig();
    config.readTimeout = 2;
    RankingThread check("Locked", config);
    // Number 1 matches the locked row, so this upload has to wait on an update, while the check
    // waits on a read.
    ProfileRecord profile = Profile("Locked", 20, 0, 1);
    RankingThread upload(profile, config);
    for (RankingThread* worker : {&check, &upload}) {
        const double seconds = RunToEnd(*worker);
        // The lower bound shows that the worker truly waited for the lock and did not fail early
        // for another reason. With a timeout of 2 the run must take from 1.5 to just under 3
        // seconds.
        EXPECT_GE(seconds, config.readTimeout - 0.5);
        EXPECT_LT(seconds, config.readTimeout + 1.0);
        EXPECT_EQ(worker->success, 0);
    }
    ASSERT_TRUE(RankingServer::Run(admin.get(), "UNLOCK TABLES"));
    // The answer 2 shows that the table can be read again and that the one row with number 1 is
    // still the highest.
    EXPECT_EQ(Check("Locked", server->PlayerConfig()), 2);
}

// Counts the server's finished TLS handshakes.
int TlsHandshakes(MYSQL* admin) {
    // The counter adds up over the server's life, so one reading means little and callers compare
    // two. std::stoi throws when the answer does not start with a number, which fails the test.
    return std::stoi(RankingServer::Value(
        admin, "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'SSL_ACCEPTS'"));
}

TEST_F(RankingServerTest, TlsModesAndCertificates) {
    struct Case {
        RankingTls tls;
        bool rightCa;
        bool success;
        bool encrypted;
    };
    // Required is given the wrong CA file and still has to succeed, as it asks for encryption and
    // not for a known issuer. The same file must stop Verify.
    const Case cases[] = {
        {RankingTls::Off, false, true, false},
        {RankingTls::Required, false, true, true},
        {RankingTls::Verify, true, true, true},
        {RankingTls::Verify, false, false, false},  // the handshake starts, the certificate is refused
    };
    for (const Case& c : cases) {
        // Mode times ten plus one for the right CA gives the two Verify cases different traces.
        SCOPED_TRACE(static_cast<int>(c.tls) * 10 + c.rightCa);
        RankingConfig config = server->PlayerConfig();
        config.tls = c.tls;
        config.caFile = c.rightCa ? server->caFile : server->otherCaFile;
        // Read over the admin connection that is already open, so taking the reading adds no
        // handshake of its own.
        const int before = TlsHandshakes(admin.get());
        ProfileRecord profile = Profile("Secure", 7);
        const auto worker = Upload(&profile, config);
        EXPECT_EQ(worker->success, c.success ? 1 : 0) << worker->failure;
        // An encrypted upload must raise the counter and a plain one must leave it alone. The
        // refused certificate is not held to either, because its handshake was begun but not
        // accepted by the client.
        if (c.encrypted) {
            EXPECT_GT(TlsHandshakes(admin.get()), before);
        } else if (c.success) {
            EXPECT_EQ(TlsHandshakes(admin.get()), before);
        }
        EXPECT_EQ(profile.Name_num, c.success ? 1 : 0);
        // Empties the table so that the next case can again expect number 1 for the same name.
        ASSERT_TRUE(RankingServer::Run(admin.get(), "DELETE FROM Profiles"));
    }
}

TEST_F(RankingServerTest, NoFailureTextOrLogHoldsTheAccount) {
    const RankingConfig good = server->PlayerConfig();
    RankingConfig wrongPassword = good;
    // The wrong password contains the right one, so a text that quotes it is caught by the search
    // for the right one below.
    wrongPassword.password = "Wrong-" + good.password;
    RankingConfig wrongUser = good;
    wrongUser.user = "intruder-account";
    RankingConfig wrongCa = good;
    wrongCa.tls = RankingTls::Verify;
    wrongCa.caFile = server->otherCaFile;
    RankingConfig wrongDatabase = good;
    wrongDatabase.database = "missing_db";
    // The worker's stderr, where the client library would complain.
    std::fflush(stderr);
    const std::string capture = server->directory + "/stderr.txt";
    // Descriptor 2 itself is redirected, which also catches what C libraries and the worker's
    // thread write. The copy kept here is the way back to the real stderr.
    const int saved = dup(2);
    std::FILE* sink = std::fopen(capture.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    dup2(fileno(sink), 2);
    std::vector<std::string> failures;
    for (const RankingConfig& config : {wrongPassword, wrongUser, wrongCa, wrongDatabase}) {
        RankingThread worker("Ace", config);
        RunToEnd(worker);
        EXPECT_EQ(worker.success, 0);
        failures.push_back(worker.failure);
    }
    std::fflush(stderr);
    // Descriptor 2 is put back before the captured file is read, so that nothing printed later
    // ends up in it.
    dup2(saved, 2);
    close(saved);
    std::fclose(sink);
    const std::string texts[] = {failures[0], failures[1],           failures[2],
                                 failures[3], ReadTextFile(capture), server->ReadLog()};
    for (const std::string& text : texts) {
        // The trace is cut to 200 characters because the server's log can be long; the searches
        // below still go through the whole text.
        SCOPED_TRACE(text.substr(0, 200));
        EXPECT_EQ(text.find(good.password), std::string::npos);
        EXPECT_EQ(text.find("kestrel"), std::string::npos);
    }
    // The workers' own messages are held to more than the log and stderr: they may not name the
    // host or the account either. They must still say something, so an empty message does not
    // pass.
    for (const std::string& failure : failures) {
        EXPECT_EQ(failure.find("127.0.0.1"), std::string::npos);
        EXPECT_EQ(failure.find("player"), std::string::npos);
        EXPECT_EQ(failure.find("intruder"), std::string::npos);
        EXPECT_FALSE(failure.empty());
    }
}

}  // namespace
