// The worker against servers that are not there or never answer: no server, no test database.
#include "projects/game/frontend/RankingThread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback socket that takes connections (the kernel completes them) and never says a word.
class SilentServer {
public:
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fd, 16);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd); }
    int fd = -1;
    std::uint16_t port = 0;
};

// A loopback port that nobody listens on.
std::uint16_t RefusedPort() {
    SilentServer closed;
    const std::uint16_t port = closed.port;
    return port;  // closed again when `closed` goes
}

RankingConfig LoopbackConfig(std::uint16_t port) {
    RankingConfig config;
    config.host = "127.0.0.1";
    config.port = port;
    config.user = "player";
    config.password = "not-used";
    config.database = "ranking";
    config.tls = RankingTls::Off;
    config.connectTimeout = 1;
    config.readTimeout = 1;
    config.writeTimeout = 1;
    return config;
}

// Runs the worker to its end; the seconds it took.
double RunToEnd(RankingThread& worker) {
    const auto start = Clock::now();
    EXPECT_TRUE(worker.Start());
    while (worker.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(RankingThreadTest, ResultsAreZeroBeforeAnyRun) {
    ProfileRecord profile;
    profile.name = "Ace";
    RankingThread check("Ace", LoopbackConfig(1));
    RankingThread upload(profile, LoopbackConfig(1));
    for (const RankingThread* worker : {&check, &upload}) {
        EXPECT_EQ(worker->nextNameNum, 0);
        EXPECT_EQ(worker->success, 0);
        EXPECT_EQ(worker->place, 0);
        EXPECT_EQ(worker->newNameNum, 0);
        EXPECT_FALSE(worker->IsRunning());
        EXPECT_EQ(worker->GetName(), "Ace");
    }
    EXPECT_EQ(check.mode, RankingMode::CheckName);
    EXPECT_EQ(upload.mode, RankingMode::Upload);
}

TEST(RankingThreadTest, NothingIsTriedWithoutHostOrAccount) {
    SilentServer server;
    RankingConfig noHost = LoopbackConfig(server.port);
    noHost.host.clear();
    RankingConfig noUser = LoopbackConfig(server.port);
    noUser.user.clear();
    for (const RankingConfig& config : {noHost, noUser}) {
        RankingThread worker("Ace", config);
        EXPECT_LT(RunToEnd(worker), 0.5);  // a silent server would hold it for the timeout
        EXPECT_EQ(worker.success, 0);
        EXPECT_EQ(worker.failure, "not configured");
    }
}

TEST(RankingThreadTest, RefusedPortFailsAtOnce) {
    RankingThread worker("Ace", LoopbackConfig(RefusedPort()));
    EXPECT_LT(RunToEnd(worker), 1.0);
    EXPECT_EQ(worker.success, 0);
    EXPECT_EQ(worker.nextNameNum, 0);
}

TEST(RankingThreadTest, SilentServerFailsWithinTheConnectTimeout) {
    SilentServer server;
    RankingConfig config = LoopbackConfig(server.port);
    config.connectTimeout = 2;
    config.readTimeout = 5;  // the greeting is waited for under the connect timeout, not this one
    ProfileRecord profile;
    profile.name = "Ace";
    RankingThread check("Ace", config);
    RankingThread upload(profile, config);
    for (RankingThread* worker : {&check, &upload}) {
        EXPECT_LT(RunToEnd(*worker), config.connectTimeout + 1.0);
        EXPECT_EQ(worker->success, 0);
        EXPECT_EQ(worker->newNameNum, 0);
        EXPECT_EQ(worker->place, 0);
    }
}

TEST(RankingThreadTest, DeletingAWaitingWorkerEndsWithinTheTimeout) {
    // The program's window closed while the menu shows "WAIT ...": the worker is deleted running.
    SilentServer server;
    RankingConfig config = LoopbackConfig(server.port);
    config.connectTimeout = 2;
    const auto start = Clock::now();
    {
        auto worker = std::make_unique<RankingThread>("Ace", config);
        ASSERT_TRUE(worker->Start());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(worker->IsRunning());
    }
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), config.connectTimeout + 1.0);
}

TEST(RankingThreadTest, NameNumGoesOnlyToTheUploadedProfile) {
    ProfileRecord profile;
    profile.name = "Ace";
    RankingThread upload(profile, LoopbackConfig(1));
    ProfileRecord target = profile;
    EXPECT_FALSE(upload.ApplyNameNum(&target));  // nothing was stored
    upload.newNameNum = 3;                       // as a first upload leaves it
    ProfileRecord other = profile;
    other.name = "Bee";
    EXPECT_FALSE(upload.ApplyNameNum(&other));
    ProfileRecord numbered = profile;
    numbered.Name_num = 1;
    EXPECT_FALSE(upload.ApplyNameNum(&numbered));
    EXPECT_EQ(numbered.Name_num, 1);
    EXPECT_FALSE(upload.ApplyNameNum(nullptr));
    EXPECT_TRUE(upload.ApplyNameNum(&target));
    EXPECT_EQ(target.Name_num, 3);
}

}  // namespace
