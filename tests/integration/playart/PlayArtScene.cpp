/*
 * Draws two still scenes of the player's art: a play-size sheet with the player, missiles, shots,
 * a flash and pickups, and a row of enlarged parts. The constructor takes models and textures from
 * the caches and the destructor gives them back, so a scene must be destroyed while those caches
 * still exist. Both scene methods open the device scene, call SetUpFrame, draw and close it again.
 * SetUpFrame hands the file-level camera and projection to the stage view, and ToScreen reads
 * them, so a projection is meaningful only after a draw. Blend, cull, texture and world states
 * carry over from one step to the next, which makes the drawing order matter.
 */
#include "tests/integration/playart/PlayArtScene.h"

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "tests/support/art/StageView.h"
#include "tests/support/game/PickupLooks.h"

namespace playart {
namespace {

// Shared by all scene objects in the program: ToScreen answers for whichever frame was set up
// last.
Camera g_Camera;
D3DXMATRIX g_Projection;

// The bullet kinds as the game draws them: shape, sizes, colour and the (u, v) of the corners A, B, C, D.
enum class Shape { Streak, Square, Spark };
// The meaning of a and b depends on the shape: a streak is 2a wide and b long, while a square or
// spark reaches a from its centre along each of its axes. uv holds four (u, v) pairs in the same
// corner order that DrawBullets fills.
struct BulletLook {
    int kind;
    Shape shape;
    float a, b;  // streak w, L; square h; spark base, spread
    std::uint32_t colour;
    float uv[8];
};
// In a streak, corners A and C are the head and B and D the tail. This table puts v = 0.5 at the
// head and 0 at the tail; kUvDrop and kUvLong run the other way, with v = 0 at the head.
constexpr float kUvPlayer[8] = {0.25f, 0.5f, 0.25f, 0, 0, 0.5f, 0, 0};
constexpr float kUvSquare[8] = {0.125f, 0.875f, 0, 0.875f, 0.125f, 1, 0, 1};
constexpr float kUvShort[8] = {0.125f, 0.75f, 0.125f, 0.5f, 0, 0.75f, 0, 0.5f};
constexpr float kUvLong[8] = {1, 0, 1, 1, 0.875f, 0, 0.875f, 1};
constexpr float kUvSpark[8] = {0.5f, 0.75f, 0.5f, 0.5f, 0.25f, 0.75f, 0.25f, 0.5f};
constexpr float kUvDrop[8] = {0.5f, 0, 0.5f, 0.5f, 0.25f, 0, 0.25f, 0.5f};
// An array member cannot be initialised from another array, so the macro spells out the eight
// elements.
#define UV(t) \
    { t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7] }
// A row's place in the table, not its kind, chooses its column on the sheet: kind 10 is the fourth
// row and stands at BulletX(3). Inserting a row moves all those after it.
const BulletLook kBullets[] = {
    {1, Shape::Streak, 5, 40, 0xFF96C8FA, UV(kUvPlayer)},
    {2, Shape::Streak, 5.5f, 42, 0xFFFAC896, UV(kUvPlayer)},
    {3, Shape::Streak, 6, 44, 0xFF96FAC8, UV(kUvPlayer)},
    {10, Shape::Square, 10, 0, 0xFF32CD64, UV(kUvSquare)},
    {11, Shape::Square, 13, 0, 0xFF0AFF14, UV(kUvSquare)},
    {12, Shape::Square, 10, 0, 0xFFF5780A, UV(kUvSquare)},
    {13, Shape::Streak, 5, 40, 0xFFFFB950, UV(kUvShort)},
    {14, Shape::Streak, 5, 60, 0xFF32FF96, UV(kUvLong)},
    {15, Shape::Streak, 5, 60, 0xFFFF7D19, UV(kUvLong)},
    {16, Shape::Streak, 5, 40, 0xFFB469DC, UV(kUvShort)},
    {17, Shape::Streak, 7, 43, 0xFFFFFFFF, {0.25f, 0.5f, 0.25f, 0.75f, 0.125f, 0.5f, 0.125f, 0.75f}},
    {18, Shape::Streak, 8, 20, 0xFFFFFFFF, UV(kUvDrop)},
    {19, Shape::Spark, 15.5f, 4, 0xFF37FF7D, UV(kUvSpark)},
    {20, Shape::Spark, 15.5f, 4, 0xFFFFAFAF, UV(kUvSpark)},
    {21, Shape::Spark, 15.5f, 4, 0xFFFFAF14, UV(kUvSpark)},
    {22, Shape::Streak, 4, 10, 0xFFFFFFFF, UV(kUvDrop)},
    {23, Shape::Square, 9, 0, 0xFFFFFFFF, {0.25f, 0.875f, 0.125f, 0.875f, 0.25f, 1, 0.125f, 1}},
    {24, Shape::Streak, 8, 40, 0xFFFFFFFF, {0.75f, 0, 0.75f, 0.5f, 0.5f, 0, 0.5f, 0.5f}},
    {25, Shape::Streak, 5, 40, 0xFF377DFF, UV(kUvShort)},
    {26, Shape::Streak, 4, 45, 0xFFFFFFFF, {0.625f, 0.5f, 0.625f, 0.75f, 0.5f, 0.5f, 0.5f, 0.75f}},
    {27, Shape::Spark, 13.5f, 3, 0xFFFFFFFF, {0.5f, 1, 0.5f, 0.75f, 0.25f, 1, 0.25f, 0.75f}},
};
#undef UV

using pickuplooks::kPickups;
using pickuplooks::PickupLook;

void Vertex(WorldVertex* v, float x, float y, float z, std::uint32_t colour, float u, float tv) {
    *v = {x, y, z, colour, u, tv};
}

// Draws one quad with the texture, blending and world matrix set at the moment. The strip forms
// triangles 0-1-2 and 1-2-3, so corners must come in zigzag order, not around the edge. Lock
// returns the index of the first vertex it granted, and that is where the draw starts.
void DrawStrip(const WorldVertex (&corners)[4]) {
    DynamicVertexBuffer* buffer = DynamicVertexBuffer::Instance();
    buffer->Bind();
    WorldVertex* v = nullptr;
    const UINT first = buffer->Lock(4, &v);
    for (int i = 0; i < 4; ++i) v[i] = corners[i];
    buffer->Unlock();
    GetDevice()->DrawPrimitive(D3DPT_TRIANGLESTRIP, first, 2);
}

}  // namespace

