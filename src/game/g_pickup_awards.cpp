#include "game/g_pickup_awards.h"

#include <algorithm>
#include <utility>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "state/d_netstate.h"
#include "resources/p_mapheader.h"

namespace
{
// A pick-up that unlocks nothing new still sounds its plain cue.
void RecheckAndSave()
{
	if (!M_UpdateUnlockablesAndExtraEmblems(true, true))
		P_StartMobjSound(nullptr, sfx_ncitem);
	gamedata->savesoon = true;
}

// A can assigned through the can's threshold swaps colours with the next free can.
bool SwapChosenCan(const mobj_t *can, uint16_t next)
{
	const uint32_t chosen = next + static_cast<uint32_t>(can->threshold & 0xFF);
	if (chosen >= gamedata->spraycancount)
		return false;
	std::swap(gamedata->spraycans[chosen].col, gamedata->spraycans[next].col);
	return true;
}

// Can next records this map; the tutorial's first can colours a colourless title profile.
void RecordCan(mapheader_t *header, uint16_t next)
{
	gamedata->spraycans[next].map = static_cast<uint16_t>(gamemap - 1);
	header->spraycancache = next;
	const int32_t profile = cv_ttlprofilen.value;
	if (next == 0 && gametype == GT_TUTORIAL && profile >= 1 && profile < PR_GetNumProfiles() - 1)
		if (profile_t *p = PR_GetProfile(profile); p && p->color == 0)
			p->color = gamedata->spraycans[next].col;
	gamedata->grabbedcancount++;
	RecheckAndSave();
}

// Every tracked can looks again: the touched one (and all in a network game)
// sets itself up, the others fade away.
void RefreshCans(mobj_t *touched)
{
	for (mobj_t *mo = trackercap; mo; mo = mo->trackernext)
	{
		if (mo->type != MT_SPRAYCAN || P_MobjWasRemoved(mo))
			continue;
		if (netgame || mo == touched)
			P_SprayCanInit(mo);
		else
		{
			mo->renderflags = (mo->renderflags & ~RF_TRANSMASK) | (5u << RF_TRANSSHIFT);
			mo->destscale = 0;
		}
	}
}
} // namespace

void G_AwardSprayCan(mobj_t *can)
{
	if (!gamedata || gamemap < 1 || gamemap > nummapheaders || !mapheaderinfo[gamemap - 1])
		return;
	mapheader_t *header = mapheaderinfo[gamemap - 1];
	const uint16_t count = gamedata->spraycancount;
	if (header->spraycancache < count || gamemap > basenummapheaders)
		return;
	const uint16_t next = gamedata->grabbedcancount;
	if (can->threshold != 0 && !SwapChosenCan(can, next))
		return;
	if (next >= count)
		return;
	if (gamedata->spraycans[next].map >= nummapheaders)
		RecordCan(header, next);
	RefreshCans(can);
}

void G_AwardPrisonReward()
{
	if (!gamedata || !grandprixinfo.gp || netgame || !gamedata->offeredrewardcondition)
		return;
	gamedata->offeredrewardgrabbed = true;
	if (gamedata->prisonblzstothispickup <= 14)
		gamedata->prisonblzstothispickup = 15;
	RecheckAndSave();
}

void G_CountBrokenPrison()
{
	if (gamedata && gamedata->prisonblzstothispickup)
		gamedata->prisonblzstothispickup--;
}

bool G_TakePrisonRewardTurn(int32_t standing)
{
	if (!gamedata || !gamedata->offeredrewardcondition || gamedata->prisonblzstothispickup ||
		gamedata->offeredrewardgrabbed)
		return false;
	gamedata->prisonblzstothispickup = static_cast<uint16_t>(std::clamp(standing, 0, 0xFFFF));
	return true;
}
