// The front end's scene: a headless window with a recording device (vertex data recorded) at a
// chosen size, the test sound device, and a copy of the built data.vrk (the menu's pictures, font,
// cursor, click and music). Profiles are saved into a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "engine/model/ParticleSystem.h"
#include "engine/sound/SoundManager.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/frontend/MenuState.h"
#include "projects/game/frontend/RankingThread.h"
#include "projects/game/frontend/SaveFile.h"
#include "projects/game/menus/HelpState.h"
#include "projects/game/menus/MainMenuEntry.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/visuals/ScorePopup.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/RecordedScene.h"

namespace frontendtest {

// The colours the main menu writes its text in.
constexpr DWORD Normal = 0xC8FFFFFFu;
constexpr DWORD Highlight = 0xFFFFE1B9u;
constexpr DWORD Disabled = 0x969B9B9Bu;
constexpr DWORD Selected = 0xFFFFC837u;
constexpr DWORD PlaceLine = 0xFFFFC832u;
constexpr DWORD White = 0xFFFFFFFFu;

// Tests drive this scene in one pattern: OpenMenu builds the state stack, Key, Point or Click
// fills `input`, and Frame hands it to the top of the stack. Text is checked by comparing recorded
// vertex bytes: TextDraws takes what the menu drew, Printed makes what the font would draw, and
// Shows looks for the second among the first.
class FrontEndScene : public ::testing::Test {
protected:
    void OpenScene(int width, int height, bool withData = true) {
        D3D9DefaultTestConfig(&config);
        // TextDraws and Printed read the vertexData of recorded draws, so this must be set before
        // the device is opened with the configuration.
        config.recordVertexData = true;
        ASSERT_NO_FATAL_FAILURE(gametest::OpenRecordedDevice(config, "front end test", width, height, &window));
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
        DirectSoundUseTestBackend(true);
        g_SoundManager = new SoundManager();
        ASSERT_EQ(g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY), S_OK);
        // Fixed seeds for both random sources make each run of a test repeat the same sequence.
        FillRandomTables(1234);
        crt::srand(1);
        // An archive manager left by an earlier test is dropped first, so a scene opened with
        // withData false starts with no archive mounted.
        ArchiveManager::DestroyInstance();
        if (withData) {
            ASSERT_NO_FATAL_FAILURE(gametest::MountArchiveCopy(scratch, SKYVORN_DATA_ARCHIVE));
        }
        savePath = scratch.File("save.dat");
        // savePath is a member because the characters behind c_str() must outlive this function;
        // TearDown puts SaveFileName back.
        g_MenuSaveFile = savePath.c_str();
        g_Profiles.clear();
        g_CurrentProfile = -1;
        g_MenuVisible = 1;
        g_MakeMainMenu = nullptr;
        g_OpenWebAddress = nullptr;  // no test opens a real page
        // The fader is created but not yet on the stack. OpenMenu or the logo screen pushes it,
        // and from then on StateStack::DeleteAll deletes it.
        fader = new ScreenFader;
        std::memset(&input, 0, sizeof(input));
    }

    void SetUp() override { OpenScene(1024, 768); }

    // States go first, while the device and the sound manager they use still exist. DeleteAll
    // leaves g_ScreenFader null when the fader was on the stack, so the next line cannot delete it
    // twice.
    void TearDown() override {
        StateStack::DeleteAll();
        if (g_ScreenFader) delete g_ScreenFader;  // a fader that was never pushed
        ClearScorePopups();
        gametest::ReleaseSceneResources();
        delete g_SoundManager;  // after the archive's cached sounds
        g_SoundManager = nullptr;
        gametest::CloseRecordedDevice(window, "front end test", true);
        g_Profiles.clear();
        g_CurrentProfile = -1;
        g_MakeMainMenu = nullptr;
        g_OpenWebAddress = nullptr;
        g_MenuSaveFile = SaveFileName;
    }

    // The menu under the fader, as the logo screen leaves it.
    MenuState* OpenMenu() {
        // The stack owns the menu; the member is only a way to reach it. The fader is pushed last,
        // so `fader->next` is whichever screen is currently shown beneath it.
        menu = new MenuState;
        StateStack::Push(menu);
        StateStack::Push(fader);
        // An idle fader draws nothing, so a recording of the stack holds only the screens below
        // it.
        fader->mode = FaderMode::Idle;
        return menu;
    }

