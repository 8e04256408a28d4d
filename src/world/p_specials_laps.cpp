// The finish line: lap counting forwards and backwards, the finish of a race,
// and the winner's sign.
#include <vector>

#include "acs/acs_interface.h"
#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "kart/k_zuda_trails.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "race/k_pwrlv.h"
#include "race/k_specialstage.h"
#include "resources/r_skins.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/d_netstate.h"
#include "world/p_setup.h"
#include "world/p_floor.h"
#include "world/p_specials.h"
#include "world/p_specials_branches.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"

// Race state used by the lap code below. lastLowestLap remembers the slowest racer's lap from the
// previous crossing, linecrossed is 0 until the first crossing in time attack, and
// rainbowstartavailable is used up by one player. P_ResetLaps restores the values given here.
uint8_t numlaps;
int32_t numcheatchecks;
uint32_t starttime;
uint32_t introtime;
uint32_t linecrossed;
uint8_t lastLowestLap;
bool rainbowstartavailable;
uint8_t numbulbs = 1;
bool inDuel;
uint32_t timelimitintics, extratimeintics, secretextratime;
int32_t g_pointlimit;

void P_ResetLaps()
{
	numlaps = lastLowestLap = 0;
	numcheatchecks = 0;
	starttime = introtime = linecrossed = 0;
	rainbowstartavailable = false;
	numbulbs = 1;
	inDuel = false;
	timelimitintics = extratimeintics = secretextratime = 0;
	g_pointlimit = 0;
}

bool P_SpecialFinishLine(activator_t *activator, int32_t *args)
{
	mobj_t *mo = activator ? activator->mo : nullptr;
	if (!mo || !mo->player)
		return false;
	// From here on the result is true even when nothing is counted; false is kept for an activator
	// without a player.
	player_t *player = mo->player;
	if (!(gametyperules & GTR_CIRCUIT) || player->exiting || (player->pflags & PF_HITFINISHLINE))
		return true;
	const bool flipped = (args[0] & 1) != 0;
	const bool forwards = flipped ? activator->side == 0 : activator->side == 1;
	if (forwards)
	{
		// The lap is counted before the script runs, so the script sees the new lap number.
		K_HandleLapIncrement(player);
		ACS_RunLapScript(mo, activator->line);
	}
	else
		K_HandleLapDecrement(player);
	// Set even when the lap handler refused the crossing, so one pass over the line is handled
	// once.
	player->pflags |= PF_HITFINISHLINE;
	return true;
}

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

bool LapCannotCount(const player_t *player)
{
	// Stops both directions while the player respawns from the start or has a waypoint gap still
	// pending.
	return (player->respawn.state == 1 && player->respawnstart) || player->bigwaypointgap;
}

// A crossing before the start signal: the zuda is frozen, hidden and put back.
void FaultBeforeStart(player_t *player)
{
	mobj_t *mo = player->mo;
	// Frozen for the rest of the countdown and 105 tics more: with starttime 300 and leveltime 250
	// that is 155. The caller has checked that leveltime is below starttime, so the unsigned
	// subtraction cannot wrap.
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
	// Goes back to the previous x and y, on the near side of the line, while keeping the present
	// height.
	P_MoveOrigin(mo, mo->old_x, mo->old_y, mo->z);
	// The condition is recorded once, so repeated faults do not ask for another recheck.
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
	// Starts at the largest value so that any racer lowers it; with no racers it stays 255 and no
	// lap can be above it.
	uint8_t lowestlap = 255;
	int32_t racers = 0;
};

// Counts everyone in the game who is not spectating, including players who have already finished.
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

// Exits the player, flagged as empty-handed when a special stage ends that way. The console line
// appears in net games only, and only when newlap says this lap was not reached before.
void FinishRace(player_t *player, bool newlap)
{
	uint32_t flags = 0;
	if (specialstageinfo.valid && K_PlayerIsEmptyHandedInSpecial(player))
	{
		HU_DoTitlecardCEcho(player, "EMPTY\\HANDED?", true);
		flags |= PF_EXITEMPTYHANDED;
	}
	P_DoPlayerExit(player, flags);
	if (netgame && newlap)
		CONS_Printf("%s has finished the race.\n", player_names[player - players]);
}

