// The demonstration program as a user starts it, from a folder of its own beside a data.vrk: an archive it
// cannot mount ends it at once with a non-zero status and a message that names the file and the reason; a
// missing sound device is reported as such and the program plays on silently.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string output;
};

// A fresh folder holding a copy of the program (it finds data.vrk beside its own executable).
fs::path ProgramFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("skyvorn-demo-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(SKYVORN_DEMO_PROGRAM, folder / "skyvorn-engine-demo");
    return folder;
}

// Runs the program in the folder with extra environment settings; it is asked to close (SIGTERM, which
// closes its window) after `seconds` when still running. Message boxes are off: nobody would answer them.
// In the sanitizer build the program checks for leaks at its exit and fails when it finds one of ours.
ProgramRun RunProgram(const fs::path& folder, const std::string& environment, int seconds) {
    const std::string sanitizers =
        "ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions='" + std::string(SKYVORN_LEAK_SUPPRESSIONS) + "' ";
    const std::string command = "cd '" + folder.string() + "' && env SKYVORN_NO_MESSAGE_BOXES=1 " + sanitizers +
                                environment + " timeout --preserve-status -s TERM " + std::to_string(seconds) +
                                " ./skyvorn-engine-demo 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoProgram, AnArchiveThatCannotBeMountedEndsTheProgramSayingWhy) {
    const std::vector<char> archive = ReadFile(SKYVORN_DATA_ARCHIVE);
    ASSERT_GT(archive.size(), 1000u);
    struct Case {
        const char* name;
        std::vector<char> contents;  // empty with `write` false: no data.vrk at all
        bool write;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", {}, false, "No such file or directory"},
        {"empty", {}, true, "is empty"},
        {"truncated", std::vector<char>(archive.begin(), archive.begin() + archive.size() / 2), true,
         "damaged or truncated"},
        {"not-an-archive", std::vector<char>(4096, 'x'), true, "damaged or truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = ProgramFolder(c.name);
        if (c.write) std::ofstream(folder / "data.vrk", std::ios::binary).write(c.contents.data(), c.contents.size());
        const ProgramRun run = RunProgram(folder, "", 30);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find((folder / "data.vrk").string()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("not loaded"), std::string::npos) << run.output;
        fs::remove_all(folder);
    }
}

// Started on the built archive and asked to close, the program stops the engine and exits with 0, having
// freed what it made (the sanitizer build reports a leak and fails the exit otherwise).
TEST(DemoProgram, RunsAndExitsCleanly) {
    const fs::path folder = ProgramFolder("clean");
    fs::copy_file(SKYVORN_DATA_ARCHIVE, folder / "data.vrk");
    const ProgramRun run = RunProgram(folder, "", 6);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not loaded"), std::string::npos) << run.output;
    fs::remove_all(folder);
}

TEST(DemoProgram, WithoutASoundDeviceItSaysSoAndPlaysOnSilently) {
    const fs::path folder = ProgramFolder("silent");
    fs::copy_file(SKYVORN_DATA_ARCHIVE, folder / "data.vrk");
    // An audio driver that does not exist: no sound device can be opened.
    const ProgramRun run = RunProgram(folder, "SDL_AUDIODRIVER=no-such-driver", 4);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the sound device could not be opened"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not loaded"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("menu.ogg"), std::string::npos) << run.output;
    fs::remove_all(folder);
}

}  // namespace
