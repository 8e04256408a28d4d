// Lap counting forwards and backwards at the finish line, and the finish of a race.
#include "race/k_race.h"

#include <vector>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "kart/k_zuda_trails.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "race/k_pwrlv.h"
#include "race/k_specialstage.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/d_netstate.h"
#include "world/p_setup.h"
#include "world/p_floor.h"
#include "world/p_specials.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"

// Both hooks are called below without a null test, so they must be installed before a player
// crosses the line.
lap_hooks_t lap_hooks;

namespace
{

// Sounds of the lap logic, by number.
constexpr int32_t kSoundFault = 460;
constexpr int32_t kSoundFaultLocal = 515;
constexpr int32_t kSoundMissedCheatCheck = 368;
constexpr int32_t kSoundRainbowStart = 319;
constexpr int32_t kSoundSpecialFinish = 516;
constexpr int32_t kSoundFinalLap = 426;
constexpr int32_t kSoundNewLap = 292;
constexpr int32_t kSoundFinish = 428;
constexpr int32_t kSoundOtherWins = 342;

// Hidden in all four views.
constexpr uint32_t kHiddenEverywhere = 0xF00000;

// Gates both directions alike: a crossing is ignored while a respawn in state 1 has respawnstart
// set, or while bigwaypointgap is nonzero.
bool LapCannotCount(const player_t *player)
{
	return (player->respawn.state == 1 && player->respawnstart) || player->bigwaypointgap;
}

// A crossing before the start signal: the zuda is frozen, hidden and put back.
void FaultBeforeStart(player_t *player)
{
	mobj_t *mo = player->mo;
	// The caller has checked that leveltime is below starttime, so the freeze is set to reach 105
	// tics past the start signal: at tic 100 with the start at 200, hitlag becomes 205.
	mo->hitlag = static_cast<int32_t>(starttime - leveltime) + 105;
	P_ResetPlayer(player);
	player->pflags |= PF_VOID;
	mo->renderflags |= kHiddenEverywhere;
	mo->flags |= MF_NOCLIPTHING;
	player->nocontrol = 65535;
	mo->momx = mo->momy = mo->momz = 0;
	K_StripItems(player);
	player->lapblink = 11;
	player->karthud[khud_fault] = 1;
	ClearFakePlayerSkin(player);
	S_StartSound(mo, kSoundFault);
	P_MoveOrigin(mo, mo->old_x, mo->old_y, mo->z);
	if (!player->roundconditions.faulted)
	{
		player->roundconditions.faulted = true;
		player->roundconditions.recheck = true;
	}
	if (P_IsDisplayPlayer(player))
		S_StartSound(mo, kSoundFaultLocal);
}

struct RaceField
{
	// With no racer this stays 255, which no lowest lap can exceed, so lowest_lap_rose is not
	// called.
	uint8_t lowestlap = 255;
	int32_t racers = 0;
};

RaceField CountRacers()
{
	RaceField field;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || players[i].spectator)
			continue;
		field.racers++;
		if (players[i].laps < field.lowestlap)
			field.lowestlap = players[i].laps;
	}
	return field;
}

bool IronmanSkin(const player_t *player)
{
	return (player->charflags & SF_IRONMAN) != 0;
}

void FinishRace(player_t *player, bool newlap)
{
	uint32_t flags = 0;
	// The emerald test reads the carrier's exiting state and PF_NOCONTEST, so it is made before
	// the exit below.
	if (specialstageinfo.valid && K_PlayerIsEmptyHandedInSpecial(player))
	{
		lap_hooks.title_echo(player, "EMPTY\\HANDED?", true);
		flags |= PF_EXITEMPTYHANDED;
	}
	P_DoPlayerExit(player, flags);
	// A player who backed over the line and crossed it again has newlap false, so the finish is
	// not announced a second time.
	if (netgame && newlap)
		CONS_Printf("%s has finished the race.\n", player_names[player - players]);
}

