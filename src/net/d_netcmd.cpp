#include "net/d_netcmd.h"

#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "game/g_game.h"
#include "sdl/i_system.h"

static void Command_Quit_f()
{
	I_Quit();
}

// Converts up to ten maps to map text, each written as it loads.
static void Command_WriteTextmap()
{
	const std::size_t argc = COM_Argc();
	if (argc < 2)
	{
		CONS_Printf("writetextmap <map> [map2...]: Update a map to the latest UDMF version.\n- Use the full map name, "
					"e.g. QV_TestRun.\n- You can give this command UP TO %d map names and it will convert all of "
					"them.\n- This command generates TEXTMAP files.\n- The location of the generated TEXTMAPs will "
					"appear in the console.\n",
			MAXTEXTMAPCONVERSIONS);
		return;
	}
	if (gamestate == GS_LEVEL)
	{
		CONS_Alert(ALERT_ERROR, "This command cannot be used in-game. Return to the titlescreen first!\n");
		return;
	}
	if (argc - 1 > MAXTEXTMAPCONVERSIONS)
	{
		CONS_Alert(ALERT_ERROR, "Cannot convert more than %d maps. Try again.\n", MAXTEXTMAPCONVERSIONS);
		return;
	}
	std::vector<uint16_t> maps;
	for (std::size_t i = 1; i < argc; i++)
	{
		const uint16_t map = G_MapNumber(COM_Argv(i));
		if (map >= nummapheaders)
		{
			CONS_Alert(ALERT_WARNING, "%s: Map doesn't exist. Not doing anything.\n", COM_Argv(i));
			return;
		}
		maps.push_back(map);
	}
	G_RunTextmapConversion(maps.data(), maps.size());
}

// Stand-in: the real registration adds every client command and the player
// variable list; only "quit" exists so far.
void D_RegisterClientCommands()
{
	COM_AddCommand("quit", Command_Quit_f);
	COM_AddCommand("writetextmap", Command_WriteTextmap);
}
