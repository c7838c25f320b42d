// The game: starts the engine, loads the profiles of "save.dat" and opens the front end with the
// logo screen, which hands over to the main menu. The main menu's EXIT or Escape, or closing the
// window, ends it. Exits with 1, saying why, when the engine cannot
// start, data.vrk cannot be mounted, or save.dat cannot be read or kept aside when damaged.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Engine.h"
#include "engine/core/RenderDevice.h"
#include "engine/sound/SoundManager.h"
#include "platform/dsound/DirectSound8.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/frontend/LogoState.h"
#include "projects/game/frontend/SaveFile.h"

namespace {

constexpr const char* Title = "Skyvorn";
constexpr const char* ArchiveName = "data.vrk";

bool MountArchive(std::string* error) {
    std::FILE* file = std::fopen(ArchiveName, "rb");
    if (!file) {
        *error = std::string("Cannot open the data archive ") + ArchiveName + ": " + std::strerror(errno) + ".";
        return false;
    }
    std::fclose(file);
    ArchiveManager* archives = ArchiveManager::Instance();
    archives->Mount(ArchiveName, 1);
    for (const auto& archive : archives->Archives()) {
        if (archive->path == ArchiveName) return true;
    }
    *error = std::string("The data archive ") + ArchiveName + " is not a readable archive. Build it again.";
    return false;
}

void StopEngine() {
    ShutdownEngine();
    delete g_SoundManager;
    g_SoundManager = nullptr;
}

}  // namespace

int main() {
    LoadDefaultConfig();
    if (!InitEngine(Title, 0)) {
        ShutdownEngine();
        MessageBoxA(nullptr, "The engine could not start: no display could be opened, or it offers no OpenGL 3.3.",
                    Title, MB_OK | MB_ICONERROR);
        return 1;
    }
    g_SoundManager = new SoundManager;
    if (SUCCEEDED(g_SoundManager->Initialize(g_EngineWindow, DSSCL_PRIORITY))) {
        g_SoundManager->SetPrimaryFormat(2, 44100, 16);
    } else {
        std::fprintf(stderr, "skyvorn: the sound device could not be opened; playing on without sound\n");
    }
    std::string error;
    if (!MountArchive(&error)) {
        MessageBoxA(nullptr, error.c_str(), Title, MB_OK | MB_ICONERROR);
        StopEngine();
        return 1;
    }
    // The profiles hold what the player has earned: a save file that cannot be read, or a damaged one
    // that could not be kept aside, is not played over.
    switch (LoadProfilesFrom(SaveFileName)) {
    case ProfileLoadResult::Unreadable:
        MessageBoxA(nullptr,
                    "save.dat exists but cannot be read. Check its permissions, or move it away to start anew.", Title,
                    MB_OK | MB_ICONERROR);
        StopEngine();
        return 1;
    case ProfileLoadResult::DamagedNotMoved:
        MessageBoxA(nullptr, "save.dat is damaged and could not be renamed to keep it. Move it away to start anew.",
                    Title, MB_OK | MB_ICONERROR);
        StopEngine();
        return 1;
    case ProfileLoadResult::Damaged:
        std::fprintf(stderr,
                     "skyvorn: save.dat was damaged; it is kept beside it under a .damaged name, and the "
                     "profile list starts empty\n");
        break;
    case ProfileLoadResult::Loaded:
    case ProfileLoadResult::NoFile:
        break;
    }
    PushLogoScreen();
    RunMainLoop();
    StopEngine();
    return 0;
}
