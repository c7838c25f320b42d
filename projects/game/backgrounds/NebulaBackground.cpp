#include "projects/game/backgrounds/NebulaBackground.h"

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/enemies/Controller.h"
#include "projects/game/enemies/Enemy.h"
#include "projects/game/enemies/SimpleMovers.h"
#include "projects/game/objects/Collider.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ModelVisual.h"

// The blends run from one steady colour to the other in two seconds, channel by channel.
const LayerTint NebulaBackground::NearClouds = {
    0xFF192D4B,
    0xFF640000,
    {{255.0f, 25.0f, 45.0f, 75.0f}, {0.0f, 37.5f, -22.5f, -37.5f}},
    {{255.0f, 100.0f, 0.0f, 0.0f}, {0.0f, -37.5f, 22.5f, 37.5f}},
};
const LayerTint NebulaBackground::FarClouds = {
    0xFF375569,
    0xFF962814,
    {{255.0f, 55.0f, 85.0f, 105.0f}, {0.0f, 47.5f, -22.5f, -42.5f}},
    {{255.0f, 150.0f, 40.0f, 20.0f}, {0.0f, -47.5f, 22.5f, 42.5f}},
};

NebulaBackground::NebulaBackground()
    : TintedBackground(10.0f),
      starsTexture(AcquireTexture("static_stars.jpg")),
      cloudsTexture(AcquireTexture("clouds1.png")),
      planetTexture(AcquireTexture("planet.png")),
      meteorTexture(AcquireTexture("meteo.jpg")) {}

bool NebulaBackground::Update(double dt, InputState*) {
    AdvanceClocks(dt);
    phaseTime += static_cast<float>(dt);
    if (phase == NebulaPhase::Quiet && phaseTime > QuietLength) {
        phaseTime = 0.0f;
        phase = static_cast<std::uint8_t>(1 + crt::rand() % 2);
        meteorTime = 0.0f;
        // Without a screen size (no device yet) the planet is centred on the left edge rather
        // than taken modulo zero.
        const std::int32_t width = GetScreenWidth();
        const std::int32_t place = crt::rand();
        planetX = width > 0 ? place % width : 0;
    }
    if (phase == NebulaPhase::Planet && phaseTime > PlanetLength) {
        phaseTime = 0.0f;
        phase = NebulaPhase::Quiet;
    }
    if (phase == NebulaPhase::MeteorShower) {
        meteorTime += static_cast<float>(dt);
        if (meteorTime > MeteorInterval) {
            SpawnMeteor();
            meteorTime = 0.0f;
        }
        if (phaseTime > ShowerLength) {
            phaseTime = 0.0f;
            phase = NebulaPhase::Quiet;
        }
    }
    return true;
}

void NebulaBackground::SpawnMeteor() {
    if (!g_Stage) return;
    // The parts in their order of construction, which is the order of the random draws.
    auto* collider = new Collider;
    const float rollSpeed = 3.0f * RandomSigned();
    const float pitchSpeed = 3.0f * RandomSigned();
    const float yawSpeed = 3.0f * RandomSigned();
    auto* controller = new RotatorController(0.0f, 0.0f, 0.0f, yawSpeed, pitchSpeed, rollSpeed);
    auto* visual = new ModelVisual("meteo_1.avr2", nullptr, "IDLE", 0.5f * RandomSigned() + 1.0f, 0.0f);
    const float dz = 50.0f * RandomSigned() - 100.0f;
    const float dx = 50.0f * (RandomSigned() + 1.0f);
    const float x = 200.0f * RandomSigned() - 150.0f;
    auto* mover = new StraightMover(x, 450.0f, dx, dz);
    g_Stage->AddObject(new Enemy(mover, visual, controller, collider, 1, ObjectList::Scenery, 0));
}

bool NebulaBackground::Draw() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return true;
    const float t = scrollTime;

    // The depth the last frame left would hide parts of the meteors; they are tested only
    // against each other.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    const bool stars = BindLayerTexture(starsTexture);
    // Without the star field nothing opaque covers the last frame.
    if (!stars) ClearPicture(SpaceColour);
    BindLayerStream();
    SetRenderState(D3DRS_ZENABLE, FALSE);
    // The stars replace the last frame's picture: drawn opaque and unlit, whatever blending the
    // stage's last drawing left (additive blending would pile every frame onto the one before).
    SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRenderState(D3DRS_LIGHTING, FALSE);
    if (stars) DrawLayer(0xFFFFFFFF, 0.0f, -0.1f * t, 5.0f, 2.0f - 0.1f * t);

    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRenderState(D3DRS_ZENABLE, TRUE);
    // The meteors carry no texture of their own and show the rock texture bound here.
    device->SetTexture(0, meteorTexture ? meteorTexture->texture : nullptr);
    SetRenderState(D3DRS_LIGHTING, TRUE);
    DrawScenery();

    SetRenderState(D3DRS_ZENABLE, FALSE);
    SetRenderState(D3DRS_LIGHTING, FALSE);
    BindLayerStream();
    const bool planet = BindLayerTexture(planetTexture);
    SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (phase == NebulaPhase::Planet && planet) {
        // A 1200 x 600 picture entering at the top edge and sinking.
        const float x = static_cast<float>(planetX);
        const float bottom = PlanetSinkSpeed * phaseTime;
        DrawScreenQuad(x - 600.0f, bottom - 600.0f, x + 600.0f, bottom, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f);
    }

    const bool clouds = BindLayerTexture(cloudsTexture);
    SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    if (clouds) {
        DrawLayer(TintColour(NearClouds), 0.5f, -0.3f * t, 1.5f, 0.5f - 0.3f * t);
        DrawLayer(TintColour(FarClouds), 0.0f, -0.5f * t, 1.0f, 0.5f - 0.5f * t);
    }
    SetRenderState(D3DRS_ZENABLE, TRUE);
    return true;
}