bool LoadedModel::Load(const char* name) {
    model = ModelCache::Acquire(name);
    if (!model) return false;
    instance = std::make_unique<ModelInstance>();
    model->BindInstance(instance.get());
    // Only a model with emitters is registered with the particle system; its flags are set first.
    if (model->emitterCount > 0) {
        instance->instanceFlags = InstanceEmit | InstanceDrawParticles;
        ParticleSystem::Instance()->RegisterInstance(instance.get());
    }
    return Start("IDLE");
}

bool LoadedModel::Start(const char* animation) {
    // After a failed Load there is no model and no instance; the -1 makes Start return false
    // before it touches the instance.
    const int index = model ? model->FindAnimation(animation) : -1;
    if (index < 0) return false;
    instance->SetAnimation(static_cast<std::uint16_t>(index));
    return true;
}

// Does nothing after a failed Load or on a second call, since both pointers are then null.
void LoadedModel::Release() {
    instance.reset();  // before the model it plays
    if (model) ModelCache::Release(model);
    model = nullptr;
}

PlayArtScene::PlayArtScene() {
    creature.Load("pteranodon.avr2");
    rider.Load("stand1.avr2");
    gun.Load("gun1.avr2");
    pod.Load("rocket1.avr2");
    missile.Load("missile.avr2");
    // The same file again, with an instance of its own, so that the two missiles can play
    // different animations at once.
    missileDying.Load("missile.avr2");
    skin = g_TextureCache.Acquire("vorna_tex.jpg");
    shots = g_TextureCache.Acquire("shots.jpg");
    gui = g_TextureCache.Acquire("gui.png");
    shock = g_TextureCache.Acquire("shock.jpg");
}

