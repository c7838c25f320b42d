/*
 * Starts the engine, runs one scene that exercises it, and stops it again. StartEngineForScene has
 * to succeed before an EngineScene is constructed, because the constructor loads through the
 * engine's caches and uses its device. Update then moves the clock, the animation and the
 * particles, and Draw paints backdrop, creature and texts in that order over the device's shared
 * render states. SetUpView writes the file-level camera and projection, and Layout reads them
 * back, so the positions it reports match the transforms given to the device.
 */
#include "tools/enginedemo/EngineScene.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/SceneLighting.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "engine/font/FontCache.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/dinput/DirectInput8.h"
#include "platform/dsound/DirectSound8.h"

namespace enginedemo {
namespace {

// D3DCOLOR is 0xAARRGGBB: the leading FF makes these colours opaque, and Layout masks it off so
// that they compare directly with Screenshot::Rgb.
constexpr D3DCOLOR kClearColour = 0xFF0B1426;
constexpr D3DCOLOR kPanelColour = 0xFF2A4A7A;
constexpr D3DCOLOR kPanelEdgeColour = 0xFF6FA8DC;
constexpr D3DCOLOR kTitleColour = 0xFFFFE1B9;
constexpr D3DCOLOR kTextColour = 0xFFFFFFFF;
constexpr float kModelScale = 3.2f;
// The creature sits a little below the centre of the play plane so that the texts stay clear of it.
constexpr float kModelZ = -60.0f;

const char* const kModelName = "pteranodon.avr2";
const char* const kSkinName = "vorna_tex.jpg";
const char* const kFontName = "vorna.gly";
const char* const kClickName = "menu_click.wav";
const char* const kMusicName = "menu.ogg";

// The camera of play: above the origin, looking down, up the screen is +z.
Camera g_SceneCamera;
// Kept after the device has it, because Layout projects the model's centre through the same
// matrix.
D3DXMATRIX g_Projection;

// Positions are written for 1024 x 768 and multiplied by these two factors: at 2048 x 1536 both
// are 2, so x 40 becomes 80. They differ when the window is not 4:3.
float ScaleX() { return GetScreenWidth() / 1024.0f; }
float ScaleY() { return GetScreenHeight() / 768.0f; }

}  // namespace

// A position outside the frame gives 0, which looks the same as a black pixel. Bytes 0B, 14, 26
// pack to 0x0B1426; alpha is dropped.
std::uint32_t Screenshot::Rgb(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}

// Copies the back buffer into a system-memory surface, since that is where GetRenderTargetData
// puts pixels the CPU can read, then reorders the channels. The output is written only after the
// lock succeeds, so a failure leaves it as it was.
bool CaptureBackBuffer(Screenshot* out) {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return false;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return false;
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // The copy must have the size and format of the source. The chain stops at the first failure,
    // so an unsupported format leaves the copy null.
    bool ok = (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
              SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                            &copy, nullptr)) &&
              SUCCEEDED(device->GetRenderTargetData(backBuffer, copy));
    if (ok) {
        D3DLOCKED_RECT locked{};
        ok = SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        if (ok) {
            out->width = static_cast<int>(desc.Width);
            out->height = static_cast<int>(desc.Height);
            out->rgba.resize(static_cast<std::size_t>(desc.Width) * desc.Height * 4);
            for (UINT y = 0; y < desc.Height; ++y) {
                // Rows are stepped by Pitch, which may be larger than width * 4; the output rows
                // are packed tightly.
                const BYTE* row = static_cast<const BYTE*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
                std::uint8_t* dst = &out->rgba[static_cast<std::size_t>(y) * desc.Width * 4];
                for (UINT x = 0; x < desc.Width; ++x) {  // B, G, R, X in memory
                    dst[x * 4 + 0] = row[x * 4 + 2];
                    dst[x * 4 + 1] = row[x * 4 + 1];
                    dst[x * 4 + 2] = row[x * 4 + 0];
                    // The fourth source byte is undefined in the X8 format, so every pixel is
                    // written as opaque.
                    dst[x * 4 + 3] = 255;
                }
            }
            copy->UnlockRect();
        }
    }
    // Both surfaces hold a reference that must be given back on success and on failure alike; an
    // unreleased back buffer would make a later device Reset fail.
    if (copy) copy->Release();
    backBuffer->Release();
    return ok;
}

