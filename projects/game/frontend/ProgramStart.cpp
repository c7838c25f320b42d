/*
 * Takes the program from its resource registration to its exit code. RunProgram prepares the
 * dialogs, the picture library and the settings, shows the launcher, reads the settings again and
 * hands over to Play, which brings up engine, sound, archive and profiles in that order before the
 * main loop. Settings travel through the engine's configuration and are applied before InitEngine
 * runs. The archive is opened by a relative name, so the current directory matters throughout;
 * EnterProgramFolder can set it to the program's folder.
 */
#include "projects/game/frontend/ProgramStart.h"

#include <cstdio>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Engine.h"
#include "engine/core/RenderDevice.h"
#include "engine/sound/SoundManager.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/dialogs/DialogBox.h"
#include "platform/dsound/DirectSound8.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/frontend/Launcher.h"
#include "projects/game/frontend/LogoState.h"
#include "projects/game/frontend/OptionsDialog.h"
#include "projects/game/frontend/ProgramResources.h"
#include "projects/game/frontend/SaveFile.h"

HINSTANCE g_Instance = nullptr;
// Loaded only while the settings passes and the launcher run; null again before Play.
HMODULE g_ResourceLibrary = nullptr;

namespace {

constexpr const char* ArchiveName = "data.vrk";

int Fail(const std::string& message) {
    std::fprintf(stderr, "skyvorn: %s\n", message.c_str());
    MessageBoxA(nullptr, message.c_str(), ProgramTitle, MB_OK | MB_ICONERROR);
    return 1;
}

// Starts from the present configuration, so the fields that the display settings do not cover keep
// their values.
void ApplySettings(const DisplaySettings& s) {
    EngineConfig config;
    GetEngineConfig(&config);
    config.adapter = static_cast<UINT>(s.adapter);
    config.fullscreen = s.fullscreen;
    config.width = static_cast<UINT>(s.width);
    config.particleQuality = s.particleQuality;
    config.height = static_cast<UINT>(s.height);
    config.backBufferFormat = static_cast<UINT>(s.format);
    SetEngineConfig(&config);
}

// Opening the file first tells a missing archive from a bad one. Success is read from the
// manager's list, not from Mount: the archive counts as mounted when an entry has this path.
bool MountArchive(std::string* error) {
    std::FILE* file = std::fopen(ArchiveName, "rb");
    if (!file) {
        *error = std::string("Cannot open the data archive ") + ArchiveName + " beside the program.";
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

// Play leaves through here on each path after the sound manager exists, even when the sound device
// did not open.
void StopEngine() {
    ShutdownEngine();
    delete g_SoundManager;  // after the engine has destroyed every sound and music resource
    g_SoundManager = nullptr;
}

// The desktop's format, from a Direct3D object of its own; 0 when there is none.
UINT DesktopFormat() {
    IDirect3D9* direct3d = Direct3DCreate9(31);
    if (direct3d == nullptr) return 0;
    D3DDISPLAYMODE mode{};
    const UINT format = SUCCEEDED(direct3d->GetAdapterDisplayMode(0, &mode)) ? static_cast<UINT>(mode.Format) : 0;
    direct3d->Release();
    return format;
}

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    // On success this is the length without the final zero; when the buffer is too small it is the
    // size needed, zero included. A folder of 5000 characters gives 5001 here and a second try
    // with 5002 bytes. If that fails as well, the result is empty and Play leaves the directory
    // alone.
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    return length > 0 && length < buffer.size() ? std::string(buffer.data(), length) : std::string();
}

// The engine, the sound, the archive and the profiles, then the first screen and the main loop.
int Play(const ProgramStartOptions& options, bool settingsStored) {
    // The desktop is measured before the engine starts, because a full-screen start may change the
    // mode and the later comparison would then find no difference.
    const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    const UINT desktopFormat = DesktopFormat();
    // The engine's start enters the executable's folder; the program keeps the folder it runs in
    // (the same one when started as a program, whatever the length of its path).
    const std::string folder = CurrentFolder();
    const bool started = InitEngine(ProgramTitle, 1);
    // Comes before the check of `started`, since the failure path too reaches the settings file by
    // its relative name.
    if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
    if (!started) {
        ShutdownEngine();
        DestroyEngineWindow();  // a start that failed after making the window leaves it
        // Only settings that the last pass really read are blamed. When there were none, or they
        // could not be set aside, the general message below is given.
        if (settingsStored && !SetSettingsAside(SettingsFileName).empty()) {
            return Fail(
                "The game could not start with the stored display settings (no such adapter or mode, or "
                "no OpenGL 3.3). They are set aside; the next start asks for them again.");
        }
        return Fail("The engine could not start: no display could be opened, or it offers no OpenGL 3.3.");
    }
    HICON icon = LoadIconA(g_Instance, MAKEINTRESOURCEA(ProgramIconId));
    SendMessageA(g_EngineWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    icon = LoadIconA(g_Instance, MAKEINTRESOURCEA(ProgramIconId));
    SendMessageA(g_EngineWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    g_SoundManager = new SoundManager;
    // Setting the primary buffer's format needs the priority level asked for here.
    if (SUCCEEDED(g_SoundManager->Initialize(g_EngineWindow, DSSCL_PRIORITY))) {
        g_SoundManager->SetPrimaryFormat(2, 44100, 16);
    } else {
        std::fprintf(stderr, "skyvorn: the sound device could not be opened; playing on without sound\n");
    }
    std::string error;
    if (!MountArchive(&error)) {
        StopEngine();
        return Fail(error);
    }
    // The profiles hold what the player has earned: a save file that cannot be read, or a damaged
    // one that could not be kept aside, is not played over.
    switch (LoadProfiles()) {
    case ProfileLoadResult::Unreadable:
        StopEngine();
        return Fail("save.dat exists but cannot be read. Check its permissions, or move it away to start anew.");
    case ProfileLoadResult::DamagedNotMoved:
        StopEngine();
        return Fail("save.dat is damaged and could not be renamed to keep it. Move it away to start anew.");
    case ProfileLoadResult::Damaged:
        std::fprintf(stderr,
                     "skyvorn: save.dat was damaged; it is kept beside it under a .damaged name, and the "
                     "profile list starts empty\n");
        break;
    case ProfileLoadResult::Loaded:
    case ProfileLoadResult::NoFile:
        break;
    }
    EngineConfig config;
    GetEngineConfig(&config);
    if (options.waitForModeSwitch &&
        NeedsModeSwitchWait(config.fullscreen != 0, desktopWidth, desktopHeight, desktopFormat, GetScreenWidth(),
                            GetScreenHeight(), GetScreenFormat())) {
        Sleep(ModeSwitchWaitMs);  // the display settles in its new mode before the first picture
    }
    PushLogoScreen();
    RunMainLoop();
    StopEngine();
    return 0;
}

}  // namespace

bool EnterProgramFolder(std::string* error) {
    std::vector<char> path(260);
    for (;;) {
        // A successful call may leave the last error as it was, so an old
        // ERROR_INSUFFICIENT_BUFFER would otherwise look like a cut path.
        SetLastError(0);
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            *error = "The program's own path could not be read.";
            return false;
        }
        // A length that fills the buffer also counts as cut: with 260 bytes, 258 is accepted and
        // 259 leads to another try with 520.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER && length < path.size() - 1) break;
        if (path.size() >= (1u << 20)) {
            *error = "The program's own path is too long.";
            return false;
        }
        path.resize(path.size() * 2);
    }
    char* separator = FindLastPathSeparator(path.data());
    if (separator == nullptr) {
        *error = "The program's own path has no folder.";
        return false;
    }
    // A program directly under the root keeps the separator: "/game" becomes "/", while
    // "/opt/game" becomes "/opt".
    separator[separator == path.data() ? 1 : 0] = '\0';
    if (!SetCurrentDirectoryA(path.data())) {
        *error = std::string("The program's folder ") + path.data() + " could not be entered.";
        return false;
    }
    return true;
}

// False means only that no file was applied in this pass. The dialog's outcome is not looked at
// here; a valid file it leaves behind is picked up by the next pass.
bool SettingsPass() {
    DisplaySettings settings;
    switch (ReadSettingsFrom(SettingsFileName, &settings)) {
    case SettingsReadResult::Read:
        ApplySettings(settings);
        return true;
    case SettingsReadResult::SetAside:
        std::fprintf(stderr, "skyvorn: %s was damaged; it is kept as %s.bad and the settings are asked again\n",
                     SettingsFileName, SettingsFileName);
        break;
    case SettingsReadResult::Unreadable:
        std::fprintf(stderr, "skyvorn: %s cannot be read; the settings are asked again\n", SettingsFileName);
        break;
    case SettingsReadResult::NoFile:
        break;
    }
    RunOptionsDialog(g_Instance, nullptr);
    return false;
}

// With a 1920 by 1080 desktop, full screen at 1280 by 720 gives true; full screen at the desktop's
// own size and format, or a window of any size, gives false.
bool NeedsModeSwitchWait(bool fullscreen, int desktopWidth, int desktopHeight, UINT desktopFormat, int screenWidth,
                         int screenHeight, UINT screenFormat) {
    return fullscreen &&
           (screenWidth != desktopWidth || screenHeight != desktopHeight || screenFormat != desktopFormat);
}

int RunProgram(const ProgramStartOptions& options) {
    g_Instance = GetModuleHandleA(nullptr);
    if (!RegisterProgramResources(g_Instance)) return Fail("The program's dialogs could not be prepared.");
    g_ResourceLibrary = LoadLibraryA(options.resourceLibrary.c_str());
    if (g_ResourceLibrary == nullptr) {
        return Fail("The launcher's pictures (" + options.resourceLibrary +
                    ", vorna_res.so beside the program) could not be loaded. Build or install the game again.");
    }
    LoadDefaultConfig();
    // This result is dropped, since the launcher can still change the settings; the pass after it
    // decides settingsStored.
    SettingsPass();
    // A local is enough: the dialog is modal, so DialogBoxParamA returns only after the dialog has
    // ended.
    LauncherContext context{g_Instance, g_ResourceLibrary};
    const INT_PTR launcher = DialogBoxParamA(g_Instance, MAKEINTRESOURCEA(LauncherDialogId), nullptr,
                                             LauncherDialogProc, reinterpret_cast<LPARAM>(&context));
    // The options may have changed before the launcher or through its OPTIONS button.
    const bool settingsStored = SettingsPass();
    FreeLibrary(g_ResourceLibrary);
    g_ResourceLibrary = nullptr;
    // DialogBoxParamA gives -1 when the dialog cannot be made; 1 goes on to the game, and other
    // values end the program with exit code 0.
    if (launcher == -1) return Fail("The launcher could not be shown: no display could be opened.");
    if (launcher != 1) return 0;
    return Play(options, settingsStored);
}
