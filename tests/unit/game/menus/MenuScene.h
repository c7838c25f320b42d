// The in-game menu's scene: a headless window with a recording device (vertex data recorded) at a
// chosen size, the test sound device, the built data.vrk (the game's font and the menu's click)
// with the menu's textures from a small archive beside it, and a stage of index 0 made from a
// profile, on a stack that reads backdrop, stage, fader.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "engine/model/ParticleSystem.h"
#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StageMenuCalls.h"
#include "projects/game/visuals/ScorePopup.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/RecordedScene.h"
#include "tests/unit/model/HeadlessScene.h"

namespace menutest {

// The state below the stage; it tells when it is deleted.
class Backdrop : public State {
public:
    bool* deleted;
    explicit Backdrop(bool* deleted) : deleted(deleted) {}
    ~Backdrop() override { *deleted = true; }
    bool Update(double, InputState*) override { return true; }
    bool Draw() override { return true; }
};

inline archive_fixtures::Bytes PngBytes() {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    return imagefile::EncodePng(4, 4, rgba, true);
}

class MenuScene : public ::testing::Test {
protected:
    void OpenScene(int width, int height) {
        D3D9DefaultTestConfig(&config);
        config.recordVertexData = true;
        window = modeltest::OpenHeadlessWindow("menu test", "test", width, height);
        ASSERT_NE(window, nullptr);
        engineWindow = CreateWindowExA(0, "menu test", "engine", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        LoadDefaultConfig();
        D3D9UseRecordingBackend(&config);
        ASSERT_TRUE(CreateDirect3D());
        ASSERT_TRUE(CreateRenderDevice(window, 0, 0, width, height, 0, 24, 2));
        ASSERT_EQ(GetScreenWidth(), width);
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
        DirectSoundUseTestBackend(true);
        g_SoundManager = new SoundManager();
        ASSERT_EQ(g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY), S_OK);
        ASSERT_EQ(g_SoundManager->SetPrimaryFormat(2, 44100, 16), S_OK);
        FillRandomTables(1234);
        crt::srand(1);
        ArchiveManager::DestroyInstance();
        ASSERT_NO_FATAL_FAILURE(gametest::MountArchiveCopy(scratch, SKYVORN_DATA_ARCHIVE));
        archive_fixtures::ZipBuilder zip;
        for (const char* name : {"menu_gui.png", "ingame_pattern.jpg", "ingame_ramka.jpg", "napisy.png"}) {
            zip.Add(name, PngBytes(), 0);
        }
        ArchiveManager::Instance()->Mount(scratch.Write("menu.vrk", zip.Build()), 1);

        g_Profiles = {ProfileRecord{}};
        g_CurrentProfile = 0;
        g_AllStagesCompleted = false;
        fader = new ScreenFader;
        StateStack::Push(new Backdrop(&backdropDeleted));
        stage = new Stage(1, 0, CurrentProfile());
        StateStack::Push(stage);
        StateStack::Push(fader);
        fader->mode = FaderMode::Idle;
        std::memset(&input, 0, sizeof(input));
    }

    void SetUp() override { OpenScene(1024, 768); }

    void TearDown() override {
        StateStack::DeleteAll();
        g_EngineWindow = nullptr;
        ClearScorePopups();
        gametest::ReleaseSceneResources();
        delete g_SoundManager;  // after the archive's cached sounds
        g_SoundManager = nullptr;
        if (engineWindow) DestroyWindow(engineWindow);
        gametest::CloseRecordedDevice(window, "menu test", true);  // the quad buffer is this test's device's
        g_Profiles.clear();
        g_CurrentProfile = -1;
        g_AllStagesCompleted = false;
    }

    // The stage opens the menu above the fader.
    InGameMenuState* Open(std::uint8_t stageEnded, std::uint8_t gameOver) {
        menu = new InGameMenuState(stageEnded, gameOver);
        StateStack::Push(menu);
        return menu;
    }

    // One frame of the stack with this frame's input, which is cleared afterwards.
    void Frame(double dt = 1.0 / 60.0) {
        StateStack::UpdateAll(dt, &input);
        std::memset(&input, 0, sizeof(input));
    }
    void Click(float x, float y) {
        menu->cursorX = x;
        menu->cursorY = y;
        input.mouseButtons[MouseLeft] = KeyHeld | KeyPressed;
        Frame();
    }
    bool MenuOpen() const { return g_StateStackTop == menu; }

    // The references the caches hold on an archive entry.
    static std::int32_t References(const char* name) {
        ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry(name);
        return entry ? entry->refCount : -1;
    }

    // The volume the click's one buffer plays at, and whether it plays.
    IDirectSoundBuffer* ClickBuffer() {
        return menu->clickSound && menu->clickSound->sound ? menu->clickSound->sound->GetBuffer(0) : nullptr;
    }
    LONG ClickVolume() {
        LONG volume = 1;
        if (IDirectSoundBuffer* b = ClickBuffer()) b->GetVolume(&volume);
        return volume;
    }
    bool ClickPlaying() {
        DWORD status = 0;
        if (IDirectSoundBuffer* b = ClickBuffer()) b->GetStatus(&status);
        return (status & DSBSTATUS_PLAYING) != 0;
    }
    void StopClick() {
        if (IDirectSoundBuffer* b = ClickBuffer()) b->Stop();
    }

    // The vertices of every font draw of one menu drawing.
    std::vector<std::vector<BYTE>> MenuTextDraws() {
        D3D9ClearRecording(GetDevice());
        menu->Draw();
        std::vector<std::vector<BYTE>> out;
        for (const D3D9RecordedDraw& d : D3D9GetRecording(GetDevice())->draws) {
            if (d.textures[0] == reinterpret_cast<IDirect3DBaseTexture9*>(menu->font->texture)) {
                out.push_back(d.vertexData);
            }
        }
        D3D9ClearRecording(GetDevice());
        return out;
    }
    // The vertices the menu's font gives a print: align 0 left from x, 1 centred on x, 2 ending at x.
    std::vector<BYTE> Printed(const std::string& text, float x, float y, DWORD colour, float scale, int align) {
        D3D9ClearRecording(GetDevice());
        GetDevice()->SetFVF(ScreenVertexFVF);
        GetDevice()->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
        if (align == 0) menu->font->PrintScaled(x, y, text.c_str(), 0, colour, scale, 1);
        if (align == 1) menu->font->PrintScaledCentred(x, y, text.c_str(), 0, colour, scale, 1);
        if (align == 2) menu->font->PrintScaledRightAligned(x, y, text.c_str(), 0, colour, scale, 1);
        const auto& draws = D3D9GetRecording(GetDevice())->draws;
        std::vector<BYTE> bytes = draws.empty() ? std::vector<BYTE>{} : draws.back().vertexData;
        D3D9ClearRecording(GetDevice());
        return bytes;
    }

    D3D9TestConfig config;
    HWND window = nullptr;
    HWND engineWindow = nullptr;
    archive_fixtures::ScratchFolder scratch;
    ScreenFader* fader = nullptr;
    Stage* stage = nullptr;  // on the stack
    InGameMenuState* menu = nullptr;
    bool backdropDeleted = false;
    InputState input;
};

}  // namespace menutest