// Every asset may be missing: its pointer then stays null and the code that uses it checks first,
// so the scene still runs and MissingAssets can report the gap.
EngineScene::EngineScene() {
    next = nullptr;
    prev = nullptr;
    model = ModelCache::Acquire(kModelName);
    skin = g_TextureCache.Acquire(kSkinName);
    font = FontCache::Acquire(kFontName);
    // This count is a global, so it is set to 3 just for the click and put back to 1 before the
    // music is acquired.
    g_SoundBufferCount = 3;
    click = SoundCache::Acquire(kClickName);
    g_SoundBufferCount = 1;
    music = MusicCache::Acquire(kMusicName);
    if (model) {
        creature = std::make_unique<ModelInstance>();
        model->BindInstance(creature.get());
        const int idle = model->FindAnimation("IDLE");
        if (idle >= 0) creature->SetAnimation(static_cast<std::uint16_t>(idle));
        // Only a model with emitters gets the particle flags and is registered with the particle
        // system.
        if (model->emitterCount > 0) {
            creature->instanceFlags = InstanceEmit | InstanceDrawParticles;
            ParticleSystem::Instance()->RegisterInstance(creature.get());
        }
    }
    if (music) {
        music->SetVolume(VolumeFromLevel(7));
        music->Play(1);
    }
    PlayClick();
    SetUpView();
}

EngineScene::~EngineScene() {
    creature.reset();  // before the model it plays
    if (music) {
        // The music is rewound while this scene still holds its reference, before that reference
        // goes back to the cache.
        music->Rewind();
        MusicCache::Release(music);
    }
    if (click) SoundCache::Release(click);
    if (font) FontCache::Release(font);
    if (skin) g_TextureCache.Release(skin);
    if (model) ModelCache::Release(model);
}

bool EngineScene::AssetsLoaded() const { return model && skin && font && (!SoundDeviceOpened() || (click && music)); }

std::string EngineScene::MissingAssets() const {
    std::string missing;
    auto add = [&](const void* p, const char* name) {
        if (p) return;
        // The archive is asked at the time of the call, so it must still be mounted. An entry that
        // exists although its pointer is null was found but failed to load, giving for example
        // "menu.ogg (could not be read)".
        const char* why = ArchiveManager::Instance()->FindEntry(name) ? "could not be read" : "not in the archive";
        missing += std::string(missing.empty() ? "" : ", ") + name + " (" + why + ")";
    };
    add(model, kModelName);
    add(skin, kSkinName);
    add(font, kFontName);
    // Without a sound device no sound is made, which is not a fault of the archive.
    if (SoundDeviceOpened()) {
        add(click, kClickName);
        add(music, kMusicName);
    }
    return missing;
}

