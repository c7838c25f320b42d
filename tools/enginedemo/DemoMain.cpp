// The engine demonstration: the engine scene in a 1024 x 768 window until it is closed or Escape is pressed.
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/StateStack.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tools/enginedemo/EngineScene.h"

int main(int argc, char** argv) {
    const bool fullscreen = argc > 1 && std::string(argv[1]) == "--fullscreen";
    if (!enginedemo::StartEngineForScene(fullscreen, "Skyvorn", "data.vrk")) {
        MessageBoxA(nullptr, "The engine could not start (no display or no OpenGL 3.3).", "Skyvorn", MB_OK);
        return 1;
    }
    auto* scene = new enginedemo::EngineScene;
    if (!scene->AssetsLoaded()) {
        std::fprintf(stderr, "skyvorn-engine-demo: missing from data.vrk: %s\n", scene->MissingAssets().c_str());
    }
    StateStack::Push(scene);
    RunMainLoop();
    enginedemo::StopEngineForScene();
    return 0;
}
