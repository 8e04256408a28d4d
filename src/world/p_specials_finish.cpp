// The finish line special and the lap counts, and the winner's sign.
#include <vector>

#include "info/info.h"
#include "kart/k_zuda.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/p_specials_branches.h"
#include "world/r_defs.h"

// Race counters and clocks shared as plain globals. P_ResetLaps puts back the same values they
// start with, numbulbs at 1 and the rest at zero or false, so a new counter needs a line there
// too.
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
// Holds the lap handlers that P_SpecialFinishLine calls without testing them, so they must be set
// before a player can cross the line. P_ResetLaps leaves them alone.
finishline_hooks_t finishline_hooks;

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
	player_t *player = mo->player;
	if (!(gametyperules & GTR_CIRCUIT) || player->exiting || (player->pflags & PF_HITFINISHLINE))
		return true;
	const bool flipped = (args[0] & 1) != 0;
	// With args[0] at 0 a crossing from side 1 counts forwards; with bit 1 set, side 0 does.
	const bool forwards = flipped ? activator->side == 0 : activator->side == 1;
	if (forwards)
	{
		finishline_hooks.lap_increment(player);
		finishline_hooks.lap_script(mo, activator->line);
	}
	else
		finishline_hooks.lap_decrement(player);
	// Set whichever way the line was crossed, so further calls do nothing until the flag is
	// cleared.
	player->pflags |= PF_HITFINISHLINE;
	return true;
}

// ------------------------------------------------------------------ the winner's sign

namespace
{

bool IsUnusedSign(const mobj_t *mo)
{
	// Compares state pointers, so a sign that P_SetupSignObject has moved to S_SIGN_POLE is no
	// longer taken for an unused one.
	return mo->type == MT_SIGN && mo->state == &states[mobjinfo[MT_SIGN].spawnstate];
}

// The signs touching sector, in list order.
std::vector<mobj_t *> SignsIn(const sector_t *sector)
{
	// Collected into a vector first, because dressing a sign spawns objects and should not happen
	// in the middle of a list walk.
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

// Gives the leader a sign. Without a tie it first reuses unused signs; in a tie, or when none is
// left, it spawns a new one at the player's floor.
void P_SetupSignExit(player_t *player, bool tie)
{
	if (player->position != 1 || (gametyperules & GTR_SPECIALSTART))
		return;
	mobj_t *zuda = player->mo;
	if (!zuda)
		return;
	binangle_t angle = K_MomentumAngleEx(zuda, 6 * zuda->scale) + ANGLE_180;
	const sector_t *sector = zuda->subsector ? zuda->subsector->sector : nullptr;
	const std::vector<mobj_t *> nearby = sector ? SignsIn(sector) : std::vector<mobj_t *>{};
	if (!tie)
	{
		// The level is searched only when the player's own sector had no unused sign to dress.
		if (DressUnusedSigns(nearby, zuda) > 0 || DressUnusedSigns(SignsInLevel(), zuda) > 0)
			return;
	}
	else
	{
		// In a tie existing signs stay as they are, and the new sign just takes the angle of the
		// first one found.
		const std::vector<mobj_t *> signs = nearby.empty() ? SignsInLevel() : nearby;
		if (!signs.empty())
			angle = signs.front()->angle;
	}
	if (zuda->health > 0)
	{
		mobj_t *sign = P_SpawnMobj(zuda->x, zuda->y, zuda->floorz, MT_SIGN);
		sign->angle = angle;
		P_SetupSignObject(sign, zuda, !tie);
	}
}

void P_SetupSignObject(mobj_t *sign, mobj_t *playerobject, bool error)
{
	// Grows the sign to two and a half times its scale, so 65536 becomes 163840. This comes before
	// the rise is worked out, which depends on the new scale.
	sign->destscale = sign->scale * 5 / 2;
	P_SetScale(sign, sign->destscale);
	P_SetTarget2(&sign->target, playerobject);
	P_SetMobjState(sign, S_SIGN_POLE);
	// Keeps the height from before the sign is lifted, as z is overwritten next.
	sign->movefactor = sign->z;
	const fixed16_t rise = 576 * sign->scale;
	sign->z += (sign->eflags & MFE_VERTICALFLIP) ? -rise : rise;
	sign->old_z = sign->z;
	sign->movecount = 1;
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
	// Links the pieces into a chain that starts at the sign, through hnext and hprev, while each
	// piece also targets the sign itself.
	mobj_t *previous = sign;
	for (int32_t i = 0; i < 5; i++)
	{
		mobj_t *piece = P_SpawnMobj(sign->x, sign->y, sign->z, MT_SIGN_PIECE);
		P_SetTarget2(&piece->target, sign);
		P_SetTarget2(&previous->hnext, piece);
		P_SetTarget2(&piece->hprev, previous);
		if (i == 1)
			piece->skin = playerobject->skin;
		P_SetMobjState(piece, pieces[i].state);
		piece->extravalue1 = pieces[i].extra1;
		piece->extravalue2 = pieces[i].extra2;
		previous = piece;
	}
}
