// The stage of play as the game objects see it: the seven object lists and their operations, the
// player, the stage's difficulty and flow state, the director, and its sound slots. Every object,
// wave, mover and visual reaches it through g_Stage.
//
// The stage is a state of the engine's stack. Construction takes its sounds, textures, font and
// music from the caches and sets up the view; the aiming and firing, the collision rules with
// damage and scoring, and the drops live in their own files (StageAiming, StageCollisions,
// StageDrops, StageSetup).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/State.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/objects/HitGrid.h"
#include "projects/game/objects/WalkAhead.h"

struct InputState;
struct SoundEffectResource;
struct TextureResource;
class BitmapFont;
class Enemy;
class GameObject;
class MusicStream;
class StagePlayer;
struct ProfileRecord;
class Polygon;
class WaveDirector;
class StageBackground;

namespace StageState {
constexpr std::uint8_t Play = 0;
constexpr std::uint8_t Cleared = 1;
constexpr std::uint8_t Intro = 2;
constexpr std::uint8_t PlayerDead = 3;
constexpr std::uint8_t Warning = 4;
}  // namespace StageState

// The stage's twelve sound slots.
namespace StageSound {
constexpr std::int32_t PlayerShoot = 0;
constexpr std::int32_t PlayerHit = 1;
constexpr std::int32_t EnemyShoot = 2;
constexpr std::int32_t EnemyHit = 3;
constexpr std::int32_t Explode = 4;
constexpr std::int32_t Rocket = 5;
constexpr std::int32_t Collect = 6;
constexpr std::int32_t Appear = 7;
constexpr std::int32_t Danger = 8;
constexpr std::int32_t Poing = 9;
constexpr std::int32_t Shockwave = 10;
constexpr std::int32_t Wings = 11;
constexpr std::int32_t Count = 12;
}  // namespace StageSound

class Stage : public State {
public:
    // Bullets fly, and the cursor aims, on the plane at this height.
    static constexpr float AimPlaneHeight = 12.5f;
    static constexpr float EyeHeight = 1000.0f;

    GameObject* player = nullptr;                                  // also linked in the PlayerSide list
    std::array<GameObject*, ObjectList::Count> lists{};            // list heads
    std::array<SoundEffectResource*, StageSound::Count> sounds{};  // null slots play nothing
    // How often each slot was asked to play, sound device or not (statistics and tests read it).
    std::array<std::int32_t, StageSound::Count> soundRequests{};
    std::int32_t soundVolume = 10;  // the profile's sound volume, 0..10
    float stateTime = 0.0f;
    WaveDirector* director = nullptr;  // owned; null while none runs
    std::int32_t stageIndex;
    std::int32_t difficulty;
    std::uint8_t state = StageState::Intro;
    // When set, receives every hit a collider or bullet reports, as (tester, owner), in place of
    // the collision rules: tests and benchmarks of the object model use it to see hits without
    // their consequences. Empty in play.
    std::function<void(GameObject*, GameObject*)> collisionHandler;
    // Whether tests of the Enemies list made while another list is updated go through the hit
    // grid (see InvalidateHitGrid) or walk the whole list. Both give the same hits in the same order.
    bool hitGridEnabled = true;
    // The view of play; the score popups project their points with it.
    Camera camera{};
    D3DXMATRIX projection{};
    D3DVIEWPORT9 viewport{};
    // The material of play: diffuse, ambient and specular white, power 30. A model visual lowers
    // its power for a hit flash and restores it after drawing.
    D3DMATERIAL9 material{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 30.0f};
    float bonusRainTimer = -1.0f;  // seconds to the next rain pickup; -1 while no rain runs
    std::int32_t bonusRainCount = 0;
    // When set, replaces the shockwave (tests of the pickups count it). Empty in play.
    std::function<void()> shockwaveHandler;
    // When set, makes the director of a stage index in place of the stage's content (the stage
    // runner's test directors). Empty in play.
    std::function<WaveDirector*(std::int32_t)> directorFactory;

    // The current profile's settings as the stage uses them (0..10 each; clamped where used).
    std::int32_t musicVolume = 10;
    std::int32_t mouseSensitivity = 5;

    TextureResource* shotsTexture = nullptr;
    TextureResource* guiTexture = nullptr;
    TextureResource* captionTexture = nullptr;
    TextureResource* shockTexture = nullptr;
    TextureResource* playerTexture = nullptr;
    TextureResource* enemiesTexture = nullptr;
    BitmapFont* font = nullptr;
    MusicStream* music = nullptr;

    // Aiming, lock and firing.
    float cursorX = 0.0f, cursorY = 0.0f;  // screen pixels
    D3DXVECTOR3 aimPoint{0.0f, AimPlaneHeight, 0.0f};
    float aimDirX = 0.0f, aimDirZ = 1.0f;  // from the muzzle to the aim point, as found this frame
    float gunCooldown = -1.0f;
    std::int32_t barrelIndex = 0;
    float shotSoundCooldown = -1.0f;
    float scoreFlash = 0.0f;
    GameObject* lockedTarget = nullptr;
    float lockAlpha = 0.0f;
    std::int32_t lockedHp = 0;
    std::int32_t lockedMaxHp = 0;
    float lockHoldTime = 0.0f;
    float lockGraceTime = 0.0f;
    GameObject* lastLockedTarget = nullptr;
    std::uint8_t rocketSide = 1;

