// The engine on the built data.vrk, under X with the OpenGL device: the scene draws a lit, animated model
// with its particles, texts and 2D quads, plays a click and music, survives one device loss and reset, and
// at shutdown every cached resource has been released.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tools/enginedemo/EngineScene.h"

namespace {

using enginedemo::EngineScene;
using enginedemo::Screenshot;

constexpr UINT WM_TEST_RETURN_FOCUS = WM_USER + 11;
WNDPROC g_EngineProc = nullptr;

LRESULT ReturnFocusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TEST_RETURN_FOCUS) {
        Win32TestFocus(window, true);
        return 0;
    }
    return g_EngineProc(window, message, wParam, lParam);
}

// What the scene run leaves for the checks (the loop deletes the scene when it ends).
struct SceneRun {
    bool assetsLoaded = false;
    std::string missing;
    bool musicPlaying = false;
    int clicks = 0;
    int deviceResets = 0;
    int lostCallbacks = 0;
    int resetCallbacks = 0;
    unsigned particlesInUse = 0;
    enginedemo::SceneLayout layout;
    Screenshot full, withoutParticles, withoutTexts, afterReset;
    bool captured = true;
};

struct DeviceEvents {
    int* lost;
    int* reset;
    bool Lost() { return ++*lost, false; }
    bool Reset() { return ++*reset, false; }
};

// Names of the entries whose resource is still cached when the device is released.
struct CachedAtDeviceRelease {
    int runs = 0;
    std::string names;
    bool Count() {
        ++runs;
        for (const auto& archive : ArchiveManager::Instance()->Archives())
            for (const ArchiveEntry& entry : archive->entries)
                if (entry.resource != nullptr) names += entry.name + " ";
        return false;
    }
};

// Starts the engine on the built archive and waits until its window is active.
void StartSceneEngine(bool fullscreen) {
    ASSERT_TRUE(enginedemo::StartEngineForScene(fullscreen, "Skyvorn engine scene", SKYVORN_DATA_ARCHIVE));
    for (int i = 0; i < 50 && g_AppActive == 0; ++i) {
        PumpMessages();
        if (i == 5) Win32TestFocus(g_EngineWindow, true);
        Sleep(10);
    }
    ASSERT_EQ(g_AppActive, 1);
}

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
int Brightness(std::uint32_t rgb) { return Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0); }

// Pixels that differ between two frames of the same size.
int DifferentPixels(const Screenshot& a, const Screenshot& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.Rgb(x, y) != b.Rgb(x, y)) ++n;
    return n;
}

