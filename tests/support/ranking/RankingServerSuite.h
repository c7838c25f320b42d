// A test suite against one RankingServer of its own, started once for all the suite's cases and
// stopped at its end; each case starts with an empty ranking table and an administrator's
// connection to the ranking database.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/ranking/RankingServer.h"

// Base is the fixture the suite builds on (::testing::Test or a scene of its own); its SetUp runs
// after the table is emptied. With `Tls` the server takes TLS connections too.
template <class Base, bool Tls>
class RankingServerSuite : public Base {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<RankingServer>();
        std::string error;
        if (!server->Start(Tls, &error)) {
            server.reset();
            FAIL() << "the test server did not start: " << error;
        }
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_NE(server, nullptr);
        admin = server->Admin();
        ASSERT_TRUE(admin);
        ASSERT_TRUE(RankingServer::Run(admin.get(), "USE ranking"));
        ASSERT_TRUE(RankingServer::Run(admin.get(), "DELETE FROM Profiles"));
        Base::SetUp();
    }

    static inline std::unique_ptr<RankingServer> server;
    MysqlConnection admin;
};
