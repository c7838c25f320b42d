// The player: the pteranodon with its rider, gun and two rocket pods. It carries what a profile
// keeps from game to game (score, gun level, rockets, regeneration levels, lives) and the state of
// one flight (position, velocity, bank, health, energy, power-up timers, death). Its update flies
// it from the keyboard, regenerates, runs death and respawn, rebuilds its hit outline from the
// creature's tags and tests that outline against enemies, enemy shots and pickups; its drawing
// places the four models. Aiming and firing belong to the stage, which uses the queries below.
//
// A model, animation, tag or emitter missing from the data is reported once at construction
// (`assetProblems`, and on stderr); the player then flies without that piece. Tags that no draw
// has placed yet (before the first drawing, or a missing creature) are taken at the player's own
// position.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/ModelInstance.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/objects/Polygon.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/StagePlayer.h"

class Model;

// The power-up timers (PowerUpTimer) run while above 0; at or below 0 a timer has expired, and -1
// means off.
class Player : public GameObject, public StagePlayer {
public:
    static constexpr float MaxHealth = FullHealth;
    static constexpr float MaxEnergy = FullEnergy;
    static constexpr std::int32_t MaxRegenLevel = 9;
    static constexpr std::int32_t MaxLives = 9;
    // Tag frames of the creature: the rider seat and gun mount, the two rocket pods.
    static constexpr std::int32_t SeatTag = 3;
    static constexpr std::int32_t LeftPodTag = 6;
    static constexpr std::int32_t RightPodTag = 14;
    // The outline's corners, closed by the first again.
    static constexpr std::array<std::int32_t, 15> OutlineTags = {4, 5, 6, 7, 1, 8, 9, 10, 11, 12, 2, 13, 14, 15, 4};
    // The highest tag frame the player reads: the creature needs 15 model tags.
    static constexpr std::int32_t HighestTag = 15;

    Model* creatureModel = nullptr;  // "pteranodon.avr2", a cache reference; null when missing
    std::unique_ptr<ModelInstance> creature;
    Model* riderModel = nullptr;  // "stand1.avr2"
    std::unique_ptr<ModelInstance> rider;
    Model* gunModel = nullptr;  // "gun1.avr2"
    std::unique_ptr<ModelInstance> gun;
    Model* podModel = nullptr;  // "rocket1.avr2", drawn once per pod
    std::unique_ptr<ModelInstance> pod;
    float x = StartX;
    float z = StartZ;
    float velocityX = 0.0f;  // units per second
    float velocityZ = 0.0f;
    float bank = 0.0f;      // sideways lean, -0.6 to 0.6
    float aimAngle = 0.0f;  // the gun's yaw, written by the stage each frame
    std::int32_t gunLevel;  // 1 and up
    std::int32_t score;
    std::int32_t rockets;
    float health = MaxHealth;
    std::int32_t healthRegen;  // 1 to 9
    float energy = MaxEnergy;
    std::int32_t energyRegen;  // 1 to 9
    std::int32_t lives;        // below 0: out of lives
    float deathTime = 0.0f;    // seconds since the last death
    std::unique_ptr<Polygon> hitShape;
    std::uint8_t dying = 0;  // 1 from a death until the respawn
    std::array<float, PowerUpTimer::Count> powerUpTimers = {5.0f, -1.0f, -1.0f};
    std::int32_t stagePoints = 0;  // points scored since the stage (re)started

    // What was missing from the player's data at construction, one line per problem.
    std::vector<std::string> assetProblems;

    // Takes the profile's progress; values out of their range are brought into it (gun level at
    // least 1, regeneration levels 1 to 9, rockets at least 0). A profile out of lives starts with
    // the death penalty applied.
    explicit Player(ProfileRecord record);
    ~Player() override;

    bool Update(double dt, const InputState* input) override;
    bool Draw() override;
    std::uint8_t GetGroup() override;
    std::int32_t GetListIndex() override;
    // Answers Damage, MuzzleFlash, RocketFired, GetPosition2D, AddRockets, HealthRegenUp,
    // EnergyRegenUp and ExtraLife; always 0.
    std::int32_t OnMessage(std::int32_t message, std::int32_t param, void* data) override;

    // StagePlayer: what the stage's aiming, firing, rules and stage start read and set.
    float Health() override;
    float Energy() override;
    std::int32_t GunLevel() override;
    std::int32_t Rockets() override;
    std::int32_t HealthRegen() override;
    std::int32_t EnergyRegen() override;
    bool IsDying() override;
    void GetVelocity(float* vx, float* vz) override;
    void SetAimAngle(float angle) override;
    void SetPosition(float px, float pz) override;
    void SetStagePoints(std::int32_t points) override;
    // The gun muzzle in world space: the seat tag + 10 along its Y axis - 10 along its Z axis.
    void GetMuzzlePosition(float* outX, float* outY, float* outZ) override;
    // Pod 0: the left pod tag's x and z; any other value: the right one's.
    void GetRocketPodPosition(float* outX, float* outZ, std::int32_t podIndex) override;
    // Radians added to the aim angle for one barrel, by gun level (a level below 1 counts as 1); a
    // barrel outside the row gives 0.
    float GetSpreadAngle(std::int32_t barrel) override;
    // Seconds between two shots: 0.05 with energy above 1, else 0.4.
    float GetGunInterval() override;
    // Takes energy unless unlimited energy runs; energy does not go below 0.
    void DrainEnergy(float amount) override;
    // Is a power-up shown: above 3 s always, expired never, else blinking (sin(25 t) > 0); a shown
    // blink with playSound plays the warning sound.
    bool IsPowerUpVisible(std::int32_t timer, bool playSound) override;

    // PickupReceiver. AddScore adds to the score and the stage points; 10 points or more raise a
    // score popup near (x, y, z).
    void AddScore(std::int32_t points, float atX, float atY, float atZ) override;
    void SetHealth(float value) override;
    void SetEnergy(float value) override;
    // One level higher; the level has no upper bound (short of the integer's end).
    void RaiseGunLevel() override;
    // An index outside the three timers is ignored.
    void SetPowerUpTimer(std::int32_t timer, float seconds) override;

    void StoreProgress(ProfileRecord& record) const;
    // Regeneration levels and gun level one lower (not below 1), rockets halved, 3 lives, alive
    // with full health and energy.
    void ApplyDeathPenalty();

    // Is the timer running (above 0)? At or below 0 it has expired.
    bool PowerUpRunning(std::int32_t timer) const;
    // Tag frame `index` of the creature as its last drawing left it; before the first drawing, or
    // without that tag, a frame at the player's position with unit axes.
    ModelTagFrame CreatureTag(std::int32_t index) const;

private:
    struct CreatureAnimations {
        int idle = -1;
        int up = -1;
        int down = -1;
        int death = -1;
    };

    // Acquires one model and binds a new instance to it playing "IDLE"; reports what is missing.
    std::unique_ptr<ModelInstance> LoadPiece(const char* file, Model** model);
    void CheckCreature();
    void ReportProblem(std::string text);
    void ReleasePieces();

    void RunPowerUpTimers(float dt);
    void SetClimbTrails(std::uint32_t enabled);
    void BlendCreature(int animation);
    void AdvanceCreature(float dt);
    // The dying and out-of-lives part of the update; true when it ends the update.
    bool UpdateDeath(float dt);
    void Regenerate(float dt, const InputState* input);
    void Fly(float dt, const InputState* input);
    void RebuildOutline();
    void TestOutline();
    void Respawn();

    CreatureAnimations animations;
    bool creatureDrawn = false;  // a drawing has placed the creature's tags
};
