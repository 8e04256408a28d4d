// The podium's results screen over the ceremony.
#pragma once

// Draws the results screen while it is up (race/k_podium's g_podiumData).
void K_CeremonyDrawer();
