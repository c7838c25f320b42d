// The menu over a stage: the pause, the stage clear and the game over. The stage pushes it on top
// of the stack, above the fader; while it is open the stage below is drawn but not updated. It
// shows a statistics page and an options page (mouse sensitivity, sound and music volume of the
// current profile) and leaves either back into play or to the main menu. After the last stage of
// a difficulty it shows fireworks.
//
// Layouts: the panel, the texts and the three buttons are placed on a 1280 x 1024 screen, the
// option columns and the cursor size on a 1024 x 768 one; each x is scaled by the screen width over
// the layout's width, each y by the height over the layout's height.
#pragma once

#include <cstdint>

#include "engine/core/State.h"

struct SoundEffectResource;
struct TextureResource;
class BitmapFont;

// A strict hit test: the point lies inside the rectangle, not on its edge.
inline bool InsideStrictly(float x, float y, float left, float top, float right, float bottom) {
    return x > left && x < right && y > top && y < bottom;
}

class InGameMenuState : public State {
public:
    // The option columns.
    enum Setting : std::int32_t { MouseSensitivity = 0, SoundVolume = 1, MusicVolume = 2, SettingCount = 3 };

    TextureResource* guiTexture = nullptr;  // arrows and cursor
    TextureResource* patternTexture = nullptr;
    TextureResource* frameTexture = nullptr;
    TextureResource* captionTexture = nullptr;
    BitmapFont* font = nullptr;
    SoundEffectResource* clickSound = nullptr;
    float cursorX = 100.0f, cursorY = 100.0f;  // pixels
    float scroll = 0.0f;                       // texture offset of the drifting panel pattern
    float fireworkTimer = 0.0f;
    std::uint8_t optionsPage = 0;  // 0 statistics, 1 options
    std::uint8_t stageEnded;       // stage clear and game over
    std::uint8_t gameOver;

    // (0, 0) pause, (1, 0) stage clear, (1, 1) game over. Takes its textures, font and click sound
    // (one play buffer) and plays the click once.
    InGameMenuState(std::uint8_t stageEnded, std::uint8_t gameOver);
    ~InGameMenuState() override;
    InGameMenuState(const InGameMenuState&) = delete;
    InGameMenuState& operator=(const InGameMenuState&) = delete;

    // Cursor, keys and buttons, the options and the fireworks. Always false, so the stage below is
    // not updated. When the menu closes it has taken itself off the stack and deleted itself by
    // the time it returns false: the stack reads nothing of a state that returned false.
    bool Update(double dt, InputState* input) override;
    // The panel, its texts, the option arrows and the cursor over the stage; true.
    bool Draw() override;

    // The value 0..10 of an option: the current profile's, or the stage's own without a profile.
    std::int32_t SettingValue(std::int32_t setting) const;
    // The hit boxes in pixels for the current screen size.
    bool OverMainButton() const;
    bool OverExitButton() const;
    bool OverPageToggle() const;
    bool OverRaiseArrow(std::int32_t setting) const;
    bool OverLowerArrow(std::int32_t setting) const;
    // True while the fireworks run: a cleared stage after every stage of the difficulty.
    bool FireworksShown() const;

private:
    void PlayClick();
    void SetSetting(std::int32_t setting, std::int32_t value);
    // Options page: a click on an arrow changes its value, then the music follows the profile.
    void ClickOptions();
    void UpdateFireworks(double dt, InputState* input);
    // Back into play; the stage is reset and its music restarted after a clear or a game over.
    void Resume();
    // Leaves play: the stage and its background are deleted and a new main menu is pushed below the
    // fader; with no main menu registered, the program ends.
    void ExitToMainMenu();
    void DrawPanel();
    void DrawTexts();
    void DrawStatistics();
    void DrawOptionArrows();
};
