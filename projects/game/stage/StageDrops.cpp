// What falls out of a killed enemy, a mid-boss and a stage's boss, and the explosion flashes of
// the Effects list. Every drop is a pickup: an enemy of the Pickups list with a bonus visual of
// some kind and value, falling at 50 units per second unless it is part of a shower.
#include <cmath>

#include "engine/base/FastMath.h"
#include "platform/crt/CRand.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StagePlayer.h"
#include "projects/game/visuals/BonusVisual.h"
#include "projects/game/visuals/FlashVisual.h"

namespace {

// Half-widths of the pickups' circle colliders: lone pickups use 22, while shower and ring pickups
// use the larger 25.
constexpr float SingleRadius = 22.0f;
constexpr float ShowerRadius = 25.0f;
// Negative because a pickup falls towards smaller z.
constexpr float FallSpeed = -50.0f;
constexpr std::int32_t BonusRingSize = 15;

// Builds the pickup that all the drops in these functions share: an Enemy with a straight mover, a
// rotator fed with zeros and a circle collider, entered in the Pickups list. PickupWaiting relies
// on this make-up, since it recognises a drop by its enemy group and its BonusVisual.
void AddPickup(Stage* stage, float x, float z, float vx, float vz, float radius, std::uint8_t kind,
               std::int32_t value) {
    stage->AddObject(new Enemy(new StraightMover(x, z, vx, vz), new BonusVisual(kind, value),
                               new RotatorController(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), new CircleCollider(radius), 1,
                               ObjectList::Pickups, 0));
}

// One pickup of a shower, scattered around (x, z) and drifting.
void AddShowerPickup(Stage* stage, float x, float z, std::uint8_t kind, std::int32_t value) {
    // The draws go into locals because C++ leaves the order in which arguments are evaluated open;
    // this way the first two always scatter the position and the last two the speed.
    const float r1 = RandomSigned();
    const float r2 = RandomSigned();
    const float r3 = RandomSigned();
    const float r4 = RandomSigned();
    // The fall speed is scattered around -50: r3 = 0 gives -50, r3 = 0.5 gives -25 and r3 = -0.5
    // gives -75, so the shower pulls apart as it falls.
    AddPickup(stage, x + 50.0f * r1, z + 50.0f * r2, 50.0f * r4, 50.0f * r3 - 50.0f, ShowerRadius, kind, value);
}

// Is a pickup of either kind already in the Pickups list?
bool PickupWaiting(Stage* stage, std::uint8_t kind, std::uint8_t other) {
    for (GameObject* object = stage->lists[ObjectList::Pickups]; object; object = object->next) {
        // The static_cast below checks nothing at run time, so the group has to be tested first.
        if (object->GetGroup() != ObjectGroup::Enemy) continue;
        // Null for an enemy that carries some other visual, which is then passed over.
        auto* bonus = dynamic_cast<BonusVisual*>(static_cast<Enemy*>(object)->visual.get());
        if (bonus && (bonus->kind == kind || bonus->kind == other)) return true;
    }
    return false;
}

// A regeneration pickup: the asked one, unless the other level lags it by more than two.
std::uint8_t RegenKind(StagePlayer* pilot, bool health) {
    // Without a pilot both levels count as 0, so the asked kind is returned.
    const std::int32_t hr = pilot ? pilot->HealthRegen() : 0;
    const std::int32_t er = pilot ? pilot->EnergyRegen() : 0;
    // Health level 5 against energy level 2 differs by 3 and turns a health request into energy; 4
    // against 2 differs by 2 and stays health.
    if (health) return hr - er > 2 ? BonusKind::EnergyRegen : BonusKind::HealthRegen;
    return er - hr > 2 ? BonusKind::HealthRegen : BonusKind::EnergyRegen;
}

}  // namespace

void Stage::SpawnSinglePickup(float x, float z, std::uint8_t kind, std::int32_t value) {
    AddPickup(this, x, z, 0.0f, FallSpeed, SingleRadius, kind, value);
}

// Tries the urgent needs first, health before energy, and returns after the first one met; only
// then does chance decide. Without a pilot it goes straight to chance.
void Stage::SpawnKillDrops(float x, float z) {
    StagePlayer* pilot = GetStagePlayer();
    // The list check keeps several kills in a row from each dropping health while one is still
    // falling. A waiting shield counts as well.
    if (pilot && pilot->Health() < 4.0f && !PickupWaiting(this, BonusKind::Health, BonusKind::Shield)) {
        SpawnSinglePickup(x, z, BonusKind::Health, 0);
        return;
    }
    // An exact comparison: any remainder of energy, however small, leaves the drop to chance.
    if (pilot && pilot->Energy() == 0.0f && !PickupWaiting(this, BonusKind::Energy, BonusKind::UnlimitedEnergy)) {
        SpawnSinglePickup(x, z, BonusKind::Energy, 0);
        return;
    }
    // Remainders 0 to 399 of 1000 drop nothing.
    if (crt::rand() % 1000 < 400) return;
    // Difficulty counts from 0, so the factor is 1 on the first one and the values never multiply
    // to nothing there.
    const std::int32_t d1 = difficulty + 1;
    // A fresh draw, independent of the one above: 401 to 999 gives a score shower, 0 to 400 a
    // single pickup from the table below.
    if (crt::rand() % 1000 > 400) {
        // 0 to 9 pickups, so a shower can also turn out empty.
        const int count = crt::rand() % 10;
        for (int i = 0; i < count; ++i) {
            AddShowerPickup(this, x, z, BonusKind::Score, (RandomInt() % 9 + 2) * d1);
        }
        return;
    }
    // The limits are cumulative: rockets 15 in 100, health and energy 30 each, and the five rarer
    // kinds 5 each. Moving one limit changes the share of both its neighbours.
    const int r = crt::rand() % 100;
    if (r < 15) {
        SpawnSinglePickup(x, z, BonusKind::Rockets, (RandomInt() % 3 + 1) * d1);
    } else if (r < 45) {
        SpawnSinglePickup(x, z, BonusKind::Health, 0);
    } else if (r < 75) {
        SpawnSinglePickup(x, z, BonusKind::Energy, 0);
    } else if (r < 80) {
        SpawnSinglePickup(x, z, BonusKind::Shield, 0);
    } else if (r < 85) {
        SpawnSinglePickup(x, z, BonusKind::UnlimitedEnergy, 0);
    } else if (r < 90) {
        SpawnSinglePickup(x, z, BonusKind::FreeRockets, 0);
    } else if (r < 95) {
        SpawnSinglePickup(x, z, BonusKind::Shockwave, 0);
    } else {
        SpawnSinglePickup(x, z, BonusKind::BonusRain, 0);
    }
}

