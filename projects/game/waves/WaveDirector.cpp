#include "projects/game/waves/WaveDirector.h"

#include "platform/crt/CRand.h"
#include "projects/game/stage/Stage.h"

WaveDirector::~WaveDirector() { waves.clear(); }

void WaveDirector::AddFactory(WaveFactory factory) { factories.push_back(factory); }

void WaveDirector::SetSpecialFactory(std::int32_t which, WaveFactory factory) {
    if (which == 0) midBossFactory = factory;
    if (which == 1) bossFactory = factory;
}

void WaveDirector::Launch(WaveFactory factory) {
    if (!factory) return;
    Wave* wave = factory();
    if (wave) waves.emplace_back(wave);
}

void WaveDirector::StartWave(std::int32_t index) {
    const std::int32_t count = static_cast<std::int32_t>(factories.size());
    if (index < 0) {
        if (count == 0) return;  // nothing to choose from (and no division by zero)
        index = crt::rand() % count;
    }
    if (index >= count) return;
    Launch(factories[index]);
}

Wave* WaveDirector::CreateWave(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(factories.size()) || !factories[index]) return nullptr;
    return factories[index]();
}

namespace {

void EnterWarning() {
    if (!g_Stage) return;
    g_Stage->state = StageState::Warning;
    g_Stage->stateTime = 0.0f;
}

// Without a stage there is no warning to wait for.
bool StageInPlay() { return !g_Stage || g_Stage->state == StageState::Play; }

}  // namespace

std::uint8_t WaveDirector::Update(float dt) {
    if (!midBossPhase) midBossTimer += dt;
    if (midBossTimer < MidBossInterval) elapsed += dt;

    // Waves started during this pass are appended and visited in the same pass.
    for (std::size_t i = 0; i < waves.size();) {
        WaveResult result;
        waves[i]->Update(&result, dt);
        if (result.next >= 0 && elapsed < stageLength && (midBossTimer < MidBossInterval || midBossPhase)) {
            StartWave(result.next);
        }
        if (!result.done) {
            ++i;
            continue;
        }
        waves.erase(waves.begin() + static_cast<std::ptrdiff_t>(i));
        if (midBossPhase) {
            midBossPhase = 0;
            midBossTimer = 0.0f;
        }
        if (bossPhase) {
            bossPhase = 0;
            stageDone = 1;
        }
    }

    if (waves.empty() && midBossTimer > MidBossInterval && elapsed < stageLength) {
        if (!midBossPhase) {
            midBossPhase = 1;
            EnterWarning();
        } else if (StageInPlay()) {
            Launch(midBossFactory);
        }
    }
    // The boss comes once the clock has reached the stage length. Successors need the clock
    // below it, so "reached" (not "passed") keeps a clock that stops exactly on the length,
    // as it does while the mid-boss timer holds it, from stalling the stage.
    if (waves.empty() && elapsed >= stageLength && !stageDone) {
        if (!bossPhase) {
            bossPhase = 1;
            EnterWarning();
            return stageDone;
        }
        if (StageInPlay()) Launch(bossFactory);
    }
    return stageDone;
}
