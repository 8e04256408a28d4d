#include "state/m_menustate.h"

bool menuactive = false;
