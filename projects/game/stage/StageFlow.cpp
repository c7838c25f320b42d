// A frame of play in its order and the flow of a stage: the pause, the director with its warnings,
// the stage cleared and the player out of lives with their fades, the stage change (four stages,
// then the first again one difficulty higher) and the game over, the bonus rain, the background's
// boss effect and the power-up warnings.
//
// The stack is changed only by its protocol: a frame that pushes the in-game menu, or takes the
// stage off the stack and puts it back, returns false, so the stack reads nothing below it in that
// frame; the only state deleted here is the old background, which is not running.
#include <algorithm>
#include <cmath>

#include "engine/base/FastMath.h"
#include "engine/core/Input.h"
#include "engine/core/StateStack.h"
#include "engine/core/TextureResource.h"
#include "engine/model/ParticleSystem.h"
#include "platform/crt/CRand.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/frontend/SaveFile.h"
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/player/Player.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StageMenuCalls.h"
#include "projects/game/stage/StagePlayer.h"
#include "projects/game/visuals/BonusVisual.h"
#include "projects/game/visuals/ScorePopup.h"
#include "projects/game/waves/WaveDirector.h"

WaveDirector* g_EndedStageDirector = nullptr;

namespace {

constexpr BYTE KeyEscape = 1;
constexpr BYTE KeySpace = 57;
constexpr float EndDelay = 2.5f;  // seconds from a stage's end or the last life to the fade-out
constexpr float WarningLength = 3.0f;
constexpr float FadeLength = 2.0f;
constexpr float RainInterval = 0.2f;

bool OnStack(const State* state) {
    for (const State* s = g_StateStackTop; s; s = s->next) {
        if (s == state) return true;
    }
    return false;
}

bool FaderIdle() { return g_ScreenFader == nullptr || g_ScreenFader->IsIdle(); }

void StartFade(std::uint8_t mode) {
    if (g_ScreenFader) g_ScreenFader->StartFade(mode, FadeLength);
}

}  // namespace

void ApplyBestStage(ProfileRecord& profile, std::int32_t stageIndex, std::int32_t difficulty) {
    if (difficulty < profile.bestDifficulty) return;
    if (difficulty == profile.bestDifficulty) {
        profile.bestStage = static_cast<std::uint8_t>(std::max<std::int32_t>(profile.bestStage, stageIndex));
    } else {
        profile.bestStage = static_cast<std::uint8_t>(stageIndex);
    }
    profile.bestDifficulty = static_cast<std::uint8_t>(difficulty);
}

void Stage::SaveProgress() {
    ProfileRecord* profile = CurrentProfile();
    if (!profile) return;
    if (auto* pilot = dynamic_cast<Player*>(player)) pilot->StoreProgress(*profile);
    ApplyBestStage(*profile, stageIndex, difficulty);
    SaveProfiles();
}

StageBackground* Stage::Background() const { return OnStack(this) ? dynamic_cast<StageBackground*>(next) : nullptr; }

bool Stage::Update(double dt, InputState* input) {
    MoveCursor(input);
    if (input && ((input->keys[KeyEscape] & KeyPressed) || (input->keys[KeySpace] & KeyPressed))) {
        SaveProgress();
        StateStack::Push(new InGameMenuState(0, 0));
        return false;
    }
    stateTime += static_cast<float>(dt);
    if (!UpdateFlow(dt)) return false;

    if (bonusRainTimer > 0.0f) {
        bonusRainTimer -= static_cast<float>(dt);
        if (bonusRainTimer < 0.0f) {
            SpawnRainPickup();
            --bonusRainCount;
            if (bonusRainCount > 0) bonusRainTimer = RainInterval;
        }
    }
    if (scoreFlash > 0.0f) scoreFlash -= 5.0f * static_cast<float>(dt);
    UpdateAim(dt);
    // Out of lives the gun stays silent, whatever else the frame does.
    StagePlayer* pilot = GetStagePlayer();
    if (!(pilot && pilot->IsDying()) && state != StageState::PlayerDead) FireWeapons(dt, input);
    ParticleSystem::Instance()->Update(static_cast<float>(dt));
    UpdateScorePopups(static_cast<float>(dt));
    for (std::int32_t list = 0; list < ObjectList::Count; ++list) UpdateList(dt, input, list);

    if (state == StageState::Warning && static_cast<std::int32_t>(2.0f * stateTime) % 3 == 0) {
        PlaySound(StageSound::Danger, -1);
    }
    if (StageBackground* background = Background()) {
        if (director && (director->midBossPhase || director->bossPhase)) {
            background->StartBossEffect();
        } else {
            background->StopBossEffect();
        }
    }
    if (pilot = GetStagePlayer(); pilot) {
        pilot->IsPowerUpVisible(PowerUpTimer::Shield, true);
        pilot->IsPowerUpVisible(PowerUpTimer::UnlimitedEnergy, true);
        pilot->IsPowerUpVisible(PowerUpTimer::FreeRockets, true);
    }
    return true;
}

