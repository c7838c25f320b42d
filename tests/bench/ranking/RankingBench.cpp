// The ranking worker against a local MariaDB server that this program starts: the time of one name
// check and one upload (connection included), and how long the worker waits at most on a server that
// never answers and on a table that stays locked (the tests assert the bounds; these report them).
// The waits take their timeouts by design, so they run once whatever repetitions are asked for.
#include "projects/game/frontend/RankingThread.h"
#include "tests/support/ranking/RankingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

RankingServer& Server() {
    static RankingServer server;
    static const bool started = [] {
        std::string error;
        if (!server.Start(true, &error)) {
            std::fprintf(stderr, "the benchmark's server did not start: %s\n", error.c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)started;
    return server;
}

// Runs one worker to its end; its seconds.
double RunWorker(RankingThread& worker) {
    const auto start = std::chrono::steady_clock::now();
    worker.Start();
    while (worker.IsRunning()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

RankingConfig BenchConfig(RankingTls tls) {
    RankingConfig config = Server().PlayerConfig();
    config.tls = tls;
    config.caFile = Server().caFile;
    return config;
}

void BM_CheckName(benchmark::State& state) {
    const RankingConfig config = BenchConfig(static_cast<RankingTls>(state.range(0)));
    for (auto _ : state) {
        RankingThread worker("Benchmark", config);
        state.SetIterationTime(RunWorker(worker));
        if (worker.success != 1) state.SkipWithError("the check failed");
    }
}
BENCHMARK(BM_CheckName)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

// A first upload (number query, insert, place query) and a later one (two updates, place query).
void BM_Upload(benchmark::State& state) {
    const RankingConfig config = BenchConfig(static_cast<RankingTls>(state.range(0)));
    ProfileRecord profile;
    profile.name = "Uploader";
    profile.score = 1000;
    for (auto _ : state) {
        profile.Name_num = state.range(1);
        RankingThread worker(profile, config);
        state.SetIterationTime(RunWorker(worker));
        if (worker.success != 1) state.SkipWithError("the upload failed");
    }
}
BENCHMARK(BM_Upload)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"tls", "num"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Setup([](const benchmark::State&) {
        // The later upload updates this row.
        MysqlConnection admin = Server().Admin();
        RankingServer::Run(admin.get(), "INSERT IGNORE INTO ranking.Profiles VALUES (' ', 'Uploader', 1, 0, 0)");
    });

// A check against a socket that accepts and never answers, with the default timeouts.
void BM_SilentServerWait(benchmark::State& state) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(fd, 16);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    RankingConfig config = BenchConfig(RankingTls::Off);
    config.port = ntohs(address.sin_port);
    double longest = 0;
    for (auto _ : state) {
        RankingThread worker("Benchmark", config);
        const double seconds = RunWorker(worker);
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    close(fd);
    state.counters["longest_s"] = longest;
    state.counters["connect_timeout_s"] = config.connectTimeout;
}
BENCHMARK(BM_SilentServerWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(1);

// A check while the administrator holds the table locked, with the default timeouts.
void BM_StalledReadWait(benchmark::State& state) {
    const RankingConfig config = BenchConfig(RankingTls::Off);
    MysqlConnection admin = Server().Admin();
    RankingServer::Run(admin.get(), "LOCK TABLES ranking.Profiles WRITE");
    double longest = 0;
    for (auto _ : state) {
        RankingThread worker("Benchmark", config);
        const double seconds = RunWorker(worker);
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
    }
    RankingServer::Run(admin.get(), "UNLOCK TABLES");
    state.counters["longest_s"] = longest;
    state.counters["read_timeout_s"] = config.readTimeout;
}
BENCHMARK(BM_StalledReadWait)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace
