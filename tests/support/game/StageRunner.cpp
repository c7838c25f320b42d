/*
 * Plays a single game stage without a visible window, on a recording graphics device and a test
 * sound device, feeding it scripted input. Opening builds the engine's global state step by step
 * and puts background, stage and fader on the state stack; closing takes it down again. In
 * between, each frame turns the wanted input into window events, updates and draws the stack, then
 * compares stage and menu with what was last seen and logs the changes. The queries read that log
 * or the live globals, so the log can still be read after closing, while the live values fall back
 * to null or 0 without a stage.
 */
#include "tests/support/game/StageRunner.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleSystem.h"
#include "engine/sound/SoundManager.h"
#include "platform/crt/CRand.h"
#include "platform/dsound/DirectSound8.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StageMenuCalls.h"
#include "projects/game/visuals/ScorePopup.h"

namespace stagerunner {

namespace {

constexpr const char* WindowClass = "stage runner";

void PumpWindowEvents() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

StageRunner::~StageRunner() { Close(); }

// On failure this returns false with the reason in error and leaves what it has built so far for
// Close, which runs from the destructor or the next Open. With a work folder, the folder and the
// archive should be given as absolute paths, because both are used again after the current folder
// has changed.
bool StageRunner::Open(const RunnerOptions& runnerOptions) {
    Close();
    options = runnerOptions;
    error.clear();
    if (!options.workDir.empty()) {
        char cwd[4096];
        previousDir = getcwd(cwd, sizeof(cwd)) ? cwd : "";
        if (chdir(options.workDir.c_str()) != 0) {
            error = "cannot enter " + options.workDir;
            previousDir.clear();
            return false;
        }
    }
    // Set before the first global is touched, so Close undoes a setup that stops halfway. The
    // failed chdir above returns earlier, with nothing to undo.
    open = true;
    Win32UseHeadlessWindows(true);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = WindowClass;
    RegisterClassExA(&windowClass);
    window = CreateWindowExA(0, WindowClass, "stage", WS_VISIBLE | WS_POPUP, 0, 0, options.width, options.height,
                             nullptr, nullptr, nullptr, nullptr);
    PumpWindowEvents();
    if (!window) {
        error = "no window";
        return false;
    }
    D3D9TestConfig config;
    D3D9DefaultTestConfig(&config);
    config.recordMode = options.recordMode;
    LoadDefaultConfig();
    D3D9UseRecordingBackend(&config);
    if (!CreateDirect3D() || !CreateRenderDevice(window, 0, 0, options.width, options.height, 0, 24, 2)) {
        error = "no recording device";
        return false;
    }
    if (!InitInput(window)) {
        error = "no input devices";
        return false;
    }
    DirectSoundUseTestBackend(true);
    g_SoundManager = new SoundManager();
    // Marked before Initialize, so Close deletes the manager even when initialising fails.
    soundStarted = true;
    if (FAILED(g_SoundManager->Initialize(nullptr, DSSCL_PRIORITY))) {
        error = "no test sound device";
        return false;
    }
    g_SoundManager->SetPrimaryFormat(2, 44100, 16);
    // Fixed seeds start each run from the same random state, so the same input can be replayed.
    FillRandomTables(1234);
    crt::srand(1);
    // Starting from a new manager matters for the check below: an archive left from before would
    // keep the list non-empty and hide a failed mount.
    ArchiveManager::DestroyInstance();
    ArchiveManager* archives = ArchiveManager::Instance();
    // A mounted archive is held unshared and test programs run side by side, so a runner with a work
    // folder mounts its own copy there.
    std::string mounted = options.archive;
    if (!options.workDir.empty()) {
        std::error_code copyError;
        mounted = (std::filesystem::path(options.workDir) / "data.vrk").string();
        std::filesystem::copy_file(options.archive, mounted, std::filesystem::copy_options::overwrite_existing,
                                   copyError);
        if (copyError) {
            error = "cannot copy " + options.archive + " to " + mounted + ": " + copyError.message();
            return false;
        }
    }
    archives->Mount(mounted.c_str(), 1);
    if (archives->Archives().empty()) {
        error = "cannot mount " + mounted;
        return false;
    }

    // The profile has to be in place before the stage is constructed, since CurrentProfile() is
    // passed to it.
    g_Profiles = {options.profile};
    g_CurrentProfile = 0;
    g_AllStagesCompleted = false;
    ScreenFader* fader = new ScreenFader;
    StateStack::Push(CreateStageBackground(options.stageIndex));
    auto* stage = new Stage(options.stageIndex, options.difficulty, CurrentProfile());
    stage->directorFactory = options.directorFactory;
    StateStack::Push(stage);
    StateStack::Push(fader);
    time = 0.0;
    frames = 0;
    held = FrameInput{};
    events.clear();
    // No stage state of 0 or above equals -1, so the Record call below logs the opening state at
    // time 0.
    lastState = -1;
    lastMenu = nullptr;
    Record();
    return true;
}

void StageRunner::Close() {
    if (!open) return;
    open = false;
    // The states go first, while the sound, archives, input and device set up for them still
    // exist.
    StateStack::DeleteAll();
    ClearScorePopups();
    ParticleSystem::DestroyInstance();
    if (ArchiveManager* archives = ArchiveManager::Instance()) archives->ReleaseCachedResources();
    ArchiveManager::DestroyInstance();
    if (soundStarted) {
        delete g_SoundManager;
        g_SoundManager = nullptr;
        soundStarted = false;
    }
    ShutdownInput();
    DestroyDynamicVertexBuffer();
    DestroyQuadVertexBuffer();
    ReleaseRenderDevice();
    D3D9UseRecordingBackend(nullptr);
    if (window) DestroyWindow(window);
    window = nullptr;
    PumpWindowEvents();
    UnregisterClassA(WindowClass, nullptr);
    g_Profiles.clear();
    g_CurrentProfile = -1;
    g_AllStagesCompleted = false;
    if (!previousDir.empty() && chdir(previousDir.c_str()) != 0) std::perror("stage runner");
    previousDir.clear();
}

// Input is the full set of what is down, and only differences from the last frame are sent: with A
// held and A and B wanted, just B's press goes out. Mouse movement is relative, so it is sent
// again whenever it is not zero.
void StageRunner::Frame(const FrameInput& input) {
    for (unsigned key : held.keys) {
        if (!input.keys.count(key)) Win32TestKey(window, key, false);
    }
    for (unsigned key : input.keys) {
        if (!held.keys.count(key)) Win32TestKey(window, key, true);
    }
    for (int button = 0; button < 3; ++button) {
        if (input.buttons[button] != held.buttons[button]) Win32TestMouseButton(window, button, input.buttons[button]);
    }
    if (input.mouseDX != 0 || input.mouseDY != 0) Win32TestMouseMotion(window, input.mouseDX, input.mouseDY);
    held = input;
    // The events sent above are dispatched before the poll, so that this frame's update works with
    // them.
    PumpWindowEvents();
    PollInput();
    StateStack::UpdateAll(options.frameTime, GetInputState());
    if (IDirect3DDevice9* device = GetDevice()) {
        device->BeginScene();
        StateStack::DrawAll();
        device->EndScene();
        if (options.recordMode == D3D9RecordMode::Full) D3D9ClearRecording(device);
    }
    time += options.frameTime;
    ++frames;
    // Runs after time has advanced, so a change made by the first frame is stamped with one frame
    // time, not 0.
    Record();
}

void StageRunner::Run(double seconds, const Script& script, const std::function<bool()>& until) {
    // Half a frame is taken off to absorb rounding in the summed time. For 1 second at 1/60 the
    // end is about 0.9917: after 59 frames time is 0.9833 and another runs, after 60 it is about
    // 1.0 and the loop stops.
    const double end = time + seconds - 0.5 * options.frameTime;
    while (time < end) {
        // Starts empty each frame, so a key the script does not set again is released.
        FrameInput input;
        if (script) script(*this, frames, time, input);
        Frame(input);
        // Tested after the frame, so one frame runs even if the condition already holds.
        if (until && until()) return;
    }
}

void StageRunner::Record() {
    if (Stage* stage = GetStage(); stage && stage->state != lastState) {
        lastState = stage->state;
        events.push_back({FlowEvent::State, time, stage->state});
    }
    InGameMenuState* menu = Menu();
    if (menu != lastMenu) {
        if (lastMenu) events.push_back({FlowEvent::MenuClosed, time, 0});
        if (menu) {
            // Packs both flags into one number: with flags of 0 or 1, a stage that ended without
            // game over gives 2, and both together give 3.
            events.push_back(
                {FlowEvent::MenuOpened, time, static_cast<std::uint8_t>(menu->stageEnded * 2 + menu->gameOver)});
        }
        lastMenu = menu;
    }
}

// Events are logged in time order, so the first match is the earliest at or after from. A negative
// state matches any, and -1 means none was found, which no logged time can equal.
double StageRunner::EventTime(FlowEvent::Kind kind, int state, double from) const {
    for (const FlowEvent& event : events) {
        if (event.kind == kind && event.time >= from && (state < 0 || event.state == state)) return event.time;
    }
    return -1.0;
}

std::string StageRunner::Describe() const {
    // Indexed by the event's kind, so the order must follow the values of FlowEvent::Kind.
    static const char* const Kinds[] = {"state", "menu", "menu closed"};
    std::string out;
    char line[64];
    for (const FlowEvent& event : events) {
        std::snprintf(line, sizeof(line), "%.3f %s %d\n", event.time, Kinds[event.kind], event.state);
        out += line;
    }
    return out;
}

Stage* StageRunner::GetStage() const { return g_Stage; }

Player* StageRunner::GetPlayer() const { return g_Stage ? dynamic_cast<Player*>(g_Stage->player) : nullptr; }

// Looks at the top of the stack alone: a menu covered by another state gives null, and Record then
// logs it as closed.
InGameMenuState* StageRunner::Menu() const { return dynamic_cast<InGameMenuState*>(g_StateStackTop); }

// 0 can also mean there is no player; GetPlayer tells the two apart.
std::int32_t StageRunner::Score() const {
    Player* player = GetPlayer();
    return player ? player->score : 0;
}

std::int32_t StageRunner::Kills() const { return g_Stage ? g_Stage->kills : 0; }

std::int32_t StageRunner::Lives() const {
    Player* player = GetPlayer();
    return player ? player->lives : 0;
}

}  // namespace stagerunner
