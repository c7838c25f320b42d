/*
 * Moves enemies by simple laws, each adding velocity times the frame time to a position and then
 * applying the field rule, except for the fixed kind. Pushes go through one shared helper that
 * shifts the position directly and leaves the velocity alone. The capped move serves movers that
 * accelerate towards a goal.
 */
#include "projects/game/enemies/SimpleMovers.h"

#include <cmath>

#include "engine/base/FastMath.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"

// The result tells the caller whether the message was used up; a Push without data counts as not
// handled.
bool ApplyPush(std::int32_t message, void* data, float& x, float& z) {
    if (message != GameMessage::Push || !data) return false;
    const float* offset = static_cast<const float*>(data);
    x += offset[0];
    z += offset[1];
    return true;
}

void CapSpeedAndMove(float& x, float& z, float& vx, float& vz, float maxSpeed, float step, Enemy* owner) {
    // The length is taken once, before either component changes, so both shrink by the same factor
    // and the direction holds: (600, 800) has length 1000 and under a cap of 750 becomes (450,
    // 600). A zero velocity never reaches the division.
    const float speed = std::sqrt(vx * vx + vz * vz);
    if (speed > maxSpeed) {
        vx *= maxSpeed / speed;
        vz *= maxSpeed / speed;
    }
    x += vx * step;
    z += vz * step;
    ApplyFieldRule(x, z, owner);
}

namespace {

D3DXVECTOR3* WritePosition(D3DXVECTOR3* out, float x, float y, float z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

}  // namespace

bool StraightMover::Update(double dt, Enemy* owner) {
    const float step = static_cast<float>(dt);
    x += vx * step;
    z += vz * step;
    ApplyFieldRule(x, z, owner);
    return true;
}

D3DXVECTOR3* StraightMover::GetPosition(D3DXVECTOR3* out) { return WritePosition(out, x, 0.0f, z); }

std::int32_t StraightMover::OnMessage(std::int32_t message, std::int32_t, void* data) {
    if (ApplyPush(message, data, x, z)) return 0;
    if (message == GameMessage::Stop) vx = vz = 0.0f;
    return 0;
}

// No field rule here, so a fixed enemy may stand outside the field without losing its hit points.
bool FixedMover::Update(double, Enemy*) { return true; }

D3DXVECTOR3* FixedMover::GetPosition(D3DXVECTOR3* out) { return WritePosition(out, x, y, z); }

std::int32_t FixedMover::OnMessage(std::int32_t message, std::int32_t, void* data) {
    ApplyPush(message, data, x, z);
    return 0;
}

// The starting acceleration is twice the velocity. As damping pulls the velocity towards the
// acceleration's value, the enemy speeds up along its first course until the first random change,
// after about 1 second.
JitterMover::JitterMover(float x, float z, float vx, float vz, float jitterX, float jitterZ, float interval)
    : x(x), z(z), vx(vx), vz(vz), ax(2.0f * vx), az(2.0f * vz), interval(interval), timer(0.0f), nextChange(1.0f) {
    // Without a stage the difficulty counts as 0. A jitter of 50 at difficulty 2 becomes 70.
    const float difficulty = g_Stage ? static_cast<float>(g_Stage->difficulty) : 0.0f;
    this->jitterX = jitterX + 10.0f * difficulty;
    this->jitterZ = jitterZ + 10.0f * difficulty;
}

bool JitterMover::Update(double dt, Enemy* owner) {
    const float step = static_cast<float>(dt);
    timer += step;
    if (timer > nextChange) {
        // Three draws in this order: z first, then x, then the next interval.
        const float randomZ = RandomSigned();
        const float randomX = RandomSigned();
        const float randomInterval = RandomSigned();
        az = randomZ * jitterZ;
        ax = randomX * jitterX;
        timer = 0.0f;
        // With an interval of 2 a draw of 0.4 gives 2.1 seconds. A result of 0 or less brings new
        // draws on the next frame that has a positive dt.
        nextChange = randomInterval * 0.25f + interval;
    }
    // There is no speed cap here; this damping is what keeps the velocity bounded.
    vx -= vx * step;
    vz -= vz * step;
    vx += ax * step;
    vz += az * step;
    x += vx * step;
    z += vz * step;
    ApplyFieldRule(x, z, owner);
    return true;
}

D3DXVECTOR3* JitterMover::GetPosition(D3DXVECTOR3* out) { return WritePosition(out, x, 0.0f, z); }

std::int32_t JitterMover::OnMessage(std::int32_t message, std::int32_t, void* data) {
    if (ApplyPush(message, data, x, z)) return 0;
    // The acceleration stays, so motion builds up again from the next Update.
    if (message == GameMessage::Stop) vx = vz = 0.0f;
    return 0;
}

// The sine drives the sideways velocity, so swayAmplitude is a peak speed, not a distance. The
// full swing is 2 * swayAmplitude / frequency: 200 and 2 give 200 units from side to side.
bool SineMover::Update(double dt, Enemy* owner) {
    const float step = static_cast<float>(dt);
    phase += frequency * step;
    x += std::sin(phase) * swayAmplitude * step;
    z += speedZ * step;
    ApplyFieldRule(x, z, owner);
    return true;
}

D3DXVECTOR3* SineMover::GetPosition(D3DXVECTOR3* out) { return WritePosition(out, x, 0.0f, z); }

std::int32_t SineMover::OnMessage(std::int32_t message, std::int32_t, void* data) {
    // Only Push has an effect; the weave goes on after a Stop.
    ApplyPush(message, data, x, z);
    return 0;
}
