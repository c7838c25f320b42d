/*
 * Puts wave enemies into the stage, reports a wave's progress and assembles the director. Spawn
 * and SpawnAtTail both go through Place, which takes the enemy over: it is either handed to the
 * stage or deleted. The WaveResult helpers fill the caller's struct and return the same pointer,
 * so an Update can return their call directly.
 */
#include "projects/game/content/WaveSpawn.h"

#include "platform/crt/CRand.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/waves/Wave.h"
#include "projects/game/waves/WaveDirector.h"

namespace content {

namespace {

void Place(Enemy* enemy, Wave* owner, bool atTail) {
    if (!enemy) return;
    if (!g_Stage) {
        // The caller's pointer dangles after this; whoever keeps it must check for a stage first.
        delete enemy;
        return;
    }
    if (owner) enemy->SetOwner(owner);
    if (atTail) {
        g_Stage->AppendObject(enemy);
    } else {
        g_Stage->AddObject(enemy);
    }
}

}  // namespace

void Spawn(Enemy* enemy, Wave* owner) { Place(enemy, owner, false); }

void SpawnAtTail(Enemy* enemy, Wave* owner) { Place(enemy, owner, true); }

// With 5 waves a draw of 13 gives wave 3. A finished wave may be drawn again.
std::int32_t NextWave(std::int32_t waveCount) { return waveCount > 0 ? crt::rand() % waveCount : 0; }

WaveResult* WaveRunning(WaveResult* out) {
    out->done = 0;
    out->next = -1;
    return out;
}

WaveResult* WaveFinished(WaveResult* out, std::int32_t waveCount) {
    out->done = 1;
    out->next = NextWave(waveCount);
    return out;
}

WaveResult* WaveFinishedWhen(WaveResult* out, bool finished, std::int32_t waveCount) {
    return finished ? WaveFinished(out, waveCount) : WaveRunning(out);
}

void PlayerPosition(float& x, float& z) {
    // Preset, so that a missing player leaves (0, 0).
    float position[2] = {0.0f, 0.0f};
    if (g_Stage && g_Stage->player) g_Stage->player->OnMessage(GameMessage::GetPosition2D, 0, position);
    x = position[0];
    z = position[1];
}

WaveDirector* StageDirector(float length, std::span<const WaveFactory> waves, WaveFactory midBoss, WaveFactory boss) {
    auto* director = new WaveDirector(length);
    for (WaveFactory factory : waves) director->AddFactory(factory);
    director->SetSpecialFactory(0, midBoss);
    director->SetSpecialFactory(1, boss);
    // Comes after the factories are registered, as the index refers to them. `waves` must not be
    // empty: the remainder by zero is undefined.
    director->StartWave(crt::rand() % static_cast<std::int32_t>(waves.size()));
    return director;
}

}  // namespace content