void FirstCrossingInTimeAttack(player_t *player)
{
	if (!G_TimeAttackStart() || linecrossed != 0)
		return;
	linecrossed = leveltime;
	// Crossing early pulls the start to this moment: with starttime 350 and a crossing at 300, the
	// clock starts at 300.
	if (leveltime < starttime)
		starttime = leveltime;
	if (demo.recording)
		demo_extradata[player - players] |= DXD_START;
	Music_Stop("position");
}

void RainbowStart(player_t *player)
{
	// A player still in hitlag gets no boost and leaves it available to the next one.
	if (!rainbowstartavailable || player->mo->hitlag > 0)
		return;
	S_StartSound(player->mo, kSoundRainbowStart);
	player->startboost = 125;
	K_SpawnDriftBoostExplosion(player, 4);
	K_SpawnDriftElectricSparks(player, 2, false);
	// Cleared for everybody, so one player at most gets this start until the flag is set again.
	rainbowstartavailable = false;
}

void SpawnAttackSPB(player_t *player)
{
	// Laps is 1 right after the first crossing, which is when the pursuer is spawned.
	if (!(modeattacking & ATTACKING_SPB) || player->laps != 1)
		return;
	mobj_t *mo = player->mo;
	const fixed16_t distance = 1000 * mapobjectscale;
	const uint32_t fine = mo->angle >> ANGLETOFINESHIFT;
	// Subtracting the facing direction puts it behind the player: at angle 0 it appears 1000
	// scaled units lower in x with y unchanged.
	P_SpawnMobj(mo->x - FixedMul(distance, finecosine[fine]), mo->y - FixedMul(distance, finesine[fine]), mo->z,
		MT_SPB);
}