    // Statistics of the stage.
    std::int32_t kills = 0;
    std::int32_t gunShots = 0;
    std::int32_t missilesFired = 0;
    std::int32_t gunHits = 0;
    std::int32_t missileHits = 0;

    // Makes this the current stage (g_Stage) and builds it: sounds, player, textures, font, the
    // stage's assets, music, view, aiming state, the fade-in. Resources that cannot be had are
    // held as null. The player is made from a copy of `profile`, whose settings the stage takes
    // too; without a profile the stage has no player until its creator links one.
    Stage(std::int32_t stageIndex, std::int32_t difficulty, const ProfileRecord* profile);
    Stage(std::int32_t stageIndex, std::int32_t difficulty) : Stage(stageIndex, difficulty, nullptr) {}
    // Stops the music, deletes every object, releases every resource it took and the director;
    // g_Stage is cleared when it still points here.
    ~Stage() override;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Links the object at the head of its list (a null object is ignored). Objects added while
    // their list is being updated are not updated in that pass.
    void AddObject(GameObject* object);
    // Links the object at the tail of its list (a null object is ignored).
    void AppendObject(GameObject* object);
    // Unlinks the object from its list without deleting it; its own links are left as they were.
    void RemoveObject(GameObject* object);
    // Updates every object from the head (objects appended behind it are reached); an object that returns
    // false is unlinked and deleted at once.
    void UpdateList(double dt, const InputState* input, std::int32_t list);
    void DrawList(std::int32_t list);
    // Asks every object of the list (no early stop); true when any reported a hit.
    bool TestPointList(std::int32_t list, float x, float z, std::int32_t flag, GameObject* other);
    bool TestPolygonList(std::int32_t list, Polygon* shape, GameObject* other);
    // The index-th object from the head; an index at or past the end gives the head.
    GameObject* GetObjectAt(std::int32_t list, std::int32_t index);
    // Deletes every object of the list and empties it.
    void ClearList(std::int32_t list);

    // Plays a slot at the profile's sound volume; the second argument has no effect.
    void PlaySound(std::int32_t slot, std::int32_t ignored);
    // A hit found by `self`'s collider (or a bullet) against `other`. After the rules (or the
    // handler) have run, both objects are re-filed in the hit grid: a hit may move, stop or end them.
    void OnCollision(GameObject* other, GameObject* self);

    // The hit grid. While a list other than Enemies is updated (the player's side, the player's
    // shots, ...), its objects test the Enemies list again and again while the enemies stand
    // still; those tests ask only the enemies whose hit box covers the test, in list order, from a
    // grid built at the first test of the pass. Within such a pass an enemy changes only by the
    // hits the tests report, which OnCollision re-files. Anything else that changes an enemy's
    // position, outline, activity or collider during such a pass (damage to every enemy, code
    // that moves one directly) calls this, so that the next test rebuilds the grid and a test
    // under way finishes by walking the list. Changes of the Enemies list through the operations
    // above, and every UpdateList, DrawList and ClearList, do it by themselves.
    void InvalidateHitGrid();

    // Starts (or restarts) a bonus rain: 20 to 59 pickups, the first in 0.2 s.
    void StartBonusRain();
    // The shockwave of a collected pickup.
    void Shockwave();
    // Every homing rocket of the player's side that steers at `target` gives it up.
    void RetargetMissiles(GameObject* target);

    // State: a frame of play, in its order: the cursor; the pause key (the progress saved and the
    // pause menu pushed); the flow with the director (warnings, the stage cleared, the player out
    // of lives, the fades, the stage change and the game over, each of which pushes the in-game
    // menu); the bonus rain; aiming and firing; particles and popups; the seven lists; the danger
    // sound of a warning; the background's boss effect; the power-up warnings. False when it
    // pushed a menu (the states below then wait a frame). Drawing: the lists with their textures
    // and blending.
    bool Update(double dt, InputState* input) override;
    bool Draw() override;
    // Camera, projection, material, ambient light, viewport (the cursor recentred), light and
    // sampling set on the device again.
    void OnDeviceReset() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Statistics zeroed and the player placed for a stage start.
    void ResetPlayerAndStats();

    // The player as the stage's rules see it; null when there is none or it does not offer them.
    StagePlayer* GetStagePlayer();

    // Aiming, lock and firing, in their order within a frame.
    void MoveCursor(const InputState* input);
    void UpdateAim(double dt);
    void FireWeapons(double dt, const InputState* input);
    // The locked target's hit points over its maximum, 0..1 (0 without a maximum).
    float LockFraction() const;