void FirstCrossingInTimeAttack(player_t *player)
{
	// linecrossed is shared by the field and 0 until the first crossing. A crossing ahead of
	// starttime pulls starttime back to this tic; a later one leaves it alone.
	if (!G_TimeAttackStart() || linecrossed != 0)
		return;
	linecrossed = leveltime;
	if (leveltime < starttime)
		starttime = leveltime;
	if (demo.recording)
		demo_extradata[player - players] |= DXD_START;
	Music_Stop("position");
}

void RainbowStart(player_t *player)
{
	// One boost for the whole field: the first player to get here without hitlag takes it and
	// clears the flag. A player in hitlag leaves it for the next.
	if (!rainbowstartavailable || player->mo->hitlag > 0)
		return;
	S_StartSound(player->mo, kSoundRainbowStart);
	player->startboost = 125;
	K_SpawnDriftBoostExplosion(player, 4);
	K_SpawnDriftElectricSparks(player, 2, false);
	rainbowstartavailable = false;
}

void SpawnAttackSPB(player_t *player)
{
	// laps has already been raised, so 1 means the crossing that begins the first lap.
	if (!(modeattacking & ATTACKING_SPB) || player->laps != 1)
		return;
	mobj_t *mo = player->mo;
	const fixed16_t distance = 1000 * mapobjectscale;
	const uint32_t fine = mo->angle >> ANGLETOFINESHIFT;
	// Subtracting the facing vector puts the object behind the player, 1000 units away at the
	// map's scale.
	P_SpawnMobj(mo->x - FixedMul(distance, finecosine[fine]), mo->y - FixedMul(distance, finesine[fine]), mo->z,
		MT_SPB);
}

void LapSounds(player_t *player)
{
	if (gametyperules & GTR_SPECIALSTART)
	{
		if (player->laps > numlaps)
			S_StartSound(nullptr, kSoundSpecialFinish);
		return;
	}
	if (P_IsDisplayPlayer(player))
	{
		// With numlaps 3, reaching lap 2 plays the new-lap sound, 3 the final-lap sound and 4 the
		// finish. With numlaps 1, lap 1 is silent and 2 is the finish.
		if (numlaps >= 2 && player->laps == numlaps)
			S_StartSound(nullptr, kSoundFinalLap);
		else if (player->laps >= 2 && player->laps < numlaps)
			S_StartSound(nullptr, kSoundNewLap);
		else if (player->laps > numlaps)
			S_StartSound(nullptr, kSoundFinish);
	}
	else if (player->laps > numlaps && player->position == 1)
		S_StartSound(nullptr, kSoundOtherWins);
}

void RewardNewLap(player_t *player, int32_t racers)
{
	// The first crossing only begins lap 1, so there is no completed lap to time or reward until
	// laps is 2.
	if (player->laps >= 2)
	{
		// The lap timer is the player clock's: all ones for a lap that cannot count.
		const auto lap = static_cast<int32_t>(player->currentlaptime);
		// The unsigned compare does two jobs: a bestlap of 0 wraps to the largest value, so a
		// first time is taken, and a tie is not. With bestlap 700, a lap of 650 replaces it and
		// one of 700 does not.
		if (static_cast<uint32_t>(player->bestlap - 1) >= player->currentlaptime)
			player->bestlap = lap;
		player->lastlap = lap;
		player->currentlaptime = 0;
		K_UpdatePowerLevels(player, player->laps, false);
		// Lap points: two for first place outside a duel, one for others who are not losing, none
		// when racing alone. K_UpdateGPRank later copies them into the round record.
		if (racers >= 2 && !K_IsPlayerLosing(player))
			player->lappoints += (player->position == 1 && !inDuel) ? 2 : 1;
	}
	if (player->latestlap >= 2)
	{
		player->karthud[khud_lapanimation] = 80;
		int32_t hand = 2;
		if (racers < 2)
			hand = 0;
		else if (K_IsPlayerLosing(player))
			hand = 3;
		else if (racers >= 3 && player->position == 1)
			hand = 1;
		player->karthud[khud_laphand] = hand;
	}
}

