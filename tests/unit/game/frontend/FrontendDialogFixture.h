// What the front end's dialog tests share: a folder of their own as the current directory,
// headless windows, the test dialogs, a recording Direct3D with chosen adapters and modes, and
// the program's templates and icon registered for a module of the test's.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d9/Direct3D9.h"
#include "platform/dialogs/DialogBox.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/win32/Win32Resources.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/frontend/ProgramResources.h"
#include "projects/game/frontend/SettingsFile.h"
#include "tests/unit/game/frontend/ScratchFiles.h"

namespace frontendtest {

inline D3DDISPLAYMODE Mode(UINT w, UINT h, D3DFORMAT f) { return {w, h, 60, f}; }

// The usual modes of a desktop adapter.
inline std::vector<D3DDISPLAYMODE> UsualModes() {
    return {Mode(640, 480, D3DFMT_R5G6B5),     Mode(800, 600, D3DFMT_R5G6B5),   Mode(1024, 768, D3DFMT_R5G6B5),
            Mode(640, 480, D3DFMT_X8R8G8B8),   Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8),
            Mode(1920, 1080, D3DFMT_X8R8G8B8), Mode(320, 240, D3DFMT_X8R8G8B8)};
}

class FrontendDialogTest : public ::testing::Test, protected ScratchFiles {
protected:
    std::string oldDir;
    D3D9TestConfig config;

    void SetUp() override {
        ASSERT_TRUE(MakeScratchDir("frontend"));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        oldDir = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        Win32UseHeadlessWindows(true);
        Win32TestSetScreen(1920, 1080);
        DialogsUseTestBackend();
        D3D9DefaultTestConfig(&config);
        config.modes = UsualModes();
        UseConfig();
        ASSERT_TRUE(RegisterProgramResources(Program()));
    }
    void TearDown() override {
        D3D9UseRecordingBackend(nullptr);
        UnregisterDialogTemplates(Program());
        UnregisterModuleResources(Program());
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        RemoveScratchDir();
    }
    // Direct3DCreate9 makes recording objects of `config` from now on.
    void UseConfig() { D3D9UseRecordingBackend(&config); }

    static HINSTANCE Program() {
        static char tag;
        return reinterpret_cast<HINSTANCE>(&tag);
    }
    static DisplaySettings Stored() {
        DisplaySettings s;
        s.width = -1;
        const Bytes bytes = Read(SettingsFileName);
        EXPECT_TRUE(DecodeSettings(bytes.data(), bytes.size(), &s)) << "settings.dat is missing or invalid";
        return s;
    }
    static void Store(const DisplaySettings& s) { ASSERT_TRUE(WriteSettingsTo(SettingsFileName, s)); }
};

}  // namespace frontendtest