    // Input is wiped after the update, so a key or click lasts exactly one frame and must be set
    // again for the next.
    void Frame(double dt = 1.0 / 60.0) {
        StateStack::UpdateAll(dt, &input);
        std::memset(&input, 0, sizeof(input));
    }
    // Only marks the key as held and newly pressed; it takes effect at the next Frame, unlike
    // Click, which runs the frame itself.
    void Key(BYTE key) { input.keys[key] = KeyHeld | KeyPressed; }
    // The cursor at a point of the 1024 x 768 layout.
    void Point(float x, float y) {
        // Needs OpenMenu first, as it writes straight into the menu's cursor. On a 640 pixel wide
        // screen, layout x 845 becomes 845 * 640 / 1024 = 528.125.
        menu->cursorX = x * GetScreenWidth() / 1024.0f;
        menu->cursorY = y * GetScreenHeight() / 768.0f;
    }
    void Click(float x, float y) {
        Point(x, y);
        input.mouseButtons[MouseLeft] = KeyHeld | KeyPressed;
        Frame();
    }
    void ClickRect(const MenuRect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    // Appends pilot0 with score 0, pilot1 with 10, pilot2 with 20 and so on. A second call starts
    // again at pilot0, and g_CurrentProfile is left as it was.
    static void AddProfiles(int count) {
        for (int i = 0; i < count; ++i) {
            ProfileRecord p;
            p.name = "pilot" + std::to_string(i);
            p.score = i * 10;
            g_Profiles.push_back(p);
        }
    }

    // The vertices of every font draw of one menu drawing.
    std::vector<std::vector<BYTE>> TextDraws() {
        D3D9ClearRecording(GetDevice());
        StateStack::DrawAll();
        std::vector<std::vector<BYTE>> out;
        for (const D3D9RecordedDraw& d : D3D9GetRecording(GetDevice())->draws) {
            // Text is told from other quads by its texture: only draws with the menu font's
            // texture on stage 0 are kept. Without a font the result is empty.
            if (menu->font && d.textures[0] == reinterpret_cast<IDirect3DBaseTexture9*>(menu->font->texture)) {
                out.push_back(d.vertexData);
            }
        }
        D3D9ClearRecording(GetDevice());
        return out;
    }
    // What the font draws for a text at a layout place: align 0 left, 1 centred, 2 ending at x.
    std::vector<BYTE> Printed(const std::string& text, float x, float y, DWORD colour, bool large, int align) {
        // Positions scale by width and height separately, but the glyph size follows the width
        // alone. At 1280 x 960, sx is 1.25, so large text is drawn at 1.25 * 1.25 = 1.5625.
        const float sx = GetScreenWidth() / 1024.0f, sy = GetScreenHeight() / 768.0f;
        const float scale = large ? 1.25f * sx : sx;
        D3D9ClearRecording(GetDevice());
        // The font is called here outside the menu's own drawing, so the vertex format and the
        // shared quad buffer are bound first.
        GetDevice()->SetFVF(ScreenVertexFVF);
        GetDevice()->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
        const auto length = static_cast<std::int32_t>(text.size());
        if (align == 0) menu->font->PrintScaled(x * sx, y * sy, text.data(), length, colour, scale, 1);
        if (align == 1) menu->font->PrintScaledCentred(x * sx, y * sy, text.data(), length, colour, scale, 1);
        if (align == 2) menu->font->PrintScaledRightAligned(x * sx, y * sy, text.data(), length, colour, scale, 1);
        const auto& draws = D3D9GetRecording(GetDevice())->draws;
        // The bytes are copied out before the recording is cleared. No draw at all gives an empty
        // result, which Shows reports as a failure.
        std::vector<BYTE> bytes = draws.empty() ? std::vector<BYTE>{} : draws.back().vertexData;
        D3D9ClearRecording(GetDevice());
        return bytes;
    }
    // The match is exact to the byte, so a wrong position, colour, size or alignment counts as not
    // shown. `draws` holds copies, so Printed may clear the recording meanwhile.
    bool Shows(const std::vector<std::vector<BYTE>>& draws, const std::string& text, float x, float y, DWORD colour,
               bool large, int align) {
        const auto expected = Printed(text, x, y, colour, large, align);
        EXPECT_FALSE(expected.empty()) << text;
        return std::find(draws.begin(), draws.end(), expected) != draws.end();
    }

    D3D9TestConfig config;
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
    std::string savePath;
    ScreenFader* fader = nullptr;
    MenuState* menu = nullptr;
    InputState input;
};

}  // namespace frontendtest
