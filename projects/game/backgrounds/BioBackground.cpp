/*
 * Draws a scrolling sky from one texture in three full-screen passes and keeps one effect object
 * alive in the stage's Scenery list during boss phases. Update only moves the scroll clock, from
 * which Draw works out the texture coordinates of each pass. The start and stop calls share the
 * bossObject pointer, which does not own the object: the stage may delete it at any time, so it is
 * looked up in the list before use.
 */
#include "projects/game/backgrounds/BioBackground.h"

#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

BioBackground::BioBackground() : swampTexture(AcquireTexture("swamp_1.png")) {}

bool BioBackground::Update(double dt, InputState*) {
    AdvanceScroll(dt);
    return true;
}

bool BioBackground::Draw() {
    if (!GetDevice()) return true;
    const float t = scrollTime;
    const bool swamp = swampTexture != nullptr && swampTexture->texture != nullptr;
    // Without the ground nothing opaque covers the last frame; the clear comes before the
    // Scenery list so that its objects still show.
    if (!swamp) ClearPicture(MireColour);

    // The Scenery list with the device as the stage's last drawing left it.
    DrawScenery();

    SetRenderState(D3DRS_ZENABLE, FALSE);
    BindLayerStream();
    SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    BindLayerTexture(swampTexture);
    // Both v coordinates fall together, so the visible strip stays 0.4 of the picture high while
    // it scrolls by a tenth a second: at t = 10 it runs from -1.0 to -0.6.
    if (swamp) DrawLayer(GroundColour, 0.0f, -0.1f * t, 1.0f, 0.4f - 0.1f * t);

    SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    if (swamp) DrawLayer(HazeColour, 0.0f, -0.25f * t, 4.0f, 2.3f - 0.25f * t);

    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    if (swamp) DrawLayer(OverlayColour, 0.5f, -0.125f * t, 0.7f, 0.1f - 0.125f * t);

    SetRenderState(D3DRS_ALPHAREF, AlphaReference);
    SetRenderState(D3DRS_ZENABLE, TRUE);
    return true;
}

Enemy* BioBackground::MakeBossObject() {
    auto* mover = new StraightMover(0.0f, 0.0f, 0.0f, 0.0f);
    auto* visual = new ModelVisual("lev2_para.avr2", nullptr, "IDLE", 1.0f, 0.0f);
    auto* controller = new RotatorController(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    auto* collider = new Collider;
    return new Enemy(mover, visual, controller, collider, 1, ObjectList::Scenery, 0);
}

void BioBackground::StartBossEffect() {
    // A non-null pointer alone blocks a second object. If the stage has deleted the first, a new
    // one can appear only after StopBossEffect has cleared the pointer.
    if (bossObject || !g_Stage) return;
    bossObject = MakeBossObject();
    g_Stage->AddObject(bossObject);
}

void BioBackground::StopBossEffect() {
    if (!bossObject) return;
    if (!BossObjectListed()) {
        bossObject = nullptr;
        return;
    }
    // The hit points are asked first, so that an object already dead but still listed is not
    // damaged again. A nonzero reply to Damage is taken as the kill.
    if (bossObject->OnMessage(GameMessage::GetHp, 0, nullptr) > 0 &&
        bossObject->OnMessage(GameMessage::Damage, BossObjectDamage, nullptr) != 0) {
        bossObject = nullptr;
    }
}

// Compares addresses only and never reads through bossObject, which may point to a deleted object.
bool BioBackground::BossObjectListed() const {
    if (!g_Stage) return false;
    for (const GameObject* o = g_Stage->lists[ObjectList::Scenery]; o; o = o->next) {
        if (o == bossObject) return true;
    }
    return false;
}