// Expects laps to be raised already. With three laps, lap 2 plays the new lap sound, lap 3 the
// final lap and lap 4 the finish; a player not on display is heard only when finishing in first
// position.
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
	// The first crossing only starts lap 1, so there is a completed lap to time from the second
	// one on.
	if (player->laps >= 2)
	{
		// The lap timer is the player clock's: all ones for a lap that cannot count.
		const auto lap = static_cast<int32_t>(player->currentlaptime);
		// The unsigned subtraction turns a bestlap of 0, meaning none yet, into the largest
		// number, so the first time is taken. With a bestlap of 1000, a lap must take 999 tics or
		// fewer.
		if (static_cast<uint32_t>(player->bestlap - 1) >= player->currentlaptime)
			player->bestlap = lap;
		player->lastlap = lap;
		player->currentlaptime = 0;
		K_UpdatePowerLevels(player, player->laps, false);
		// First position earns two points, but one in a duel; other players who are not losing
		// earn one, and a lone racer none.
		if (racers >= 2 && !K_IsPlayerLosing(player))
			player->lappoints += (player->position == 1 && !inDuel) ? 2 : 1;
	}
	if (player->latestlap >= 2)
	{
		player->karthud[khud_lapanimation] = 80;
		// Losing is tested before leading, and the leader's hand needs at least three racers. In a
		// field of two the leader who is not losing gets 2.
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
		// Lines with this flag look at the crossing player's lap on each counted crossing. The
		// others react only when the slowest racer reaches a new lap.
		if (line->flags & 0x200)
			lap = player->laps;
		else if (lowest > lastLowestLap)
			lap = lowest;
		else
			continue;
		// The lap to compare with is kept as the front side's texture offset, in whole units.
		const int32_t offset = line->sidenum[0] == NO_SIDEDEF ? 0 : sides[line->sidenum[0]].textureoffset / FRACUNIT;
		bool holds;
		// Offset 2 fires from lap 2 onwards with flag 0x40, up to lap 2 with flag 0x2, and on lap
		// 2 alone with neither. Flag 0x40 wins when both are set.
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

// Checks that the crossing is valid, counts the lap, finishes the race or continues it, then runs
// the effects that depend on the new count. A refused crossing leaves before laps changes.
void K_HandleLapIncrement(player_t *player)
{
	if (!player || !player->mo || LapCannotCount(player))
		return;
	if (!G_TimeAttackStart() && leveltime < starttime && !(gametyperules & GTR_ROLLINGSTART))
	{
		FaultBeforeStart(player);
		return;
	}
	// All cheat checks must be passed before a lap counts, except on the first crossing from the
	// grid. A player who has passed none is turned away silently.
	if (player->cheatchecknum != numcheatchecks && player->laps != 0)
	{
		if (player->cheatchecknum != 0)
			S_StartSound(player->mo, kSoundMissedCheatCheck);
		return;
	}
	// Taken before the lap is added, so that the lowest lap found further down can be compared
	// with it.
	const RaceField field = CountRacers();
	player->cheatchecknum = 0;
	player->laps++;
	// False when a player goes back over the line and forward again, 2 to 1 to 2, which keeps lap
	// rewards from being collected twice.
	const bool newlap = player->laps > player->latestlap;
	if (newlap)
		player->latestlap = player->laps;

	// Laps counts the lap being driven, so a race of three laps ends when it reaches 4.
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
	// True when the crossing moved the slowest racer to a higher lap.
	if (lowest > field.lowestlap)
		Obj_UpdateRocks();
	FireLapTriggers(player, lowest);
	// Stored after the triggers have run, since they compare the new lowest lap with the old one.
	lastLowestLap = lowest;
	if (P_IsPartyPlayer(player))
	{
		player->roundconditions.recheck = true;
		M_UpdateUnlockablesAndExtraEmblems(true, false);
	}
}

// Takes back a lap when the player returns over the line before reaching a cheat check. Lap 0 is
// the lower limit, so laps cannot wrap.
void K_HandleLapDecrement(player_t *player)
{
	if (!player || LapCannotCount(player) || player->cheatchecknum != 0 || player->laps == 0)
		return;
	// Marks all checks as passed, so that driving forwards again restores the lap at once.
	player->cheatchecknum = numcheatchecks;
	player->laps--;
	K_UpdateAllPlayerPositions();
	// The largest value marks the lap time as one that cannot count.
	player->currentlaptime = UINT32_MAX;
}

// ------------------------------------------------------------------ the winner's sign

namespace
{

bool IsUnusedSign(const mobj_t *mo)
{
	// Tests for the very state that mobjinfo gives new signs, so signs in another state are left
	// alone.
	return mo->type == MT_SIGN && mo->state == &states[mobjinfo[MT_SIGN].spawnstate];
}

// The signs touching sector, in list order.
std::vector<mobj_t *> SignsIn(const sector_t *sector)
{
	std::vector<mobj_t *> signs;
	for (const msecnode_t *node = sector->touching_thinglist; node; node = node->m_thinglist_next)
		if (node->m_thing && node->m_thing->type == MT_SIGN)
			signs.push_back(node->m_thing);
	return signs;
}

// The signs of the level, skipping those pending removal.
std::vector<mobj_t *> SignsInLevel()
{
	std::vector<mobj_t *> signs;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		// Removal is delayed, so a removed object can still be linked here and must be skipped
		// before it is treated as a sign.
		if (th->function == P_RemoveThinkerDelayed)
			continue;
		auto *mo = reinterpret_cast<mobj_t *>(th);
		if (mo->type == MT_SIGN)
			signs.push_back(mo);
	}
	return signs;
}

// Dresses the signs still in their spawn state; how many there were.
int32_t DressUnusedSigns(const std::vector<mobj_t *> &signs, mobj_t *zuda)
{
	int32_t dressed = 0;
	for (mobj_t *sign : signs)
		if (IsUnusedSign(sign))
		{
			P_SetupSignObject(sign, zuda, false);
			dressed++;
		}
	return dressed;
}

} // namespace

