// ShellExecuteA with a fake xdg-open first on PATH: what reaches it, what it inherits, and the
// failures reported before anything is started.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/Win32Shell.h"

namespace {

// Runs ShellExecuteA against a script that stands in for xdg-open and reports through files what
// it was started with. The script holds back until a "go" file exists, then writes its arguments,
// working directory and open descriptors to out.txt. A test therefore calls ShellExecuteA first,
// checks the result, and only then calls Output, which creates "go" and polls for the report. Both
// files live in a folder named after the process id, which is removed after each test.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Children of ours that have ended but were not reaped.
int Zombies() {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        // Entries of /proc that are not processes give no text with a ')' in it and are skipped
        // below.
        const std::string stat = ReadAll(std::string("/proc/") + e->d_name + "/stat");
        // The process name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are counted from the last one: "12 (a) b) Z 7" leaves " Z 7", state Z and parent
        // 7.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
            state == 'Z') {
            ++count;
        }
    }
    closedir(proc);
    return count;
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir();
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        folder += "/shell_" + std::to_string(getpid());
        mkdir(folder.c_str(), 0755);
        bin = folder + "/bin";
        mkdir(bin.c_str(), 0755);
        out = folder + "/out.txt";
        go = folder + "/go";
        // Writes its arguments one per line, and the descriptors it holds, once the test says go
        // (so a ShellExecuteA that waited for it would never see "go" in time).
        const std::string script =
            "#!/bin/sh\n"
            "n=0; while [ ! -e '" +
            go + "' ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n+1)); done\n" +
            "{ echo \"count=$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; "
            "echo \"pwd=$(pwd)\"; ls /proc/$$/fd | tr '\\n' ' '; echo; } > '" +
            out + ".part'\nmv '" + out + ".part' '" + out + "'\n";
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before it can be run.
        std::ofstream(bin + "/xdg-open") << script;
        chmod((bin + "/xdg-open").c_str(), 0755);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The old PATH stays behind the fake's folder because the script itself needs sleep, ls,
        // tr and mv.
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        // PATH comes back first: a test may have left it without any folder that holds rm.
        setenv("PATH", oldPath.c_str(), 1);
        std::string rm = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(rm.c_str()), 0);
    }
    // Lets the fake run and returns what it wrote.
    std::string Output() {
        std::ofstream(go) << "";
        // Gives up after 200 waits of 25 ms, about 5 s; the result is then an empty string.
        for (int i = 0; i < 200 && access(out.c_str(), F_OK) != 0; ++i) usleep(25000);
        return ReadAll(out);
    }
    std::string folder, bin, out, go, oldPath;
};

TEST_F(Shell, ArgumentsReachXdgOpenExactlyAsGiven) {
    // Spaces, $HOME, quotes, the semicolon and backticks would all be altered or acted on if a
    // shell ever parsed this address.
    const char* address = "https://example.org/a b?x=$HOME&y='q' \"z\";echo `id`";
    // A descriptor of ours without close-on-exec must not reach the child.
    const int ours = open("/dev/null", O_RDONLY);
    // Numbers 0 to 2 are open in the child anyway, so only a higher one can show a leak.
    ASSERT_GE(ours, 3);
    const INT_PTR result = ShellExecuteResult(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, 3));
    EXPECT_GT(result, 32);
    const std::string text = Output();
    close(ours);
    EXPECT_NE(text.find(std::string("count=1\n") + address + "\n"), std::string::npos) << text;
    // The descriptor list is the last line. Starting at size - 2 steps over the final newline and
    // finds the one before the list.
    const std::size_t fds = text.rfind('\n', text.size() - 2);
    // With a space in front, each number has one on both sides, so looking for " 3 " does not
    // match 13.
    const std::string fdList = " " + text.substr(fds + 1);
    EXPECT_EQ(fdList.find(" " + std::to_string(ours) + " "), std::string::npos) << fdList;
    // The child is reaped without anyone waiting for it.
    int zombies = Zombies();
    // Reaping may come a little after the child's exit, hence the polling for up to about 5 s.
    for (int i = 0; i < 200 && zombies > 0; ++i) {
        usleep(25000);
        zombies = Zombies();
    }
    EXPECT_EQ(zombies, 0);
}

TEST_F(Shell, FilesAreCheckedAndOpenedFromTheirFolder) {
    std::ofstream(folder + "/readme.txt") << "read me";
    std::ofstream(folder + "/-dash.txt") << "odd name";
    struct Case {
        const char* file;
        const char* directory;  // "": the test's folder
        INT_PTR expected;       // 0: started (> 32)
        const char* argument;
    } cases[] = {
        {"readme.txt", "", 0, "readme.txt"},
        {"-dash.txt", "", 0, "./-dash.txt"},
        {"missing.txt", "", SE_ERR_FNF, nullptr},
        {"", nullptr, SE_ERR_FNF, nullptr},
    };
    for (const Case& k : cases) {
        // A report left by the previous case would be read as this one's, and a leftover "go"
        // would let the script run without waiting.
        std::remove(out.c_str());
        std::remove(go.c_str());
        const std::string dir = k.directory && !*k.directory ? folder : std::string();
        const INT_PTR result =
            ShellExecuteResult(ShellExecuteA(nullptr, "open", k.file, nullptr, k.directory ? dir.c_str() : nullptr, 3));
        if (k.expected != 0) {
            EXPECT_EQ(result, k.expected) << k.file;
            // Nothing was started, so Output would only wait out its full time.
            continue;
        }
        EXPECT_GT(result, 32) << k.file;
        const std::string text = Output();
        EXPECT_NE(text.find(std::string("count=1\n") + k.argument + "\npwd=" + folder + "\n"), std::string::npos)
            << text;
    }
}

TEST_F(Shell, UnknownVerbOrNoXdgOpenFailsWithoutStartingAnything) {
    // The fake is still on PATH here, so the refusal comes from the verb alone.
    EXPECT_EQ(ShellExecuteResult(ShellExecuteA(nullptr, "print", "https://example.org", nullptr, nullptr, 3)),
              SE_ERR_NOASSOC);
    setenv("PATH", folder.c_str(), 1);  // no xdg-open there
    EXPECT_EQ(ShellExecuteResult(ShellExecuteA(nullptr, nullptr, "https://example.org", nullptr, nullptr, 3)),
              SE_ERR_NOASSOC);
    EXPECT_NE(access(out.c_str(), F_OK), 0);
}

}  // namespace
