// A scripted pilot for the stage runner: each frame it looks at the stage as the screen shows it,
// moves the mouse so that the cursor lies on the nearest enemy (led by the bullets' flight time),
// holds the gun down, fires a rocket whenever a lock is held, and picks the steering keys whose
// flight over the next half second keeps its hit outline clearest of the enemy shots, the enemies
// and the boss beams' turning triangles it sees coming, and otherwise goes for the nearest pickup.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tests/support/game/StageRunner.h"

class GameObject;
class Stage;

namespace stagerunner {

class ScriptedPilot {
public:
    // Fills one frame's input; use it as (or inside) a StageRunner::Script.
    void Fly(StageRunner& runner, FrameInput& input) { Fly(runner.GetStage(), input); }
    // The same for a stage played another way (the program's own loop); nothing without a stage.
    void Fly(Stage* stage, FrameInput& input);

    // What it did, for reports.
    std::int64_t framesAimed = 0;  // frames with a target under the cursor's aim
    std::int64_t rocketsFired = 0;
    std::int64_t dodges = 0;  // frames whose keys were chosen to avoid a threat

private:
    struct Threat {
        float x, z, vx, vz, radius;
    };
    // A boss beam's hit triangle (ends a and b, corner c) turning about c at `spin` radians per second.
    struct BeamThreat {
        float ax, az, bx, bz, cx, cz, spin;
    };
    void Aim(Stage* stage, float px, float pz, FrameInput& input);
    void Steer(Stage* stage, float px, float pz, FrameInput& input);
    void CollectThreats(Stage* stage);

    std::unordered_map<const GameObject*, std::pair<float, float>> lastSeen;  // enemies' positions a frame ago
    std::unordered_map<const GameObject*, std::pair<float, float>> seen;
    std::vector<Threat> threats;
    std::vector<BeamThreat> beams;
    std::vector<Threat> pickups;                                 // where the pickups are and how they fall
    std::unordered_map<const GameObject*, float> lastBeamAngle;  // of end a about c, a frame ago
    std::unordered_map<const GameObject*, float> beamAngle;
    int heldX = 0, heldZ = 0;  // the keys chosen in the last frame, -1, 0 or 1 each way
    bool rightHeld = false;
    double frameTime = 1.0 / 60.0;
};

}  // namespace stagerunner