// Must be called while position is up to date, since only position 1 gets a sign, and not at all
// under GTR_SPECIALSTART.
void P_SetupSignExit(player_t *player, bool tie)
{
	if (player->position != 1 || (gametyperules & GTR_SPECIALSTART))
		return;
	mobj_t *zuda = player->mo;
	if (!zuda)
		return;
	// Turned half round from the direction of travel, so a newly spawned sign faces back towards
	// the racer.
	binangle_t angle = K_MomentumAngleEx(zuda, 6 * zuda->scale) + ANGLE_180;
	const sector_t *sector = zuda->subsector ? zuda->subsector->sector : nullptr;
	const std::vector<mobj_t *> nearby = sector ? SignsIn(sector) : std::vector<mobj_t *>{};
	if (!tie)
	{
		// Dressing any existing sign is enough, and then no new one is spawned.
		if (DressUnusedSigns(nearby, zuda) > 0 || DressUnusedSigns(SignsInLevel(), zuda) > 0)
			return;
	}
	else
	{
		const std::vector<mobj_t *> signs = nearby.empty() ? SignsInLevel() : nearby;
		if (!signs.empty())
			angle = signs.front()->angle;
	}
	if (zuda->health > 0)
	{
		mobj_t *sign = P_SpawnMobj(zuda->x, zuda->y, zuda->floorz, MT_SIGN);
		sign->angle = angle;
		// A sign spawned without a tie shows the error face, because no unused sign could be
		// found; in a tie it shows the player's own.
		P_SetupSignObject(sign, zuda, !tie);
	}
}

void P_SetupSignObject(mobj_t *sign, mobj_t *playerobject, bool error)
{
	sign->destscale = sign->scale * 5 / 2;
	P_SetScale(sign, sign->destscale);
	P_SetTarget2(&sign->target, playerobject);
	P_SetMobjState(sign, S_SIGN_POLE);
	sign->movefactor = sign->z;
	// Uses the enlarged scale: a sign that began at scale 1 is now at 2.5 and rises 1440 units.
	// Flipped objects go down instead of up.
	const fixed16_t rise = 576 * sign->scale;
	sign->z += (sign->eflags & MFE_VERTICALFLIP) ? -rise : rise;
	// Set to the new height so that the sign is not drawn sliding up from its old place.
	sign->old_z = sign->z;
	sign->movecount = 1;
	// Keeps the facing as whole degrees, for example 90 for a quarter turn.
	sign->extravalue1 = AngleFixed(sign->angle) >> FRACBITS;

	struct Piece
	{
		int32_t state;
		int32_t extra1, extra2;
	};
	const Piece pieces[5] = {
		{S_SIGN_FACE, 6, 0},
		{error ? S_SIGN_ERROR : S_ZUDA_SIGN, 7, 0},
		{S_SIGN_BACK, 6, 2},
		{S_SIGN_SIDE, 30, 1},
		{S_SIGN_SIDE, 30, 3},
	};
	mobj_t *previous = sign;
	for (int32_t i = 0; i < 5; i++)
	{
		mobj_t *piece = P_SpawnMobj(sign->x, sign->y, sign->z, MT_SIGN_PIECE);
		P_SetTarget2(&piece->target, sign);
		P_SetTarget2(&previous->hnext, piece);
		P_SetTarget2(&piece->hprev, previous);
		// Entry 1 of the table is the player's face, the one piece that needs the skin, and it is
		// set before the state.
		if (i == 1)
			piece->skin = playerobject->skin;
		P_SetMobjState(piece, pieces[i].state);
		piece->extravalue1 = pieces[i].extra1;
		piece->extravalue2 = pieces[i].extra2;
		previous = piece;
	}
}