bool EngineScene::MusicPlaying() const {
    if (!music || !music->buffer) return false;
    DWORD status = 0;
    return SUCCEEDED(music->buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

// Counts only clicks that the sound buffer accepted, so the number stays 0 without sound. The
// constructor plays one, so with working sound the count is 1 before the first Update.
void EngineScene::PlayClick() {
    if (click && click->sound && SUCCEEDED(click->sound->Play(0, 0, VolumeFromLevel(8), 0, 0))) ++clicks;
}

// Run at construction and again after each device reset, because a Direct3D 9 reset puts
// transforms, lights and render states back to their defaults.
void EngineScene::SetUpView() {
    IDirect3DDevice9* device = GetDevice();
    if (!device) return;
    // The eye looks straight down the y axis, so up cannot be y as well: the two would be parallel
    // and define no view. Taking +z puts larger z higher on the screen.
    const D3DVECTOR eye{0, 1000, 0}, target{0, 0, 0}, up{0, 0, 1};
    g_SceneCamera.LookAt(&eye, &target, &up);
    g_SceneCamera.Apply();
    const float aspect = static_cast<float>(GetScreenWidth()) / static_cast<float>(GetScreenHeight());
    // The eye is 1000 above the play plane, so planes at 500 and 1500 keep everything from 500
    // above it to 500 below it.
    D3DXMatrixPerspectiveFovLH(&g_Projection, D3DX_PI / 4, aspect, 500.0f, 1500.0f);
    device->SetTransform(D3DTS_PROJECTION, &g_Projection);
    SetUpSceneLighting(device);
}

void EngineScene::OnDeviceReset() {
    ++deviceResets;
    SetUpView();
}

bool EngineScene::Update(double dt, InputState* input) {
    ++updates;
    // The update number still advances and the callback still runs, but input is skipped too, so
    // Escape and the click do nothing while frozen.
    if (frozen) {
        if (afterUpdate) afterUpdate(updates);
        return true;
    }
    time += dt;
    fpsTime += dt;
    // Draw counts the frames and this divides them by the time that really passed: 30 frames in
    // 0.5 s give 60. The shown rate changes about twice a second.
    if (fpsTime >= 0.5) {
        fps = static_cast<float>(fpsFrames / fpsTime);
        fpsTime = 0;
        fpsFrames = 0;
    }
    if (input) {
        if (input->keys[DIK_ESCAPE] & KeyPressed) RequestQuit();
        if ((input->keys[DIK_SPACE] & KeyPressed) || (input->mouseButtons[0] & KeyPressed)) PlayClick();
        // Up and down switch the creature between climbing and gliding, as the player's flight does.
        if (model && creature) {
            int wanted = model->FindAnimation("IDLE");
            if (input->keys[DIK_UP] & KeyHeld) wanted = model->FindAnimation("UP");
            // Tested after Up, so Down wins when both are held; with neither held the wish falls
            // back to IDLE.
            if (input->keys[DIK_DOWN] & KeyHeld) wanted = model->FindAnimation("DOWN");
            // A negative index means the model lacks that animation, and the current one goes on.
            // Blending only on a change keeps a held key from starting the 0.2 s blend again at
            // every update.
            if (wanted >= 0 && wanted != animation) {
                creature->BlendTo(static_cast<std::uint16_t>(wanted), 0.2f);
                animation = wanted;
            }
        }
    }
    if (creature) creature->Advance(static_cast<float>(dt));
    ParticleSystem::Instance()->Update(static_cast<float>(dt));
    if (afterUpdate) afterUpdate(updates);
    return true;
}

// Needs SetUpView to have run, since the model's position goes through its camera and projection.
// At 1024 x 768 the centre (0, 0, -60) lies 60 / (1000 * tan 22.5°) = 0.145 of the half height
// below the middle, which gives x 512 and y 439.
SceneLayout EngineScene::Layout() const {
    SceneLayout l;
    const float sx = ScaleX(), sy = ScaleY();
    // The model's centre projected through the scene camera.
    D3DXVECTOR3 world(0, 0, kModelZ), screen;
    D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(GetScreenWidth()), static_cast<DWORD>(GetScreenHeight()), 0, 1};
    D3DXMATRIX view(g_SceneCamera.view), identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&screen, &world, &viewport, &g_Projection, &view, &identity);
    l.modelX = static_cast<int>(screen.x);
    l.modelY = static_cast<int>(screen.y);
    l.titleLeft = static_cast<int>(40 * sx);
    l.titleTop = static_cast<int>(30 * sy);
    l.titleRight = static_cast<int>(600 * sx);
    l.titleBottom = static_cast<int>(90 * sy);
    l.panelLeft = static_cast<int>(660 * sx);
    l.panelTop = static_cast<int>(560 * sy);
    l.panelRight = static_cast<int>(1000 * sx);
    l.panelBottom = static_cast<int>(740 * sy);
    l.clearColour = kClearColour & 0xFFFFFF;
    l.panelColour = kPanelColour & 0xFFFFFF;
    return l;
}