PlayArtScene::~PlayArtScene() {
    for (LoadedModel* m : {&creature, &rider, &gun, &pod, &missile, &missileDying}) m->Release();
    for (TextureResource* t : {skin, shots, gui, shock})
        if (t) g_TextureCache.Release(t);
}

bool PlayArtScene::Loaded() const { return Missing().empty(); }

std::string PlayArtScene::Missing() const {
    std::string missing;
    // Appends a name when its pointer is null, with a comma only between names: a missing gun and
    // shot atlas give "gun1.avr2, shots.jpg". The second missile needs no entry, as it comes from
    // the same file as the first.
    auto add = [&](const void* p, const char* name) {
        if (!p) missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    add(creature.model, "pteranodon.avr2");
    add(rider.model, "stand1.avr2");
    add(gun.model, "gun1.avr2");
    add(pod.model, "rocket1.avr2");
    add(missile.model, "missile.avr2");
    add(skin, "vorna_tex.jpg");
    add(shots, "shots.jpg");
    add(gui, "gui.png");
    add(shock, "shock.jpg");
    return missing;
}

void PlayArtScene::ToScreen(float x, float y, float z, float* sx, float* sy) const {
    D3DXVECTOR3 world(x, y, z), screen;
    D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(GetScreenWidth()), static_cast<DWORD>(GetScreenHeight()), 0, 1};
    // The world matrix is the identity because the point is already in world coordinates.
    D3DXMATRIX view(g_Camera.view), identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&screen, &world, &viewport, &g_Projection, &view, &identity);
    *sx = screen.x;
    *sy = screen.y;
}

// The stage's camera, light and material (aspect 1 as in play, so everything looks a third wider).
void PlayArtScene::SetUpFrame(std::uint32_t clear) {
    IDirect3DDevice9* device = GetDevice();
    stageview::Begin(device, g_Camera, g_Projection, D3DVECTOR{0, 1000, 0}, D3DVECTOR{0, 0, 1}, clear);
    // Models: as the stage draws its model lists, with the player's atlas.
    stageview::SetModelStates(device);
    device->SetTexture(0, skin ? skin->texture : nullptr);
}

// As the player draws itself: the creature, then the rider at the seat tag, the pods at the pod tags and
// the gun at the muzzle point (seat + 10 Y - 10 Z) turned to the aim.
void PlayArtScene::DrawPlayer(float x, float z, float aim) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0, 0, 0);
    creature.instance->RenderScaled(x, 0, z, &q, 1.0f);
    // Read only after the creature is drawn: drawing places the tags, so earlier they would hold
    // the previous pose or position.
    const ModelTagFrame* tags = creature.instance->tagFrames.get();
    rider.instance->RenderScaled(tags[3].origin.x, tags[3].origin.y, tags[3].origin.z, &q, 1.0f);
    for (int t : {6, 14}) pod.instance->RenderScaled(tags[t].origin.x, tags[t].origin.y, tags[t].origin.z, &q, 1.0f);
    const ModelTagFrame& seat = tags[3];
    // The offset runs along the seat's own axes, so the gun follows the creature when it tilts.
    // With an upright seat it is simply (0, 10, -10).
    gun.instance->Render(seat.origin.x + 10 * seat.axisY.x - 10 * seat.axisZ.x,
                         seat.origin.y + 10 * seat.axisY.y - 10 * seat.axisZ.y,
                         seat.origin.z + 10 * seat.axisY.z - 10 * seat.axisZ.z, aim);
}

