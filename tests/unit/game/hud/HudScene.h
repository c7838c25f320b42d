// The HUD tests' scene: a headless window and a recording device of a chosen size, an archive
// with the HUD atlas, the caption strip and a font whose glyphs name their character by their
// texture coordinate, and a stage with a real player. The recorded screen draws are read back
// as quads, lines and texts.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "projects/game/player/Player.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/visuals/ScorePopup.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/font/FontTestSupport.h"
#include "tests/unit/game/support/RecordedScene.h"

namespace hudtest {

constexpr float GlyphWidth = 10.0f;

// A screen quad (4-vertex strip), line or text as the device recorded it.
struct ScreenDraw {
    enum Kind { Quad, Line, Text, Other } kind = Other;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds of the vertices
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // bounds of the texture coordinates
    std::uint32_t colour = 0;              // of the first vertex
    std::string text;                      // the characters of a text
    IDirect3DBaseTexture9* texture = nullptr;
    DWORD srcBlend = 0, destBlend = 0, cull = 0;
};

// The ".gly" glyph of character c carries u = c / 256 on its left edge; every glyph is 10 wide.
inline float GlyphU(int c) { return static_cast<float>(c) / 256.0f; }

inline std::vector<std::uint8_t> FontBytes() {
    // Page 0 takes the upper half of the texture in v, page 1 the lower half.
    fonttest::PageSpec pages[2];
    for (int p = 0; p < 2; ++p) {
        for (int c = 32; c < 127; ++c) {
            pages[p].glyphs[c] = fonttest::Glyph(0, static_cast<int>(GlyphWidth), 0, 0, 20, GlyphU(c), 0.5f * p,
                                                 GlyphU(c) + 0.5f / 256.0f, 0.5f * p + 0.5f);
        }
    }
    return fonttest::GlyBytes({pages[0], pages[1]}, 4, 4);
}

inline archive_fixtures::Bytes PngBytes() {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    return imagefile::EncodePng(4, 4, rgba, true);
}

struct ScreenSize {
    int width, height;
};

class HudScene : public ::testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override {
        D3D9DefaultTestConfig(&config);
        config.recordVertexData = true;
        const ScreenSize size = GetParam();
        ASSERT_NO_FATAL_FAILURE(gametest::OpenRecordedDevice(config, "hud test", size.width, size.height, &window));
        ASSERT_EQ(GetScreenWidth(), size.width);
        ASSERT_EQ(GetScreenHeight(), size.height);
        QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
        if (!quads->buffer) quads->OnDeviceReset();
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
        sx = static_cast<float>(size.width) / 1280.0f;
        sy = static_cast<float>(size.height) / 1024.0f;
        ArchiveManager::DestroyInstance();
        archive_fixtures::ZipBuilder zip;
        zip.Add("gui.png", PngBytes(), 0);
        zip.Add("napisy.png", PngBytes(), 0);
        // The textures of the lists (stage index 1 draws its enemies with "enemies_2.png"); the
        // loader goes by the bytes, not the name.
        for (const char* name : {"vorna_tex.jpg", "enemies_2.png", "shots.jpg", "shock.jpg"}) {
            zip.Add(name, PngBytes(), 0);
        }
        const std::vector<std::uint8_t> font = FontBytes();
        zip.Add("vorna.gly", archive_fixtures::Bytes(font.begin(), font.end()), 0);
        ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1);
        g_CurrentBoss = nullptr;
        profile.score = 12345;
        profile.rockets = 5;
        profile.lives = 3;
        profile.healthRegen = 4;
        profile.energyRegen = 7;
        stage = std::make_unique<Stage>(1, 2, &profile);
        pilot = dynamic_cast<Player*>(stage->player);
        ASSERT_NE(pilot, nullptr);
        ASSERT_NE(stage->guiTexture, nullptr);
        ASSERT_NE(stage->captionTexture, nullptr);
        ASSERT_NE(stage->font, nullptr);
        // Steady values: no power-up running, the Play state.
        for (float& t : pilot->powerUpTimers) t = -1.0f;
        stage->state = StageState::Play;
        stage->stateTime = 10.0f;
    }

    void TearDown() override {
        g_CurrentBoss = nullptr;
        stage.reset();
        ClearScorePopups();
        gametest::CloseRecordedScene(window, "hud test");
    }

    // Draws the HUD and reads back its screen draws.
    std::vector<ScreenDraw> DrawHud() {
        D3D9ClearRecording(GetDevice());
        stage->DrawHud();
        std::vector<ScreenDraw> out;
        for (const D3D9RecordedDraw& d : D3D9GetRecording(GetDevice())->draws) out.push_back(Read(d));
        return out;
    }

    static ScreenDraw Read(const D3D9RecordedDraw& d) {
        ScreenDraw s;
        std::vector<ScreenVertex> v(d.vertexData.size() / sizeof(ScreenVertex));
        if (!v.empty()) std::memcpy(v.data(), d.vertexData.data(), v.size() * sizeof(ScreenVertex));
        s.texture = d.textures[0];
        s.srcBlend = d.renderStates[D3DRS_SRCBLEND];
        s.destBlend = d.renderStates[D3DRS_DESTBLEND];
        s.cull = d.renderStates[D3DRS_CULLMODE];
        if (d.fvf != ScreenVertexFVF || v.empty()) return s;
        s.colour = v[0].colour;
        s.x0 = s.x1 = v[0].x;
        s.y0 = s.y1 = v[0].y;
        s.u0 = s.u1 = v[0].u;
        s.v0 = s.v1 = v[0].v;
        for (const ScreenVertex& p : v) {
            s.x0 = std::min(s.x0, p.x), s.x1 = std::max(s.x1, p.x);
            s.y0 = std::min(s.y0, p.y), s.y1 = std::max(s.y1, p.y);
            s.u0 = std::min(s.u0, p.u), s.u1 = std::max(s.u1, p.u);
            s.v0 = std::min(s.v0, p.v), s.v1 = std::max(s.v1, p.v);
        }
        if (d.primitiveType == D3DPT_TRIANGLESTRIP && v.size() == 4) {
            s.kind = ScreenDraw::Quad;
        } else if (d.primitiveType == D3DPT_LINELIST && v.size() == 2) {
            s.kind = ScreenDraw::Line;
        } else if (d.primitiveType == D3DPT_TRIANGLELIST && v.size() % 6 == 0) {
            s.kind = ScreenDraw::Text;
            for (std::size_t k = 0; k < v.size(); k += 6) {
                float u = v[k].u;
                for (std::size_t j = k; j < k + 6; ++j) u = std::min(u, v[j].u);
                s.text.push_back(static_cast<char>(std::lround(u * 256.0f)));
            }
        }
        return s;
    }

    static std::vector<ScreenDraw> OfKind(const std::vector<ScreenDraw>& draws, ScreenDraw::Kind kind) {
        std::vector<ScreenDraw> out;
        for (const ScreenDraw& d : draws) {
            if (d.kind == kind) out.push_back(d);
        }
        return out;
    }

    // The quads of the atlas cell with these texture coordinates' left, top and right.
    static std::vector<ScreenDraw> QuadsAt(const std::vector<ScreenDraw>& draws, float u0, float v0, float u1) {
        std::vector<ScreenDraw> out;
        for (const ScreenDraw& d : draws) {
            if (d.kind == ScreenDraw::Quad && std::fabs(d.u0 - u0) < 1e-4f && std::fabs(d.v0 - v0) < 1e-4f &&
                std::fabs(d.u1 - u1) < 1e-4f) {
                out.push_back(d);
            }
        }
        return out;
    }

    static const ScreenDraw* FindText(const std::vector<ScreenDraw>& draws, const std::string& text) {
        for (const ScreenDraw& d : draws) {
            if (d.kind == ScreenDraw::Text && d.text == text) return &d;
        }
        return nullptr;
    }

    IDirect3DBaseTexture9* Gui() { return stage->guiTexture->texture; }
    IDirect3DBaseTexture9* Captions() { return stage->captionTexture->texture; }
    IDirect3DBaseTexture9* FontTexture() { return stage->font->texture; }

    D3D9TestConfig config;
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
    ProfileRecord profile;
    std::unique_ptr<Stage> stage;
    Player* pilot = nullptr;  // owned by the stage
    float sx = 1.0f, sy = 1.0f;
};

}  // namespace hudtest