void EngineScene::DrawBackdrop() {
    IDirect3DDevice9* device = GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColour, 1.0f, 0);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With depth writes off the buffer keeps its cleared value of 1.0, so nothing in the backdrop
    // can hide the creature drawn later.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetFVF(ScreenVertexFVF);
    QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
    device->SetStreamSource(0, quads->buffer, 0, sizeof(ScreenVertex));
    const SceneLayout l = Layout();
    // An information panel: a frame, an opaque strip and a half-transparent body.
    DrawScreenQuad(static_cast<float>(l.panelLeft) - 3, static_cast<float>(l.panelTop) - 3,
                   static_cast<float>(l.panelRight) + 3, static_cast<float>(l.panelBottom) + 3, kPanelEdgeColour, 0, 0,
                   1, 1);
    // Painted over the larger edge quad, this leaves a border 3 pixels wide at any window size.
    DrawScreenQuad(static_cast<float>(l.panelLeft), static_cast<float>(l.panelTop), static_cast<float>(l.panelRight),
                   static_cast<float>(l.panelBottom), kPanelColour, 0, 0, 1, 1);
    // Lines of a faint grid over the play plane.
    const float w = static_cast<float>(GetScreenWidth()), h = static_cast<float>(GetScreenHeight());
    // Fifteen lines each way, 64 pixels apart across and 48 down at 1024 x 768. Their alpha of
    // 0x18 is about 9 percent and relies on the blending enabled above; drawn last, they also
    // cross the panel.
    for (int i = 1; i < 16; ++i) {
        const float x = w * i / 16.0f, y = h * i / 16.0f;
        DrawScreenLine(x, 0, x, h, 0x18FFFFFF);
        DrawScreenLine(0, y, w, y, 0x18FFFFFF);
    }
}

// Runs after DrawBackdrop and relies on the alpha blending enabled there. Without a creature it
// returns at once, so no particles are drawn either.
void EngineScene::DrawModel() {
    if (!creature) return;
    IDirect3DDevice9* device = GetDevice();
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // The creature is drawn enlarged; renormalised normals keep its lighting as bright as at scale 1.
    device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, skin ? skin->texture : nullptr);
    // A slow turn with a bank into it, so that the light plays over the wings.
    const float yaw = static_cast<float>(0.35 * std::sin(time * 0.6));
    // Yaw swings about 20 degrees each way and roll about 14, both over 10.5 s. The minus sign
    // tilts against the yaw, and the 0.4 offset lets the roll run about 0.7 s ahead.
    const float roll = static_cast<float>(-0.25 * std::sin(time * 0.6 + 0.4));
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, yaw, 0.0f, roll);
    creature->RenderScaled(0.0f, 0.0f, kModelZ, &q, kModelScale);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);

    // The particles of every registered instance, with the renderer the device supports.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Depth testing stays on, so the creature can cover particles behind it, but particles write
    // no depth and so do not cut each other out.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    if (!showParticles) {
        // (nothing: a test compares the frame with and without them)
    } else if (SupportsPointSprites()) {
        ParticleSystem::Instance()->RenderPointSprites();
    } else {
        D3DXMATRIX view(g_SceneCamera.view);
        ParticleSystem::Instance()->RenderQuads(&view);
    }
    // Whatever world matrix the renderers above left behind is replaced, so that later drawing
    // does not inherit it.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
}

void EngineScene::DrawTexts() {
    if (!font || !showTexts) return;
    IDirect3DDevice9* device = GetDevice();
    // Sets its full 2D state again, because DrawModel leaves depth testing on and its own texture
    // and vertex source may still be bound.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, font->texture);
    device->SetFVF(ScreenVertexFVF);
    device->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
    const float sx = ScaleX(), sy = ScaleY();
    const SceneLayout l = Layout();
    font->PrintScaled(40 * sx, 30 * sy, "Skyvorn", 0, kTitleColour, 1.6f * sx, 1);
    font->PrintScaled(44 * sx, 92 * sy, "Engine demonstration", 0, kTextColour, sx, 1);
    char line[96];
    const float px = static_cast<float>(l.panelLeft) + 14 * sx;
    // Four lines start at 12, 46, 80 and 114 below the panel's top in design units, inside its
    // height of 180.
    float py = static_cast<float>(l.panelTop) + 12 * sy;
    font->PrintScaled(px, py, "Up - climb   Down - glide", 0, kTextColour, 0.8f * sx, 1);
    py += 34 * sy;
    font->PrintScaled(px, py, "Space - click   Escape - quit", 0, kTextColour, 0.8f * sx, 1);
    py += 34 * sy;
    std::snprintf(line, sizeof line, "Particles in use: %u", 5000 - ParticleSystem::Instance()->CountFree());
    font->PrintScaled(px, py, line, 0, kTextColour, 0.8f * sx, 1);
    py += 34 * sy;
    // Adding a half before the cut to int rounds to the nearest whole: 59.6 shows as 60.
    std::snprintf(line, sizeof line, "%d frames per second", static_cast<int>(fps + 0.5f));
    font->PrintScaled(px, py, line, 0, kTextColour, 0.8f * sx, 1);
    // Page 0 holds the HUD's digits.
    std::snprintf(line, sizeof line, "%010d", static_cast<int>(time * 1000));
    // The scene clock in milliseconds, padded with zeros to ten digits: 12.5 s shows as
    // 0000012500. It stands still while the scene is frozen.
    font->PrintScaledRightAligned(1000 * sx, 30 * sy, line, 0, kTitleColour, sx, 0);
}