// A pilot with gun level 1 or lower gets an upgrade and nothing else; otherwise two draws choose
// between a score shower with an extra and one rarer pickup.
void Stage::SpawnMidBossDrops(float x, float z) {
    StagePlayer* pilot = GetStagePlayer();
    if (pilot && pilot->GunLevel() <= 1) {
        SpawnSinglePickup(x, z, BonusKind::GunUpgrade, 0);
        return;
    }
    const int r = crt::rand() % 100;
    // 29 to 66 (38 in 100) adds rockets to the shower, 67 to 99 (33 in 100) a bonus rain; the
    // remaining 29 go on to the second draw.
    if (r >= 29) {
        for (int i = 0; i < 30; ++i) AddShowerPickup(this, x, z, BonusKind::Score, (difficulty + 1) * 100);
        if (r >= 67) {
            SpawnSinglePickup(x, z, BonusKind::BonusRain, 0);
        } else {
            // 10 rockets at difficulty 0, 15 at difficulty 1.
            SpawnSinglePickup(x, z, BonusKind::Rockets, 5 * difficulty + 10);
        }
        return;
    }
    const int s = crt::rand() % 100;
    if (s < 25) {
        SpawnSinglePickup(x, z, RegenKind(pilot, true), 0);
    } else if (s < 50) {
        SpawnSinglePickup(x, z, RegenKind(pilot, false), 0);
    } else if (s < 75) {
        SpawnSinglePickup(x, z, BonusKind::GunUpgrade, 0);
    } else {
        SpawnSinglePickup(x, z, BonusKind::ExtraLife, 0);
    }
}

// Drops a ring of score pickups with one prize in its centre. The prize shares are 23 in 100 for
// each regeneration request, 31 for a gun upgrade and 23 for an extra life.
void Stage::SpawnBonusRing(float x, float z) {
    StagePlayer* pilot = GetStagePlayer();
    const int r = crt::rand() % 100;
    for (int i = 0; i < BonusRingSize; ++i) {
        // Steps of 24 degrees: pickup 0 sits at +z, and pickup 14 at 336 degrees, one step short
        // of the first.
        const float angle = static_cast<float>(i) * 2.0f * D3DX_PI / static_cast<float>(BonusRingSize);
        // The ring and its prize share one velocity, so the ring keeps its shape around the prize
        // on the way down.
        AddPickup(this, x + 30.0f * std::sin(angle), z + 30.0f * std::cos(angle), 0.0f, FallSpeed, ShowerRadius,
                  BonusKind::Score, (difficulty + 1) * 100);
    }
    if (r < 23) {
        SpawnSinglePickup(x, z, RegenKind(pilot, true), 0);
    } else if (r < 46) {
        SpawnSinglePickup(x, z, RegenKind(pilot, false), 0);
    } else if (r < 77) {
        SpawnSinglePickup(x, z, BonusKind::GunUpgrade, 0);
    } else {
        SpawnSinglePickup(x, z, BonusKind::ExtraLife, 0);
    }
}

void Stage::SpawnFlash(float x, float z, float duration, float size, float fromR, float fromG, float fromB, float fromA,
                       float toR, float toG, float toB, float toA) {
    // Speeds are drawn before angles, although the controller takes the angles first; reordering
    // these lines changes which random number goes where.
    const float yawSpeed = 0.5f * RandomSigned();
    const float pitchSpeed = 0.5f * RandomSigned();
    const float rollSpeed = 0.5f * RandomSigned();
    const float yaw = 20.0f * RandomSigned();
    const float pitch = 20.0f * RandomSigned();
    const float roll = 20.0f * RandomSigned();
    // The mover has no speed, so the flash stays where it was spawned and just turns.
    AddObject(new Enemy(new StraightMover(x, z, 0.0f, 0.0f),
                        new FlashVisual(duration, size, fromR, fromG, fromB, fromA, toR, toG, toB, toA),
                        new RotatorController(yaw, pitch, roll, yawSpeed, pitchSpeed, rollSpeed), new Collider(), 1,
                        ObjectList::Effects, 0));
}
