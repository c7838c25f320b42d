/*
 * Shows a picture with music for a set time, then replaces itself with the main menu.
 * PushLogoScreen puts the state below the fader; Update counts the time, starts the fade-out and
 * hands over when the fader is idle.
 */
#include "projects/game/frontend/LogoState.h"

#include "engine/core/StateStack.h"
#include "engine/sound/MusicStream.h"
#include "projects/game/frontend/MenuState.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/menus/SurfaceResource.h"

LogoState::LogoState() {
    picture = SurfaceCache::Acquire("harrowdeep_logo.jpg");
    music = MusicCache::Acquire("logo.ogg");
    if (g_ScreenFader) g_ScreenFader->StartFade(FaderMode::FadeIn, 3.0f);
    if (music) music->Play(0);
}

LogoState::~LogoState() {
    SurfaceCache::Release(picture);
    MusicCache::Release(music);
}

bool LogoState::Update(double dt, InputState*) {
    timer += static_cast<float>(dt);
    if (timer > 5.0f && timer < 100.0f) {
        if (g_ScreenFader) g_ScreenFader->StartFade(FaderMode::FadeOut, 2.0f);
        // The value 100 keeps the fade-out from being started again, and the handover has to wait
        // for a later frame that takes the timer past it.
        timer = 100.0f;
    }
    if (timer <= 100.0f || (g_ScreenFader && !g_ScreenFader->IsIdle())) return true;
    ScreenFader* fader = g_ScreenFader;
    // The fader comes off and is pushed again last, so that it ends up above the new menu.
    if (fader) StateStack::Remove(fader);
    StateStack::Remove(this);
    StateStack::Push(new MenuState);
    if (fader) StateStack::Push(fader);
    // Rewound while this state still holds the music, which its destructor releases.
    if (music) music->Rewind();
    delete this;
    return false;
}

bool LogoState::Draw() {
    DrawFullScreenPicture(picture);
    return true;
}

void PushLogoScreen() {
    RegisterMainMenu();
    ScreenFader* fader = g_ScreenFader ? g_ScreenFader : new ScreenFader;
    StateStack::Push(new LogoState);
    StateStack::Push(fader);
}
