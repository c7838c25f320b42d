// Shared pieces of the font tests: a recording device behind a headless window, a builder of
// ".gly" bytes, and the vertices of recorded glyph draws.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"

namespace fonttest {

// One page of a ".gly" file under construction.
struct PageSpec {
    std::string face = "Test Face";
    float missingAdvance = 5.0f;
    std::uint16_t lineHeight = 20;
    std::uint16_t averageWidth = 10;
    std::uint16_t maximumWidth = 12;
    std::map<int, FontGlyph> glyphs;
};

inline FontGlyph Glyph(int a, int b, int c, int top, int bottom, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
                       float v1 = 1.0f) {
    FontGlyph g{};
    g.preAdvance = static_cast<std::int8_t>(a);
    g.width = static_cast<std::int8_t>(b);
    g.postAdvance = static_cast<std::int8_t>(c);
    g.top = static_cast<std::int8_t>(top);
    g.bottom = static_cast<std::int8_t>(bottom);
    g.uLeft = u0;
    g.vTop = v0;
    g.uRight = u1;
    g.vBottom = v1;
    return g;
}

template <class T>
void Put(std::vector<std::uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

// The bytes of a ".gly" file; texel k of the block is the u16 value k * 7 + 1 unless given.
inline std::vector<std::uint8_t> GlyBytes(const std::vector<PageSpec>& pages, std::int32_t w, std::int32_t h,
                                          const std::vector<std::uint16_t>* texels = nullptr) {
    std::vector<std::uint8_t> out;
    Put(out, static_cast<std::uint8_t>(pages.size()));
    Put(out, w);
    Put(out, h);
    for (const PageSpec& p : pages) {
        char face[32] = {};
        std::strncpy(face, p.face.c_str(), 31);
        out.insert(out.end(), face, face + 32);
        Put(out, p.missingAdvance);
        Put(out, p.lineHeight);
        Put(out, p.averageWidth);
        Put(out, p.maximumWidth);
        for (int c = 0; c < 256; ++c) {
            auto it = p.glyphs.find(c);
            Put(out, static_cast<std::uint8_t>(it != p.glyphs.end() ? 1 : 0));
            if (it != p.glyphs.end()) Put(out, it->second);
        }
    }
    for (std::int32_t k = 0; k < w * h; ++k) {
        Put(out, texels ? (*texels)[k] : static_cast<std::uint16_t>(k * 7 + 1));
    }
    return out;
}

// A headless window and a recording device that keeps the vertices of every draw.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32UseHeadlessWindows(true);
        D3D9DefaultTestConfig(&config);
        config.recordVertexData = true;
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "font test";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "font test", "font test", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        D3D9UseRecordingBackend(&config);
        ASSERT_TRUE(CreateDirect3D());
        ASSERT_TRUE(CreateRenderDevice(window, 0, 0, 1024, 768, 0, 24, 2));
        device = GetDevice();
        ASSERT_NE(device, nullptr);
        // The shared quad buffer outlives the devices of earlier tests: give it this one's buffer.
        QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
        if (!quads->buffer) quads->OnDeviceReset();
        ASSERT_NE(quads->buffer, nullptr);
        device->BeginScene();
    }

    void TearDown() override {
        device->EndScene();
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        DestroyWindow(window);
        UnregisterClassA("font test", nullptr);
    }

    // What a caller of the prints binds first.
    void BindQuads(BitmapFont& font) {
        device->SetFVF(ScreenVertexFVF);
        device->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
        device->SetTexture(0, font.texture);
        D3D9ClearRecording(device);
    }

    const D3D9Recording& Recording() { return *D3D9GetRecording(device); }

    // The vertices of recorded draw i.
    std::vector<ScreenVertex> Vertices(std::size_t i) {
        const D3D9RecordedDraw& d = Recording().draws.at(i);
        std::vector<ScreenVertex> v(d.vertexData.size() / sizeof(ScreenVertex));
        if (!v.empty()) std::memcpy(v.data(), d.vertexData.data(), v.size() * sizeof(ScreenVertex));
        return v;
    }

    // Left edges (x of the first vertex) of each glyph quad of draw i.
    std::vector<float> QuadLefts(std::size_t i) {
        std::vector<float> lefts;
        const auto v = Vertices(i);
        for (std::size_t k = 0; k + 5 < v.size(); k += 6) lefts.push_back(v[k].x);
        return lefts;
    }

    D3D9TestConfig config;
    HWND window = nullptr;
    IDirect3DDevice9* device = nullptr;
};

}  // namespace fonttest
