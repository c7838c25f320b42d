// How play returns to the main menu: the front end, which is built after the menus, registers the
// function that makes a new main menu. Without one (the stage test programs), leaving play ends
// the program.
#pragma once

class State;

using MainMenuMaker = State* (*)();
extern MainMenuMaker g_MakeMainMenu;
