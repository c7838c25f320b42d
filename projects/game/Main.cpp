// The game: from its own folder, the options on a first start, the launcher, then the front end
// (the logo screen, then the main menu). Exits with 1, saying why, when something it needs is
// missing or the engine cannot start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/Win32Window.h"
#include "projects/game/frontend/ProgramStart.h"

int main() {
    // The game ends through its window and its menus. After the GTK dialogs have run, SDL's own
    // handling of termination signals was seen to turn into a quit of the main loop as soon as it
    // started, so SDL is told to leave the signals alone (a terminal's Ctrl+C or a SIGTERM then
    // ends the program by their default action).
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    std::string error;
    if (!EnterProgramFolder(&error)) {
        std::fprintf(stderr, "skyvorn: %s\n", error.c_str());
        MessageBoxA(nullptr, error.c_str(), ProgramTitle, MB_OK | MB_ICONERROR);
        return 1;
    }
    return RunProgram(ProgramStartOptions{});
}
