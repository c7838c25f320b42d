/*
 * A beam drawn as glowing strips between points A and B, which hits whatever enters the triangle
 * A, B, C. Place sets the drawn points and the hit shape together, so the two agree; Update only
 * advances the texture scroll. TestPoint and TestPolygon report a hit and also carry out its
 * effects: sounds, the rocket's explosion and the damage to the player. Their effects need g_Stage
 * only for sound, flashes and difficulty, so a hit still counts without it.
 */
#include "projects/game/content/stage1/BossBeam.h"

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/GameMessage.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/PickupReceiver.h"
#include "projects/game/visuals/WorldQuad.h"

namespace {

// The same red as Red but with alpha 0. Under source-alpha blending this edge adds nothing, so the
// glow fades out smoothly instead of ending in a hard line.
constexpr DWORD ClearRed = 0x00FF0000;
constexpr DWORD Red = 0xFFFF0000;
constexpr DWORD Gold = 0xFFFFCD37;
constexpr float BeamHeight = 0.0f;

// The rocket's explosion: a white flash fading to clear blue, and a screen flash.
constexpr float RocketFlashDuration = 0.8f;
constexpr float RocketFlashDurationSpread = 0.3f;
constexpr float RocketFlashSize = 250.0f;
constexpr float RocketFlashSizeSpread = 50.0f;
constexpr float ScreenFlashDuration = 0.5f;
constexpr float ScreenFlashStart = 0.35f;
constexpr std::uint8_t ScreenFlashColour = 1;

// The field lies in the x/z plane: the y of a 2D point becomes the world z.
WorldVertex At(const D3DXVECTOR2& p, DWORD colour, float u, float v) { return {p.x, BeamHeight, p.y, colour, u, v}; }

// Adds the strips' light to the picture (source alpha onto a full destination), so overlapping
// strips grow brighter. Depth writes are off so that the strips, which share one height, leave no
// depth behind. The states stay set afterwards; later drawing has to set its own.
void SetBeamStates(IDirect3DDevice9* device, TextureResource* texture) {
    DynamicVertexBuffer::Instance()->Bind();
    device->SetTexture(0, texture ? texture->texture : nullptr);
    // The vertices are already in world coordinates, so any transform left by an earlier draw must
    // be cleared.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

// Uses g_Stage without a test; TestPoint checks it before calling.
void ExplodeRocket(GameObject* rocket) {
    g_Stage->PlaySound(StageSound::Explode, -1);
    g_Stage->PlaySound(StageSound::Shockwave, -1);
    float position[3] = {0.0f, 0.0f, 0.0f};
    rocket->OnMessage(GameMessage::GetPosition3D, 0, position);
    // Two separate draws, so size and duration vary independently. A value of 0.5 in both gives a
    // flash of size 275 (250 + 25) lasting 0.95 seconds (0.8 + 0.15).
    const float sizeRandom = RandomSigned();
    const float durationRandom = RandomSigned();
    g_Stage->SpawnFlash(position[0], position[2], durationRandom * RocketFlashDurationSpread + RocketFlashDuration,
                        sizeRandom * RocketFlashSizeSpread + RocketFlashSize, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f,
                        0.0f);
    if (g_ScreenFader) g_ScreenFader->Flash(ScreenFlashDuration, ScreenFlashStart, ScreenFlashColour);
}

}  // namespace

// The fourth point repeats the first to close the triangle, and Place keeps it so. Until the first
// Place the hit shape waits at z 600 to 700.
BossBeam::BossBeam() : texture(g_TextureCache.Acquire("beam.jpg")), shape(std::make_unique<Polygon>(4)) {
    shape->SetPoint(0, 0.0f, 600.0f);
    shape->SetPoint(1, 0.0f, 700.0f);
    shape->SetPoint(2, 100.0f, 700.0f);
    shape->SetPoint(3, 0.0f, 600.0f);
}

BossBeam::~BossBeam() {
    if (texture) g_TextureCache.Release(texture);
    texture = nullptr;
    shape.reset();
}

// A and B are the ends of the visible beam; C only shapes the hit area and is not drawn.
void BossBeam::Place(float ax, float az, float bx, float bz, float cx, float cz) {
    pointA[0] = ax;
    pointA[1] = az;
    pointB[0] = bx;
    pointB[1] = bz;
    pointC[0] = cx;
    pointC[1] = cz;
    // The box is the triangle's own; kept from earlier frames it would only grow as the beam sweeps.
    shape->ResetBox();
    shape->SetPoint(0, ax, az);
    shape->SetPoint(1, bx, bz);
    shape->SetPoint(2, cx, cz);
    shape->SetPoint(3, ax, az);
}

bool BossBeam::Update(double dt, const InputState*) {
    scroll += ScrollPerSecond * static_cast<float>(dt);
    return true;
}

bool BossBeam::Draw() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return true;
    SetBeamStates(device, texture);
    const float s = scroll;
    const D3DXVECTOR2 a(pointA[0], pointA[1]);
    const D3DXVECTOR2 b(pointB[0], pointB[1]);
    const D3DXVECTOR2 along = a - b;
    D3DXVECTOR2 n;
    D3DXVec2Normalize(&n, &along);  // (0, 0) for ends that coincide: the strips then collapse
    // The unit direction turned by a quarter, pointing across the beam. With A at (0, 10) and B at
    // (0, 0), n is (0, 1) and q is (1, 0), so the strips widen along x.
    const D3DXVECTOR2 q(n.y, -n.x);
    const D3DXVECTOR2 glow = q * GlowHalfWidth;
    const D3DXVECTOR2 core = q * CoreHalfWidth;
    // The first two strips are the halves of the glow, from a clear edge to red on the centre
    // line, their texture sliding across the beam in opposite directions. The last two lay the
    // gold core down twice, with the texture running along the beam in opposite directions: at s =
    // 2 its v goes from 2 to 8 in one and from -3 to -1 in the other. Each strip lists its corners
    // alternating between the A end and the B end.
    const WorldVertex strips[4][4] = {
        {At(a + glow, ClearRed, 1 - s, 1), At(b + glow, ClearRed, 1 - s, 0), At(a, Red, -s, 1), At(b, Red, -s, 0)},
        {At(a, Red, s + 1, 1), At(b, Red, s + 1, 0), At(a - glow, ClearRed, s, 1), At(b - glow, ClearRed, s, 0)},
        {At(a + core, Gold, 1, s + 6), At(b + core, Gold, 1, s), At(a - core, Gold, 0, s + 6),
         At(b - core, Gold, 0, s)},
        {At(a + core, Gold, 1, 2 - 1.5f * s), At(b + core, Gold, 1, -1.5f * s), At(a - core, Gold, 0, 2 - 1.5f * s),
         At(b - core, Gold, 0, -1.5f * s)},
    };
    for (const auto& strip : strips) DrawWorldStrip(strip);
    return true;
}

