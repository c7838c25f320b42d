// What the stage content's waves share: putting their enemies into play, drawing their
// successor, and the director that runs them.
#pragma once

#include <cstdint>
#include <span>

#include "projects/game/waves/Wave.h"

class Enemy;
class WaveDirector;

namespace content {

// Adds the enemy at the head of its list; with `owner` set, the wave owns it and hears of its
// removal. Without a stage the enemy is deleted (nobody would hold it). Null is ignored.
void Spawn(Enemy* enemy, Wave* owner = nullptr);
// As Spawn, at the tail of the list (mid-bosses and boss parts, drawn after what is bound before
// them).
void SpawnAtTail(Enemy* enemy, Wave* owner);
// The wave that follows a finished one: rand() mod `waveCount` (0 when there are none).
std::int32_t NextWave(std::int32_t waveCount);
// Writes (0, -1): the wave runs on.
WaveResult* WaveRunning(WaveResult* out);
// Writes (1, NextWave(waveCount)): the wave has finished.
WaveResult* WaveFinished(WaveResult* out, std::int32_t waveCount);
// WaveFinished when `finished`, else WaveRunning.
WaveResult* WaveFinishedWhen(WaveResult* out, bool finished, std::int32_t waveCount);
// The stage player's position on the play plane into (x, z); (0, 0) without a player.
void PlayerPosition(float& x, float& z);

// A stage's director: `length` seconds of the ordinary waves (in wave-index order: a wave's
// successor index picks from this list), `midBoss` as special wave 0 and `boss` as special wave 1,
// already running its first wave, drawn by rand() mod the count of waves.
WaveDirector* StageDirector(float length, std::span<const WaveFactory> waves, WaveFactory midBoss, WaveFactory boss);

}  // namespace content
