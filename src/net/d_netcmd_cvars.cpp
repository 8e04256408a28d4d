// Change handlers of player and game-rule settings that travel as net commands.
#include "net/d_netcmd.h"

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/g_game.h"

namespace
{
// Stand-in (netplay): does nothing; the real ones send each local player's follower as a net command.
void Follower_OnChange() {}
void Follower2_OnChange() {}
void Follower3_OnChange() {}
void Follower4_OnChange() {}
// Stand-in (netplay): does nothing; the real ones send each local player's follower colour as a net command.
void Followercolor_OnChange() {}
void Followercolor2_OnChange() {}
void Followercolor3_OnChange() {}
void Followercolor4_OnChange() {}
// Stand-in (netplay): does nothing; the real ones send each local player's colour as a net command.
void Color1_OnChange() {}
void Color2_OnChange() {}
void Color3_OnChange() {}
void Color4_OnChange() {}
// Stand-in (netplay): does nothing; the real ones send each local player's name as a net command.
void Name1_OnChange() {}
void Name2_OnChange() {}
void Name3_OnChange() {}
void Name4_OnChange() {}
// Stand-in (netplay): does nothing; the real ones send each local player's character as a net command.
void Skin1_OnChange() {}
void Skin2_OnChange() {}
void Skin3_OnChange() {}
void Skin4_OnChange() {}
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
// Stand-in (netplay): does nothing; the real one announces that the chat was muted or unmuted.
void Mute_OnChange() {}
// The capsule rules are read when a level starts.
void CapsuleTest_OnChange()
{
	if (gamestate == GS_LEVEL)
		CONS_Printf("Level must be restarted for capsuletest to have effect.\n");
}
// Stand-in (netplay): does nothing; the real one gives every player the forced character.
void ForceSkin_OnChange() {}
// Stand-in (netplay): does nothing; the real one applies the lap count to the running race.
void NumLaps_OnChange() {}
// Stand-in (netplay): does nothing; the real one applies the new default gravity to the running level.
void Gravity_OnChange() {}
} // namespace

// Stand-in (netplay): notes the call; the real one sends the local player's driving preferences as a net command.
void WeaponPref_Send(int32_t player)
{
	CallTrace_Note("WeaponPref_Send", "%d", player);
}

void D_InstallNetCmdCvarHandlers()
{
	CV_SetChangeHandler(cv_follower, {Follower_OnChange, Follower2_OnChange, Follower3_OnChange, Follower4_OnChange});
	CV_SetChangeHandler(cv_followercolor,
		{Followercolor_OnChange, Followercolor2_OnChange, Followercolor3_OnChange, Followercolor4_OnChange});
	CV_SetChangeHandler(cv_playercolor, {Color1_OnChange, Color2_OnChange, Color3_OnChange, Color4_OnChange});
	CV_SetChangeHandler(cv_playername, {Name1_OnChange, Name2_OnChange, Name3_OnChange, Name4_OnChange});
	CV_SetChangeHandler(cv_skin, {Skin1_OnChange, Skin2_OnChange, Skin3_OnChange, Skin4_OnChange});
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
	CV_SetChangeHandler(cv_mute, Mute_OnChange);
	CV_SetChangeHandler(cv_capsuletest, CapsuleTest_OnChange);
	CV_SetChangeHandler(cv_forceskin, ForceSkin_OnChange);
	CV_SetChangeHandler(cv_numlaps, NumLaps_OnChange);
	CV_SetChangeHandler(cv_gravity, Gravity_OnChange);
}
