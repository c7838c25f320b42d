// The stage's drawing on the recording device: each list drawn in its order with its texture and
// render state bound once before it, the particles between the shots and the effects, the
// head-up display last; and the additive sprites' state that the in-game menu borrows.
#include <vector>

#include "projects/game/objects/GameObject.h"
#include "tests/unit/game/hud/HudScene.h"

namespace {

// What the device was set to when an object of a list drew.
struct ListDraw {
    std::int32_t list;
    IDirect3DBaseTexture9* texture;
    DWORD srcBlend, destBlend, zWrite, cull, lighting, specular, alphaTest;
    std::size_t drawsBefore;  // device draws recorded before it
};

DWORD State(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    GetDevice()->GetRenderState(state, &value);
    return value;
}

ListDraw DeviceNow(std::int32_t list) {
    IDirect3DBaseTexture9* texture = nullptr;
    GetDevice()->GetTexture(0, &texture);
    if (texture) texture->Release();  // only compared, not used
    return {list,
            texture,
            State(D3DRS_SRCBLEND),
            State(D3DRS_DESTBLEND),
            State(D3DRS_ZWRITEENABLE),
            State(D3DRS_CULLMODE),
            State(D3DRS_LIGHTING),
            State(D3DRS_SPECULARENABLE),
            State(D3DRS_ALPHATESTENABLE),
            D3D9GetRecording(GetDevice())->draws.size()};
}

// An object that notes the device's state when it is drawn.
class StateProbe : public GameObject {
public:
    StateProbe(std::int32_t list, std::vector<ListDraw>* log) : list(list), log(log) {}
    bool Update(double, const InputState*) override { return true; }
    bool Draw() override {
        log->push_back(DeviceNow(list));
        return true;
    }
    std::uint8_t GetGroup() override {
        return list == ObjectList::PlayerShots ? ObjectGroup::Shot : ObjectGroup::Enemy;
    }
    std::int32_t GetListIndex() override { return list; }

private:
    std::int32_t list;
    std::vector<ListDraw>* log;
};

class StageDrawTest : public hudtest::HudScene {};

TEST_P(StageDrawTest, ListsDrawInTheirOrderWithTheirTexturesAndStatesThenTheHud) {
    std::vector<ListDraw> log;
    const std::int32_t order[] = {ObjectList::PlayerSide, ObjectList::Enemies, ObjectList::PlayerShots,
                                  ObjectList::EnemyShots, ObjectList::Effects, ObjectList::Pickups};
    // Added in reverse so that the order of the log is the stage's, not the adding.
    for (std::int32_t list = ObjectList::Count - 1; list >= 0; --list) stage->AddObject(new StateProbe(list, &log));
    ASSERT_NE(stage->playerTexture, nullptr);
    ASSERT_NE(stage->enemiesTexture, nullptr);
    ASSERT_NE(stage->shotsTexture, nullptr);
    ASSERT_NE(stage->shockTexture, nullptr);
    // A state a former frame may have left: the lists set what they need themselves.
    GetDevice()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    D3D9ClearRecording(GetDevice());
    EXPECT_TRUE(stage->Draw());

    // The scenery list is the background's to draw, not the stage's.
    ASSERT_EQ(log.size(), 6u);
    for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].list, order[i]) << i;
    const DWORD srcAlpha = D3DBLEND_SRCALPHA, invSrcAlpha = D3DBLEND_INVSRCALPHA, one = D3DBLEND_ONE;
    const ListDraw& side = log[0];
    EXPECT_EQ(side.texture, stage->playerTexture->texture);
    EXPECT_EQ(side.srcBlend, srcAlpha);
    EXPECT_EQ(side.destBlend, invSrcAlpha);
    EXPECT_EQ(side.zWrite, static_cast<DWORD>(TRUE));
    EXPECT_EQ(side.specular, static_cast<DWORD>(TRUE));
    EXPECT_EQ(log[1].texture, stage->enemiesTexture->texture);
    EXPECT_EQ(log[1].zWrite, static_cast<DWORD>(TRUE));
    for (const ListDraw& shots : {log[2], log[3]}) {
        SCOPED_TRACE(shots.list);
        EXPECT_EQ(shots.texture, stage->shotsTexture->texture);
        EXPECT_EQ(shots.srcBlend, one);
        EXPECT_EQ(shots.destBlend, one);
        EXPECT_EQ(shots.zWrite, static_cast<DWORD>(FALSE));
        EXPECT_EQ(shots.lighting, static_cast<DWORD>(FALSE));
        EXPECT_EQ(shots.specular, static_cast<DWORD>(FALSE));
        EXPECT_EQ(shots.alphaTest, static_cast<DWORD>(FALSE));
    }
    const ListDraw& effects = log[4];
    EXPECT_EQ(effects.texture, stage->shockTexture->texture);
    EXPECT_EQ(effects.srcBlend, srcAlpha);
    EXPECT_EQ(effects.destBlend, one);
    EXPECT_EQ(effects.zWrite, static_cast<DWORD>(FALSE));
    EXPECT_EQ(effects.cull, static_cast<DWORD>(D3DCULL_NONE));
    const ListDraw& pickups = log[5];
    EXPECT_EQ(pickups.texture, Gui());
    EXPECT_EQ(pickups.srcBlend, one);
    EXPECT_EQ(pickups.destBlend, one);

    // The HUD comes after every list: the first screen draw is the cursor, after the pickups.
    const auto& draws = D3D9GetRecording(GetDevice())->draws;
    std::size_t firstScreen = draws.size();
    for (std::size_t i = 0; i < draws.size(); ++i) {
        if (draws[i].fvf == ScreenVertexFVF) {
            firstScreen = i;
            break;
        }
    }
    ASSERT_LT(firstScreen, draws.size());
    EXPECT_GE(firstScreen, pickups.drawsBefore);
    EXPECT_EQ(Read(draws[firstScreen]).u0, 0.00390625f);
    // Culling is counter-clockwise again once the HUD's bars are drawn.
    EXPECT_EQ(State(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
}

TEST_P(StageDrawTest, AdditiveSpritesBindTheFlashTextureOverTheScreen) {
    GetDevice()->SetTexture(0, Gui());
    GetDevice()->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    stage->BeginAdditiveSprites();
    const ListDraw now = DeviceNow(ObjectList::Effects);
    EXPECT_EQ(now.texture, stage->shockTexture->texture);
    EXPECT_EQ(now.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(now.destBlend, static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(now.zWrite, static_cast<DWORD>(FALSE));
    EXPECT_EQ(now.cull, static_cast<DWORD>(D3DCULL_NONE));
}

INSTANTIATE_TEST_SUITE_P(Screen, StageDrawTest, ::testing::Values(hudtest::ScreenSize{1024, 768}));

}  // namespace
