// The stage's life: construction with its sounds, textures, font, music and view, the teardown
// that gives every resource back, the device reset and activation handlers, and the reset of the
// player and the statistics at a stage start.

#include "engine/core/RenderDevice.h"
#include "engine/core/SceneLighting.h"
#include "engine/core/TextureResource.h"
#include "engine/font/FontCache.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/content/StageContent.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/player/Player.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StagePlayer.h"
#include "projects/game/visuals/ScorePopup.h"
#include "projects/game/waves/WaveDirector.h"

Stage* g_Stage = nullptr;
GameObject* g_CurrentBoss = nullptr;

namespace {

// The sound slots in their load order, with the play buffers each gets.
struct SoundLoad {
    std::int32_t slot;
    const char* file;
    std::int32_t buffers;
};
constexpr SoundLoad SoundLoads[StageSound::Count] = {
    {StageSound::Poing, "poing.wav", 1},
    {StageSound::Danger, "danger.wav", 1},
    {StageSound::Wings, "wings.wav", 1},
    {StageSound::Appear, "appear.wav", 5},
    {StageSound::PlayerHit, "player_hit.wav", 5},
    {StageSound::EnemyShoot, "enemy_shoot_1.wav", 5},
    {StageSound::Collect, "collect.wav", 5},
    {StageSound::Shockwave, "shockwave.wav", 5},
    {StageSound::Rocket, "rocket.WAV", 5},
    {StageSound::Explode, "explode.wav", 7},
    {StageSound::PlayerShoot, "player_shoot.wav", 10},
    {StageSound::EnemyHit, "enemy_hit_1.wav", 10},
};

const char* const EnemyTextures[] = {"enemies.jpg", "enemies_2.png", "enemies_3.jpg", "enemies_4.jpg"};

const char* EnemyTextureOf(std::int32_t stageIndex) {
    return stageIndex >= 0 && stageIndex < 4 ? EnemyTextures[stageIndex] : nullptr;
}

void ReleaseTexture(TextureResource*& texture) {
    TextureCache::Release(texture);
    texture = nullptr;
}

}  // namespace

const char* StageEnemyTexture(std::int32_t stageIndex) { return EnemyTextureOf(stageIndex); }

Stage::Stage(std::int32_t stageIndex, std::int32_t difficulty, const ProfileRecord* profile)
    : stageIndex(stageIndex), difficulty(difficulty) {
    g_Stage = this;
    if (profile) {
        // Clamped where they are used (the cursor, PlaySound, the music volume).
        mouseSensitivity = profile->mouseSensitivity;
        soundVolume = profile->soundVolume;
        musicVolume = profile->musicVolume;
    }
    LoadSounds();
    if (profile) {
        player = new Player(*profile);
        AddObject(player);
    }
    AcquireTextures();
    PreloadStageAssets(stageIndex);
    StartStageMusic();
    OnDeviceReset();
    state = StageState::Intro;
    if (g_ScreenFader) g_ScreenFader->StartFade(FaderMode::FadeIn, 2.0f);
    ResetPlayerAndStats();
}

Stage::~Stage() {
    if (music) {
        music->Rewind();
        MusicCache::Release(music);
        music = nullptr;
    }
    for (std::int32_t list = 0; list < ObjectList::Count; ++list) ClearList(list);
    player = nullptr;
    // The boss, if any, was one of the deleted objects.
    g_CurrentBoss = nullptr;
    lockedTarget = lastLockedTarget = nullptr;
    ReleaseResources();
    ReleaseStageAssets(stageIndex);
    ClearScorePopups();
    delete director;
    director = nullptr;
    // A director parked at the loss of the last life and not yet given up by a game over (play
    // left during the fade-out) goes with the stage.
    delete g_EndedStageDirector;
    g_EndedStageDirector = nullptr;
    if (g_Stage == this) g_Stage = nullptr;
}

void Stage::LoadSounds() {
    for (const SoundLoad& load : SoundLoads) {
        g_SoundBufferCount = load.buffers;
        sounds[load.slot] = SoundCache::Acquire(load.file);
    }
}

void Stage::AcquireTextures() {
    shotsTexture = TextureCache::Acquire("shots.jpg");
    guiTexture = TextureCache::Acquire("gui.png");
    captionTexture = TextureCache::Acquire("napisy.png");
    shockTexture = TextureCache::Acquire("shock.jpg");
    font = FontCache::Acquire("vorna.gly");
    playerTexture = TextureCache::Acquire("vorna_tex.jpg");
    const char* enemies = EnemyTextureOf(stageIndex);
    enemiesTexture = enemies ? TextureCache::Acquire(enemies) : nullptr;
}

// Every reference the stage took goes back, the shared textures and the font included, so that a
// stage that is torn down leaves nothing held in the caches.
void Stage::ReleaseResources() {
    for (SoundEffectResource*& sound : sounds) {
        SoundCache::Release(sound);
        sound = nullptr;
    }
    ReleaseTexture(enemiesTexture);
    ReleaseTexture(shotsTexture);
    ReleaseTexture(guiTexture);
    ReleaseTexture(captionTexture);
    ReleaseTexture(shockTexture);
    ReleaseTexture(playerTexture);
    FontCache::Release(font);
    font = nullptr;
}

void Stage::OnDeviceReset() {
    const D3DXVECTOR3 eye(0.0f, EyeHeight, 0.0f);
    const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    camera.LookAt(&eye, &target, &up);
    camera.Apply();
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4.0f, 1.0f, 500.0f, 1500.0f);
    material = SceneMaterial();
    IDirect3DDevice9* device = GetDevice();
    if (device) {
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->GetViewport(&viewport);
    } else {
        viewport =
            D3DVIEWPORT9{0, 0, static_cast<DWORD>(GetScreenWidth()), static_cast<DWORD>(GetScreenHeight()), 0.0f, 1.0f};
    }
    cursorX = static_cast<float>(GetScreenWidth() / 2);
    cursorY = static_cast<float>(GetScreenHeight() / 2);
    if (device) SetUpSceneLighting(device);  // sets the material above
}

void Stage::OnActivate() {
    if (music) music->Play(1);
}

void Stage::OnDeactivate() {
    if (music) music->Stop();
}

void Stage::ResetPlayerAndStats() {
    kills = gunShots = missilesFired = gunHits = missileHits = 0;
    StagePlayer* pilot = GetStagePlayer();
    if (!pilot) return;
    pilot->SetPosition(StagePlayer::StartX, StagePlayer::StartZ);
    pilot->SetHealth(PickupReceiver::FullHealth);
    pilot->SetEnergy(PickupReceiver::FullEnergy);
    pilot->SetPowerUpTimer(PowerUpTimer::Shield, StagePlayer::ShieldAtStart);
    pilot->SetPowerUpTimer(PowerUpTimer::UnlimitedEnergy, -1.0f);
    pilot->SetPowerUpTimer(PowerUpTimer::FreeRockets, -1.0f);
    pilot->SetStagePoints(0);
}

StagePlayer* Stage::GetStagePlayer() { return dynamic_cast<StagePlayer*>(player); }

bool Stage::InBossPhase() const { return director && director->bossPhase; }
