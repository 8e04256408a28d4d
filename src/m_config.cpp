#include "m_config.h"

// Stand-in: the real one writes the saved variables and the key bindings to
// "quelconfig.cfg" (or its dedicated-server twin).
void M_SaveConfig(const char *) {}
