// The background tests' scene: a headless 1024 x 768 window with a recording device that keeps the
// vertices of every draw, seeded random tables, a stage, and an archive holding the skies' textures
// (small pictures; which of them, the test chooses) and small stand-ins for the meteor and the swamp's
// boss effect model. The recorded screen quads are read back with their texture, colour, corners and
// the states they were drawn with; a probe in the Scenery list notes the device as the list draws it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/archive/ArchiveManager.h"
#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "platform/crt/CRand.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/imagefile/ImageFile.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/stage/Stage.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/game/support/RecordedScene.h"
#include "tests/unit/model/AvrWriter.h"

namespace backgroundtest {

constexpr int ScreenWidth = 1024, ScreenHeight = 768;

inline const std::vector<std::string>& NebulaTextures() {
    static const std::vector<std::string> names = {"static_stars.jpg", "clouds1.png", "planet.png", "meteo.jpg"};
    return names;
}

// Every sky texture of the four stages.
inline const std::vector<std::string>& AllSkyTextures() {
    static const std::vector<std::string> names = {"static_stars.jpg", "clouds1.png",       "planet.png", "meteo.jpg",
                                                   "swamp_1.png",      "dynamic_stars.jpg", "back4.jpg"};
    return names;
}

inline const std::vector<std::string>& AllSkyModels() {
    static const std::vector<std::string> names = {"meteo_1.avr2", "lev2_para.avr2"};
    return names;
}

// A screen quad as the device recorded it.
struct ScreenQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // top-left and bottom-right corners
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // their texture coordinates
    std::uint32_t colour = 0;
    IDirect3DBaseTexture9* texture = nullptr;
    DWORD zEnable = 0, alphaBlend = 0, alphaTest = 0, srcBlend = 0, destBlend = 0, lighting = 0;
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT stride = 0;
};

inline archive_fixtures::Bytes PngBytes() {
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    return imagefile::EncodePng(4, 4, rgba, true);
}

// A one-triangle model with "IDLE", standing in for the meteor and the boss effect.
inline archive_fixtures::Bytes SampleModelBytes() {
    AvrWriter w;
    w.File(MakeSampleModel(3, 2, 1, false), {"rock"});
    return w.bytes;
}

// Notes the device's state when the Scenery list draws it.
class SceneryProbe : public GameObject {
public:
    struct Seen {
        IDirect3DBaseTexture9* texture;
        DWORD zEnable, alphaBlend, alphaTest, lighting;
        std::size_t drawsBefore, clearsBefore;
    };
    explicit SceneryProbe(std::vector<Seen>* log) : log(log) {}
    bool Update(double, const InputState*) override { return true; }
    bool Draw() override {
        IDirect3DBaseTexture9* texture = nullptr;
        GetDevice()->GetTexture(0, &texture);
        if (texture) texture->Release();  // only compared
        auto state = [](D3DRENDERSTATETYPE s) {
            DWORD v = 0;
            GetDevice()->GetRenderState(s, &v);
            return v;
        };
        const D3D9Recording* recording = D3D9GetRecording(GetDevice());
        log->push_back({texture, state(D3DRS_ZENABLE), state(D3DRS_ALPHABLENDENABLE), state(D3DRS_ALPHATESTENABLE),
                        state(D3DRS_LIGHTING), recording->draws.size(), recording->clears.size()});
        return true;
    }
    std::uint8_t GetGroup() override { return ObjectGroup::Enemy; }
    std::int32_t GetListIndex() override { return ObjectList::Scenery; }

private:
    std::vector<Seen>* log;
};

// A tinted sky's quad colours by its boss effect and the seconds since the effect switched.
struct TintCase {
    bool on;
    float b;
    std::vector<std::uint32_t> colours;
};

inline void ExpectFullScreen(const ScreenQuad& q) {
    EXPECT_FLOAT_EQ(q.x0, -1.0f);
    EXPECT_FLOAT_EQ(q.y0, -1.0f);
    EXPECT_FLOAT_EQ(q.x1, static_cast<float>(ScreenWidth));
    EXPECT_FLOAT_EQ(q.y1, static_cast<float>(ScreenHeight));
}

inline void ExpectUv(const ScreenQuad& q, float u0, float v0, float u1, float v1) {
    EXPECT_NEAR(q.u0, u0, 1e-5f);
    EXPECT_NEAR(q.v0, v0, 1e-5f);
    EXPECT_NEAR(q.u1, u1, 1e-5f);
    EXPECT_NEAR(q.v1, v1, 1e-5f);
}

