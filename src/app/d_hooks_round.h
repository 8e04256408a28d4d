// The round's hooks the game installs for the player code.
#pragma once

void D_InstallRoundHooks();
