// The battle UFO: it appears at the map's UFO spawners in rising ID order,
// bobs and hums over its beam, and breaks into a random power-up, given to
// the player whose whip broke it or dropped as a paper item. The next one is
// due 700 tics later. Spawners are on the saved list svg_battleUfoSpawners,
// linked through hnext; a UFO's target is its spawner, a leg's its UFO.
#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "playsim/p_user_round.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "race/k_battle.h"
#include "race/k_powerup.h"
#include "render/r_splats.h"
#include "render/r_things.h"
#include "state/g_state.h"

namespace
{

using behave::Gone;

constexpr randclass_t kUFOStream = 24;
constexpr uint32_t kNextUFOTics = 700;
constexpr int32_t kPowerUpTics = 1050;
constexpr int32_t kHumPeriod = 70;
constexpr binangle_t kBobStep = 28823830;
constexpr int32_t kLegs = 3;
constexpr int32_t kBeamTics = 35;

std::vector<mobj_t *> Spawners()
{
	return behave::ChainLinks(svg_battleUfoSpawners, &mobj_t::hnext);
}

fixed16_t QuarterHeight()
{
	return mobjinfo[MT_BATTLEUFO].height / 4;
}

// The next spawner after previous in ID order, wrapping to the smallest. The list runs newest first, so on equal IDs
// the one farther from its head, the earlier on the map, wins.
mobj_t *NextSpawner(int32_t previous)
{
	mobj_t *after = nullptr, *lowest = nullptr;
	for (mobj_t *spawner : Spawners())
	{
		const int32_t id = Obj_BattleUFOSpawnerID(spawner);
		if (!lowest || id <= Obj_BattleUFOSpawnerID(lowest))
			lowest = spawner;
		if (id > previous && (!after || id <= Obj_BattleUFOSpawnerID(after)))
			after = spawner;
	}
	return after ? after : lowest;
}

// "Crack the Combat UFO!" in every view of this machine.
void Announce()
{
	if (!zuda_hooks.message)
		return;
	for (int32_t view = 0; view <= std::min<int32_t>(r_splitscreen, 3); view++)
	{
		const int32_t n = displayplayers[view];
		if (n >= 0 && n < MAXPLAYERS && playeringame[n])
			zuda_hooks.message(&players[n], "Crack the Combat UFO!");
	}
}

void Beam(mobj_t *ufo)
{
	mobj_t *beam = P_SpawnMobjFromMobjUnscaled(ufo, 0, 0, ufo->sprzoff + 26 * FRACUNIT, MT_BATTLEUFO_BEAM);
	if (Gone(beam))
		return;
	beam->renderflags |= RF_FLOORSPRITE | RF_SLOPESPLAT | RF_NOSPLATBILLBOARD | RF_NOSPLATROLLANGLE;
	beam->colorized = true;
	beam->color = behave::kSapphire;
	beam->fuse = kBeamTics; // a falling particle has left the beam by then
}

} // namespace

void Obj_LinkBattleUFOSpawner(mobj_t *spawner)
{
	if (spawner->args[0] < 0)
	{
		CONS_Alert(ALERT_WARNING, "Battle UFO spawner with ID %d: IDs start at 0; it takes ID 0.\n", spawner->args[0]);
		spawner->args[0] = 0;
	}
	P_SetTarget2(&spawner->hnext, svg_battleUfoSpawners);
	P_SetTarget2(&svg_battleUfoSpawners, spawner);
}

void Obj_UnlinkBattleUFOSpawner(mobj_t *spawner)
{
	behave::UnlinkFromList(&svg_battleUfoSpawners, spawner);
}

int32_t Obj_BattleUFOSpawnerID(const mobj_t *spawner)
{
	return spawner->args[0];
}

int32_t Obj_RandomBattleUFOSpawnerID()
{
	const std::vector<mobj_t *> spawners = Spawners();
	if (spawners.empty())
		return 0;
	if (spawners.size() == 1)
		return Obj_BattleUFOSpawnerID(spawners[0]);
	const int32_t count = static_cast<int32_t>(std::min<std::size_t>(spawners.size(), INT32_MAX));
	return Obj_BattleUFOSpawnerID(spawners[static_cast<std::size_t>(P_RandomKey(kUFOStream, count))]);
}