    // Drawing (StageDraw, StageHud). The head-up display, laid out for a 1280 x 1024 screen and
    // scaled to the real one; Draw calls it after the lists and the particles.
    void DrawHud();
    // The texture and blending of additive sprites: "shock.jpg", source alpha onto the screen,
    // no depth writes, no culling (the in-game menu's fireworks).
    void BeginAdditiveSprites();

    // The stage's music (StageMusic). StartStageMusic gives back the music held (rewound), takes
    // the stage's track from the music cache, sets its volume from musicVolume and plays it
    // looping; ApplyMusicVolume sets the volume of the music held from musicVolume again (the
    // in-game menu's options change it). A level outside 0..10 is clamped.
    void StartStageMusic();
    void ApplyMusicVolume();

    // Every enemy outside the boss phase damaged by 500, scored and dropped; the flash and sound
    // always. KillAllEnemies: the same with 10000 and no boss-phase test.
    void KillAllEnemies();
    // True while a director runs in its boss phase.
    bool InBossPhase() const;

    // Drops and flashes.
    void SpawnKillDrops(float x, float z);
    void SpawnMidBossDrops(float x, float z);
    void SpawnBonusRing(float x, float z);
    void SpawnFlash(float x, float z, float duration, float size, float fromR, float fromG, float fromB, float fromA,
                    float toR, float toG, float toB, float toA);
    // A pickup of `kind` worth `value`: the single form at (x, z) falling at 50, radius 22.
    void SpawnSinglePickup(float x, float z, std::uint8_t kind, std::int32_t value);

    // Stage flow (StageFlow.cpp). The player's progress into the current profile, the best stage
    // and difficulty raised, and the profiles saved; nothing without a current profile.
    void SaveProgress();
    // One rain pickup at a random place, with its burst and sound.
    void SpawnRainPickup();
    // The background directly below the stage on the stack; null when the state there is none.
    StageBackground* Background() const;

private:
    // The director's part of the frame; false when the frame ends there (a menu was pushed).
    bool UpdateFlow(double dt);
    void GameOver();
    void ChangeStage();
    void DeleteRocketsAndShots(bool allObjectLists);

    // The collision rules of OnCollision.
    void ApplyCollisionRules(GameObject* tester, GameObject* owner);
    bool UseHitGrid() const;
    void RefreshHitShape(GameObject* object);
    bool TestPointGrid(float x, float z, std::int32_t flag, GameObject* other);
    bool TestPolygonGrid(Polygon* shape, GameObject* other);
    // Runs `test` on the candidates in order; once a hit may have changed an enemy not reached
    // yet, or `testChanged` says the test itself changed, the rest of the list is walked.
    template <typename Test, typename Changed>
    bool AskCandidates(Test test, Changed testChanged);

    HitGrid hitGrid;
    // The read-ahead of the walks of each list (UpdateList, DrawList and the list tests).
    WalkAhead walkAhead[ObjectList::Count];
    bool hitGridValid = false;
    std::int32_t updateDepth = 0;    // UpdateList calls under way
    std::int32_t updatingList = -1;  // the list of the outermost one
    bool gridTestActive = false;     // a test through the grid is under way (they do not nest)
    bool gridTestDisturbed = false;  // ... and an enemy it has not reached yet may have changed
    std::int32_t gridTestSlot = -1;  // the slot it is asking
    std::vector<std::int32_t> candidates;

    void DamageEveryEnemy(std::int32_t damage);
    // The screen flash, the flashes at the player and the sounds that end a shockwave.
    void FinishMassDamage();
    void KillEffects(GameObject* enemy, float x, float z, bool byRocket);
    void LoadSounds();
    void AcquireTextures();
    void ReleaseResources();
    void FireRocket();
    void FireBullet();
};

extern Stage* g_Stage;
// The director of a stage whose player ran out of lives, kept (its waves' objects still name it)
// until the lists are cleared at the game over; null otherwise. A stage deleted before that
// deletes it.
extern WaveDirector* g_EndedStageDirector;
// The enemy texture of a stage index (0..3); null outside.
const char* StageEnemyTexture(std::int32_t stageIndex);
// The best-stage rule: at a difficulty below the profile's best nothing changes; at the same one
// the best stage becomes the larger of the two; at a higher one the stage becomes the best stage.
// The best difficulty then becomes `difficulty`.
void ApplyBestStage(ProfileRecord& profile, std::int32_t stageIndex, std::int32_t difficulty);
// The enemy of the current mid-boss or boss (the main part of a boss); null when there is none.
extern GameObject* g_CurrentBoss;

// The barrel of sweep step `index` over m barrels: 0, 1, .., m - 1 and back.
std::int32_t GunBarrel(std::int32_t index, std::int32_t m);
// The bullet kind (1 to 3) of `barrel` at `gunLevel`.
std::uint8_t GunBulletKind(std::int32_t gunLevel, std::int32_t barrel);

// Deletes `first` and every object after it, the last one first.
void DeleteObjectChain(GameObject* first);
