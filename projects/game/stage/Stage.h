// The stage of play as the game objects see it: the seven object lists and their operations, the
// player, the stage's difficulty and flow state, the director, and its sound slots. Every object,
// wave, mover and visual reaches it through g_Stage.
//
// This is the part of the stage that the object model runs on. Construction with its assets,
// the per-frame flow, the collision rules, drawing and the HUD are added on top of it; until the
// collision rules exist, OnCollision hands each reported hit to `collisionHandler`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/Camera.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "projects/game/objects/GameMessage.h"

struct InputState;
struct SoundEffectResource;
class GameObject;
class Polygon;
class WaveDirector;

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

class Stage {
public:
    GameObject* player = nullptr;                                  // also linked in the PlayerSide list
    std::array<GameObject*, ObjectList::Count> lists{};            // list heads
    std::array<SoundEffectResource*, StageSound::Count> sounds{};  // null slots play nothing
    // How often each slot was asked to play, sound device or not (statistics and tests read it).
    std::array<std::int32_t, StageSound::Count> soundRequests{};
    std::int32_t soundVolume = 10;  // the profile's sound volume, 0..10
    float stateTime = 0.0f;
    WaveDirector* director = nullptr;  // not owned yet
    std::int32_t stageIndex;
    std::int32_t difficulty;
    std::uint8_t state = StageState::Intro;
    // Receives every hit a collider or bullet reports, as (other, self).
    std::function<void(GameObject*, GameObject*)> collisionHandler;
    // The view of play; the score popups project their points with it.
    Camera camera{};
    D3DXMATRIX projection{};
    D3DVIEWPORT9 viewport{};
    // The material of play: diffuse, ambient and specular white, power 30. A model visual lowers
    // its power for a hit flash and restores it after drawing.
    D3DMATERIAL9 material{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 30.0f};
    float bonusRainTimer = -1.0f;  // seconds to the next rain pickup; -1 while no rain runs
    std::int32_t bonusRainCount = 0;
    // Receives the shockwave of a collected pickup until the collision rules exist.
    std::function<void()> shockwaveHandler;

    // Makes this the current stage (g_Stage).
    Stage(std::int32_t stageIndex, std::int32_t difficulty);
    // Deletes every object of every list; g_Stage is cleared when it still points here.
    ~Stage();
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
    // A hit found by `self`'s collider (or a bullet) against `other`.
    void OnCollision(GameObject* other, GameObject* self);

    // Starts (or restarts) a bonus rain: 20 to 59 pickups, the first in 0.2 s.
    void StartBonusRain();
    // The shockwave of a collected pickup.
    void Shockwave();
    // Every homing rocket of the player's side that steers at `target` gives it up.
    void RetargetMissiles(GameObject* target);
};

extern Stage* g_Stage;

// Deletes `first` and every object after it, the last one first.
void DeleteObjectChain(GameObject* first);