mobj_t *Obj_SpawnBattleUFOFromSpawner()
{
	if (exitcountdown)
		return nullptr;
	mobj_t *spawner = NextSpawner(g_battleufo.lastspawnerid);
	if (!spawner)
	{
		if (!g_battleufo.toldnospawner)
			CONS_Alert(ALERT_WARNING, "This map has no battle UFO spawner: no UFO comes.\n");
		g_battleufo.toldnospawner = true;
		return nullptr;
	}
	const fixed16_t h = QuarterHeight();
	mobj_t *ufo = P_SpawnMobjFromMobj(spawner, 0, 0, 250 * FRACUNIT - h, MT_BATTLEUFO);
	if (Gone(ufo))
		return nullptr;
	Announce();
	behave::Sound(nullptr, sfx_mbs54);
	ufo->sprzoff = FixedMul(h, spawner->scale);
	P_SetTarget2(&ufo->target, spawner);
	ufo->extravalue1 = 0;
	return ufo;
}

void Obj_SpawnBattleUFOLegs(mobj_t *ufo)
{
	for (int32_t i = 1; i <= kLegs; i++)
	{
		mobj_t *leg = P_SpawnMobjFromMobj(ufo, 0, 0, 3 * FRACUNIT, MT_BATTLEUFO_LEG);
		if (Gone(leg))
			continue;
		P_SetTarget2(&leg->target, ufo);
		leg->angle = static_cast<binangle_t>(i) * ANG60 * 2;
	}
}

void Obj_BattleUFOThink(mobj_t *ufo)
{
	ufo->extravalue1++;
	ufo->momz = FixedMul(behave::Sin(leveltime * kBobStep), ufo->scale) * P_MobjFlip(ufo);
	if (leveltime & 2)
		Beam(ufo);
	if (!exitcountdown && ufo->extravalue1 % kHumPeriod == 0)
		behave::Sound(ufo, sfx_s3ka5);
	// The players are shown the way to a new UFO.
	if (!battleovertime.enabled && ufo->extravalue1 <= 175)
		Obj_PointPlayersToXY(ufo->x, ufo->y);
	K_BattleOvertimeKiller(ufo);
}

void Obj_BattleUFOBeamThink(mobj_t *beam)
{
	P_SetObjectMomZ(beam, beam->info->speed, true);
}

void Obj_BattleUFOLegThink(mobj_t *leg)
{
	mobj_t *ufo = leg->target;
	if (Gone(ufo))
	{
		P_RemoveMobj(leg);
		return;
	}
	const fixed16_t speed = leg->info->speed;
	if (ufo->health > 0)
	{
		leg->angle += FixedAngle(speed);
		const fixed16_t reach = 14 * FixedMul(speed, ufo->scale);
		P_MoveOrigin(leg, ufo->x + FixedMul(reach, behave::Cos(leg->angle)),
			ufo->y + FixedMul(reach, behave::Sin(leg->angle)), leg->z);
		if (Gone(leg))
			return;
		leg->sprzoff = ufo->sprzoff;
	}
	leg->momz = ufo->momz;
	leg->fuse = ufo->fuse;
	if (ufo->hitlag)
	{
		leg->hitlag = ufo->hitlag;
		leg->eflags |= ufo->eflags & MFE_DAMAGEHITLAG;
	}
}

void Obj_BattleUFODeath(mobj_t *ufo, mobj_t *inflictor)
{
	const int32_t kind = P_RandomRange(kUFOStream, POWERUP_SMONITOR, POWERUP_POINTS);
	ufo->momz = -4 * mapobjectscale;
	const mobj_t *whipper = !Gone(inflictor) && inflictor->type == MT_INSTAWHIP ? inflictor->target : nullptr;
	if (!Gone(whipper) && whipper && whipper->player)
		K_GivePowerUp(whipper->player, kind, kPowerUpTics);
	else
	{
		const int32_t flip = P_MobjFlip(ufo);
		mobj_t *paper = K_CreatePaperItem(ufo->x, ufo->y, ufo->z + ufo->sprzoff + flip, 0, flip, kind, kPowerUpTics);
		if (!Gone(paper))
			paper->hitlag = ufo->hitlag;
	}
	const mobj_t *spawner = ufo->target;
	if (Gone(spawner))
		return;
	g_battleufo.lastspawnerid = Obj_BattleUFOSpawnerID(spawner);
	g_battleufo.nexttic = leveltime + (cv_battleufotest.value ? 1 : kNextUFOTics);
}
