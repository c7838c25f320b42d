// The orientation component of an Enemy: each frame it updates a few angles, and when the enemy
// draws it hands the visual a yaw-pitch-roll quaternion. Yaw θ faces (sin θ, cos θ) on the play
// plane, so yaw 0 faces up the screen and π down it.
#pragma once

#include "platform/d3dx9/D3DX9Math.h"

class Enemy;
class GameObject;

// The sway wave W(t) = 0.2 cos 4t + 0.25 sin t + s · sin(t / 2).
float SwayWave(float t, float s);

class Controller {
public:
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    virtual ~Controller() = default;

    // Every kind returns true.
    virtual bool Update(double dt, Enemy* owner) = 0;
    // Told that the enemy was pushed by (dx, dz). Default: nothing.
    virtual void AddOffset(float dx, float dz) {}
    virtual D3DXQUATERNION* GetRotation(D3DXQUATERNION* out) = 0;
};

// Faces the direction of travel; rolls with the sway wave, or spins at rollSpeed when sway is 0.
class HeadingController : public Controller {
public:
    float lastX, lastZ;
    float heading = 0.0f;  // up the screen until the owner first moves
    float roll = 0.0f;
    float rollSpeed, sway;
    float time = 0.0f;

    HeadingController(float lastX, float lastZ, float rollSpeed, float sway)
        : lastX(lastX), lastZ(lastZ), rollSpeed(rollSpeed), sway(sway) {}
    bool Update(double dt, Enemy* owner) override;
    // A push shifts the remembered position too, so it does not turn the enemy.
    void AddOffset(float dx, float dz) override;
    D3DXQUATERNION* GetRotation(D3DXQUATERNION* out) override;
};

// Sways its enemy sideways (pushing its mover along x) with a matching roll, facing down the screen.
class SwayController : public Controller {
public:
    float time;  // random start, so neighbours sway out of step
    float wave = 0.0f;
    float push;

    explicit SwayController(float push);
    bool Update(double dt, Enemy* owner) override;
    D3DXQUATERNION* GetRotation(D3DXQUATERNION* out) override;
};

// Spins at constant rates.
class RotatorController : public Controller {
public:
    float yawSpeed, pitchSpeed, rollSpeed;
    float yaw, pitch, roll;

    RotatorController(float yaw, float pitch, float roll, float yawSpeed, float pitchSpeed, float rollSpeed)
        : yawSpeed(yawSpeed), pitchSpeed(pitchSpeed), rollSpeed(rollSpeed), yaw(yaw), pitch(pitch), roll(roll) {}
    bool Update(double dt, Enemy* owner) override;
    D3DXQUATERNION* GetRotation(D3DXQUATERNION* out) override;
};

// Turns towards a target object (normally the player), with a swaying and a spinning roll.
class AimController : public Controller {
public:
    GameObject* target;  // not owned; outlives the enemy
    float time = 0.0f;
    float aim = 0.0f;
    float sway;
    float swayRoll = 0.0f;
    float roll = 0.0f;
    float rollSpeed;

    AimController(GameObject* target, float sway, float rollSpeed) : target(target), sway(sway), rollSpeed(rollSpeed) {}
    bool Update(double dt, Enemy* owner) override;
    D3DXQUATERNION* GetRotation(D3DXQUATERNION* out) override;
};
