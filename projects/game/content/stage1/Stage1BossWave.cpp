/*
 * Builds the stage-1 boss in the constructor, then drives it from Update, which turns one
 * wandering position and one cycle clock into places and spins for the parts. Core and spine are
 * moved directly; the spine's tag frames, as of its last draw, then say where the gonds and the
 * beams go. The part pointers are shared state: OnMemberRemoved clears those of core, spine and
 * gonds, while beams are cut and deleted by the wave itself. A boss that could not be built leaves
 * them all null, so Update finds nothing to move and reports the end.
 */
#include "projects/game/content/stage1/Stage1BossWave.h"

#include <cstdio>
#include <numbers>

#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "projects/game/content/BossParts.h"
#include "projects/game/content/Difficulty.h"
#include "projects/game/content/stage1/BossBeam.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/enemies/WanderMover.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

namespace {

constexpr const char* SpineModel = "spine.avr2";
constexpr const char* BossTexture = "enemies_boss.jpg";

constexpr float CoreRadius = 80.0f;
constexpr float GondRadius = 50.0f;
constexpr std::int32_t SpineHp = 10;
// What the wave deals the parts that outlive the core (unscored).
constexpr std::int32_t SpineFinish = 100;
// Has to stay above a gond's full hit points of (d + 1) * 200, just as 100 exceeds the spine's 10,
// so that one message finishes the part.
constexpr std::int32_t GondFinish = 100000;

constexpr float Pi = std::numbers::pi_v<float>;

// A boss part with a rotator spinning at yawSpeed.
Enemy* BuildPart(const char* model, const char* texture, float yawSpeed, Collider* collider, std::int32_t hp,
                 std::int32_t weapons) {
    return content::BuildBossPart(content::BossPartVisual(model, texture, 0.0f),
                                  new RotatorController(0.0f, 0.0f, 0.0f, yawSpeed, 0.0f, 0.0f), collider, hp, weapons);
}

using content::MoveBossPart;

// Works only on parts that come from BuildPart: the cast is unchecked and relies on the
// RotatorController given there.
void SetYawSpeed(Enemy* part, float yawSpeed) {
    auto* rotator = static_cast<RotatorController*>(part->controller.get());
    rotator->yawSpeed = yawSpeed;
    rotator->pitchSpeed = 0.0f;
    rotator->rollSpeed = 0.0f;
}

// The origin (x, z) of the spine's tag frame `index` (0: the spine itself, 1 to 4: the gonds'
// places) as the spine was last drawn; false when the spine has no such tag.
bool SpineTag(Enemy* spine, std::int32_t index, float& x, float& z) {
    const ModelTagFrame* frame = spine->visual ? spine->visual->GetTag(index) : nullptr;
    if (!frame) return false;
    x = frame->origin.x;
    z = frame->origin.z;
    return true;
}

}  // namespace

Wave* Stage1BossWave::Create() { return new Stage1BossWave; }

Enemy* Stage1BossWave::BuildSpine() {
    Enemy* built = BuildPart(SpineModel, nullptr, -1.0f, new Collider, SpineHp, 0);
    const Model* model = static_cast<ModelVisual*>(built->visual.get())->look.model;
    // -1 sets a model that did not load apart from one that loaded with too few tags, which picks
    // the message below.
    const int tags = model ? model->tagCount : -1;
    if (tags >= GondCount) return built;
    delete built;  // gives the model back: read nothing of it from here on
    char text[160];
    if (tags < 0) {
        std::snprintf(text, sizeof text, "boss: model \"%s\" is missing or damaged; the stage-1 boss is not built",
                      SpineModel);
    } else {
        std::snprintf(text, sizeof text,
                      "boss: model \"%s\" has %d tags, the stage-1 boss needs %d (one per gond); the boss is not built",
                      SpineModel, tags, GondCount);
    }
    loadError = text;
    std::fprintf(stderr, "%s\n", text);
    return nullptr;
}

Stage1BossWave::Stage1BossWave() {
    if (!g_Stage) {
        loadError = "boss: there is no stage to build the boss in";
        return;
    }
    // The spine's tags are checked before anything is listed, so a failed boss leaves no parts.
    Enemy* builtSpine = BuildSpine();
    // BuildSpine has already set loadError.
    if (!builtSpine) return;
    const std::int32_t d = content::StageDifficulty();

    core = BuildPart("core.avr2", BossTexture, 0.5f, new CircleCollider(CoreRadius), (d + 1) * 400, 2);
    core->SetOwner(this);
    g_Stage->AppendObject(core);
    // Fifteen shots 2 * Pi / 15 (24 degrees) apart form a full ring. The second weapon starts Pi /
    // 15 (12 degrees) further round, so its ring fills the gaps of the first. Both intervals equal
    // CycleLength, which keeps the volleys at about the same point of each cycle.
    core->SetWeapon(0, 0, 15, 9.0f, 20.0f * d + 250.0f, AimMode::AlongMount, 0.0f, 2.0f * Pi / 15.0f, 15,
                    content::CapDamage(d + 3), 3.5f);
    core->SetWeapon(1, 0, 14, 9.0f, 10.0f * d + 400.0f, AimMode::AlongMount, Pi / 15.0f, 2.0f * Pi / 15.0f, 15,
                    content::CapDamage(d + 2), 3.5f);

    // Spine and gonds have no texture of their own: appended right behind the core, they draw with
    // its boss texture still bound.
    spine = builtSpine;
    spine->SetOwner(this);
    g_Stage->AppendObject(spine);

    for (std::int32_t i = 0; i < GondCount; ++i) {
        Enemy* gond = BuildPart("gond.avr2", nullptr, 5.5f, new CircleCollider(GondRadius), (d + 1) * 200, 1);
        // Three shots at -0.1, 0 and +0.1 radians about the player's direction. The start timer i
        // staggers the gonds by one second each within an interval of about four.
        gond->SetWeapon(0, 0, 12, 4.0f - 0.1f * d, 10.0f * d + 400.0f, AimMode::AtPlayer, -0.1f, 0.1f, 3,
                        content::CapDamage(d + 2), static_cast<float>(i));
        gond->SetOwner(this);
        g_Stage->AppendObject(gond);
        gonds[i] = gond;
    }
    // Unlike the other parts, a beam gets no owner; its pointer is cleared in CutBeam.
    for (BossBeam*& beam : beams) {
        beam = new BossBeam;
        g_Stage->AppendObject(beam);
    }
    g_CurrentBoss = core;
    mover = std::make_unique<WanderMover>(0.0f, 600.0f, -1, 200.0f, (5.0f * d + 50.0f) * 2.0f, 0.0f, 0.0f);
    cycleTimer = 0.0f;
}

