// The help picture over the main menu: opened by the menu's HELP button, closed by Escape, Space,
// Return or a left click. While it is shown the menu below neither updates nor draws.
#pragma once

#include <cstdint>

#include "engine/core/State.h"

struct SurfaceResource;

// 1 while the main menu may draw; 0 while the help screen covers it.
extern std::uint8_t g_MenuVisible;

class HelpState : public State {
public:
    SurfaceResource* picture = nullptr;  // "help.jpg"

    // Takes the picture, hides the menu and flashes the fader.
    HelpState();
    // Gives the picture back and flashes the fader again, when there still is one.
    ~HelpState() override;
    HelpState(const HelpState&) = delete;
    HelpState& operator=(const HelpState&) = delete;

    // On one of the four closing inputs the menu shows again and the help screen takes itself off
    // the stack and deletes itself. Always false: the menu below is not updated meanwhile.
    bool Update(double dt, InputState* input) override;
    // The picture over the whole screen; true.
    bool Draw() override;
};