TEST(EngineScene, DrawsModelParticlesAndTextAndSurvivesADeviceLoss) {
    StartSceneEngine(true);

    SceneRun run;
    DeviceEvents events{&run.lostCallbacks, &run.resetCallbacks};
    auto* lostNode = new MemberCallback<DeviceEvents>(&events, &DeviceEvents::Lost);
    auto* resetNode = new MemberCallback<DeviceEvents>(&events, &DeviceEvents::Reset);
    GetDeviceLostCallbacks()->Link(lostNode);
    GetDeviceResetCallbacks()->Link(resetNode);

    HWND window = g_EngineWindow;
    g_EngineProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReturnFocusProc));

    auto* scene = new EngineScene;
    run.assetsLoaded = scene->AssetsLoaded();
    run.missing = scene->MissingAssets();
    std::thread comeBack;
    int drawsAfterReset = 0;
    // The script, by frames drawn: run for a while, lose the device, come back, run on, then freeze and take
    // the same frame with everything, without particles and without texts.
    scene->afterUpdate = [&](int update) {
        if (update == 120) {
            Win32TestFocus(window, false);
            comeBack = std::thread([window] {
                Sleep(200);
                PostMessageA(window, WM_TEST_RETURN_FOCUS, 0, 0);
            });
        }
        if (update > 5000) Win32TestClose(window);  // never hang when something went wrong
    };
    scene->afterDraw = [&](int pass) {
        if (scene->DeviceResets() == 0) return;
        ++drawsAfterReset;
        if (drawsAfterReset == 5) run.captured &= enginedemo::CaptureBackBuffer(&run.afterReset);
        if (drawsAfterReset == 200) scene->frozen = true;
        if (drawsAfterReset == 203) {
            run.captured &= enginedemo::CaptureBackBuffer(&run.full);
            scene->showParticles = false;
        }
        if (drawsAfterReset == 204) {
            run.captured &= enginedemo::CaptureBackBuffer(&run.withoutParticles);
            scene->showParticles = true;
            scene->showTexts = false;
        }
        if (drawsAfterReset == 205) {
            run.captured &= enginedemo::CaptureBackBuffer(&run.withoutTexts);
            run.musicPlaying = scene->MusicPlaying();
            run.clicks = scene->ClicksPlayed();
            run.deviceResets = scene->DeviceResets();
            run.layout = scene->Layout();
            run.particlesInUse = 5000 - ParticleSystem::Instance()->CountFree();
            Win32TestClose(window);
        }
        (void)pass;
    };
    StateStack::Push(scene);
    EXPECT_TRUE(RunMainLoop());
    if (comeBack.joinable()) comeBack.join();

    GetDeviceLostCallbacks()->Unlink(lostNode);
    GetDeviceResetCallbacks()->Unlink(resetNode);
    delete lostNode;
    delete resetNode;
    // When the device goes at shutdown every cached resource is gone already.
    CachedAtDeviceRelease cached;
    auto* destroyNode = new MemberCallback<CachedAtDeviceRelease>(&cached, &CachedAtDeviceRelease::Count);
    GetDeviceDestroyCallbacks()->Link(destroyNode);
    enginedemo::StopEngineForScene();
    GetDeviceDestroyCallbacks()->Unlink(destroyNode);
    delete destroyNode;
    EXPECT_EQ(cached.runs, 1);
    EXPECT_TRUE(cached.names.empty()) << "still cached: " << cached.names;
    // ... and the archive is unmounted.
    EXPECT_TRUE(ArchiveManager::Instance()->Archives().empty());

    ASSERT_TRUE(run.assetsLoaded) << "missing: " << run.missing;
    EXPECT_EQ(run.deviceResets, 1);
    EXPECT_EQ(run.lostCallbacks, 1);
    EXPECT_EQ(run.resetCallbacks, 1);
    EXPECT_GE(run.clicks, 1);
    EXPECT_TRUE(run.musicPlaying);
    EXPECT_GT(run.particlesInUse, 20u);
    ASSERT_TRUE(run.captured);
    ASSERT_EQ(run.full.width, 1024);
    ASSERT_EQ(run.full.height, 768);

    // Keep the frame for a look by eye.
    {
        const auto png = imagefile::EncodePng(run.full.width, run.full.height, run.full.rgba, false);
        std::ofstream(SKYVORN_SCREENSHOT, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    const auto& l = run.layout;
    // The clear colour where nothing is drawn, the opaque panel strip inside the panel.
    EXPECT_EQ(run.full.Rgb(5, l.panelBottom - 2) & 0xF0F0F0, l.clearColour & 0xF0F0F0);
    EXPECT_EQ(run.full.Rgb(l.panelRight - 4, l.panelBottom - 4), l.panelColour);

    // The model: its hide and wings are warm (red over blue) where the backdrop is a cold blue; they fill
    // a good part of a box around the model's place and nothing far from it.
    auto warmPixels = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::uint32_t c = run.withoutParticles.Rgb(x, y);
                if (Channel(c, 16) > Channel(c, 0) + 30) ++n;
            }
        return n;
    };
    EXPECT_GT(warmPixels(l.modelX - 120, l.modelY - 120, l.modelX + 120, l.modelY + 120), 4000)
        << "the creature is not drawn at its place";
    EXPECT_EQ(warmPixels(0, l.titleBottom + 20, 200, l.panelTop), 0) << "warm pixels away from the creature";
    // The lit model shows more than one shade (light and shadow over the wings).
    int darkest = 765, brightest = 0;
    for (int dx = -150; dx <= 150; dx += 3) {
        const std::uint32_t c = run.withoutParticles.Rgb(l.modelX + dx, l.modelY);
        if (!(Channel(c, 16) > Channel(c, 0) + 30)) continue;
        darkest = std::min(darkest, Brightness(c));
        brightest = std::max(brightest, Brightness(c));
    }
    EXPECT_GT(brightest - darkest, 60);

    // Particles: the frame with them differs from the frame without, only by adding light.
    int changed = 0, brighter = 0;
    for (int y = 0; y < run.full.height; ++y)
        for (int x = 0; x < run.full.width; ++x) {
            const std::uint32_t a = run.full.Rgb(x, y);
            const std::uint32_t b = run.withoutParticles.Rgb(x, y);
            if (a == b) continue;
            ++changed;
            if (Brightness(a) >= Brightness(b)) ++brighter;
        }
    EXPECT_GT(changed, 200) << "no particles visible";
    EXPECT_GT(brighter, changed * 9 / 10);

    // Texts: the title area holds the title colour only while texts are shown.
    auto titlePixels = [&](const Screenshot& s) {
        int n = 0;
        for (int y = l.titleTop; y < l.titleBottom; ++y)
            for (int x = l.titleLeft; x < l.titleRight; ++x) {
                const std::uint32_t c = s.Rgb(x, y);
                if (Channel(c, 16) > 200 && Channel(c, 8) > 180 && Channel(c, 0) > 130) ++n;
            }
        return n;
    };
    EXPECT_GT(titlePixels(run.full), 100);
    EXPECT_EQ(titlePixels(run.withoutTexts), 0);

    // Drawn again after the reset: the same scene, not a blank screen.
    EXPECT_EQ(run.afterReset.Rgb(l.panelRight - 4, l.panelBottom - 4), l.panelColour);
}