// Binary maps: the lines of special 2002 whose lap condition holds fire their chains.
void FireLapTriggers(player_t *player, uint8_t lowest)
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t *line = &lines[i];
		if (line->special != 2002)
			continue;
		int32_t lap;
		// Flag 0x200 tests the crossing player's own lap. Other lines test the field's lowest lap,
		// and only when it has just risen, so they do not fire again for each player who follows.
		if (line->flags & 0x200)
			lap = player->laps;
		else if (lowest > lastLowestLap)
			lap = lowest;
		else
			continue;
		const int32_t offset = line->sidenum[0] == NO_SIDEDEF ? 0 : sides[line->sidenum[0]].textureoffset / FRACUNIT;
		bool holds;
		// For a texture offset of 2 and a lap of 3, flag 0x40 holds (2 or later), 0x2 does not (2
		// or earlier), and neither flag means lap 2 exactly.
		if (line->flags & 0x40)
			holds = offset <= lap;
		else if (line->flags & 0x2)
			holds = offset >= lap;
		else
			holds = offset == lap;
		if (holds)
			P_RunTriggerLinedef(line, player->mo, nullptr);
	}
}

} // namespace

void K_HandleLapIncrement(player_t *player)
{
	if (!player || !player->mo || LapCannotCount(player))
		return;
	if (!G_TimeAttackStart() && leveltime < starttime && !(gametyperules & GTR_ROLLINGSTART))
	{
		FaultBeforeStart(player);
		return;
	}
	// Lap 0 is exempt, so the first crossing needs no cheat checks. Later ones need all of them,
	// and the sound plays only if some but not all were passed.
	if (player->cheatchecknum != numcheatchecks && player->laps != 0)
	{
		if (player->cheatchecknum != 0)
			S_StartSound(player->mo, kSoundMissedCheatCheck);
		return;
	}
	// Counted before laps changes, because the old lowest lap is compared with the new one further
	// down.
	const RaceField field = CountRacers();
	player->cheatchecknum = 0;
	player->laps++;
	// latestlap is a high-water mark that backing over the line does not lower, so a lap regained
	// that way brings no second reward.
	const bool newlap = player->laps > player->latestlap;
	if (newlap)
		player->latestlap = player->laps;

	if (player->laps > numlaps)
		FinishRace(player, newlap);
	else
	{
		if (IronmanSkin(player))
			SetRandomFakePlayerSkin(player, true, false);
		if (player->laps == 1 && !cv_debuglapcheat.value)
			player->pflags |= PF_TRUSTWAYPOINTS;
		K_UpdateAllPlayerPositions();
	}

	FirstCrossingInTimeAttack(player);
	RainbowStart(player);
	SpawnAttackSPB(player);
	LapSounds(player);
	if (newlap)
		RewardNewLap(player, field.racers);

	thwompsactive = true;
	const uint8_t lowest = P_FindLowestLap();
	if (lowest > field.lowestlap)
		lap_hooks.lowest_lap_rose();
	FireLapTriggers(player, lowest);
	// Stored only after the triggers have run, since they compare the new lowest lap with the old
	// one.
	lastLowestLap = lowest;
	if (P_IsPartyPlayer(player))
	{
		player->roundconditions.recheck = true;
		M_UpdateUnlockablesAndExtraEmblems(true, false);
	}
}

void K_HandleLapDecrement(player_t *player)
{
	if (!player || LapCannotCount(player) || player->cheatchecknum != 0 || player->laps == 0)
		return;
	// Handing back a full set of checks lets the next forward crossing restore the lap. Going from
	// lap 2 back to 1 and forwards again gives 2, with newlap false. While there are checks to
	// pass, the nonzero number also stops a second backward crossing from taking another lap.
	player->cheatchecknum = numcheatchecks;
	player->laps--;
	K_UpdateAllPlayerPositions();
	player->currentlaptime = UINT32_MAX;
}
