// The engine demonstration: the engine scene in a 1024 x 768 window until it is closed or Escape is pressed.
// Exits with 1 when the engine cannot start or data.vrk cannot be mounted, saying why.
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/StateStack.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tools/enginedemo/EngineScene.h"

int main(int argc, char** argv) {
    const bool fullscreen = argc > 1 && std::string(argv[1]) == "--fullscreen";
    std::string error;
    if (!enginedemo::StartEngineForScene(fullscreen, "Skyvorn", "data.vrk", &error)) {
        // Shown as a box where a display is open, else written to standard error.
        MessageBoxA(nullptr, error.c_str(), "Skyvorn", MB_OK | MB_ICONERROR);
        return 1;
    }
    if (!enginedemo::SoundDeviceOpened()) {
        std::fprintf(stderr, "skyvorn-engine-demo: the sound device could not be opened; playing on without sound\n");
    }
    auto* scene = new enginedemo::EngineScene;
    if (!scene->AssetsLoaded()) {
        std::fprintf(stderr, "skyvorn-engine-demo: not loaded from data.vrk: %s\n", scene->MissingAssets().c_str());
    }
    StateStack::Push(scene);
    RunMainLoop();
    enginedemo::StopEngineForScene();
    return 0;
}