// One start of the engine as the program makes it: the scene runs for some frames, its frame is taken
// with and without particles and texts, and the engine stops.
struct RestartRun {
    bool assetsLoaded = false;
    std::string missing;
    int particleTexturesLive = 0;  // slots holding this run's cached texture of their name
    int particlesInUse = 0;
    Screenshot full, withoutParticles, withoutTexts;
    bool captured = true;
};

RestartRun RunSceneOnce() {
    RestartRun run;
    StartSceneEngine(false);
    if (g_AppActive != 1) return run;
    auto* scene = new EngineScene;
    run.assetsLoaded = scene->AssetsLoaded();
    run.missing = scene->MissingAssets();
    HWND window = g_EngineWindow;
    scene->afterDraw = [&](int pass) {
        if (pass == 90) scene->frozen = true;
        if (pass == 93) {
            run.captured &= enginedemo::CaptureBackBuffer(&run.full);
            scene->showParticles = false;
        }
        if (pass == 94) {
            run.captured &= enginedemo::CaptureBackBuffer(&run.withoutParticles);
            scene->showParticles = true;
            scene->showTexts = false;
        }
        if (pass == 95) {
            run.captured &= enginedemo::CaptureBackBuffer(&run.withoutTexts);
            ParticleSystem* particles = ParticleSystem::Instance();
            run.particlesInUse = static_cast<int>(ParticleSystem::PoolSize - particles->CountFree());
            for (int slot = 0; slot < 16; ++slot) {
                char name[32];
                std::snprintf(name, sizeof name, "graphics\\part_%d%d.jpg", slot / 4, slot % 4);
                const ArchiveEntry* entry = ArchiveManager::Instance()->FindEntry(name);
                if (entry && particles->textures[slot] && entry->resource == particles->textures[slot])
                    ++run.particleTexturesLive;
            }
            Win32TestClose(window);
        }
    };
    scene->afterUpdate = [&](int update) {
        if (update > 5000) Win32TestClose(window);  // never hang when something went wrong
    };
    StateStack::Push(scene);
    EXPECT_TRUE(RunMainLoop());
    enginedemo::StopEngineForScene();
    return run;
}

// The engine started, run and stopped twice in one process: the second run draws the same scene with this
// run's particle textures and vertex buffers (nothing kept from the first run's device or caches).
TEST(EngineScene, StartsRunsAndStopsTwiceInOneProcess) {
    RestartRun runs[2];
    for (RestartRun& run : runs) {
        run = RunSceneOnce();
        if (HasFatalFailure()) return;
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "first run" : "second run");
        const RestartRun& run = runs[i];
        ASSERT_TRUE(run.assetsLoaded) << "missing: " << run.missing;
        ASSERT_TRUE(run.captured);
        EXPECT_EQ(run.particleTexturesLive, 16);
        EXPECT_GT(run.particlesInUse, 20);
        EXPECT_GT(DifferentPixels(run.full, run.withoutParticles), 200) << "no particles visible";
        EXPECT_GT(DifferentPixels(run.full, run.withoutTexts), 200) << "no texts visible";
    }
    EXPECT_TRUE(ArchiveManager::Instance()->Archives().empty());
}

}  // namespace
