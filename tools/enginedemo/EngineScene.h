// The engine scene: a state that shows what the engine does with the game's own data, a lit and animated
// pteranodon with its particle trails, text in the game's font, 2D panels, a click and the menu music.
// The demonstration program runs it interactively; the scene test runs it for a fixed number of frames,
// loses and resets the device once and keeps a screenshot.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/State.h"

class Model;
class ModelInstance;
struct TextureResource;
class BitmapFont;
struct SoundEffectResource;
class MusicStream;

namespace enginedemo {

// A captured frame: 8-bit R, G, B, A per pixel, rows from the top.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // 0xRRGGBB of one pixel.
    std::uint32_t Rgb(int x, int y) const;
};

// Reads the current back buffer (the frame drawn so far). False when the device cannot give it.
bool CaptureBackBuffer(Screenshot* out);

// Where the scene draws things, in back-buffer pixels, so a test can look there.
struct SceneLayout {
    int modelX = 0, modelY = 0;  // screen position of the model's centre
    int titleLeft = 0, titleTop = 0, titleRight = 0, titleBottom = 0;
    int panelLeft = 0, panelTop = 0, panelRight = 0, panelBottom = 0;
    std::uint32_t clearColour = 0;  // 0xRRGGBB
    std::uint32_t panelColour = 0;  // 0xRRGGBB of the panel's opaque strip
};

class EngineScene : public State {
public:
    EngineScene();
    ~EngineScene() override;

    bool Update(double dt, InputState* input) override;
    bool Draw() override;
    void OnDeviceReset() override;

    // Called at the end of every Draw with the pass number (1 for the first frame drawn).
    std::function<void(int pass)> afterDraw;
    // Called at the end of every Update with the update number.
    std::function<void(int update)> afterUpdate;
    // While frozen, updates leave the animation, the particles and the clock where they are, so that two
    // frames differ only in what is switched on or off below.
    bool frozen = false;
    bool showParticles = true;
    bool showTexts = true;

    // Every asset the scene needs was loaded (the click and the music only while a sound device is open).
    bool AssetsLoaded() const;
    // The assets that were not loaded, each with why: "not in the archive" or "could not be read".
    std::string MissingAssets() const;
    SceneLayout Layout() const;
    int DeviceResets() const { return deviceResets; }
    int ClicksPlayed() const { return clicks; }
    bool MusicPlaying() const;

private:
    void SetUpView();
    void DrawBackdrop();
    void DrawModel();
    void DrawTexts();
    void PlayClick();

    Model* model = nullptr;
    std::unique_ptr<ModelInstance> creature;
    TextureResource* skin = nullptr;
    BitmapFont* font = nullptr;
    SoundEffectResource* click = nullptr;
    MusicStream* music = nullptr;
    double time = 0;
    double fpsTime = 0;
    int fpsFrames = 0;
    float fps = 0;
    int updates = 0;
    int draws = 0;
    int deviceResets = 0;
    int clicks = 0;
    int animation = 0;
};

// Starts the engine windowed or full screen with the sound manager, and mounts the archive (kept mapped).
// False, with the reason in *error when given, when the engine cannot start or the archive cannot be
// mounted (what was started is stopped again). Without a sound device the engine runs silently.
bool StartEngineForScene(bool fullscreen, const char* title, const char* archivePath, std::string* error = nullptr);
// Stops what StartEngineForScene started.
void StopEngineForScene();
// The sound device of the last StartEngineForScene was opened.
bool SoundDeviceOpened();

}  // namespace enginedemo
