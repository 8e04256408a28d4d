// What the simulation's ticker asks of the game, the HUD and the replays above it.
#include "app/d_hooks.h"

#include "game/g_demo.h"
#include "hud/k_hud.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"

void D_InstallSimulationHooks()
{
	ticker_hooks.in_level = [] { return gamestate == GS_LEVEL; };
	ticker_hooks.end_camera_freezing = K_EndCameraIsFreezing;
	ticker_hooks.demo_tic = G_DemoTicHook;
	ticker_hooks.ghost_tic = G_GhostTicHook;
}
