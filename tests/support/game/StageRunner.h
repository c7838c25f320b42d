// A stage played without a display or a clock: a headless window with the recording device, the
// test sound device and the data archive, the stack of play (background, stage, fader) with a
// profile, and frames of a fixed length whose input is injected into the window system and read
// through the engine's input layer, as in play. It reports the flow: every change of the stage's
// state and every in-game menu opened, with its time, and the score, kills and lives.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Types.h"
#include "projects/game/player/ProfileRecord.h"

class Stage;
class InGameMenuState;
class WaveDirector;
class Player;

namespace stagerunner {

// The input of one frame: the keys held down (DirectInput codes), the mouse movement and the
// buttons held. A key or button that is held in a frame and not in the one before is pressed.
struct FrameInput {
    std::set<unsigned> keys;
    int mouseDX = 0, mouseDY = 0;
    bool buttons[3] = {false, false, false};
};

struct FlowEvent {
    enum Kind { State, MenuOpened, MenuClosed };
    Kind kind;
    double time;         // simulated seconds since the start
    std::uint8_t state;  // the stage's state (State), or the menu's stageEnded * 2 + gameOver
};

struct RunnerOptions {
    std::string archive;  // the data archive (data.vrk)
    std::string workDir;  // where "save.dat" is written; the current folder when empty
    double frameTime = 1.0 / 60.0;
    int width = 1024, height = 768;
    D3D9RecordMode recordMode = D3D9RecordMode::Full;
    std::int32_t stageIndex = 0;
    std::int32_t difficulty = 0;
    ProfileRecord profile{};  // added to the profile list and selected
    // Makes the director of a stage index; the stage's content when empty.
    std::function<WaveDirector*(std::int32_t)> directorFactory;
};

class StageRunner {
public:
    // Called before every frame with the frame's number and time; it fills the frame's input.
    using Script = std::function<void(StageRunner& runner, std::int64_t frame, double time, FrameInput& input)>;

    StageRunner() = default;
    StageRunner(const StageRunner&) = delete;
    StageRunner& operator=(const StageRunner&) = delete;
    ~StageRunner();

    // Builds the scene and the stack of play; false (with Error()) when a piece cannot be made.
    bool Open(const RunnerOptions& options);
    // Deletes the stack and takes every piece down; the profile list is emptied.
    void Close();
    const std::string& Error() const { return error; }

    // One frame: the input injected and polled, the stack updated and drawn, the flow recorded.
    void Frame(const FrameInput& input);
    // Frames until `seconds` more have been simulated or `until` answers true after a frame.
    void Run(double seconds, const Script& script = nullptr, const std::function<bool()>& until = nullptr);

    double Time() const { return time; }
    std::int64_t Frames() const { return frames; }
    const std::vector<FlowEvent>& Events() const { return events; }
    // The first event of `kind` (with `state` when it is not negative) at or after `from`; -1 when none.
    double EventTime(FlowEvent::Kind kind, int state = -1, double from = 0.0) const;
    // The events as text, one per line ("12.500 state 4", "93.000 menu 2"), for failure messages.
    std::string Describe() const;

    Stage* GetStage() const;  // the current stage; null once play has been left
    Player* GetPlayer() const;
    InGameMenuState* Menu() const;  // the open in-game menu; null when none is open
    std::int32_t Score() const;
    std::int32_t Kills() const;
    std::int32_t Lives() const;
    HWND Window() const { return window; }

private:
    void Record();

    RunnerOptions options;
    std::string error;
    std::string previousDir;
    HWND window = nullptr;
    bool open = false;
    bool soundStarted = false;
    double time = 0.0;
    std::int64_t frames = 0;
    FrameInput held;
    std::vector<FlowEvent> events;
    int lastState = -1;
    InGameMenuState* lastMenu = nullptr;
};

// Presses a key for one frame in a script: held in that frame only.
inline void Tap(FrameInput& input, unsigned key) { input.keys.insert(key); }

}  // namespace stagerunner
