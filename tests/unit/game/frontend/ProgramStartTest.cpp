/*
 * Runs the whole program start with scripted dialogs and checks the exit code, the message shown
 * and the settings file left behind. Missing or bad settings lead to the Options dialog first;
 * then the launcher opens, and its Play button starts the engine. Leaving the launcher gives exit
 * code 0, while the failures tested here give 1. The dialog queue, the last message box and the
 * files in the test's folder are shared state, so they must be prepared before the program runs.
 * Two further tests cover the wait for a mode switch and entering the program's folder.
 */
#include "projects/game/frontend/ProgramStart.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/core/RenderDevice.h"
#include "projects/game/frontend/Launcher.h"
#include "projects/game/frontend/OptionsDialog.h"
#include "tests/unit/game/frontend/FrontendDialogFixture.h"

namespace {

using frontendtest::Bytes;

class ProgramStart : public frontendtest::FrontendDialogTest {
protected:
    ProgramStartOptions options;

    void SetUp() override {
        FrontendDialogTest::SetUp();
        // A probe library takes the place of the real resources, and the wait for a mode switch is
        // turned off. Both have to be set after the base SetUp and before a test calls RunProgram.
        options.resourceLibrary = LAUNCHER_PROBE_LIBRARY;
        options.waitForModeSwitch = false;
        Win32TestSetMessageBoxAnswer(0);
    }
    // Lists dialogs in the order they closed, not the order they opened.
    static std::vector<WORD> ClosedDialogs() {
        std::vector<WORD> ids;
        for (const TestDialogSnapshot& s : TestDialogsClosed()) ids.push_back(s.templateId);
        return ids;
    }
    static EngineConfig Config() {
        EngineConfig config;
        GetEngineConfig(&config);
        return config;
    }
};

// The launcher is clicked by position, not by control id. If its Exit, Options or Play area moves,
// these points must move with it.
constexpr int ExitX = 250, ExitY = 385;
constexpr int OptionsX = 250, OptionsY = 265;
constexpr int PlayX = 250, PlayY = 205;

// The library is needed before the first dialog, so nothing may have been opened when the program
// gives up.
TEST_F(ProgramStart, MissingLibrarySaysSoAndExitsWithOne) {
    options.resourceLibrary = dir + "/vorna_res.dll";
    EXPECT_EQ(RunProgram(options), 1);
    EXPECT_NE(std::string(Win32TestLastMessageBox().text).find("vorna_res"), std::string::npos)
        << Win32TestLastMessageBox().text;
    EXPECT_TRUE(ClosedDialogs().empty());
}

// No settings file exists yet. Only the particle quality is chosen; the other saved values are the
// dialog's defaults.
TEST_F(ProgramStart, FirstStartAsksForTheSettingsBeforeTheLauncher) {
    TestDialogQueueSelect(OptionsParticlesList, 1);
    TestDialogQueueClick(OptionsSaveButton);
    TestDialogQueueMouseClick(ExitX, ExitY);
    EXPECT_EQ(RunProgram(options), 0);
    EXPECT_EQ(ClosedDialogs(), (std::vector<WORD>{OptionsDialogId, LauncherDialogId}));
    EXPECT_EQ(Stored(), (DisplaySettings{0, 800, 600, D3DFMT_R5G6B5, 1, 1}));
    // The second pass took what the dialog wrote.
    EXPECT_EQ(Config().width, 800u);
    EXPECT_EQ(Config().particleQuality, 1);
    EXPECT_EQ(Config().backBufferFormat, static_cast<UINT>(D3DFMT_R5G6B5));
    EXPECT_EQ(g_ResourceLibrary, nullptr) << "the library is freed after the launcher";
}

TEST_F(ProgramStart, OptionsFromTheLauncherTakeEffectForThisRun) {
    // Valid stored settings skip the first Options dialog, so the first queued click reaches the
    // launcher.
    Store({0, 1024, 768, D3DFMT_X8R8G8B8, 2, 0});
    TestDialogQueueMouseClick(OptionsX, OptionsY);
    TestDialogQueueSelect(OptionsResolutionList, 6);  // "1920 x 1080 x 32"
    TestDialogQueueClick(OptionsSaveButton);
    TestDialogQueueKey(VK_ESCAPE);  // the launcher's own Escape: the end, exit code 0
    EXPECT_EQ(RunProgram(options), 0);
    // The launcher opened first, but Options was opened from it and closed before it, hence this
    // order.
    EXPECT_EQ(ClosedDialogs(), (std::vector<WORD>{OptionsDialogId, LauncherDialogId}));
    EXPECT_EQ(Config().width, 1920u);
    EXPECT_EQ(Config().height, 1080u);
    // Only the resolution was changed in the dialog, so the stored windowed mode must survive.
    EXPECT_EQ(Config().fullscreen, 0);
}

TEST_F(ProgramStart, BadSettingsAreSetAsideAndAskedAgain) {
    // One file holds three bytes, the other 18 bytes of 0xFF. Both must be refused and kept
    // unchanged under the new name.
    for (const Bytes& bad : {Bytes{1, 2, 3}, Bytes(18, 0xFF)}) {
        DialogsUseTestBackend();
        // Without this, the file set aside in the first pass would still be there in the second,
        // and the check below could not tell which pass made it.
        std::remove("settings.dat.bad");
        Write(SettingsFileName, bad);
        TestDialogQueueClick(OptionsSaveButton);
        TestDialogQueueClose();  // the launcher's close box
        EXPECT_EQ(RunProgram(options), 0);
        EXPECT_EQ(ClosedDialogs(), (std::vector<WORD>{OptionsDialogId, LauncherDialogId}));
        EXPECT_EQ(Read("settings.dat.bad"), bad);
        EXPECT_EQ(Stored().width, 800);
    }
}

TEST_F(ProgramStart, ALauncherThatCannotBeShownIsAFailure) {
    Store({0, 1024, 768, D3DFMT_X8R8G8B8, 2, 0});
    EXPECT_EQ(RunProgram(options), 1);  // nothing queued: the launcher fails as with no display
    EXPECT_NE(std::string(Win32TestLastMessageBox().text).find("launcher"), std::string::npos);
}

// The settings file is well formed, so it passes the first reading and the launcher opens. The bad
// adapter shows only when Play starts the engine. With the file moved away, the next start finds
// no settings and asks for them again.
TEST_F(ProgramStart, StoredSettingsTheEngineCannotStartWithAreSetAside) {
    Store({5, 1024, 768, D3DFMT_X8R8G8B8, 2, 0});  // an adapter the machine does not have
    TestDialogQueueMouseClick(PlayX, PlayY);
    EXPECT_EQ(RunProgram(options), 1);
    EXPECT_NE(std::string(Win32TestLastMessageBox().text).find("set aside"), std::string::npos)
        << Win32TestLastMessageBox().text;
    EXPECT_FALSE(Exists(SettingsFileName));
    EXPECT_TRUE(Exists("settings.dat.bad"));
}

// Here the engine does start and the failure comes later, from the missing archive. Asking for the
// settings again would not help, so the file stays.
TEST_F(ProgramStart, PlayWithoutTheArchiveSaysSo) {
    Store({0, 1024, 768, D3DFMT_X8R8G8B8, 2, 0});
    TestDialogQueueMouseClick(PlayX, PlayY);
    EXPECT_EQ(RunProgram(options), 1);
    EXPECT_NE(std::string(Win32TestLastMessageBox().text).find("data.vrk"), std::string::npos)
        << Win32TestLastMessageBox().text;
    EXPECT_TRUE(Exists(SettingsFileName)) << "the settings did start the engine: they are kept";
}

// The desktop is fixed at 1920 x 1080 in format 22. In full screen, a difference in size, in
// height alone (1200) or in format alone (23) is enough to wait; a window does not wait even when
// everything differs.
TEST(ModeSwitchWait, OnlyFullScreenAtAnotherModeWaits) {
    struct Case {
        bool fullscreen;
        int width, height;
        UINT format;
        bool waits;
    };
    const Case cases[] = {
        {false, 800, 600, 23, false}, {true, 1920, 1080, 22, false}, {true, 800, 600, 22, true},
        {true, 1920, 1200, 22, true}, {true, 1920, 1080, 23, true},  {false, 1920, 1080, 22, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NeedsModeSwitchWait(c.fullscreen, 1920, 1080, 22, c.width, c.height, c.format), c.waits)
            << c.fullscreen << " " << c.width << "x" << c.height << " " << c.format;
    }
}

// The program enters its own folder whatever the length of its path: a copy of this test in a
// folder of over 260 characters prints where it ended up.
TEST(ProgramFolder, EntersItsFolderHoweverLongThePath) {
    // This test runs twice. With the variable set it is the copied program: it writes its folder
    // to the report and stops. If entering the folder fails, the report stays empty and the
    // parent's comparison fails.
    if (const char* report = std::getenv("FRONTEND_TEST_FOLDER_REPORT")) {
        std::string error;
        std::FILE* out = std::fopen(report, "w");
        ASSERT_NE(out, nullptr);
        char cwd[8192] = "";
        if (EnterProgramFolder(&error) && getcwd(cwd, sizeof(cwd))) std::fputs(cwd, out);
        std::fclose(out);
        return;
    }
    char pattern[] = "/tmp/folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    // The start path has 18 characters and each level adds 61, so five levels give 323. The depth
    // comes from many short names because a single name is limited to 255 bytes on common file
    // systems.
    while (folder.size() < 300) {
        folder += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    char self[4096];
    // readlink does not end its result with a 0 byte, so one byte is kept free for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const std::string copy = folder + "/frontend-copy";
    ASSERT_EQ(std::system(("cp '" + std::string(self) + "' '" + copy + "'").c_str()), 0);
    const std::string report = std::string(pattern) + "/report.txt";
    // The variable is set for the child process only, and the filter makes the copy run just this
    // test.
    const std::string command = "FRONTEND_TEST_FOLDER_REPORT='" + report + "' '" + copy +
                                "' --gtest_filter=ProgramFolder.EntersItsFolderHoweverLongThePath > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    std::string entered((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(entered, folder);
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

}  // namespace
