// Change handlers of player and game-rule settings that travel as net commands. Each runs on every machine: a rule
// that cannot change the running round says it will apply next round; one that applies at once says it has been set.
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netcmd_rules.h"

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"
#include "world/p_specials.h"

namespace
{
// Copies changed rule settings into the variables the running game reads, or just announces them
// for the next round. D_InstallNetCmdCvarHandlers ties the handlers to their settings; when one
// runs, the new value is already in the variable. Several handlers pass two gates: CanChangeRules
// decides whether they act at all, then BeforeTheStart whether the current round still takes the
// value. Point limit, time limit and laps in force are asked from rulehooks instead of being
// copied. A refused setting is put back with CV_StealthSetValue.
constexpr int32_t kItemFinderUnlock = 20;

// Without an installed hook the answer is no, and the handlers that ask here then do nothing, not
// even print.
bool CanChangeRules()
{
	return netxcmdhooks.can_change_rules && netxcmdhooks.can_change_rules(false);
}

// A level whose start signal has not come yet.
bool BeforeTheStart()
{
	return gamestate == GS_LEVEL && leveltime < starttime;
}

// Gives "second" for 1 and "seconds" for 0 or 2.
const char *Plural(int32_t value)
{
	return value == 1 ? "" : "s";
}

void ItemFinder_OnChange()
{
	// Switching off needs no permission; the checks below can only undo a switch to on.
	if (!cv_itemfinder.value)
		return;
	if (!M_SecretUnlocked(kItemFinderUnlock, true))
		CONS_Printf("You haven't earned this yet.\n");
	else if (netgame || multiplayer || splitscreen > 0)
		CONS_Printf("This only works in single player.\n");
	else
		return;
	CV_StealthSetValue(&cv_itemfinder, 0);
}

// Nothing to do on a change: the menus and the start-up read the number of local players when they need it.
void Splitplayers_OnChange() {}

// The network test variable: switched on, it clears itself and every variable's changed mark.
void DummyConsvar_OnChange()
{
	if (cv_dummyconsvar.value != 1)
		return;
	// If this ran the handler again, the value 0 would stop it at the check above.
	CV_StealthSetValue(&cv_dummyconsvar, 0);
	CV_ClearChangedFlags();
}

void AutoBalance_OnChange()
{
	autobalance = static_cast<uint16_t>(cv_autobalance.value);
}

bool ScrambleGamestate()
{
	return gamestate == GS_LEVEL || gamestate == GS_INTERMISSION || gamestate == GS_VOTING;
}

void TeamScramble_OnChange()
{
	if (!ScrambleGamestate())
		return;
	// 0 withdraws a scramble that was already planned.
	if (!cv_teamscramble.value)
	{
		teamscramble = 0;
		return;
	}
	if (!G_GametypeHasTeams())
	{
		if (server || IsPlayerAdmin(consoleplayer))
		{
			CONS_Printf("This command cannot be used in this gametype.\n");
			CV_StealthSetValue(&cv_teamscramble, 0);
		}
		return;
	}
	// A planned scramble stands: while teamscramble is 1, a change of the setting to 2 is ignored.
	// Setting 0 first lets a new plan be made.
	if (teamscramble)
		return;
	if (!D_PlanTeamScramble(static_cast<uint16_t>(cv_teamscramble.value)))
	{
		CV_StealthSetValue(&cv_teamscramble, 0);
		return;
	}
	// Stored only after the planning succeeded, so a failed plan leaves teamscramble at 0.
	teamscramble = static_cast<uint16_t>(cv_teamscramble.value);
	if (!(gamestate == GS_INTERMISSION && cv_scrambleonchange.value))
		CONS_Printf("Teams will be scrambled next round.\n");
}

void ZudaEliminateLast_OnChange()
{
	P_CheckRacers();
}

void ZudaEncore_OnChange()
{
	// Stores nothing: the handler only tells the player what the next round will use.
	if (CanChangeRules())
		CONS_Printf("Encore Mode will be set to %s next round.\n", cv_kartencore.string);
}

void ZudaFrantic_OnChange()
{
	if (!CanChangeRules())
		return;
	const char *state = cv_kartfrantic.value ? "on" : "off";
	if (!BeforeTheStart())
	{
		CONS_Printf("Frantic items will be turned %s next round.\n", state);
		return;
	}
	CONS_Printf("Frantic items has been set to %s.\n", state);
	franticitems = cv_kartfrantic.value != 0;
}

void ZudaSpeed_OnChange()
{
	if (!CanChangeRules())
		return;
	// -1 has to wait even before the start: gamespeed is stored as a uint8_t, where -1 would turn
	// into 255.
	if (!BeforeTheStart() || cv_kartspeed.value == -1)
	{
		CONS_Printf("Game speed will be changed to \"%s\" next round.\n", cv_kartspeed.string);
		return;
	}
	CONS_Printf("Game speed has been changed to \"%s\".\n", cv_kartspeed.string);
	gamespeed = static_cast<uint8_t>(cv_kartspeed.value);
}

void LiveStudioAudience_OnChange()
{
	// Any change restarts the timer, switching off included.
	livestudioaudience_timer = 90;
}

void PointLimit_OnChange()
{
	if (!CanChangeRules())
		return;
	const int32_t value = cv_pointlimit.value;
	// Said here for both cases below, which is why their branches print nothing for -1.
	if (value == -1)
		CONS_Printf("Point limit will be left up to the gametype.\n");
	if (!BeforeTheStart())
	{
		if (value == 0)
			CONS_Printf("Point limit will be disabled next round.\n");
		else if (value != -1)
			CONS_Printf("Point limit will be %d next round.\n", value);
		return;
	}
	if (value == 0)
		CONS_Printf("Point limit has been disabled.\n");
	else if (value != -1)
		CONS_Printf("Point limit has been set to %d.\n", value);
	// The limit in force comes from the hook and not from value, because -1 is no limit in itself
	// but leaves the choice to the gametype. Without the hook the old limit stays.
	if (rulehooks.point_limit)
		g_pointlimit = rulehooks.point_limit();
}

void TimeLimit_OnChange()
{
	if (!CanChangeRules())
		return;
	const int32_t value = cv_timelimit.value;
	if (value == -1)
		CONS_Printf("Time limit will be left up to the gametype.\n");
	if (!BeforeTheStart())
	{
		if (value == 0)
			CONS_Printf("Time limit will be disabled next round.\n");
		else if (value != -1)
			CONS_Printf("Time limit will be %d second%s next round.\n", value, Plural(value));
		return;
	}
	if (value == 0)
		CONS_Printf("Time limit has been disabled.\n");
	else if (value != -1)
		CONS_Printf("Time limit has been set to %d second%s.\n", value, Plural(value));
	if (rulehooks.time_limit)
		timelimitintics = rulehooks.time_limit();
	// Extra time gathered under the old limit does not carry over to the new one.
	extratimeintics = 0;
	secretextratime = 0;
	DRPC_UpdatePresence();
}

// The capsule rules are read when a level starts.
void CapsuleTest_OnChange()
{
	if (gamestate == GS_LEVEL)
		CONS_Printf("Level must be restarted for capsuletest to have effect.\n");
}

void NumLaps_OnChange()
{
	const bool mapdefault = cv_numlaps.value == -1;
	if (gamestate == GS_LEVEL)
	{
		// The hook takes the map counted from 0, so gamemap 1 asks for 0. It runs before the
		// messages because they print numlaps, the count in force, and not the setting, which may
		// be -1.
		if (rulehooks.lap_count)
			numlaps = rulehooks.lap_count(static_cast<int16_t>(gamemap - 1));
		if (mapdefault)
			CONS_Printf("Number of laps have been set to %d (map default).\n", numlaps);
		else
			CONS_Printf("Number of laps have been set to %d.\n", numlaps);
		return;
	}
	if (!Playing())
		return;
	if (mapdefault)
		CONS_Printf("Number of laps will be the map default next round.\n");
	else
		CONS_Printf("Number of laps will be set to %d next round.\n", cv_numlaps.value);
}

// In a network game the level keeps the gravity it started with.
void Gravity_OnChange()
{
	if (!netgame)
		gravity = cv_gravity.value;
}
} // namespace