void PlayArtScene::DrawBullets() {
    int index = 0;
    for (const BulletLook& b : kBullets) {
        const float x = BulletX(index++), z = kBulletZ, y = 12.5f;
        float p[4][2];
        if (b.shape == Shape::Streak) {  // heading up the screen: d = (0, 1), p = (1, 0)
            // Kind 1 (a = 5, b = 40) becomes a strip 10 wide, from z at the head back to z - 40.
            p[0][0] = x + b.a, p[0][1] = z;
            p[1][0] = p[0][0], p[1][1] = z - b.b;
            p[2][0] = x - b.a, p[2][1] = z;
            p[3][0] = p[2][0], p[3][1] = z - b.b;
        } else if (b.shape == Shape::Square) {
            p[0][0] = x + b.a, p[0][1] = z - b.a;
            p[1][0] = x - b.a, p[1][1] = z - b.a;
            p[2][0] = x + b.a, p[2][1] = z + b.a;
            p[3][0] = x - b.a, p[3][1] = z + b.a;
        } else {  // a spark at a fixed angle of 0.4 and its base size
            // (mx, mz) and (nx, nz) are perpendicular unit vectors, so the four sums below give a
            // turned square of side 2h: 31 for a base of 15.5.
            const float t = 0.4f, mx = std::cos(t), mz = -std::sin(t), nx = std::sin(t), nz = std::cos(t), h = b.a;
            p[0][0] = x + h * mx + h * nx, p[0][1] = z + h * mz + h * nz;
            p[1][0] = x + h * mx - h * nx, p[1][1] = z + h * mz - h * nz;
            p[2][0] = x - h * mx + h * nx, p[2][1] = z - h * mz + h * nz;
            p[3][0] = x - h * mx - h * nx, p[3][1] = z - h * mz - h * nz;
        }
        WorldVertex v[4];
        for (int i = 0; i < 4; ++i) Vertex(&v[i], p[i][0], y, p[i][1], b.colour, b.uv[i * 2], b.uv[i * 2 + 1]);
        DrawStrip(v);
    }
}

void PlayArtScene::DrawPickups(float phase) {
    IDirect3DDevice9* device = GetDevice();
    for (int kind = 0; kind < 13; ++kind) {
        const PickupLook& k = kPickups[kind];
        // The icon's half size pulses by 1.5 either side of its base.
        const float x = PickupX(kind), z = kPickupZ, s = k.base + 1.5f * std::sin(0.4f * phase);
        WorldVertex icon[4];
        Vertex(&icon[0], x - s, -5, z - s, k.icon, k.uH, k.vH);
        Vertex(&icon[1], x - s, -5, z + s, k.icon, k.uH, k.vL);
        Vertex(&icon[2], x + s, -5, z - s, k.icon, k.uL, k.vH);
        Vertex(&icon[3], x + s, -5, z + s, k.icon, k.uL, k.vL);
        // Set again for each pickup, because the halo of the one before leaves additive blending
        // on.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawStrip(icon);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        WorldVertex halo[4];
        Vertex(&halo[0], x + 50, 5, z - 50, k.halo, 0.485f, 0.495f);
        Vertex(&halo[1], x - 50, 5, z - 50, k.halo, 0.485f, 0.25f);
        Vertex(&halo[2], x + 50, 5, z + 50, k.halo, 0.25f, 0.495f);
        Vertex(&halo[3], x - 50, 5, z + 50, k.halo, 0.25f, 0.25f);
        DrawStrip(halo);
        if (!k.rings) continue;
        WorldVertex ring[4];
        // The corners lie around the origin, not the pickup, so that the rotation turns the ring
        // about its own centre.
        Vertex(&ring[0], 25, 0, -25, k.ring, 0.74f, 0.99f);
        Vertex(&ring[1], -25, 0, -25, k.ring, 0.74f, 0.76f);
        Vertex(&ring[2], 25, 0, 25, k.ring, 0.51f, 0.99f);
        Vertex(&ring[3], -25, 0, 25, k.ring, 0.51f, 0.76f);
        D3DXMATRIX t, r, world;
        D3DXMatrixTranslation(&t, x, -5, z);
        // A tumbling ring shows its back too, which culling would hide.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        const float p = phase;
        // The constant terms keep the three rings apart even at phase 0, where the first lies
        // unturned.
        const float angles[3][3] = {{0.2f * p, 0.1f * p, p / 7},
                                    {0.04f * p + 0.5f, p / 15 + 0.1f, 0.2f * p + 0.8f},
                                    {2.5f, 0.125f * p + 0.5f, p / 35 + 3.8f}};
        for (const auto& a : angles) {
            D3DXMatrixRotationYawPitchRoll(&r, a[0], a[1], a[2]);
            // Rotation first, then translation; the other order would swing the ring around the
            // world's origin.
            D3DXMatrixMultiply(&world, &r, &t);
            device->SetTransform(D3DTS_WORLD, &world);
            DrawStrip(ring);
        }
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        D3DXMatrixIdentity(&world);
        // The next icon and halo are given in world coordinates, so the ring's matrix must not
        // stay set.
        device->SetTransform(D3DTS_WORLD, &world);
    }
}

