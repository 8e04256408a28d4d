// The engine started quietly for a network benchmark, and a Race on the
// generated base data's MAP01 with its characters.
#pragma once

#include <cstdint>
#include <cstdio>

#include "app/d_startup_settings.h"
#include "console/command.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/info_gametypes.h"
#include "net/d_netcmd.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"

// The console, settings and tables as at start-up, standard error thrown away, nothing drawn.
inline void StartEngineQuietly()
{
	std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
	(void)quiet;
	COM_Init();
	D_RegisterBuiltinSettings();
	P_PatchInfoTables();
	P_BackupTables();
	R_RegisterEngineStuff();
	D_RegisterClientCommands();
	rendermode = render_none;
}

// Players 0 to players - 1 on MAP01's grid, the level started; whether it is.
inline bool StartBaseRace(int32_t players)
{
	for (const char *archive : {YRVO_DATA_DIR "/scripts.pk3", YRVO_DATA_DIR "/chars.pk3", YRVO_DATA_DIR "/maps.pk3"})
		W_InitFile(archive, true, true);
	P_InitMapData();
	R_InitSkins();
	mainwads = static_cast<uint16_t>(numwadfiles - 1);
	for (int32_t slot = 0; slot < players; slot++)
		G_AddPlayer(slot, slot);
	G_SetGametype(G_GetGametypeByName("Race"));
	G_InitNew(false, 1, true, true);
	P_PostLoadLevel();
	return gamestate == GS_LEVEL;
}
