// The program as a player starts it, on a real X display (Xvfb) with the GTK dialogs: a copy of
// the program in a folder of its own, with the built data.vrk, vorna_res.so, readme.txt and
// skyvorn.conf linked in from the build folder, driven from outside with xdotool. A first start
// shows the options, Return saves them, the launcher follows; README goes to the desktop's handler
// (a fake xdg-open on PATH that notes what it was given); PLAY opens the game window with the logo,
// captured from the screen (kept as a PNG beside the test).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/imagefile/ImageFile.h"

// Last: Xlib defines names (None, Bool, Status) that other headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

std::string RunCommand(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first window whose name is exactly `name`, waiting up to `seconds`; "" when none came.
std::string WaitForWindow(const std::string& name, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const std::string out = RunCommand("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
        if (!out.empty()) return out.substr(0, out.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

bool WindowOrigin(const std::string& window, int* x, int* y) {
    const std::string out = RunCommand("xdotool getwindowgeometry --shell " + window);
    const std::size_t px = out.find("X="), py = out.find("Y=");
    if (px == std::string::npos || py == std::string::npos) return false;
    *x = std::atoi(out.c_str() + px + 2);
    *y = std::atoi(out.c_str() + py + 2);
    return true;
}

// Moves the pointer to a client position of the window and clicks there.
void ClickAt(const std::string& window, int x, int y) {
    int left = 0, top = 0;
    ASSERT_TRUE(WindowOrigin(window, &left, &top));
    RunCommand("xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    RunCommand("xdotool click 1");
}

void PressKey(const std::string& window, const char* key) {
    RunCommand("xdotool windowfocus --sync " + window + " 2>/dev/null");
    RunCommand(std::string("xdotool key ") + key);
}

class ProgramStart : public ::testing::Test {
protected:
    std::string dir;
    pid_t pid = -1;

    void SetUp() override {
        char pattern[] = "/tmp/program-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const std::string game = SKYVORN_GAME_FOLDER;
        ASSERT_EQ(std::system(("cp '" + game + "/skyvorn' '" + dir + "/skyvorn'").c_str()), 0);
        for (const char* file : {"data.vrk", "vorna_res.so", "readme.txt", "skyvorn.conf"}) {
            ASSERT_EQ(symlink((game + "/" + file).c_str(), (dir + "/" + file).c_str()), 0) << file;
        }
        ASSERT_EQ(mkdir((dir + "/bin").c_str(), 0700), 0);
        std::ofstream(dir + "/bin/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir << "/opened.txt'\n";
        ASSERT_EQ(chmod((dir + "/bin/xdg-open").c_str(), 0700), 0);
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Starts the copy from another folder (it must find its files beside itself).
    void Start() {
        const std::string path = dir + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        const std::string program = dir + "/skyvorn";
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(chdir("/"), 0);
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // The exit code once the program has ended within `seconds`; -1 when it still runs.
    int WaitForExit(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    std::string Log() const { return ReadText(dir + "/stderr.txt"); }
};

// The screen's pixels inside the window (RGBA), from the X server.
bool CaptureWindow(const std::string& window, int width, int height, std::vector<std::uint8_t>* rgba) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int left = 0, top = 0;
    if (!WindowOrigin(window, &left, &top)) return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return false;
    }
    rgba->resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            std::uint8_t* out = &(*rgba)[(static_cast<std::size_t>(y) * width + x) * 4];
            out[0] = static_cast<std::uint8_t>(p >> 16);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}

TEST_F(ProgramStart, FirstStartOptionsThenLauncherExit) {
    Start();
    const std::string options = WaitForWindow("Options", 20);
    ASSERT_NE(options, "") << "no options dialog on a first start; stderr: " << Log();
    PressKey(options, "Escape");  // does nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(WaitForWindow("Options", 1), "") << "Escape closed the options dialog";
    PressKey(options, "Return");  // presses Save
    const std::string launcher = WaitForWindow("SkyVorn", 20);
    ASSERT_NE(launcher, "") << "no launcher; stderr: " << Log();
    EXPECT_EQ(ReadText(dir + "/settings.dat").size(), 18u) << "Save wrote no settings";
    ClickAt(launcher, 250, 325);  // README
    std::string opened;
    for (int i = 0; i < 100 && opened.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        opened = ReadText(dir + "/opened.txt");
    }
    EXPECT_EQ(opened, "readme.txt\n");
    ClickAt(launcher, 250, 385);  // EXIT
    EXPECT_EQ(WaitForExit(20), 0) << Log();
}

// PLAY after the GTK launcher: the game's window comes up, by its name, with the front end's first
// screen (the logo fading in).
TEST_F(ProgramStart, PlayOpensTheGameWindowWithItsFirstScreen) {
    // Stored settings: a window of 800 x 600, so no options dialog and no display mode change.
    const std::uint8_t settings[18] = {0, 0, 0, 0, 0x20, 3, 0, 0, 0x58, 2, 0, 0, 22, 0, 0, 0, 2, 0};
    std::ofstream(dir + "/settings.dat", std::ios::binary).write(reinterpret_cast<const char*>(settings), 18);
    Start();
    const std::string launcher = WaitForWindow("SkyVorn", 20);
    ASSERT_NE(launcher, "") << "no launcher; stderr: " << Log();
    EXPECT_EQ(WaitForWindow("Options", 0.5), "") << "stored settings, yet the options were asked";
    ClickAt(launcher, 250, 205);  // PLAY
    const std::string game = WaitForWindow("Skyvorn", 30);
    ASSERT_NE(game, "") << "no game window; stderr: " << Log();
    std::this_thread::sleep_for(std::chrono::seconds(4));  // the logo's fade-in
    ASSERT_EQ(WaitForExit(0), -1) << "the game ended by itself; stderr: " << Log();
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(CaptureWindow(game, 800, 600, &rgba));
    const std::vector<std::uint8_t> png = imagefile::EncodePng(800, 600, rgba, false);
    if (std::FILE* f = std::fopen((std::string(SKYVORN_SHEET_DIR) + "/program_start_play.png").c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    // The logo picture: far more than a few colours, and not black.
    std::set<std::uint32_t> colours;
    double brightness = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
        brightness += rgba[i] + rgba[i + 1] + rgba[i + 2];
    }
    EXPECT_GT(colours.size(), 500u);
    EXPECT_GT(brightness / (rgba.size() / 4 * 3), 8.0);
    RunCommand("xdotool windowclose " + game + " 2>/dev/null");
    const int code = WaitForExit(20);
    EXPECT_TRUE(code == 0 || code == -1) << code << " " << Log();
}

}  // namespace
