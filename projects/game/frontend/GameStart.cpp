/*
 * Chooses a profile and puts the first stage on the state stack. SelectPlayProfile runs first and
 * leaves g_CurrentProfile at 0; PushFirstStage hands the selected profile to the stage and adds
 * one itself only when none is selected.
 */
#include "projects/game/frontend/GameStart.h"

#include "engine/core/StateStack.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/frontend/Profiles.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"

ProfileLoadResult SelectPlayProfile(const char* path) {
    const ProfileLoadResult result = LoadProfilesFrom(path);
    if (g_Profiles.empty()) AddProfile(FirstProfileName);
    g_CurrentProfile = 0;
    return result;
}

void PushFirstStage() {
    // The fader exists before the stage, whose construction starts the fade-in.
    ScreenFader* fader = g_ScreenFader ? g_ScreenFader : new ScreenFader;
    if (!CurrentProfile()) {
        AddProfile(FirstProfileName);
        // Selects the last entry, which is taken to be the profile just added: index 2 when there
        // are 3.
        g_CurrentProfile = static_cast<std::int32_t>(g_Profiles.size()) - 1;
    }
    StateStack::Push(CreateStageBackground(0));
    StateStack::Push(new Stage(0, 0, CurrentProfile()));
    StateStack::Push(fader);
}
