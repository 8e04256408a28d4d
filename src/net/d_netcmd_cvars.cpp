// Change handlers of player and game-rule settings that travel as net commands.
#include "net/d_netcmd.h"
#include "net/d_netcmd_identity.h"

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"

namespace
{
// Stand-in (netplay): does nothing; the real one shows the item finder when the password switch turns it on.
void ItemFinder_OnChange() {}
// Stand-in (netplay): does nothing; the real one changes the number of local split-screen players.
void Splitplayers_OnChange() {}
// Stand-in (netplay): does nothing; the real one lets the network test variable check net command delivery.
void DummyConsvar_OnChange() {}
// Stand-in (netplay): does nothing; the real one balances the teams when switched on.
void AutoBalance_OnChange() {}
// Stand-in (netplay): does nothing; the real one schedules a team scramble for the next round.
void TeamScramble_OnChange() {}
// Stand-in (netplay): does nothing; the real one tells the players that last-place elimination changed.
void ZudaEliminateLast_OnChange() {}
// Stand-in (netplay): does nothing; the real one announces encore mode for the next round.
void ZudaEncore_OnChange() {}
// Stand-in (netplay): does nothing; the real one announces frantic items for the next round.
void ZudaFrantic_OnChange() {}
// Stand-in (netplay): does nothing; the real one announces the game speed of the next round.
void ZudaSpeed_OnChange() {}
// Stand-in (netplay): does nothing; the real one adds or removes the audience bots.
void LiveStudioAudience_OnChange() {}
// Stand-in (netplay): does nothing; the real one applies the new point limit to the running round.
void PointLimit_OnChange() {}
// Stand-in (netplay): does nothing; the real one starts or stops the round schedule.
void Schedule_OnChange() {}
// Stand-in (netplay): does nothing; the real one applies the new time limit to the running round.
void TimeLimit_OnChange() {}
// The capsule rules are read when a level starts.
void CapsuleTest_OnChange()
{
	if (gamestate == GS_LEVEL)
		CONS_Printf("Level must be restarted for capsuletest to have effect.\n");
}
// Stand-in (netplay): does nothing; the real one applies the lap count to the running race.
void NumLaps_OnChange() {}
// Stand-in (netplay): does nothing; the real one applies the new default gravity to the running level.
void Gravity_OnChange() {}
} // namespace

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
