/*
 * Renders models, particles and text through the stage's view, reads the frames back as
 * screenshots, measures what was drawn and lays the results out in a labelled PNG sheet. A frame
 * runs from Begin through the draw calls to either Capture, which reads it back, or End, which
 * drops it. Camera and projection live at file scope and are handed to Begin's setup, so
 * projecting points makes sense only after a Begin and follows the latest view. Labels are frames
 * of their own, so a model's frame has to be captured before its label is rendered. SheetImage
 * then works purely on the captured pixels.
 */
#include "tests/integration/modelsheet/ModelSheet.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Camera.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "engine/font/FontCache.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "platform/imagefile/ImageFile.h"
#include "tests/support/art/StageView.h"

namespace modelsheet {
namespace {

Camera g_Camera;
D3DXMATRIX g_Projection;

constexpr std::uint32_t kLabelGround = 0x181C28;
constexpr std::uint32_t kSheetGround = 0x2A2E38;

// Positions off the frame read as background, so a cell that hangs over the frame's edge is filled
// out with kSpace.
std::uint32_t Pixel(const Screenshot& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return kSpace;
    return s.Rgb(x, y);
}

}  // namespace

DrawnPixels FindDrawn(const Screenshot& frame, const Box& expected) {
    DrawnPixels d;
    // Starts inside out, so the first drawn pixel sets all four edges. The right and bottom edges
    // are exclusive: a single pixel at (5, 7) gives {5, 7, 6, 8}.
    d.box = {frame.width, frame.height, 0, 0};
    long long bright = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t rgb = frame.Rgb(x, y);
            // The match is exact, so a pixel drawn in precisely the background colour counts as
            // undrawn.
            if (rgb == kSpace) continue;
            ++d.count;
            // A pixel's brightness is its strongest channel, so pure red at 255 weighs as much as
            // white.
            bright += std::max({rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF});
            if (!expected.Holds(static_cast<float>(x), static_cast<float>(y))) ++d.outside;
            d.box = {std::min(d.box.x0, x), std::min(d.box.y0, y), std::max(d.box.x1, x + 1),
                     std::max(d.box.y1, y + 1)};
        }
    // With nothing drawn the box would still be inside out, and the average would divide by zero.
    if (d.count == 0) d.box = {};
    d.brightness = d.count ? static_cast<int>(bright / d.count) : 0;
    return d;
}

SheetRenderer::SheetRenderer() { font = FontCache::Acquire("vorna.gly"); }

SheetRenderer::~SheetRenderer() {
    if (font) FontCache::Release(font);
}

// The stage's camera, projection (aspect 1, so everything looks a third wider on a 4:3 screen), light
// and material; from the side the camera looks along -X from the same distance.
void SheetRenderer::Begin(View view) {
    current = view;
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    // Each up vector is perpendicular to its line of sight: looking down Y, the screen's up has to
    // be Z.
    const D3DVECTOR topEye{0, 1000, 0}, sideEye{1000, 0, 0};
    const D3DVECTOR topUp{0, 0, 1}, sideUp{0, 1, 0};
    const bool top = view == View::Top;
    // The background is the same kSpace that FindDrawn takes for undrawn.
    stageview::Begin(device, g_Camera, g_Projection, top ? topEye : sideEye, top ? topUp : sideUp, 0xFF000000 | kSpace);
}

// As the stage draws its model lists: alpha blending, depth writes, lighting with specular.
void SheetRenderer::DrawModel(ModelInstance* instance, TextureResource* texture, float scale) {
    IDirect3DDevice9* device = GetDevice();
    stageview::SetModelStates(device);
    device->SetTexture(0, texture ? texture->texture : nullptr);
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, 0, 0, 0);
    instance->RenderScaled(0, 0, 0, &q, scale);
}

// Comes after the models, whose depth is then already in the buffer. The render states changed
// here are not restored.
void SheetRenderer::DrawParticles() {
    IDirect3DDevice9* device = GetDevice();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // A world matrix left over from an earlier draw would move the particles, so it is reset.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    D3DXMATRIX view(g_Camera.view);
    if (SupportsPointSprites())
        ParticleSystem::Instance()->RenderPointSprites();
    else
        ParticleSystem::Instance()->RenderQuads(&view);
}

// Takes screen pixels, not world units, and does nothing when the font could not be acquired.
// Depth testing goes off so that the text lies over whatever is already drawn, and it stays off
// afterwards.
void SheetRenderer::Print(float x, float y, const std::string& text, std::uint32_t colour, float size) {
    if (!font) return;
    IDirect3DDevice9* device = GetDevice();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, font->texture);
    device->SetFVF(ScreenVertexFVF);
    device->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
    font->PrintScaled(x, y, text.c_str(), 0, colour, size, 1);
}

// The scene is closed before the read back, so neither End nor another draw call may follow for
// this frame.
bool SheetRenderer::Capture(Screenshot* out) {
    GetDevice()->EndScene();
    return enginedemo::CaptureBackBuffer(out);
}

void SheetRenderer::End() { GetDevice()->EndScene(); }

void SheetRenderer::Project(float x, float y, float z, float* sx, float* sy) const {
    D3DXVECTOR3 world(x, y, z), screen;
    D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(GetScreenWidth()), static_cast<DWORD>(GetScreenHeight()), 0, 1};
    D3DXMATRIX view(g_Camera.view), identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&screen, &world, &viewport, &g_Projection, &view, &identity);
    *sx = screen.x;
    *sy = screen.y;
}

// The three low bits of the corner number pick hi or lo for x, y and z: corner 5 (binary 101) is
// hi x, lo y, hi z. All eight are projected because under perspective any of them may be the
// outermost.
Box SheetRenderer::ProjectBox(const float lo[3], const float hi[3]) const {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        float sx, sy;
        Project(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2], &sx, &sy);
        x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
    }
    // Rounded outwards with one more pixel at the right and bottom: 10.2 to 20.4 becomes 10 to 22.
    return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)) + 1,
            static_cast<int>(std::ceil(y1)) + 1};
}

