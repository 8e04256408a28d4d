#include "m_joinedips.h"

// Stand-in: the real one writes the joined-server addresses and names.
void M_SaveJoinedIPs() {}
