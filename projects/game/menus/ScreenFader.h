// The state on top of the stack that covers the screen with a fading black or a bright flash.
// Screens fade in when they appear, fade out before they leave and wait for the fader to be idle
// before switching; gameplay fires short flashes for explosions and shockwaves.
#pragma once

#include <cstdint>

#include "engine/core/State.h"
#include "platform/win32/Win32Types.h"

namespace FaderMode {
constexpr std::uint8_t Idle = 0;
constexpr std::uint8_t FadeIn = 1;   // from black to the picture
constexpr std::uint8_t FadeOut = 2;  // from the picture to black
constexpr std::uint8_t Flash = 3;
}  // namespace FaderMode

class ScreenFader : public State {
public:
    std::uint8_t mode = FaderMode::Idle;
    std::uint8_t flashColour = 0;  // 0: warm white through orange, 1: cold white through blue
    float elapsed = 0.0f;
    float duration = 0.0f;

    // Becomes g_ScreenFader.
    ScreenFader();
    ~ScreenFader() override;

    // Replaces whatever runs, a flash included.
    void StartFade(std::uint8_t mode, float duration);
    // Starts (or restarts) a flash; ignored while a fade runs.
    void Flash(float duration, float startElapsed, std::uint8_t colour);
    bool IsIdle() const { return mode == FaderMode::Idle; }

    // Idle once elapsed passes the duration; true, so the states below update too.
    bool Update(double dt, InputState* input) override;
    // Covers the back buffer with the colour of the moment; nothing while idle.
    bool Draw() override;

    // The ARGB colour of the covering quad for the current mode and time.
    DWORD Colour() const;
};

// The ARGB colour of a fader in `mode` (not Idle) at `elapsed` of `duration`.
DWORD FaderColour(std::uint8_t mode, std::uint8_t flashColour, float elapsed, float duration);

extern ScreenFader* g_ScreenFader;