class BackgroundScene : public ::testing::Test {
protected:
    // Opens the scene with the named textures and models in the archive (all by default).
    void Open(const std::vector<std::string>& textures, const std::vector<std::string>& models) {
        D3D9DefaultTestConfig(&config);
        config.recordVertexData = true;
        ASSERT_NO_FATAL_FAILURE(
            gametest::OpenRecordedDevice(config, "background test", ScreenWidth, ScreenHeight, &window));
        QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
        if (!quads->buffer) quads->OnDeviceReset();
        ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
        FillRandomTables(1234);
        crt::srand(1);
        ArchiveManager::DestroyInstance();
        archive_fixtures::ZipBuilder zip;
        for (const std::string& name : textures) zip.Add(name, PngBytes(), 0);
        for (const std::string& name : models) zip.Add(name, SampleModelBytes(), 0);
        ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", zip.Build()), 1);
        stage = std::make_unique<Stage>(0, 0);
        opened = true;
    }
    void SetUp() override { Open(AllSkyTextures(), AllSkyModels()); }

    void TearDown() override {
        if (!opened) return;
        stage.reset();
        gametest::CloseRecordedScene(window, "background test");
    }

    // Closes the scene of SetUp and opens one with only these textures and models.
    void Reopen(const std::vector<std::string>& textures, const std::vector<std::string>& models = AllSkyModels()) {
        TearDown();
        opened = false;
        Open(textures, models);
    }

    int SceneryCount() {
        int count = 0;
        for (GameObject* o = stage->lists[ObjectList::Scenery]; o; o = o->next) ++count;
        return count;
    }
    static IDirect3DBaseTexture9* Texture(const TextureResource* resource) {
        return resource ? resource->texture : nullptr;
    }

    // The screen quads one draw of `sky` makes.
    std::vector<ScreenQuad> DrawSky(StageBackground& sky) {
        ClearRecording();
        EXPECT_TRUE(sky.Draw());
        return ScreenQuads();
    }
    // The colours of the quads `sky` draws, in their order, with its boss effect `on` and `b`
    // seconds since the effect switched.
    void ExpectTints(TintedBackground& sky, const std::vector<TintCase>& cases) {
        for (const TintCase& c : cases) {
            SCOPED_TRACE(testing::Message() << (c.on ? "on" : "off") << " b = " << c.b);
            sky.bossEffectOn = c.on ? 1 : 0;
            sky.blendTime = c.b;
            const std::vector<ScreenQuad> quads = DrawSky(sky);
            ASSERT_EQ(quads.size(), c.colours.size());
            for (std::size_t i = 0; i < quads.size(); ++i) EXPECT_EQ(quads[i].colour, c.colours[i]) << "quad " << i;
        }
    }

    const D3D9Recording& Recording() { return *D3D9GetRecording(GetDevice()); }
    void ClearRecording() { D3D9ClearRecording(GetDevice()); }
    static DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        GetDevice()->GetRenderState(state, &value);
        return value;
    }

    // The screen quads among the recorded draws, in their order.
    std::vector<ScreenQuad> ScreenQuads() {
        std::vector<ScreenQuad> out;
        for (const D3D9RecordedDraw& d : Recording().draws) {
            if (d.fvf != ScreenVertexFVF || d.primitiveType != D3DPT_TRIANGLESTRIP) continue;
            std::vector<ScreenVertex> v(d.vertexData.size() / sizeof(ScreenVertex));
            if (v.size() < 4) continue;
            std::memcpy(v.data(), d.vertexData.data(), v.size() * sizeof(ScreenVertex));
            ScreenQuad q;
            // Strip order: top-left, top-right, bottom-left, bottom-right.
            q.x0 = v[0].x, q.y0 = v[0].y, q.u0 = v[0].u, q.v0 = v[0].v;
            q.x1 = v[3].x, q.y1 = v[3].y, q.u1 = v[3].u, q.v1 = v[3].v;
            q.colour = v[0].colour;
            q.texture = d.textures[0];
            q.zEnable = d.renderStates[D3DRS_ZENABLE];
            q.alphaBlend = d.renderStates[D3DRS_ALPHABLENDENABLE];
            q.alphaTest = d.renderStates[D3DRS_ALPHATESTENABLE];
            q.srcBlend = d.renderStates[D3DRS_SRCBLEND];
            q.destBlend = d.renderStates[D3DRS_DESTBLEND];
            q.lighting = d.renderStates[D3DRS_LIGHTING];
            q.stream = d.streams[0].buffer;
            q.stride = d.streams[0].stride;
            out.push_back(q);
        }
        return out;
    }

    D3D9TestConfig config;
    HWND window = nullptr;
    archive_fixtures::ScratchFolder scratch;
    std::unique_ptr<Stage> stage;
    bool opened = false;
};

}  // namespace backgroundtest
