// The in-game menu's life and update: its resources, the cursor, keys and buttons, the options,
// the fireworks, and the two ways out.
#include "projects/game/menus/InGameMenuState.h"
#include "projects/game/menus/MainMenuEntry.h"

#include <algorithm>

#include "engine/base/FastMath.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/TextureResource.h"
#include "engine/font/FontCache.h"
#include "engine/model/ParticleSystem.h"
#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/objects/GameObject.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"
#include "projects/game/stage/StageMenuCalls.h"

MainMenuMaker g_MakeMainMenu = nullptr;

namespace {

constexpr BYTE KeyEscape = 1;
constexpr BYTE KeySpace = 57;

// A point of the 1280 x 1024 layout (L1) or the 1024 x 768 one (L2) in pixels.
float L1X(float x) { return x * static_cast<float>(GetScreenWidth()) / 1280.0f; }
float L1Y(float y) { return y * static_cast<float>(GetScreenHeight()) / 1024.0f; }
float L2X(float x) { return x * static_cast<float>(GetScreenWidth()) / 1024.0f; }
float L2Y(float y) { return y * static_cast<float>(GetScreenHeight()) / 768.0f; }

// The option columns' x ranges on L2, and the arrows' y ranges.
constexpr float ColumnLeft[3] = {338.0f, 496.0f, 654.0f};
constexpr float ColumnWidth = 32.0f;
constexpr float RaiseTop = 295.0f, RaiseBottom = 327.0f;
constexpr float LowerTop = 375.0f, LowerBottom = 407.0f;

std::int32_t* ProfileSetting(ProfileRecord* profile, std::int32_t setting) {
    switch (setting) {
    case InGameMenuState::MouseSensitivity:
        return &profile->mouseSensitivity;
    case InGameMenuState::SoundVolume:
        return &profile->soundVolume;
    default:
        return &profile->musicVolume;
    }
}

std::int32_t* StageSetting(Stage* stage, std::int32_t setting) {
    switch (setting) {
    case InGameMenuState::MouseSensitivity:
        return &stage->mouseSensitivity;
    case InGameMenuState::SoundVolume:
        return &stage->soundVolume;
    default:
        return &stage->musicVolume;
    }
}

}  // namespace

InGameMenuState::InGameMenuState(std::uint8_t stageEnded, std::uint8_t gameOver)
    : stageEnded(stageEnded), gameOver(gameOver) {
    guiTexture = TextureCache::Acquire("menu_gui.png");
    patternTexture = TextureCache::Acquire("ingame_pattern.jpg");
    frameTexture = TextureCache::Acquire("ingame_ramka.jpg");
    captionTexture = TextureCache::Acquire("napisy.png");
    font = FontCache::Acquire("vorna.gly");
    g_SoundBufferCount = 1;
    clickSound = SoundCache::Acquire("menu_click.wav");
    PlayClick();
}

InGameMenuState::~InGameMenuState() {
    TextureCache::Release(guiTexture);
    TextureCache::Release(patternTexture);
    TextureCache::Release(frameTexture);
    TextureCache::Release(captionTexture);
    FontCache::Release(font);
    SoundCache::Release(clickSound);
}

std::int32_t InGameMenuState::SettingValue(std::int32_t setting) const {
    if (ProfileRecord* profile = CurrentProfile()) return *ProfileSetting(profile, setting);
    if (g_Stage) return *StageSetting(g_Stage, setting);
    return setting == MouseSensitivity ? 5 : 10;
}

// The profile keeps the value; the stage plays and steers with its own copy, which follows.
void InGameMenuState::SetSetting(std::int32_t setting, std::int32_t value) {
    if (ProfileRecord* profile = CurrentProfile()) *ProfileSetting(profile, setting) = value;
    if (g_Stage) *StageSetting(g_Stage, setting) = value;
}

// The click plays at the sound volume through the same curve as every other sound: level 0 is
// silence, 10 full volume.
void InGameMenuState::PlayClick() {
    if (clickSound && clickSound->sound)
        clickSound->sound->Play(0, 0, VolumeFromLevel(SettingValue(SoundVolume)), 0, 0);
}

bool InGameMenuState::OverMainButton() const {
    return InsideStrictly(cursorX, cursorY, L1X(580), L1Y(700), L1X(700), L1Y(740));
}

bool InGameMenuState::OverExitButton() const {
    return InsideStrictly(cursorX, cursorY, L1X(350), L1Y(700), L1X(430), L1Y(740));
}

bool InGameMenuState::OverPageToggle() const {
    return InsideStrictly(cursorX, cursorY, L1X(840), L1Y(700), L1X(940), L1Y(740));
}

bool InGameMenuState::OverRaiseArrow(std::int32_t setting) const {
    const float left = ColumnLeft[setting];
    return InsideStrictly(cursorX, cursorY, L2X(left), L2Y(RaiseTop), L2X(left + ColumnWidth), L2Y(RaiseBottom));
}