Stage1BossWave::~Stage1BossWave() = default;

float Stage1BossWave::CoreYawSpeed(float t) { return t > 4.0f && t < 6.0f ? 0.0f : 0.5f; }

// Each limit belongs to the next phase: t = 2 already gives -0.8. Over 9 seconds the turns add up
// to -2.4 + 4 - 1.2 + 1 = 1.4, so the spine starts every cycle at a different angle.
float Stage1BossWave::SpineYawSpeed(float t) {
    if (t < 2.0f) return 0.0f;
    if (t < 5.0f) return -0.8f;
    if (t < 6.0f) return 4.0f;
    if (t < 7.0f) return -1.2f;
    return 0.5f;
}

// Takes the beam off the stage before deleting it, so that the stage's list keeps no dangling
// pointer. Clearing the slot makes repeated calls harmless: Update calls this every frame for a
// dead gond, and two dead neighbours share a beam.
void Stage1BossWave::CutBeam(std::int32_t index) {
    BossBeam*& beam = beams[index];
    if (!beam) return;
    if (g_Stage) g_Stage->RemoveObject(beam);
    delete beam;
    beam = nullptr;
}

void Stage1BossWave::PlaceBeams() {
    float cx = 0.0f, cz = 0.0f;
    if (!SpineTag(spine, 0, cx, cz)) return;
    for (std::int32_t i = 0; i < GondCount; ++i) {
        float ax = 0.0f, az = 0.0f, bx = 0.0f, bz = 0.0f;
        // Beam i runs from tag i + 1 to the next tag; for i = 3 the second is (3 + 1) % 4 + 1 = 1,
        // which closes the ring. A beam whose tags cannot be read keeps its last triangle.
        if (!beams[i] || !SpineTag(spine, i + 1, ax, az) || !SpineTag(spine, (i + 1) % GondCount + 1, bx, bz)) continue;
        beams[i]->Place(ax, az, bx, bz, cx, cz);
    }
}

WaveResult* Stage1BossWave::Update(WaveResult* out, float dt) {
    D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
    if (mover) {
        mover->Update(dt, nullptr);
        mover->GetPosition(&p);
    }
    cycleTimer += dt;
    // Restarts at 0 and drops the overshoot, so a cycle lasts up to one frame longer than 9
    // seconds.
    if (cycleTimer > CycleLength) cycleTimer = 0.0f;

    if (core) {
        // A dead core may stay listed for a while, so this can run again; the hp tests keep
        // finished parts from being hit twice.
        if (core->hp < 1) {
            // Nothing outlives the core.
            if (spine && spine->hp > 0) spine->OnMessage(GameMessage::Damage, SpineFinish, nullptr);
            for (Enemy* gond : gonds) {
                if (gond && gond->hp > 0) gond->OnMessage(GameMessage::Damage, GondFinish, nullptr);
            }
        }
        SetYawSpeed(core, CoreYawSpeed(cycleTimer));
        MoveBossPart(core, p.x, p.y, p.z);
    }
    if (spine) {
        MoveBossPart(spine, p.x, p.y, p.z);
        SetYawSpeed(spine, SpineYawSpeed(cycleTimer));
        PlaceBeams();
    }
    for (std::int32_t i = 0; i < GondCount; ++i) {
        // A dead (or already removed) gond takes both its beams with it, so that no beam is left
        // hanging from a gond that is not there.
        if (!gonds[i] || gonds[i]->hp < 1) {
            CutBeam(i);
            // Adding GondCount keeps the index from going negative: gond 0 gives (0 + 3) % 4 = 3,
            // the beam that ends at it.
            CutBeam((i + GondCount - 1) % GondCount);
        }
        float x = 0.0f, z = 0.0f;
        // Without the spine or its tag a gond stays where it was last placed.
        if (gonds[i] && spine && SpineTag(spine, i + 1, x, z)) MoveBossPart(gonds[i], x, 0.0f, z);
    }

    // The spine is tested apart because BossPartsLeft is given only core and gonds. Beams need no
    // test, since the loop above cuts them once their gonds are gone.
    return content::BossWaveResult(out, spine || content::BossPartsLeft(core, gonds.data(), gonds.size()));
}

void Stage1BossWave::OnMemberRemoved(GameObject* member) {
    content::ForgetBossPart(member, core, gonds.data(), gonds.size());
    if (member == spine) spine = nullptr;
}
