// The heaviest moment of stage 1, as both stage-1 benchmarks reach it: the boss in view with its four
// beams strung, then one of the stage's ordinary waves started beside it, with the scripted pilot
// firing its gun and rockets into them for two seconds (hits, deaths, explosions and their
// particles). The stage's director hook gives stage 1's own director started at its stage length,
// so that its boss comes first; the pilot holds its fire until the boss is in view, so that all four
// gonds and their beams are there.
#pragma once

#include <functional>
#include <string>

#include "engine/model/ParticleSystem.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/WaveDirector.h"

namespace stage1bench {

constexpr int WaveRunUpFrames = 120;

inline WaveDirector* BossFirstDirector(std::int32_t) {
    WaveDirector* director = CreateStage1Director();
    if (director) director->elapsed = director->stageLength;
    return director;
}

inline int Count(const Stage& stage, std::int32_t list, std::uint8_t group = 0) {
    int n = 0;
    for (GameObject* o = stage.lists[list]; o; o = o->next)
        if (!group || o->GetGroup() == group) ++n;
    return n;
}

// Plays frames (the argument: whether the pilot may fire) until the moment; false, with the
// reason, when it is not reached within 60 s.
inline bool ReachHeaviestMoment(const std::function<void(bool fire)>& frame, std::string* why) {
    for (int f = 0; f < 60 * 60; ++f) {
        frame(false);
        Stage* stage = g_Stage;
        if (!stage || !g_CurrentBoss || !stage->director) continue;
        float p[2] = {0.0f, 1000.0f};
        g_CurrentBoss->OnMessage(GameMessage::GetPosition2D, 0, p);
        if (p[1] > 250.0f || Count(*stage, ObjectList::Enemies, ObjectGroup::Beam) < 4) continue;
        // At the stage length no successor follows: the one wave runs beside the boss.
        stage->director->StartWave(-1);
        for (int k = 0; k < WaveRunUpFrames; ++k) frame(true);
        if (!g_CurrentBoss) {
            *why = "the boss fell during the run-up";
            return false;
        }
        return true;
    }
    *why = "the boss did not come into view with its four beams within 60 s";
    return false;
}

// What the measured moment holds, as counters beside the figure.
inline void ReportScene(benchmark::State& state) {
    if (!g_Stage) return;
    state.counters["enemies"] = Count(*g_Stage, ObjectList::Enemies);
    state.counters["beams"] = Count(*g_Stage, ObjectList::Enemies, ObjectGroup::Beam);
    state.counters["enemy_shots"] = Count(*g_Stage, ObjectList::EnemyShots);
    state.counters["player_shots"] = Count(*g_Stage, ObjectList::PlayerShots);
    state.counters["particles"] = 5000 - static_cast<double>(ParticleSystem::Instance()->CountFree());
}

}  // namespace stage1bench