// A flash as the stage draws one: grown to t of its size, its colour blended from white-gold to red.
void PlayArtScene::DrawFlash(float x, float z, float t) {
    IDirect3DDevice9* device = GetDevice();
    // Half the flash's width: t = 0.6 gives 54.
    const float r = t * 90;
    // Blends linearly and scales to a byte; t must stay within 0 to 1, or the mask would wrap the
    // value. At t = 0.6 green goes from 0.9 to 0.54, which is stored as 137. Alpha falls from 1 to
    // 0, so the flash fades as it grows.
    auto channel = [t](float from, float to) {
        return static_cast<std::uint32_t>(static_cast<int>((from + (to - from) * t) * 255)) & 0xFF;
    };
    const std::uint32_t colour =
        channel(1, 0) << 24 | channel(1, 1) << 16 | channel(0.9f, 0.3f) << 8 | channel(0.6f, 0.1f);
    WorldVertex v[4];
    Vertex(&v[0], x + r, -5, z - r, colour, 1, 1);
    Vertex(&v[1], x - r, -5, z - r, colour, 1, 0);
    Vertex(&v[2], x + r, -5, z + r, colour, 0, 1);
    Vertex(&v[3], x - r, -5, z + r, colour, 0, 0);
    device->SetTexture(0, shock->texture);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawStrip(v);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// Needs Loaded() to be true, since instances and textures are used here without a check. The solid
// models come first, while the model states hold, and the glowing layers are added over them.
void PlayArtScene::DrawPlaySheet(float time) {
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    SetUpFrame(0xFF05070F);
    DrawPlayer(kPlayerX, kPlayerZ, 0.5f);
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.0f, 0, 8 * time);
    missile.instance->RenderScaled(-60, 0, -200, &q, 1.0f);
    // Turned by a yaw of 1.2 and one radian ahead in its roll, so the two missiles do not look
    // alike.
    D3DXQuaternionRotationYawPitchRoll(&q, 1.2f, 0, 8 * time + 1);
    missileDying.instance->RenderScaled(60, 0, -260, &q, 1.0f);
    // Shots: additive, unlit, no depth writes, the shot atlas.
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Without depth writes, overlapping glows add up instead of cutting pieces out of each other.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // DrawStrip's corners are in world coordinates, so no model's matrix may remain.
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTexture(0, shots->texture);
    DrawBullets();
    D3DXMATRIX view(g_Camera.view);
    if (SupportsPointSprites())
        ParticleSystem::Instance()->RenderPointSprites();
    else
        ParticleSystem::Instance()->RenderQuads(&view);
    DrawFlash(250, -250, 0.6f);
    // Bound after the flash, which leaves its own texture set.
    device->SetTexture(0, gui->texture);
    DrawPickups(time * 10);
    device->EndScene();
}

// Shows the parts side by side at one z and a common scale, unturned, on a lighter background than
// the play sheet. Like the play sheet, it needs the models loaded.
void PlayArtScene::DrawCloseUps(float scale) {
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    SetUpFrame(0xFF203040);
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0, 0, 0);
    rider.instance->RenderScaled(kRiderX, 0, kCloseUpZ, &q, scale);
    gun.instance->RenderScaled(kGunX, 0, kCloseUpZ, &q, scale);  // yaw 0: as Render turned to aim up
    pod.instance->RenderScaled(kPodX, 0, kCloseUpZ, &q, scale);
    missile.instance->RenderScaled(kMissileX, 0, kCloseUpZ, &q, scale);
    device->EndScene();
}

}  // namespace playart
