/*
 * Runs the chase of a special stage from one shared record, specialstageinfo. The record is reset,
 * then armed by K_InitSpecialStage if the gametype fits, and K_TickSpecialStage afterwards drives
 * the music and the sweeping limit. The queries at the end tell item aiming and the finish line
 * whether the UFO still stands and who holds the emerald.
 */
#include "race/k_specialstage.h"

#include <algorithm>
#include <limits>

#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"

specialstageinfo_t specialstageinfo;
specialstagehooks_t specialstage_hooks;

namespace
{
constexpr uint32_t kNoLimit = std::numeric_limits<uint32_t>::max();

bool UFOExists()
{
	// The pointer can outlast its object until the next tic clears it, so both tests are needed.
	return specialstageinfo.ufo && !P_MobjWasRemoved(specialstageinfo.ufo);
}

uint32_t NearestLocalDistance()
{
	// Stays at the maximum when no local view shows a racing player, which gives full volume.
	uint32_t nearest = kNoLimit;
	for (int32_t view = 0; view <= r_splitscreen && view < 4; view++)
	{
		const int32_t slot = displayplayers[view];
		if (slot >= 0 && slot < MAXPLAYERS && playeringame[slot] && !players[slot].spectator)
			nearest = std::min(nearest, players[slot].distancetofinish);
	}
	return nearest;
}

void SweepLimit()
{
	// At a map scale of 1 this is 65536 / 8192 = 8 units a tic. The subtraction is capped at what
	// is left, so the unsigned distance stops at 0.
	const uint32_t step = static_cast<uint32_t>(std::max(mapobjectscale, 0)) / 8192;
	specialstageinfo.beamdist -= std::min(specialstageinfo.beamdist, step);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *player = &players[i];
		if (!playeringame[i] || player->spectator || player->exiting || (player->pflags & PF_NOCONTEST))
			continue;
		if (player->distancetofinish > specialstageinfo.beamdist)
			P_DoPlayerExit(player, PF_NOCONTEST);
	}
}

// The player that carries the first emerald in the object list, if any.
const player_t *EmeraldCarrier()
{
	// The list is circular and its head marks the end. An emerald not held by a live player object
	// is passed over and the search goes on.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *mo = reinterpret_cast<const mobj_t *>(th);
		const mobj_t *carrier = !P_MobjWasRemoved(mo) && mo->type == MT_EMERALD ? mo->tracer : nullptr;
		if (carrier && !P_MobjWasRemoved(carrier) && carrier->type == MT_PLAYER && carrier->player)
			return carrier->player;
	}
	return nullptr;
}
} // namespace

void K_ResetSpecialStage()
{
	// The level's objects go with the reset: a plain clear, no reference to give back.
	specialstageinfo = {};
	specialstageinfo.beamdist = kNoLimit;
}

void K_InitSpecialStage()
{
	if ((gametyperules & (GTR_CIRCUIT | GTR_CATCHER)) != (GTR_CIRCUIT | GTR_CATCHER))
		return;
	specialstageinfo.valid = true;
	specialstageinfo.beamdist = kNoLimit;
	// The old pointer must already be cleared by K_ResetSpecialStage, as P_SetTarget2 works on
	// counted references.
	P_SetTarget2(&specialstageinfo.ufo, specialstage_hooks.create_ufo ? specialstage_hooks.create_ufo() : nullptr);
}

void K_FadeOutSpecialMusic(uint32_t distance)
{
	if (!specialstageinfo.valid || !specialstage_hooks.level_volume)
		return;
	const fixed16_t max = FixedMul(SPECIALSTAGE_FADEDIST, mapobjectscale);
	if (max <= 0)
	{
		// A map scale too small to fade over: full volume.
		specialstage_hooks.level_volume(100);
		return;
	}
	const uint32_t limit = static_cast<uint32_t>(max);
	// At scale 1 the limit is 16000: a distance of 4000 gives 25, and anything beyond the limit
	// 100. The 64-bit factor keeps the product from overflowing.
	specialstage_hooks.level_volume(static_cast<int32_t>(std::min(limit, distance) * 100ull / limit));
}

void K_TickSpecialStage()
{
	if (!specialstageinfo.valid)
		return;
	K_FadeOutSpecialMusic(NearestLocalDistance());
	if (specialstageinfo.ufo && P_MobjWasRemoved(specialstageinfo.ufo))
		P_SetTarget2(&specialstageinfo.ufo, static_cast<mobj_t *>(nullptr));
	if (leveltime < 3)
		return;
	SweepLimit();
}

mobj_t *K_GetPossibleSpecialTarget()
{
	return specialstageinfo.valid && UFOExists() && specialstageinfo.ufo->health >= 2 ? specialstageinfo.ufo : nullptr;
}

bool K_PlayerIsEmptyHandedInSpecial(const player_t *player)
{
	if (!specialstageinfo.valid)
		return false;
	// While the UFO exists nobody can have won the emerald, so every player counts as
	// empty-handed.
	if (UFOExists())
		return true;
	const player_t *carrier = EmeraldCarrier();
	if (!carrier)
		return true;
	// Once the carrier has finished properly, no one is empty-handed; until then only the carrier
	// is not.
	if (carrier->exiting && !(carrier->pflags & PF_NOCONTEST))
		return false;
	return carrier != player;
}

bool K_SpecialStageUFOSmashed()
{
	// Also true outside a special stage, where there is no target at all.
	return !K_GetPossibleSpecialTarget();
}
