// A copy of the program in a folder of its own, driven through xdotool as a player would: PLAY on
// the launcher, past the logo to the main menu, NEW, a typed name, Return, START, stage 1, START, play, Escape, EXIT
// back to a new main menu, Escape to leave. "save.dat" then holds the profile, and a second start has loaded it: typing
// the same name there is refused as a duplicate.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "projects/game/frontend/SaveFile.h"

namespace {

namespace fs = std::filesystem;

void Shell(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    (void)status;
}
void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The drawn cursor follows the mouse's movement: pushed into the corner, then moved to the point (the
// main menu moves it one pixel a count at 1024 x 768, the pause menu by its sensitivity: 2 at 5).
void MoveTo(int x, int y, int speed) {
    Shell("xdotool mousemove_relative -- -3000 -3000");
    Wait(0.25);
    Shell("xdotool mousemove_relative -- " + std::to_string(x / speed) + " " + std::to_string(y / speed));
    Wait(0.3);
}
void ClickAt(int x, int y, int speed = 1) {
    MoveTo(x, y, speed);
    Shell("xdotool click 1");
    Wait(0.5);
}
void Type(const std::string& keys) {
    for (char c : keys) {
        Shell(std::string("xdotool key ") + c);
        Wait(0.1);
    }
}

class Program {
public:
    explicit Program(const fs::path& folder) {
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(127);
            setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
            execl("./skyvorn", "skyvorn", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Waits up to `seconds` for the program to end; its exit status, or -1 when it had to be stopped.
    int Wait(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 20); ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(50000);
        }
        Stop();
        return -1;
    }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~Program() { Stop(); }
    bool Running() const { return pid > 0 && kill(pid, 0) == 0; }
    pid_t pid = -1;
};

std::vector<ProfileRecord> SavedProfiles(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ProfileRecord> profiles;
    if (!DecodeProfiles(bytes.data(), bytes.size(), &profiles)) profiles.clear();
    return profiles;
}

void FocusProgram() {
    Shell("xdotool search --sync --name '^Skyvorn$' windowfocus");
    Wait(0.3);
}

// PLAY on the launcher (its client area's point 250, 205).
void PressPlay() {
    // The launcher found by its name (Xvfb has no window manager to say which window is active).
    Shell("xdotool search --sync --onlyvisible --name '^SkyVorn$' windowfocus");
    Wait(0.5);
    Shell("xdotool search --sync --onlyvisible --name '^SkyVorn$' mousemove --window %1 250 205 click 1");
    Wait(0.5);
}

TEST(FrontEndDrive, AProfileMadeInTheMenuIsPlayedSavedAndLoadedAgain) {
    const fs::path folder = fs::temp_directory_path() / ("skyvorn-frontend-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(SKYVORN_GAME_PROGRAM, folder / "skyvorn");
    for (const char* file : {"data.vrk", "vorna_res.so", "readme.txt", "skyvorn.conf"}) {
        fs::copy_file(fs::path(SKYVORN_GAME_FOLDER) / file, folder / file);
    }
    // Stored settings: a window of 1024 x 768, so no options dialog and no display mode change.
    const std::uint8_t settings[18] = {0, 0, 0, 0, 0x00, 4, 0, 0, 0x00, 3, 0, 0, 22, 0, 0, 0, 2, 0};
    std::ofstream(folder / "settings.dat", std::ios::binary).write(reinterpret_cast<const char*>(settings), 18);
    {
        Program program(folder);
        PressPlay();
        Wait(3.0);
        FocusProgram();
        Wait(7.0);  // the logo's 5 s and its 2 s fade-out
        ASSERT_TRUE(program.Running());
        ClickAt(90, 705);  // NEW
        Type("kestrel");
        Shell("xdotool key Return");
        Wait(0.5);
        ClickAt(845, 250);  // START: the start-game screen
        ClickAt(368, 495);  // Stage 1 - Nebula
        ClickAt(845, 250);  // START: play
        Wait(4.0);
        ASSERT_TRUE(program.Running());
        Shell("xdotool key Escape");  // the pause menu
        Wait(1.0);
        ClickAt(312, 540, 2);  // its EXIT: a new main menu
        Wait(2.5);
        ASSERT_TRUE(program.Running()) << "play's exit returns to the main menu";
        Shell("xdotool key Escape");
        EXPECT_EQ(program.Wait(15.0), 0);
    }
    std::vector<ProfileRecord> saved = SavedProfiles(folder / "save.dat");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "kestrel");
    {
        Program program(folder);
        PressPlay();
        Wait(3.0);
        FocusProgram();
        Wait(7.0);
        ClickAt(90, 705);
        Type("kestrel");
        Shell("xdotool key Return");  // the name is taken: the message, nothing added
        Wait(0.5);
        Shell("xdotool key Escape");
        Wait(0.3);
        Shell("xdotool key Escape");
        EXPECT_EQ(program.Wait(15.0), 0);
    }
    saved = SavedProfiles(folder / "save.dat");
    ASSERT_EQ(saved.size(), 1u) << "the second start loaded the first one's profile";
    fs::remove_all(folder);
}

}  // namespace
