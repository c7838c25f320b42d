// The heaviest moment of each of stages 1 to 4, as both stage benchmarks reach it: the boss in view
// with all its parts (stage 1: the four beams strung between its gonds; stage 2: the pig with its
// three trunks; stage 3: the core with its four claws; stage 4: its three stacked bodies), then one of the stage's
// ordinary waves started beside it, with the scripted pilot firing its gun and rockets into them for two seconds (hits,
// deaths, explosions and their particles). The stage's director hook gives the stage's own director started at its
// stage length, so that its boss comes first; the pilot holds its fire until the boss is in view with all its parts.
#pragma once

#include <functional>
#include <string>

#include "engine/model/ParticleSystem.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/content/stage2/Stage2BossWave.h"
#include "projects/game/content/stage3/Stage3BossWave.h"
#include "projects/game/content/stage4/Stage4BossWave.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"

namespace stagebench {

constexpr int WaveRunUpFrames = 120;

// A stage measured: how many enemies of `partGroup` (0: of any group) the boss shows with all its
// parts in view.
struct HeavyStage {
    std::int32_t stageIndex;
    std::uint8_t partGroup;
    int parts;
};
inline const HeavyStage kHeavyStages[] = {
    {0, ObjectGroup::Beam, 4},
    {1, 0, 1 + Stage2BossWave::TrunkCount},
    {2, 0, 1 + Stage3BossWave::ClawCount},
    {3, 0, Stage4BossWave::BodyCount},
};

inline WaveDirector* BossFirstDirector(std::int32_t stageIndex) {
    WaveDirector* director = CreateStageDirector(stageIndex);
    if (director) director->elapsed = director->stageLength;
    return director;
}

inline int Count(const Stage& stage, std::int32_t list, std::uint8_t group = 0) {
    int n = 0;
    for (GameObject* o = stage.lists[list]; o; o = o->next)
        if (!group || o->GetGroup() == group) ++n;
    return n;
}

// Plays frames of stage `heavy` (the argument: whether the pilot may fire) until the moment; false,
// with the reason, when it is not reached within 60 s.
inline bool ReachHeaviestMoment(const HeavyStage& heavy, const std::function<void(bool fire)>& frame,
                                std::string* why) {
    for (int f = 0; f < 60 * 60; ++f) {
        frame(false);
        Stage* stage = g_Stage;
        if (!stage || !g_CurrentBoss || !stage->director) continue;
        float p[2] = {0.0f, 1000.0f};
        g_CurrentBoss->OnMessage(GameMessage::GetPosition2D, 0, p);
        if (p[1] > 250.0f || Count(*stage, ObjectList::Enemies, heavy.partGroup) < heavy.parts) continue;
        // At the stage length no successor follows: the one wave runs beside the boss.
        stage->director->StartWave(-1);
        for (int k = 0; k < WaveRunUpFrames; ++k) frame(true);
        if (!g_CurrentBoss) {
            *why = "the boss fell during the run-up";
            return false;
        }
        return true;
    }
    *why = "the boss did not come into view with all its parts within 60 s";
    return false;
}

// What the measured moment holds, as counters beside the figure.
inline void ReportScene(const HeavyStage& heavy, benchmark::State& state) {
    if (!g_Stage) return;
    state.counters["enemies"] = Count(*g_Stage, ObjectList::Enemies);
    if (heavy.partGroup == ObjectGroup::Beam)
        state.counters["beams"] = Count(*g_Stage, ObjectList::Enemies, ObjectGroup::Beam);
    state.counters["enemy_shots"] = Count(*g_Stage, ObjectList::EnemyShots);
    state.counters["player_shots"] = Count(*g_Stage, ObjectList::PlayerShots);
    state.counters["particles"] = 5000 - static_cast<double>(ParticleSystem::Instance()->CountFree());
}

}  // namespace stagebench