bool SheetRenderer::RenderLabel(const std::string& text, std::uint32_t colour, Screenshot* out) {
    IDirect3DDevice9* device = GetDevice();
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | kLabelGround, 1.0f, 0);
    // Printed in the top left corner, because PlaceLabel copies from there.
    Print(4, 1, text, colour, 0.5f);
    return Capture(out);
}

void DrawDot(Screenshot* frame, float x, float y, int radius, std::uint32_t rgb) {
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -radius - 1; dy <= radius + 1; ++dy)
        for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
            // With radius 2, offset (2, 0) has d2 = 4 and takes the colour, (2, 1) has 5 and falls
            // in the rim, which ends at 9.
            const int px = cx + dx, py = cy + dy, d2 = dx * dx + dy * dy;
            if (px < 0 || py < 0 || px >= frame->width || py >= frame->height) continue;
            if (d2 > (radius + 1) * (radius + 1)) continue;
            const std::uint32_t c = d2 > radius * radius ? 0x000000 : rgb;  // a black rim keeps it readable
            std::uint8_t* p = &frame->rgba[(static_cast<std::size_t>(py) * frame->width + px) * 4];
            p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
        }
}

void DrawLine(Screenshot* frame, float x0, float y0, float x1, float y1, std::uint32_t rgb) {
    // One step more than the longer side, so samples lie less than a pixel apart and leave no
    // gaps; it also keeps the divisor above zero when both ends coincide.
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int px = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
        const int py = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
        if (px < 0 || py < 0 || px >= frame->width || py >= frame->height) continue;
        std::uint8_t* p = &frame->rgba[(static_cast<std::size_t>(py) * frame->width + px) * 4];
        p[0] = static_cast<std::uint8_t>(rgb >> 16), p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb);
    }
}

std::uint32_t OrderColour(int index, int count) {
    // Hue from 0 (red) to 0.8 (violet) along the order.
    const float h = count > 1 ? 0.8f * static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
    // Hue to RGB at full saturation and value, the offsets 5, 3 and 1 giving red, green and blue.
    // The first index has h = 0 and yields 0xFF0000; the last has h = 0.8, so red gets k = 3.8 and
    // 204, green 0 and blue 255. A count of one stays red.
    auto channel = [h](float offset) {
        const float k = std::fmod(offset + h * 6.0f, 6.0f);
        const float v = 1.0f - std::max(0.0f, std::min({k, 4.0f - k, 1.0f}));
        return static_cast<std::uint32_t>(std::lround(255 * v));
    };
    return channel(5) << 16 | channel(3) << 8 | channel(1);
}

// The buffer's size is computed from width and height, so both must be declared before rgba in the
// class.
SheetImage::SheetImage(int rows)
    : width(kColumns * (kCell + kGap) + kGap),
      height(rows * (kLabel + kCell + kGap) + kGap),
      rgba(static_cast<std::size_t>(width) * height * 4) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) Put(x, y, kSheetGround);
}

// Callers keep x and y inside the sheet, so rows and columns must be within those it was built
// for.
void SheetImage::Put(int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = static_cast<std::uint8_t>(rgb >> 16), p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb), p[3] = 255;
}

void SheetImage::PlaceLabel(int row, int column, const Screenshot& label) {
    const int left = kGap + column * (kCell + kGap), top = kGap + row * (kLabel + kCell + kGap);
    for (int y = 0; y < kLabel; ++y)
        for (int x = 0; x < kCell; ++x) Put(left + x, top + y, Pixel(label, x, y));
}

// Each cell pixel averages the k x k frame pixels it covers (k = 1 at play size).
void SheetImage::Place(int row, int column, const Screenshot& frame, const Box& around, const Screenshot& label) {
    PlaceLabel(row, column, label);
    const int left = kGap + column * (kCell + kGap), top = kGap + row * (kLabel + kCell + kGap) + kLabel;
    // The frame square shown has a 12% margin but is never smaller than a cell, so small models
    // keep their play size and large ones shrink. A box two cells wide gives a step of 2.24 and k
    // = 3.
    const int side = std::max(kCell, static_cast<int>(std::ceil(std::max(around.Width(), around.Height()) * 1.12f)));
    const float step = static_cast<float>(side) / kCell;
    // Centres the square on the box; it may start at negative coordinates, which Pixel accepts.
    const float x0 = (around.x0 + around.x1) * 0.5f - side * 0.5f, y0 = (around.y0 + around.y1) * 0.5f - side * 0.5f;
    // Rounded up so that no frame pixel is skipped; with a fractional step neighbouring cell
    // pixels share some samples.
    const int k = static_cast<int>(std::ceil(step));
    for (int v = 0; v < kCell; ++v)
        for (int u = 0; u < kCell; ++u) {
            unsigned r = 0, g = 0, b = 0;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    const std::uint32_t c =
                        Pixel(frame, static_cast<int>(x0 + u * step) + i, static_cast<int>(y0 + v * step) + j);
                    r += c >> 16, g += (c >> 8) & 0xFF, b += c & 0xFF;
                }
            const unsigned n = static_cast<unsigned>(k * k);
            Put(left + u, top + v, (r / n) << 16 | (g / n) << 8 | b / n);
        }
}

// A path that cannot be opened leaves the stream failed, which is reported as false, as is an
// empty encoding.
bool SheetImage::Save(const std::string& path) const {
    const auto png = imagefile::EncodePng(width, height, rgba, false);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return !png.empty() && static_cast<bool>(file);
}

}  // namespace modelsheet
