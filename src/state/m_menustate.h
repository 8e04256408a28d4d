// Whether a menu is open: the game, the platform's event routing and the
// definition reader ask it. The menus (menus/m_menu.h) open and close them,
// and M_ResetMenuState, which M_ResetMenus calls, puts it back.
#pragma once

// True while a menu is open.
extern bool menuactive;

// Back to no menu open.
void M_ResetMenuState();