bool InGameMenuState::OverLowerArrow(std::int32_t setting) const {
    const float left = ColumnLeft[setting];
    return InsideStrictly(cursorX, cursorY, L2X(left), L2Y(LowerTop), L2X(left + ColumnWidth), L2Y(LowerBottom));
}

bool InGameMenuState::FireworksShown() const { return stageEnded && !gameOver && g_AllStagesCompleted; }

bool InGameMenuState::Update(double dt, InputState* input) {
    scroll += 0.02f * static_cast<float>(dt);
    if (input == nullptr) return false;

    const float speed = 0.3f * static_cast<float>(SettingValue(MouseSensitivity)) + 0.5f;
    cursorX =
        std::clamp(cursorX + speed * static_cast<float>(input->mouseDX), 0.0f, static_cast<float>(GetScreenWidth()));
    cursorY =
        std::clamp(cursorY + speed * static_cast<float>(input->mouseDY), 0.0f, static_cast<float>(GetScreenHeight()));

    if ((input->keys[KeyEscape] & KeyPressed) || (input->keys[KeySpace] & KeyPressed)) {
        Resume();  // the menu is gone: nothing of it may be touched from here on
        return false;
    }
    if (input->mouseButtons[MouseLeft] & KeyPressed) {
        if (OverMainButton()) {
            Resume();
            return false;
        }
        if (OverExitButton()) {
            ExitToMainMenu();
            return false;
        }
        if (OverPageToggle()) {
            optionsPage = static_cast<std::uint8_t>(1 - optionsPage);
            PlayClick();
        }
        if (optionsPage == 1) ClickOptions();
    }
    if (FireworksShown()) UpdateFireworks(dt, input);
    return false;
}

void InGameMenuState::ClickOptions() {
    for (std::int32_t setting = 0; setting < SettingCount; ++setting) {
        const std::int32_t value = SettingValue(setting);
        if (OverRaiseArrow(setting) && value < 10) {
            SetSetting(setting, value + 1);
            PlayClick();
        } else if (OverLowerArrow(setting) && value > 0) {
            SetSetting(setting, value - 1);
            PlayClick();
        }
    }
    ApplyStageMusicVolume(g_Stage);
}

void InGameMenuState::UpdateFireworks(double dt, InputState* input) {
    fireworkTimer += static_cast<float>(dt);
    if (fireworkTimer > 0.35f) {
        const float x = RandomSigned() * 450.0f;
        const float z = RandomSigned() * 450.0f;
        float from[3], to[3], flashTo[3];
        for (float& c : from) c = std::abs(RandomSigned());
        for (float& c : to) c = std::abs(RandomSigned());
        ParticleSystem::Instance()->Emit(x, 0.0f, z, 530.0f, from[0], from[1], from[2], 1.0f, to[0], to[1], to[2], 0.0f,
                                         12.0f, 1.0f, 320, 1.3f);
        const float duration = 0.6f + 0.2f * RandomSigned();
        const float size = 300.0f + 100.0f * RandomSigned();
        for (float& c : flashTo) c = std::abs(RandomSigned());
        if (g_Stage) {
            g_Stage->SpawnFlash(x, z, duration, size, 1.0f, 1.0f, 1.0f, 1.0f, flashTo[0], flashTo[1], flashTo[2], 0.0f);
        }
        fireworkTimer = 0.0f;
    }
    ParticleSystem::Instance()->Update(static_cast<float>(dt));
    if (g_Stage) g_Stage->UpdateList(dt, input, ObjectList::Effects);
}

// From the next frame the stage below is updated again, with the fader on top.
void InGameMenuState::Resume() {
    StateStack::Remove(this);
    if (stageEnded && g_Stage) {
        g_Stage->ResetPlayerAndStats();
        StartStageMusic(g_Stage);
    }
    delete this;
}

// The stage and its background lie below the fader; neither runs while the menu's update does,
// so both can go now. Nothing is saved here: the stage saved the profiles when it opened the menu.
void InGameMenuState::ExitToMainMenu() {
    ScreenFader* fader = g_ScreenFader;
    if (fader) StateStack::Remove(fader);
    // The stage pushed the menu right above the fader, so with the fader off the stack the state
    // below the menu is the stage; anything else below is left alone.
    if (State* stage = next; stage != nullptr && stage == g_Stage) {
        State* background = stage->next;
        StateStack::Remove(stage);
        delete stage;
        if (background) {
            StateStack::Remove(background);
            delete background;
        }
    }
    StateStack::Remove(this);
    State* mainMenu = g_MakeMainMenu ? g_MakeMainMenu() : nullptr;
    if (mainMenu) {
        StateStack::Push(mainMenu);
    } else {
        RequestQuit();
    }
    if (fader) StateStack::Push(fader);
    delete this;
}
