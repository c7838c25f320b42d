// The stage-1 waves that finish on their timers: the fighter trio, the mine stream, the
// interceptors with rabbits, the mines with birds, the pot lanes and the pot with rabbits.
#include <cmath>
#include <new>

#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/WaveSpawn.h"
#include "projects/game/content/stage1/Stage1Enemies.h"
#include "projects/game/content/stage1/Stage1Waves.h"

using content::Spawn;
using content::StageDifficulty;

namespace {

// Every wave here finishes through this helper, so the range their successors are drawn from is
// set in one place.
WaveResult* FinishedWhen(WaveResult* out, bool finished) {
    return content::WaveFinishedWhen(out, finished, Stage1WaveCount);
}

// Where the next mine of the stream comes from: the top edge (two chances in four), or the
// left or right edge.
void MineStart(float& x, float& z) {
    const int edge = crt::rand() % 4;
    // Edges 0 and 1 both mean the top, 2 the left side and 3 the right.
    if (edge < 2) {
        x = RandomSigned() * 500.0f;
        z = 450.0f;
    } else {
        x = edge == 2 ? -500.0f : 500.0f;
        z = RandomSigned() * 450.0f;
    }
}

// Where the next mine of the stream is thrown at, by the difficulty.
void MineTarget(std::int32_t d, float& x, float& z) {
    if (d < 3) {
        x = RandomSigned() * 200.0f;
        z = RandomSigned() * 200.0f;
        return;
    }
    // From d = 3 up the aim starts from where the player is at the moment of the throw. MineThrow
    // turns it into a velocity just once, so later moves of the player do not bend the throw.
    content::PlayerPosition(x, z);
    if (d < 5) {
        x += RandomSigned() * 80.0f;
        z += RandomSigned() * 80.0f;
    }
}

}  // namespace

void MineThrow(float fromX, float fromZ, float toX, float toZ, float speed, float& vx, float& vz) {
    const float dx = toX - fromX;
    const float dz = toZ - fromZ;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Guards the division below. Written as a negated comparison, it also catches a NaN length,
    // which a test for length <= 0 would let through.
    if (!(length > 0.0f)) {
        vx = 0.0f;
        vz = -speed;
        return;
    }
    // Dividing by the length leaves only the direction, so distance does not change the speed.
    // From (-500, 0) to (-200, -400) at 200: dx = 300, dz = -400, length 500, velocity (120,
    // -160).
    vx = dx / length * speed;
    vz = dz / length * speed;
}

Stage1FighterTrioWave::Stage1FighterTrioWave() {
    // One draw places all three, so the wedge keeps its shape: the leader at x, the other two 100
    // to either side and 100 further back.
    const float x = RandomSigned() * 250.0f;
    Spawn(CreateFighterEnemy(x, 450.0f));
    Spawn(CreateFighterEnemy(x - 100.0f, 550.0f));
    Spawn(CreateFighterEnemy(x + 100.0f, 550.0f));
}

// Gives a null pointer instead of throwing when memory runs out; the constructor then does not
// run, so no enemy is spawned. The other Create methods work the same way.
Wave* Stage1FighterTrioWave::Create() { return new (std::nothrow) Stage1FighterTrioWave; }

WaveResult* Stage1FighterTrioWave::Update(WaveResult* out, float dt) {
    timer += dt;
    // At d = 4 the limit is 2.5 - 0.2 = 2.3 s. The timer is not reset in this wave, so it measures
    // the time since the start.
    return FinishedWhen(out, timer > 2.5f - 0.05f * StageDifficulty());
}

Wave* Stage1MineStreamWave::Create() { return new (std::nothrow) Stage1MineStreamWave; }

WaveResult* Stage1MineStreamWave::Update(WaveResult* out, float dt) {
    const std::int32_t d = StageDifficulty();
    const std::int32_t total = 2 * d + 15;
    timer += dt;
    // At d = 5 this gives 25 mines, one each time the timer passes 0.14 s. The timer goes back to
    // zero instead of keeping the excess, so one update throws at most one mine and a long frame
    // delays the stream rather than bunching it.
    if (timer > 0.2f - 0.012f * d && count < total) {
        ++count;
        timer = 0.0f;
        float startX = 0.0f, startZ = 0.0f, targetX = 0.0f, targetZ = 0.0f;
        MineStart(startX, startZ);
        MineTarget(d, targetX, targetZ);
        // At d = 5 the fixed part is (25 + 25) * 4 = 200; the random part then varies it from mine
        // to mine.
        const float speed = (5.0f * d + 25.0f) * 4.0f + RandomSigned() * 50.0f;
        float vx = 0.0f, vz = 0.0f;
        MineThrow(startX, startZ, targetX, targetZ, speed, vx, vz);
        Spawn(CreateMineEnemy(startX, startZ, vx, vz));
    }
    // The last mine reset the timer and the count now blocks further resets, so the 1.5 s run from
    // that mine.
    return FinishedWhen(out, count >= total && timer > 1.5f);
}

