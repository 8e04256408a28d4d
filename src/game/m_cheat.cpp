// The cheat console commands for testing a level: each checks that cheats
// are on and a level runs, and asks for its cheat through the cheat net command.
#include "game/m_cheat.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/command.h"
#include "console/console.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "kart/k_zuda_position.h"
#include "math/tables.h"
#include "net/d_netcmd_cheat.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "render/r_sky.h"
#include "state/d_netstate.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace
{
constexpr fixed16_t kMinScale = 655, kMaxScale = 6553600;

struct debugflagname_t
{
	const char *name;
	uint32_t flag;
};
constexpr debugflagname_t debug_flag_names[] = {{"None", 0}, {"Basic", 0x1}, {"Detailed", 0x2}, {"Player", 0x4},
	{"Render", 0x8}, {"Renderer", 0x8}, {"Polyobj", 0x40}, {"GameLogic", 0x80}, {"Game", 0x80}, {"Netplay", 0x100},
	{"Memory", 0x200}, {"Setup", 0x400}, {"Lua", 0x800}, {"RNG", 0x1000}, {"Randomizer", 0x1000}, {"Music", 0x10},
	{"PwrLv", 0x20}, {"PowerLevel", 0x20}, {"Demo", 0x2000}, {"Replay", 0x2000}};

bool CheatsOn()
{
	if (CV_CheatsEnabled())
		return true;
	CONS_Printf("Cheats must be enabled.\n");
	return false;
}

// Cheats on and a level running (and, with noreplay, no replay playing).
bool InLevel(bool noreplay)
{
	if (!CheatsOn())
		return false;
	if (gamestate == GS_LEVEL && !(noreplay && demo.playback))
		return true;
	CONS_Printf(noreplay ? "You must be in a level (and not a replay) to use this.\n"
						 : "You must be in a level to use this.\n");
	return false;
}

fixed16_t ArgFixed(size_t n)
{
	return static_cast<fixed16_t>(static_cast<float>(std::atof(COM_Argv(n))) * 65536.0f);
}

int32_t ArgInt(size_t n)
{
	return std::atoi(COM_Argv(n));
}

uint8_t Me()
{
	return static_cast<uint8_t>(consoleplayer);
}

template <int32_t kind>
void Toggle()
{
	if (InLevel(true))
		D_Cheat(Me(), kind);
}

// "setrings" and its kin: the first argument's number, 0 without one.
template <int32_t kind>
void SetCount()
{
	if (InLevel(true))
		D_Cheat(Me(), kind, COM_Argc() > 1 ? ArgInt(1) : 0);
}

void Command_Scale_f()
{
	if (!InLevel(true))
		return;
	const fixed16_t scale = ArgFixed(1);
	if (scale < kMinScale || scale > kMaxScale)
	{
		CONS_Printf("scale <value> (0.01-100.0): set player scale size\n");
		return;
	}
	D_Cheat(Me(), CHEAT_SCALE, scale);
}

void Command_Hurtme_f()
{
	if (!InLevel(true))
		return;
	if (COM_Argc() < 2)
	{
		CONS_Printf("hurtme <damage>: Damage yourself by a specific amount\n");
		return;
	}
	D_Cheat(Me(), CHEAT_HURT, ArgInt(1));
}

void Teleport(int32_t kind, const char *usage)
{
	if (!InLevel(false))
		return;
	if (COM_Argc() != 4)
	{
		CONS_Printf("%s", usage);
		return;
	}
	D_Cheat(Me(), kind, ArgFixed(1), ArgFixed(2), ArgFixed(3));
}

void Command_RTeleport_f()
{
	Teleport(CHEAT_RELATIVE_TELEPORT, "rteleport <x> <y> <z>: relative teleport to a location\n");
}

void Command_Teleport_f()
{
	Teleport(CHEAT_TELEPORT, "teleport <x> <y> <z>: teleport to a location\n");
}

void Command_Skynum_f()
{
	if (!InLevel(true))
		return;
	if (COM_Argc() != 2)
	{
		CONS_Printf("skynum <texture name>: change the sky\n");
		CONS_Printf("Current sky is %s\n", levelskytexture);
		return;
	}
	CONS_Printf("Previewing sky %s...\n", COM_Argv(1));
	P_SetupLevelSky(COM_Argv(1), false);
}

void Command_Weather_f()
{
	if (!InLevel(true))
		return;
	if (netgame)
	{
		CONS_Printf("This only works offline.\n");
		return;
	}
	if (COM_Argc() != 2)
	{
		CONS_Printf("weather <weather#>: change the weather\n");
		CONS_Printf("Current weather is %d\n", curWeather);
		return;
	}
	CONS_Printf("Previewing weather %s...\n", COM_Argv(1));
	P_SwitchWeather(ArgInt(1));
}

void Command_Savecheckpoint_f()
{
	if (!InLevel(true))
		return;
	const player_t *player = &players[consoleplayer];
	if (camera[0].freecam || player->spectator)
		D_Cheat(Me(), CHEAT_SAVECHECKPOINT, camera[0].x, camera[0].y, camera[0].z);
	else if (player->mo)
		D_Cheat(Me(), CHEAT_SAVECHECKPOINT, player->mo->x, player->mo->y, player->mo->z);
}

// A debug-flag name, "0x" and hexadecimal digits, or a decimal number; 0 for anything else.
uint32_t DebugFlag(const char *word)
{
	for (const debugflagname_t &entry : debug_flag_names)
		if (strcasecmp(word, entry.name) == 0)
			return entry.flag;
	if (word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
		return static_cast<uint32_t>(std::strtoul(word + 2, nullptr, 16));
	return static_cast<uint32_t>(std::atoi(word));
}

void Command_Devmode_f()
{
	if (!CheatsOn())
		return;
	if (COM_Argc() < 2)
	{
		CONS_Printf("devmode <flags>: Enable debugging info. Prepend with 0x to use hexadecimal\n");
		return;
	}
	uint32_t flags = 0;
	for (size_t i = 1; i < COM_Argc(); i++)
		flags |= DebugFlag(COM_Argv(i));
	D_Cheat(Me(), CHEAT_DEVMODE, static_cast<int32_t>(flags));
}

void Command_Grayscale_f()
{
	if (CheatsOn())
		COM_ImmedExecute("toggle palette \"\" GRAYPAL");
}

void Command_Goto_f()
{
	if (!InLevel(false))
		return;
	if (COM_Argc() != 2)
	{
		CONS_Printf("goto <waypoint id>: teleport to a waypoint\n");
		return;
	}
	const int32_t id = ArgInt(1);
	waypoint_t *wp = racehooks.waypoint_from_id ? racehooks.waypoint_from_id(id) : nullptr;
	const mobj_t *mo = wp && racehooks.waypoint_object ? racehooks.waypoint_object(wp) : nullptr;
	if (!mo)
	{
		CONS_Alert(ALERT_WARNING, "goto %d: no waypoint with that ID\n", id);
		return;
	}
	D_Cheat(Me(), CHEAT_TELEPORT, mo->x, mo->y, mo->z);
}

void Command_Angle_f()
{
	if (InLevel(false))
		D_Cheat(Me(), CHEAT_ANGLE, static_cast<int32_t>(FixedAngle(ArgFixed(1))));
}

void Command_Respawnat_f()
{
	if (!InLevel(true))
		return;
	if (COM_Argc() != 2)
	{
		CONS_Printf("respawnat <waypoint id>: lightsnake to a specific waypoint\n");
		return;
	}
	D_Cheat(Me(), CHEAT_RESPAWNAT, ArgInt(1));
}

void Command_GotoSkybox_f()
{
	if (!InLevel(false))
		return;
	const mobj_t *viewpoint = players[consoleplayer].skyboxviewpoint;
	if (!viewpoint || P_MobjWasRemoved(viewpoint))
	{
		CONS_Printf("There is no visible skybox for local Player 1.\n");
		return;
	}
	D_Cheat(Me(), CHEAT_TELEPORT, viewpoint->x, viewpoint->y, viewpoint->z);
	D_Cheat(Me(), CHEAT_ANGLE, static_cast<int32_t>(viewpoint->angle));
}
} // namespace

void M_RegisterCheatCommands()
{
	COM_AddDebugCommand("noclip", Toggle<CHEAT_NOCLIP>);
	COM_AddDebugCommand("god", Toggle<CHEAT_GOD>);
	COM_AddDebugCommand("freeze", Toggle<CHEAT_FREEZE>);
	COM_AddDebugCommand("gravflip", Toggle<CHEAT_FLIP>);
	COM_AddDebugCommand("scale", Command_Scale_f);
	COM_AddDebugCommand("hurtme", Command_Hurtme_f);
	COM_AddDebugCommand("rteleport", Command_RTeleport_f);
	COM_AddDebugCommand("teleport", Command_Teleport_f);
	COM_AddDebugCommand("skynum", Command_Skynum_f);
	COM_AddDebugCommand("weather", Command_Weather_f);
	COM_AddDebugCommand("savecheckpoint", Command_Savecheckpoint_f);
	COM_AddDebugCommand("devmode", Command_Devmode_f);
	COM_AddDebugCommand("setrings", SetCount<CHEAT_RINGS>);
	COM_AddDebugCommand("setspheres", SetCount<CHEAT_SPHERES>);
	COM_AddDebugCommand("setlives", SetCount<CHEAT_LIVES>);
	COM_AddDebugCommand("setscore", SetCount<CHEAT_SCORE>);
	COM_AddDebugCommand("grayscale", Command_Grayscale_f);
	COM_AddDebugCommand("goto", Command_Goto_f);
	COM_AddDebugCommand("angle", Command_Angle_f);
	COM_AddDebugCommand("respawnat", Command_Respawnat_f);
	COM_AddDebugCommand("goto_skybox", Command_GotoSkybox_f);
	COM_AddDebugCommand("objectplace", Command_ObjectPlace_f);
}