std::uint8_t BossBeam::GetGroup() { return ObjectGroup::Beam; }

// True for any object whose point lies in the triangle, even one of a group that gets no effect
// here. A null object is never a hit.
bool BossBeam::TestPoint(float x, float z, std::int32_t, GameObject* other) {
    if (!other || !shape->ContainsPoint(x, z)) return false;
    const std::uint8_t group = other->GetGroup();
    const std::int32_t list = other->GetListIndex();
    if (group == ObjectGroup::Shot) {
        // The player's bullet dies on the hit without damage or score.
        if (list == ObjectList::PlayerShots && g_Stage) g_Stage->PlaySound(StageSound::EnemyHit, -1);
    } else if (group == ObjectGroup::Enemy && list == ObjectList::PlayerSide) {
        // A homing rocket; it ends itself on the hit.
        if (g_Stage) ExplodeRocket(other);
    }
    return true;
}

// Reports any overlap, also without a tester; only a tester of the Player group is hurt.
bool BossBeam::TestPolygon(Polygon* other, GameObject* tester) {
    if (!other || !shape->IntersectsPolygon(other)) return false;
    if (tester && tester->GetGroup() == ObjectGroup::Player) {
        // The shield goes first, so the blow lands whatever the player had running.
        if (auto* pilot = dynamic_cast<PickupReceiver*>(tester)) pilot->SetPowerUpTimer(PowerUpTimer::Shield, -1.0f);
        // The blow is 22 at difficulty 0 and 55 at difficulty 3. It is dealt on each call that
        // finds an overlap, as no pause between hits is kept here.
        const std::int32_t difficulty = g_Stage ? g_Stage->difficulty : 0;
        tester->OnMessage(GameMessage::Damage, (difficulty + 2) * 11, nullptr);
    }
    return true;
}

// Answers with the middle of the line from A to B, leaving C out. `data` must have room for two
// floats in the 2D form and three in the 3D form. Other messages leave it untouched, and the
// return value is 0 in every case.
std::int32_t BossBeam::OnMessage(std::int32_t message, std::int32_t, void* data) {
    if (!data) return 0;
    const float middleX = 0.5f * (pointA[0] + pointB[0]);
    const float middleZ = 0.5f * (pointA[1] + pointB[1]);
    auto* out = static_cast<float*>(data);
    if (message == GameMessage::GetPosition2D) {
        out[0] = middleX;
        out[1] = middleZ;
    } else if (message == GameMessage::GetPosition3D) {
        out[0] = middleX;
        out[1] = BeamHeight;
        out[2] = middleZ;
    }
    return 0;
}
