/*
 * Holds the flag for an open menu and clears it on reset.
 */
#include "state/m_menustate.h"

bool menuactive = false;

void M_ResetMenuState()
{
	menuactive = false;
}