// The callback comes after all three stages, so a capture made in it holds the complete frame.
bool EngineScene::Draw() {
    ++draws;
    ++fpsFrames;
    DrawBackdrop();
    DrawModel();
    DrawTexts();
    if (afterDraw) afterDraw(draws);
    return true;
}

namespace {

// StopEngineForScene does not clear this, so it still tells the last result after the engine has
// stopped.
bool g_SoundDeviceOpened = false;

// Mounts the archive kept mapped; on failure says which file was looked for and why it was refused.
bool MountArchive(const char* archivePath, std::string* error) {
    std::error_code ignored;
    // The absolute path shows which directory a relative name was looked up in; the error_code
    // overload reports failure without throwing.
    const std::string where = std::filesystem::absolute(archivePath, ignored).string();
    std::FILE* file = std::fopen(archivePath, "rb");
    if (!file) {
        *error = "Cannot open the data archive " + where + ": " + std::strerror(errno) + ".";
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    // Also catches the -1 that ftell returns on failure.
    if (size <= 0) {
        *error = "The data archive " + where + " is empty.";
        return false;
    }
    ArchiveManager* archives = ArchiveManager::Instance();
    archives->Mount(archivePath, 1);
    // Success is judged by finding the archive in the manager's list, under the path exactly as it
    // was passed in and not the absolute one.
    for (const auto& archive : archives->Archives()) {
        if (archive->path == archivePath) return true;
    }
    *error = "The data archive " + where + " (" + std::to_string(size) +
             " bytes) is not a readable archive: it is damaged or truncated. Build it again.";
    return false;
}

}  // namespace

bool StartEngineForScene(bool fullscreen, const char* title, const char* archivePath, std::string* error) {
    std::string ignored;
    // A caller that passes null gets a local string instead, so the code below can write the
    // reason without checking.
    if (!error) error = &ignored;
    LoadDefaultConfig();
    EngineConfig config;
    GetEngineConfig(&config);
    // Only this field of the default configuration changes, and it must be stored before
    // InitEngine opens the window.
    config.fullscreen = fullscreen ? 1 : 0;
    SetEngineConfig(&config);
    if (!InitEngine(title, 0)) {
        ShutdownEngine();
        *error = "The engine could not start: no display could be opened, or it offers no OpenGL 3.3.";
        return false;
    }
    g_SoundManager = new SoundManager;
    // Needs the window that InitEngine created. Failure is only remembered, not returned, so the
    // scene can run silently.
    g_SoundDeviceOpened = SUCCEEDED(g_SoundManager->Initialize(g_EngineWindow, DSSCL_PRIORITY));
    if (g_SoundDeviceOpened) g_SoundManager->SetPrimaryFormat(2, 44100, 16);
    // Mounted last, so a failure here has both the engine and the sound manager to undo.
    if (!MountArchive(archivePath, error)) {
        StopEngineForScene();
        return false;
    }
    return true;
}

// The engine shuts down while the sound manager still exists. Clearing the pointer afterwards
// keeps a later delete from freeing it twice.
void StopEngineForScene() {
    ShutdownEngine();
    delete g_SoundManager;
    g_SoundManager = nullptr;
}

bool SoundDeviceOpened() { return g_SoundDeviceOpened; }

}  // namespace enginedemo
