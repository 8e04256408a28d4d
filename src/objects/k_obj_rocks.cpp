// Breakable rock piles: a kart bursts one into six fragments, and is slowed
// unless a boost, invincibility, growth or Vedevar carries it through. A
// broken pile waits, and comes back two tics after any kart completes a lap,
// but not while a kart still sits in it. Every pile of the level is on the
// saved list svg_rocks, linked through hnext.
#include <cstdlib>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"

namespace
{

bool Broken(const mobj_t *rock)
{
	return rock->state == &states[S_AZROCKS_RESPAWN] || rock->state == &states[S_EMROCKS_RESPAWN];
}

// Boosted, invincible, grown or under Vedevar: the kart keeps its speed.
bool Unstoppable(const player_t *player)
{
	return player->sneakertimer || player->invincibilitytimer || player->growshrinktimer > 0 || player->vedevartimer;
}

void Burst(mobj_t *rock, const mobj_t *zuda)
{
	const bool endless = rock->type == MT_EMROCKS;
	const mobjtype_t type = endless ? MT_EMROCKS_PARTICLE : MT_AZROCKS_PARTICLE;
	const int32_t flip = P_MobjFlip(zuda);
	constexpr int32_t kHeights[] = {8, 12, 16};
	constexpr binangle_t kTurns[] = {ANGLE_135, ANGLE_90, ANGLE_45};
	for (int32_t i = 0; i < 6; i++)
	{
		const fixed16_t rise = kHeights[i / 2] * mapobjectscale * flip;
		mobj_t *piece = P_SpawnMobj(rock->x, rock->y, rock->z + rise, type);
		if (!piece)
			continue;
		P_SetMobjState(piece,
			endless && (i & 1) ? S_EMROCKS_PARTICLE2 : (endless ? S_EMROCKS_PARTICLE1 : S_AZROCKS_PARTICLE1));
		if (behave::Gone(piece))
			continue;
		piece->momz = rise;
		piece->angle = (i & 1) ? zuda->angle - kTurns[i / 2] : zuda->angle + kTurns[i / 2];
		P_InstaThrust(piece, piece->angle, 4 * mapobjectscale);
	}
}

} // namespace

void Obj_LinkRocks(mobj_t *mo)
{
	P_SetTarget2(&mo->hnext, svg_rocks);
	P_SetTarget2(&svg_rocks, mo);
}

void Obj_UnlinkRocks(mobj_t *mo)
{
	behave::UnlinkFromList(&svg_rocks, mo);
}

void Obj_UpdateRocks()
{
	for (mobj_t *rock : behave::ChainLinks(svg_rocks, &mobj_t::hnext))
		if (Broken(rock))
			rock->tics = 2;
}

void Obj_TouchRocks(mobj_t *rock, mobj_t *toucher)
{
	if (Broken(rock))
	{
		if (rock->tics > 0)
			rock->tics = 2; // held while a kart sits in it
		return;
	}
	if (toucher->player && !Unstoppable(toucher->player))
	{
		toucher->momx /= 2;
		toucher->momy /= 2;
		toucher->momz = std::abs(toucher->momz * 2 / 3) * P_MobjFlip(toucher);
	}
	Burst(rock, toucher);
	behave::Sound(rock, sfx_v3u59);
	P_SetMobjState(rock, rock->type == MT_EMROCKS ? S_EMROCKS_RESPAWN : S_AZROCKS_RESPAWN);
}

// The endless mine's rocks rock back and forth over their eight frames.
void Obj_AnimateEndlessMineRocks(mobj_t *mo)
{
	const int32_t a = static_cast<int32_t>((leveltime / 6) % 14);
	mo->frame = (mo->frame & ~FF_FRAMEMASK) | static_cast<uint32_t>(a < 8 ? a : 14 - a);
}