Stage1CeptorRabbitWave::Stage1CeptorRabbitWave() {
    for (int i = 0; i < 2; ++i) {
        const float x = RandomSigned() * 300.0f;
        const float z = 500.0f + RandomSigned() * 50.0f;
        Spawn(CreateCeptorEnemy(x, z));
    }
}

Wave* Stage1CeptorRabbitWave::Create() { return new (std::nothrow) Stage1CeptorRabbitWave; }

WaveResult* Stage1CeptorRabbitWave::Update(WaveResult* out, float dt) {
    // Integer division, so the total grows by one every three levels: 3 for d = 0 to 2, 4 for d =
    // 3 to 5.
    const std::int32_t total = StageDifficulty() / 3 + 3;
    timer += dt;
    if (timer > 2.2f && count < total) {
        ++count;
        timer = 0.0f;
        const float x = RandomSigned() * 350.0f;
        Spawn(CreateRabbitEnemy(x, 520.0f));
        // Near the centre the mirrored rabbit would almost overlap the first, so it is left out: x
        // = -200 brings a second one at 200, x = 50 none. The count goes up once per step, not per
        // rabbit, so a total of 4 means 4 to 8 rabbits.
        if (std::fabs(x) > 80.0f) Spawn(CreateRabbitEnemy(-x, 520.0f));
    }
    return FinishedWhen(out, count >= total && timer > 2.2f);
}

Stage1MineBirdWave::Stage1MineBirdWave() {
    for (int i = 0; i < 6; ++i) {
        // Each value is drawn in its own statement, which fixes the order of the draws; as call
        // arguments C++ would leave it open.
        const float x = RandomSigned() * 150.0f;
        const float vx = RandomSigned() * 80.0f;
        const float vz = RandomSigned() * 50.0f - 150.0f;
        Spawn(CreateMineEnemy(x, 450.0f, vx, vz));
    }
}

Wave* Stage1MineBirdWave::Create() { return new (std::nothrow) Stage1MineBirdWave; }

WaveResult* Stage1MineBirdWave::Update(WaveResult* out, float dt) {
    const std::int32_t total = StageDifficulty() / 3 + 3;
    timer += dt;
    if (timer > 1.5f && count < total) {
        ++count;
        timer = 0.0f;
        Spawn(CreateBirdEnemy(RandomSigned() * 500.0f, 500.0f));
    }
    // The wait after the last bird is longer than the 1.5 s between birds.
    return FinishedWhen(out, count >= total && timer > 2.0f);
}

Stage1PotLanesWave::Stage1PotLanesWave() {
    // The six rows are all the orders of three lanes, so whichever is drawn, each lane gets
    // exactly one pot.
    static constexpr std::uint8_t Orders[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}};
    const std::uint8_t* order = Orders[crt::rand() % 6];
    for (int i = 0; i < 3; ++i) lanes[i] = order[i];
}

Wave* Stage1PotLanesWave::Create() { return new (std::nothrow) Stage1PotLanesWave; }

WaveResult* Stage1PotLanesWave::Update(WaveResult* out, float dt) {
    timer += dt;
    if (timer > 1.5f && count < 3) {
        // Lanes 0, 1 and 2 become x = -300, 0 and 300. The count is the index here, so it may go
        // up only after this read, and the test against 3 keeps it inside the array.
        const float x = 300.0f * lanes[count] - 300.0f;
        Spawn(CreatePotEnemy(x, 500.0f, 0.0f, -130.0f - 5.0f * StageDifficulty()));
        ++count;
        timer = 0.0f;
    }
    return FinishedWhen(out, count >= 3 && timer > 2.0f);
}

Stage1PotRabbitWave::Stage1PotRabbitWave() {
    // The same speed rule as in the pot lanes wave: at d = 4 the pot moves at -150 along z.
    Spawn(CreatePotEnemy(0.0f, 520.0f, 0.0f, -130.0f - 5.0f * StageDifficulty()));
    Spawn(CreateRabbitEnemy(-350.0f, 520.0f));
    Spawn(CreateRabbitEnemy(350.0f, 520.0f));
}

Wave* Stage1PotRabbitWave::Create() { return new (std::nothrow) Stage1PotRabbitWave; }

WaveResult* Stage1PotRabbitWave::Update(WaveResult* out, float dt) {
    timer += dt;
    return FinishedWhen(out, timer > 2.5f);
}