bool Stage::UpdateFlow(double dt) {
    if (director) {
        const bool done = director->Update(static_cast<float>(dt)) != 0;
        // A player who has lost the last life stays out of lives even when the director reports
        // the stage done in the same frame or after: the game is over, not cleared.
        if (done && state != StageState::PlayerDead) {
            if (state != StageState::Cleared) {
                state = StageState::Cleared;
                stateTime = 0.0f;
            }
            if (stateTime > EndDelay) {
                StartFade(FaderMode::FadeOut);
                delete director;
                director = nullptr;
            }
        }
        if (director && state == StageState::PlayerDead && stateTime > EndDelay) {
            StartFade(FaderMode::FadeOut);
            // Its waves' objects still name it; it goes once the lists are cleared.
            delete g_EndedStageDirector;
            g_EndedStageDirector = director;
            director = nullptr;
        }
        if (state == StageState::Warning && stateTime > WarningLength) state = StageState::Play;
        return true;
    }
    if (!FaderIdle()) return true;
    if (state == StageState::PlayerDead) {
        GameOver();
        return false;
    }
    if (state == StageState::Cleared) {
        if (stateTime <= EndDelay) return true;
        ChangeStage();
        return false;
    }
    director = directorFactory ? directorFactory(stageIndex) : CreateStageDirector(stageIndex);
    return true;
}

// Rockets of the player's side go; with `allObjectLists` every object of lists 1 to 6, else the
// shots and pickups only.
void Stage::DeleteRocketsAndShots(bool allObjectLists) {
    for (GameObject* object = lists[ObjectList::PlayerSide]; object;) {
        GameObject* following = object->next;
        if (object != player && object->GetGroup() == ObjectGroup::Enemy) {
            RemoveObject(object);
            if (lockedTarget == object) lockedTarget = nullptr;
            if (lastLockedTarget == object) lastLockedTarget = nullptr;
            delete object;
        }
        object = following;
    }
    for (std::int32_t list = 1; list < ObjectList::Count; ++list) {
        const bool keep = !allObjectLists &&
                          (list == ObjectList::Enemies || list == ObjectList::Effects || list == ObjectList::Scenery);
        if (!keep) ClearList(list);
    }
    if (allObjectLists) {
        g_CurrentBoss = nullptr;
        lockedTarget = lastLockedTarget = nullptr;
    }
}

void Stage::GameOver() {
    state = StageState::Intro;
    StartFade(FaderMode::FadeIn);
    if (auto* pilot = dynamic_cast<Player*>(player)) pilot->ApplyDeathPenalty();
    DeleteRocketsAndShots(true);
    SaveProgress();
    delete g_EndedStageDirector;
    g_EndedStageDirector = nullptr;
    StateStack::Push(new InGameMenuState(1, 1));
    stateTime = 0.0f;
}

void Stage::ChangeStage() {
    StartFade(FaderMode::FadeIn);
    state = StageState::Intro;
    ReleaseStageAssets(stageIndex);

    // The stack is rebuilt as background, stage, fader around the new background. A stage that is
    // not on the stack (made by itself, as in tests) only changes its stage.
    const bool onStack = OnStack(this);
    ScreenFader* fader = g_ScreenFader && OnStack(g_ScreenFader) ? g_ScreenFader : nullptr;
    if (onStack) {
        if (fader) StateStack::Remove(fader);
        // The old background is below the stage and not running; it can go now.
        if (StageBackground* old = Background()) {
            StateStack::Remove(old);
            delete old;
        }
        StateStack::Remove(this);
    }

    if (player) player->OnMessage(GameMessage::AddRockets, 10, nullptr);
    if (++stageIndex > 3) {
        stageIndex = 0;
        ++difficulty;
    }
    PreloadStageAssets(stageIndex);
    if (onStack) {
        if (StageBackground* background = CreateStageBackground(stageIndex)) StateStack::Push(background);
    }
    TextureCache::Release(enemiesTexture);
    const char* enemies = StageEnemyTexture(stageIndex);
    enemiesTexture = enemies ? TextureCache::Acquire(enemies) : nullptr;
    if (onStack) {
        StateStack::Push(this);
        if (fader) StateStack::Push(fader);
    }

    DeleteRocketsAndShots(false);
    if (auto* pilot = dynamic_cast<Player*>(player)) {
        if (ProfileRecord* profile = CurrentProfile()) pilot->StoreProgress(*profile);
    }
    if (ProfileRecord* profile = CurrentProfile()) {
        const std::uint8_t bestBefore = profile->bestDifficulty;
        ApplyBestStage(*profile, stageIndex, difficulty);
        g_AllStagesCompleted = profile->bestDifficulty != bestBefore;
        SaveProfiles();
    } else {
        g_AllStagesCompleted = false;
    }
    StateStack::Push(new InGameMenuState(1, 0));
    stateTime = 0.0f;
}

void Stage::SpawnRainPickup() {
    const float x = RandomSigned() * 450.0f;
    const float z = RandomSigned() * 400.0f;
    const std::int32_t value = (RandomInt() % 9 + 2) * (difficulty + 1);
    AddObject(new Enemy(new StraightMover(x, z, 0.0f, -50.0f), new BonusVisual(BonusKind::Score, value),
                        new RotatorController(0, 0, 0, 0, 0, 0), new CircleCollider(25.0f), 1, ObjectList::Pickups, 0));
    ParticleSystem::Instance()->Emit(x, -5.0f, z, 230.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 15.0f, 0.0f,
                                     80, 0.6f);
    PlaySound(StageSound::Appear, -1);
}