// A setting missing from this list would still change its value, but none of the work above would
// follow. The name, colour, character, follower and mute settings are tied by
// D_InstallIdentityHandlers.
void D_InstallNetCmdCvarHandlers()
{
	D_InstallIdentityHandlers();
	CV_SetChangeHandler(cv_itemfinder, ItemFinder_OnChange);
	CV_SetChangeHandler(cv_splitplayers, Splitplayers_OnChange);
	CV_SetChangeHandler(cv_dummyconsvar, DummyConsvar_OnChange);
	CV_SetChangeHandler(cv_autobalance, AutoBalance_OnChange);
	CV_SetChangeHandler(cv_teamscramble, TeamScramble_OnChange);
	CV_SetChangeHandler(cv_karteliminatelast, ZudaEliminateLast_OnChange);
	CV_SetChangeHandler(cv_kartencore, ZudaEncore_OnChange);
	CV_SetChangeHandler(cv_kartfrantic, ZudaFrantic_OnChange);
	CV_SetChangeHandler(cv_kartspeed, ZudaSpeed_OnChange);
	CV_SetChangeHandler(cv_livestudioaudience, LiveStudioAudience_OnChange);
	CV_SetChangeHandler(cv_pointlimit, PointLimit_OnChange);
	CV_SetChangeHandler(cv_schedule, Schedule_OnChange);
	CV_SetChangeHandler(cv_timelimit, TimeLimit_OnChange);
	CV_SetChangeHandler(cv_capsuletest, CapsuleTest_OnChange);
	CV_SetChangeHandler(cv_numlaps, NumLaps_OnChange);
	CV_SetChangeHandler(cv_gravity, Gravity_OnChange);
}
