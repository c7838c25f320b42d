// The program's first screen: the studio's logo with its jingle, faded in over 3 seconds and out
// after 5; once the fade-out has ended it hands over to the main menu. No key skips it.
#pragma once

#include "engine/core/State.h"

struct SurfaceResource;
class MusicStream;

class LogoState : public State {
public:
    SurfaceResource* picture = nullptr;  // "harrowdeep_logo.jpg"
    MusicStream* music = nullptr;        // "logo.ogg", played once
    float timer = 0.0f;                  // seconds; 100 once the fade-out has started

    // Takes the picture and the music, starts the fade-in and the music.
    LogoState();
    ~LogoState() override;
    LogoState(const LogoState&) = delete;
    LogoState& operator=(const LogoState&) = delete;

    // False once it has replaced itself with the main menu (and deleted itself).
    bool Update(double dt, InputState* input) override;
    bool Draw() override;
};

// The start of the front end: the logo screen below the screen fader (made here when there is
// none), with play's way back to the main menu registered. The engine must run with the archive
// mounted and the profiles loaded.
void PushLogoScreen();
