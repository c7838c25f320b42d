// The stage's life on the recording device: what construction takes from the caches and sets on
// the device, that teardown gives every resource back, and a frame of play and its drawing.
#include <cmath>

#include "engine/core/TextureResource.h"
#include "engine/sound/SoundEffectResource.h"
#include "projects/game/player/Player.h"
#include "projects/game/player/ProfileRecord.h"
#include "tests/unit/game/stage/StageScene.h"

namespace stagetest {
namespace {

using StageLifeTest = StageScene;

// Entries of the mounted archive that still hold a cached resource or a reference.
std::vector<std::string> HeldEntries() {
    std::vector<std::string> held;
    for (const auto& archive : ArchiveManager::Instance()->Archives()) {
        for (const ArchiveEntry& entry : archive->entries) {
            // Either sign is enough, so a leaked reference shows up even when the resource is
            // gone, and so does a resource whose count has fallen to zero.
            if (entry.resource || entry.refCount > 0) held.push_back(entry.name);
        }
    }
    return held;
}

TEST_F(StageLifeTest, ConstructionTakesItsResourcesAndTeardownGivesThemAllBack) {
    // The fixture's stage has to go first. Otherwise its resources would be mixed with those of
    // the stage built below, and the held entries would prove nothing.
    stage.reset();
    EXPECT_EQ(g_Stage, nullptr);
    EXPECT_EQ(HeldEntries(), std::vector<std::string>{}) << "the fixture's stage left nothing held";

    // The count and the fader mode are set to values that construction must change, so the checks
    // below cannot pass on leftovers.
    g_SoundBufferCount = 1;
    fader->mode = FaderMode::Idle;
    stage = std::make_unique<Stage>(1, 2);
    EXPECT_EQ(g_Stage, stage.get());
    EXPECT_EQ(stage->stageIndex, 1);
    EXPECT_EQ(stage->difficulty, 2);
    EXPECT_EQ(stage->state, StageState::Intro);
    EXPECT_EQ(g_SoundBufferCount, 10) << "left at the last load's count";
    for (int slot = 0; slot < StageSound::Count; ++slot) EXPECT_NE(stage->sounds[slot], nullptr) << slot;
    for (TextureResource* t : {stage->shotsTexture, stage->guiTexture, stage->captionTexture, stage->shockTexture,
                               stage->playerTexture, stage->enemiesTexture}) {
        EXPECT_NE(t, nullptr);
    }
    // The file numbers run one ahead of the stage index, so index 1 takes enemies_2.png.
    EXPECT_STREQ(stage->enemiesTexture->entry->name.c_str(), "enemies_2.png");
    EXPECT_NE(stage->font, nullptr);
    // A missing music file leaves a null pointer and does not stop the stage from being built.
    EXPECT_EQ(stage->music, nullptr) << "the archive has no stage music";
    EXPECT_EQ(fader->mode, FaderMode::FadeIn);
    EXPECT_FLOAT_EQ(fader->duration, 2.0f);
    EXPECT_EQ(stage->gunCooldown, -1.0f);
    EXPECT_EQ(stage->shotSoundCooldown, -1.0f);
    EXPECT_EQ(stage->rocketSide, 1);
    EXPECT_EQ(stage->lockedTarget, nullptr);
    EXPECT_EQ(HeldEntries().size(), StageFiles().size() - 1) << "all but stage 0's enemy texture";

    // Play a little: a rocket with its model, shots, a director; then tear down.
    player = new TestStagePlayer;
    player->rockets = 2;
    // The player is needed in both places: as the stage's own pointer and as an object in its
    // lists. Building the stage from a profile sets up the same pair.
    stage->player = player;
    stage->AddObject(player);
    stage->director = new WaveDirector(10.0f);
    // The rocket answers to the press and the gun to the held button.
    input.mouseButtons[MouseRight] = KeyPressed;
    input.mouseButtons[MouseLeft] = KeyHeld;
    fader->mode = FaderMode::Idle;
    for (int frame = 0; frame < 3; ++frame) {
        stage->Update(0.02, &input);
        // The press lasts one frame, as with a real button. Of the three frames only the first
        // fires a rocket, which gives the count of exactly 1.
        input.mouseButtons[MouseRight] = KeyHeld;
    }
    EXPECT_EQ(stage->missilesFired, 1);
    EXPECT_GE(stage->gunShots, 1);
    const std::vector<std::string> held = HeldEntries();
    EXPECT_NE(std::find(held.begin(), held.end(), "missile.avr2"), held.end()) << "the rocket holds its model";
    // The boss belongs to the stage's lists while the global only points at it. Teardown must
    // clear the global, or it would be left pointing at a deleted object.
    Enemy* boss = StandingEnemy(0.0f, 300.0f, 10.0f, 100);
    stage->AddObject(boss);
    g_CurrentBoss = boss;
    stage.reset();
    EXPECT_EQ(g_CurrentBoss, nullptr) << "no boss outlives its stage";
    // Covers the resources taken during play as well, such as the rocket's model, and not just
    // those loaded by construction.
    EXPECT_EQ(HeldEntries(), std::vector<std::string>{});
    EXPECT_EQ(g_Stage, nullptr);
}

TEST_F(StageLifeTest, DeviceResetSetsTheViewAgainAndRecentresTheCursor) {
    IDirect3DDevice9* device = GetDevice();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The projection, the light and the cursor are spoiled first, so the checks after the reset
    // show that each was really set again.
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->LightEnable(0, FALSE);
    stage->cursorX = 3.0f;
    stage->cursorY = 4.0f;
    stage->OnDeviceReset();

    D3DMATRIX projection;
    device->GetTransform(D3DTS_PROJECTION, &projection);
    // Compared byte for byte: the device must hold the very matrix the stage keeps, not merely one
    // close to it.
    EXPECT_EQ(std::memcmp(&projection, &stage->projection, sizeof(projection)), 0);
    // Half of a vertical field of view of 45 degrees is π/8, and its cotangent, about 2.414, is
    // the vertical scale. With aspect 1 the horizontal scale is the same, although the viewport is
    // 1024 by 768.
    const float yScale = 1.0f / std::tan(D3DX_PI / 8.0f);
    EXPECT_NEAR(projection._11, yScale, 1e-5f) << "aspect 1";
    EXPECT_NEAR(projection._22, yScale, 1e-5f);
    // A left-handed projection has far / (far - near) here, so 1500 / 1000 = 1.5.
    EXPECT_NEAR(projection._33, 1500.0f / 1000.0f, 1e-5f) << "near 500, far 1500";
    D3DMATRIX view;
    device->GetTransform(D3DTS_VIEW, &view);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 inView;
    // D3DXMATRIX derives from D3DMATRIX and adds no data, which is what lets the matrix read from
    // the device be used through the cast.
    D3DXVec3TransformCoord(&inView, &origin, static_cast<const D3DXMATRIX*>(&view));
    // At 1000 the origin lies midway between the near plane at 500 and the far plane at 1500.
    EXPECT_NEAR(inView.z, 1000.0f, 1e-2f) << "the origin 1000 in front of the eye";

    BOOL enabled = FALSE;
    device->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    D3DLIGHT9 light{};
    device->GetLight(0, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_NEAR(light.Direction.x, -1.0f / std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(light.Direction.z, 1.0f / std::sqrt(3.0f), 1e-6f);
    DWORD ambient = 0;
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0xFF3C2D1Eu);
    D3DMATERIAL9 material{};
    device->GetMaterial(&material);
    EXPECT_FLOAT_EQ(material.Power, 30.0f);
    DWORD filter = 0;
    device->GetSamplerState(0, D3DSAMP_MIPFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(stage->viewport.Width, 1024u);
    EXPECT_EQ(stage->viewport.Height, 768u);
    // Half of the 1024 by 768 viewport, in place of the 3 and 4 set before.
    EXPECT_EQ(stage->cursorX, 512.0f);
    EXPECT_EQ(stage->cursorY, 384.0f);
}

TEST_F(StageLifeTest, StartPlacesThePlayerAndZeroesTheStatistics) {
    // Every value set here differs from the one expected after the reset, so a field that the
    // reset skipped would show.
    player->x = 55.0f;
    player->health = 3.0f;
    player->energy = 0.0f;
    player->stagePoints = 900;
    player->powerUpTimers[PowerUpTimer::FreeRockets] = 4.0f;
    stage->kills = stage->gunShots = stage->missilesFired = stage->gunHits = stage->missileHits = 7;
    stage->ResetPlayerAndStats();
    EXPECT_EQ(player->x, 0.0f);
    EXPECT_EQ(player->z, -300.0f);
    EXPECT_EQ(player->health, 30.0f);
    EXPECT_EQ(player->energy, 30.0f);
    EXPECT_EQ(player->stagePoints, 0);
    // The start gives a shield of 5, while the other two power-ups are switched off with -1.
    EXPECT_EQ(player->powerUpTimers[PowerUpTimer::Shield], 5.0f);
    EXPECT_EQ(player->powerUpTimers[PowerUpTimer::UnlimitedEnergy], -1.0f);
    EXPECT_EQ(player->powerUpTimers[PowerUpTimer::FreeRockets], -1.0f);
    // One sum stands for five checks. It can be zero only if all the counters are, as long as none
    // is negative.
    EXPECT_EQ(stage->kills + stage->gunShots + stage->missilesFired + stage->gunHits + stage->missileHits, 0);
}

TEST_F(StageLifeTest, SoundVolumesOutsideTheRangeStillPlay) {
    // The values -5 and 99 lie outside 0..10, the other two are its ends. Each must still make one
    // request, hence the four expected below.
    for (std::int32_t volume : {-5, 0, 10, 99}) {
        stage->soundVolume = volume;
        stage->PlaySound(StageSound::Collect, -1);
    }
    // Valid slots run from 0 to Count - 1, so these two calls lie just past either end. They must
    // do nothing, and in particular leave the count for Collect at 4.
    stage->PlaySound(StageSound::Count, -1);
    stage->PlaySound(-1, -1);
    EXPECT_EQ(Sounds(StageSound::Collect), 4);
}

TEST_F(StageLifeTest, DrawBindsEachListsTexture) {
    stage->AddObject(StandingPickup(0.0f, 0.0f, BonusKind::Health));
    // Kind 1 goes to the player's shots and kind 12 to the enemy's, so each of the two shot lists
    // holds one bullet.
    stage->AddObject(new Bullet(1, 0.0f, 0.0f, 0.0f, 1.0f, 800.0f, 1));
    stage->AddObject(new Bullet(12, 10.0f, 0.0f, 0.0f, 1.0f, 800.0f, 1));
    // Cleared after the objects are added, so that the clears and draws counted below come from
    // this one Draw call.
    D3D9ClearRecording(GetDevice());
    EXPECT_TRUE(stage->Draw());
    const D3D9Recording& recording = *D3D9GetRecording(GetDevice());
    ASSERT_EQ(recording.clears.size(), 1u);
    ASSERT_GE(recording.draws.size(), 3u);
    IDirect3DBaseTexture9* shots = stage->shotsTexture->texture;
    IDirect3DBaseTexture9* gui = stage->guiTexture->texture;
    int shotDraws = 0, pickupDraws = 0;
    for (const D3D9RecordedDraw& draw : recording.draws) {
        if (draw.textures[0] == shots) {
            ++shotDraws;
            EXPECT_EQ(draw.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
            // With depth writes off, blended shots that overlap do not cut each other out of the
            // picture.
            EXPECT_EQ(draw.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
        }
        if (draw.textures[0] == gui) ++pickupDraws;
    }
    EXPECT_EQ(shotDraws, 2) << "both shot lists with the shot atlas";
    // Only a lower bound, since other parts of the picture may use the same texture.
    EXPECT_GE(pickupDraws, 1);
}

}  // namespace
}  // namespace stagetest

namespace stagetest {
namespace {

TEST_F(StageLifeTest, AProfileGivesTheStageTheGamesPlayerAndItsSettings) {
    stage.reset();
    ProfileRecord profile;
    profile.gunLevel = 4;
    profile.rockets = 7;
    profile.mouseSensitivity = 10;
    profile.soundVolume = 3;
    profile.musicVolume = 40;  // outside 0..10: clamped where it is used
    // Given a profile, the stage builds its own player, so this test works on that one and not on
    // the fixture's.
    stage = std::make_unique<Stage>(0, 0, &profile);
    auto* real = dynamic_cast<Player*>(stage->player);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(stage->lists[ObjectList::PlayerSide], real);
    EXPECT_EQ(stage->soundVolume, 3);
    EXPECT_EQ(stage->mouseSensitivity, 10);
    EXPECT_EQ(real->gunLevel, 4);
    EXPECT_EQ(real->x, 0.0f);
    EXPECT_EQ(real->z, -300.0f);
    EXPECT_EQ(real->powerUpTimers[PowerUpTimer::Shield], 5.0f);

    StagePlayer* pilot = stage->GetStagePlayer();
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->Rockets(), 7);
    // The point lies to the player's right, on the positive x side, which is why the aim angle
    // must come out positive.
    AimAt(real->x + 100.0f, real->z + 100.0f);
    stage->UpdateAim(0.01);
    EXPECT_GT(real->aimAngle, 0.0f) << "the aim turns the real player's gun";
    input.mouseButtons[MouseLeft] = KeyHeld;
    input.mouseButtons[MouseRight] = KeyPressed;
    // One call fires both weapons: the held button gives a gun shot and the pressed one a rocket,
    // which takes the count from 7 to 6. Free rockets are off after the start, so the rocket is
    // paid for.
    stage->FireWeapons(0.01, &input);
    EXPECT_EQ(stage->gunShots, 1);
    EXPECT_EQ(stage->missilesFired, 1);
    EXPECT_EQ(real->rockets, 6);
    EXPECT_LT(real->energy, 30.0f);

    real->health = 10.0f;
    // The player stands at z -300 and the pickup at 0. The distance does not matter because the
    // collision is reported directly.
    Enemy* pickup = StandingPickup(0.0f, 0.0f, BonusKind::Health);
    stage->AddObject(pickup);
    stage->OnCollision(real, pickup);
    stage->UpdateList(0.01, nullptr, ObjectList::Pickups);
    EXPECT_EQ(real->health, 30.0f) << "a pickup reaches the real player";
}

}  // namespace
}  // namespace stagetest
