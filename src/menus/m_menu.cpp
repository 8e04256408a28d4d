#include "menus/m_menu.h"

// Stand-in: the real menu system opens and closes menus and refreshes the
// video options it shows.
bool menuactive = false;

void M_RefreshAdvancedVideoOptions() {}
