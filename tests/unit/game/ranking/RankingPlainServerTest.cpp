// The worker against a real MariaDB server without TLS, started once by this program.
#include "projects/game/frontend/RankingThread.h"
#include "tests/support/ranking/RankingServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Uploads the same profile in each TLS mode to a server started without TLS. Off comes last
// because its row stays in the table: the two refused modes before it expect a count of 0, and its
// own new number is 1 because the name is not there yet.
TEST(RankingPlainServerTest, TlsIsNeverGivenUpForPlainText) {
    RankingServer server;
    std::string error;
    ASSERT_TRUE(server.Start(false, &error)) << error;
    MysqlConnection admin = server.Admin();
    ASSERT_TRUE(admin);
    struct Case {
        RankingTls tls;
        bool success;
    };
    const Case cases[] = {{RankingTls::Required, false}, {RankingTls::Verify, false}, {RankingTls::Off, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tls));
        RankingConfig config = server.PlayerConfig();
        config.tls = c.tls;
        // Off succeeds although this file does not exist, so a CA path that leads nowhere is no
        // bar when TLS is not asked for.
        config.caFile = "/nonexistent/ca.pem";
        ProfileRecord profile;
        profile.name = "Plain";
        profile.score = 10;
        RankingThread worker(profile, config);
        ASSERT_TRUE(worker.Start());
        while (worker.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(worker.success, c.success ? 1 : 0) << worker.failure;
        EXPECT_EQ(worker.newNameNum, c.success ? 1 : 0);
        // Nothing was written in clear.
        EXPECT_EQ(RankingServer::Value(admin.get(), "SELECT COUNT(*) FROM ranking.Profiles"), c.success ? "1" : "0");
    }
}

}  // namespace
